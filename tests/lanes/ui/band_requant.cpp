// A band whose bounds the user marked keeps them: the lane background
// panel's re-quantification measures it inside its own outline and leaves
// it marked, and a Quantify of its lane afterwards measures it there again
// instead of finding bounds of its own. On the road gel of
// tests/mainwin/data/road_gel.py, lanes and bands made through the main
// window and quantified, one band's bounds marked by hand as a hexagon.

#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "lanes/ln_lane.h"
#include "lanes/ln_util.h"
#include "lanes/sp_make.h"
#include "lanes/ui/ln_panels.h"
#include "lanes/ui/zo_band_mouse.h"
#include "mainwin/ui/zo_cmd.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "tests/mainwin/ui/road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class MarkedBand : public RoadGel {
  protected:
    void SetUp() override {
        RoadGel::SetUp();
        find_bands();
        ndtest_menu(win, ZO_CMD_SELECT_ALL);
        ndtest_menu(win, ZO_CMD_QUANTIFY);
        ndtest_menu(win, ZO_CMD_DESELECT_ALL);
        for (LANE* l = info->lanes->next_lane; l; l = l->next_lane)
            if (l->lane_name == std::string("3")) lane3 = l;
        ASSERT_NE(lane3, nullptr);
        SPOT** in_lane = nullptr;
        const int n = ln_fdinlane(info->bands, &in_lane, lane3, nullptr, nullptr);
        for (int i = 0; i < n; i++)
            if (std::abs(in_lane[i]->y - 60) <= 3) marked = in_lane[i];
        for (int i = 0; i < n; i++)
            if (in_lane[i] != marked && !found) found = in_lane[i];
        kx_free(in_lane);
        ASSERT_NE(marked, nullptr);
        ASSERT_NE(found, nullptr);
        // the bounds marked by hand (the state set first, as marking does)
        const int cx = marked->x, cy = marked->y;
        const LN_POINT hexagon[] = {{cx - 19, cy}, {cx - 10, cy - 9}, {cx + 10, cy - 9},
                                    {cx + 19, cy}, {cx + 10, cy + 9}, {cx - 10, cy + 9}};
        marked->flags = (marked->flags & ~SPOT_STATE_MASK) | SPOT_STATE_MARKED;
        ASSERT_EQ(zo_band_quantify_one(info, marked, lane3, 6, hexagon), 1);
        ASSERT_EQ(marked->flags & SPOT_STATE_MASK, SPOT_STATE_MARKED);
        // lane 3 alone selected, in the lanes selection
        info->selection_mode = ZO_SEL_LANES;
        lane3->f |= LANE_SELECTED;
        info->num_sel_lanes = 1;
        ndtest_clear_alerts();
    }
    static std::vector<int32_t> outline(const SPOT* b) {
        std::vector<int32_t> v(b->bnd_x, b->bnd_x + 36);
        v.insert(v.end(), b->bnd_y, b->bnd_y + 36);
        return v;
    }
    LANE* lane3 = nullptr;
    SPOT* marked = nullptr; // bounds marked by hand
    SPOT* found = nullptr;  // another band of the lane, bounds found by the system
};

TEST_F(MarkedBand, KeepsItsOutlineThroughABackgroundRequantificationAndAQuantify) {
    const std::vector<int32_t> hexagon = outline(marked);
    ASSERT_EQ(marked->bnd_x[6], -1); // six points marked, the rest unset
    const std::vector<int32_t> found_outline = outline(found);
    // the volume forgotten, so that only a measurement brings it back
    const double marked_ii = marked->ii;
    marked->ii = 0;

    // the background panel: another angle for every lane, bands quantified again
    ndtest_answer_modal([](ND_WIDGET w) {
        ND_WIDGET controls = ndres_child(w, LN_BG_CONTROLS);
        ndtest_type(ndres_child(controls, LN_BG_FIELD), "5");
        ndtest_press(ndres_child(controls, LN_BG_ALL));
        ndtest_press(ndres_child(controls, LN_BG_REQUANT));
        ndtest_press(ndres_child(controls, LN_BG_OK));
    });
    ndtest_menu(win, ZO_CMD_BACKGROUND);
    ASSERT_EQ(ndtest_pending(), 0);
    ASSERT_EQ(lane3->max_angle, 5);
    EXPECT_EQ(marked->flags & SPOT_STATE_MASK, SPOT_STATE_MARKED);
    EXPECT_EQ(outline(marked), hexagon);
    // measured again, on the gel's flat ground, inside the same outline
    EXPECT_DOUBLE_EQ(marked->ii, marked_ii);
    EXPECT_EQ(found->flags & SPOT_STATE_MASK, SPOT_STATE_FOUND);
    EXPECT_EQ(outline(found), found_outline);
    const double requantified_ii = marked->ii;

    // Quantify of the lane: the marked band is measured in its own outline
    ndtest_menu(win, ZO_CMD_QUANTIFY);
    EXPECT_EQ(marked->flags & SPOT_STATE_MASK, SPOT_STATE_MARKED);
    EXPECT_EQ(outline(marked), hexagon);
    EXPECT_EQ(marked->ii, requantified_ii);
    EXPECT_EQ(found->flags & SPOT_STATE_MASK, SPOT_STATE_FOUND);
    EXPECT_TRUE(ndtest_alerts().empty());
}

} // namespace
