// Lanes defined in the window and their bands found: a block laid out
// evenly or tracked in the image, single lanes drawn point by point, the
// Find Lanes, Define Lane and Find Bands panels with their buttons and
// close box, the band commands of the menu, and the definitions that cannot
// go on (an unreadable image, Done without a lane), which end as Cancel
// ends them and never leave the band list missing.

#include "calibration/std_list.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "lanes/ln_util.h"
#include "lanes/ui/ln_panels.h"
#include "lanes/info/zo_band.h"
#include "lanes/ln_lane.h"
#include "lanes/ui/zo_band_cmd.h"
#include "lanes/ui/zo_lane_def.h"
#include "mainwin/ui/def_ln.h"
#include "mainwin/ui/fd_bnd.h"
#include "mainwin/ui/fd_ln.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/image_fixture.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The test gel: 320 x 240, 8 bits; six straight lanes of pitch 50 from
// x = 10 (centres 35, 85, ... 285), each a body 31 pixels wide over the
// ground, with Gaussian bands at the rows of kRows shifted by 6 rows a lane.
constexpr int W = 320, H = 240, LANES = 6, PITCH = 50, LEFT = 10;
const int kRows[] = {50, 95, 140, 185};
const int32_t kBlock[8] = {LEFT, 20, LEFT + LANES* PITCH, 20, LEFT + LANES* PITCH, 225, LEFT, 225};

int band_row(int lane, int k) {
    return kRows[k] + 6 * lane;
}

uint8_t gel_pixel(int x, int y) {
    double v = 20;
    const int lane = (x - LEFT) / PITCH;
    const int cx = LEFT + lane * PITCH + PITCH / 2;
    if (x >= LEFT && lane < LANES && std::abs(x - cx) <= 15) {
        v += 40;
        for (int k = 0; k < 4; k++) {
            const double d = (y - band_row(lane, k)) / 2.5;
            v += 120 * std::exp(-0.5 * d * d);
        }
    }
    return (uint8_t)std::lround(std::fmin(v, 255));
}

class DefineInWindow : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        area = zo_get_image_area();
        const std::string path = write_image(dir, "gel", W, H, false, gel_pixel);
        info->analysis_mode = ZO_BANDS;
        ndtest_answer_files({path});
        ndtest_menu(win, ZO_CMD_OPEN);
        ASSERT_NE(info->img_ptr->icon, nullptr);
        ASSERT_EQ(ndtest_pending(), 0);
        ndtest_clear_alerts();
    }
    void TearDown() override {
        zo_close_all_panels();
        unload_unsaved();
        MainWindow::TearDown();
    }
    std::vector<LANE*> lanes() const {
        std::vector<LANE*> v;
        for (LANE* l = info->lanes ? info->lanes->next_lane : nullptr; l; l = l->next_lane)
            v.push_back(l);
        return v;
    }
    int band_count() const {
        int n = 0;
        for (SPOT* b = info->bands ? info->bands->next : nullptr; b; b = b->next)
            n++;
        return n;
    }
    // block: the lanes of the test block made as a click on its fourth
    // corner makes them (found in the image or laid out evenly), then the
    // Find Bands panel.
    int block(bool found) {
        info->num_sel_lanes = LANES;
        for (int i = 0; i < 8; i++)
            info->block_points[i] = kBlock[i];
        info->num_block_points = 5;
        const int r = found ? zo_find_lanes(kBlock, LANES, 2, info->lanes, info->img_path)
                            : zo_find_lanes_nonauto(kBlock, LANES, 2, info->lanes, info);
        if (r != 0) return r;
        sp_free_list(info->bands);
        info->bands = nullptr;
        zo_fd_band_activate(win);
        return 0;
    }
    static ND_WIDGET panel(const std::string& title) {
        if (title == "Find Bands") return zo_fd_band_window();
        if (title == "Find Lanes") return zo_fd_lane_window();
        return zo_def_lane_window();
    }
    // every generated band found once in its lane within 2 rows, none more
    void expect_gel_bands() {
        std::vector<LANE*> set = lanes();
        ASSERT_EQ(set.size(), (size_t)LANES);
        for (int q = 0; q < LANES; q++) {
            SPOT** in_lane = nullptr;
            const int n = ln_fdinlane(info->bands, &in_lane, set[(size_t)q], nullptr, nullptr);
            ASSERT_EQ(n, 4) << "lane " << q;
            for (int k = 0; k < 4; k++)
                EXPECT_LE(std::abs(in_lane[k]->y - band_row(q, k)), 2)
                    << "lane " << q << " band " << k << " at " << in_lane[k]->y;
            kx_free(in_lane);
        }
        EXPECT_EQ(band_count(), 4 * LANES);
    }

    TempDir dir;
    ZO_INFO* info = nullptr;
    ND_WIDGET area = nullptr;
};

TEST_F(DefineInWindow, ABlockFindsEveryBandOnceInItsLane) {
    for (bool found : {false, true}) {
        SCOPED_TRACE(found ? "tracked" : "evenly spaced");
        ASSERT_EQ(block(found), 0);
        ND_WIDGET fd = panel("Find Bands");
        ASSERT_NE(fd, nullptr);
        EXPECT_EQ(zo_get_state(), MOVING_LANES);
        for (LANE* l : lanes()) {
            ASSERT_GE(l->num_center_points, 2);
            EXPECT_EQ(l->center_coords[0].y, 20);
            // the tracker may stop a row short of the bottom edge
            EXPECT_NEAR(l->center_coords[l->num_center_points - 1].y, 225, found ? 1 : 0);
        }
        EXPECT_EQ(lanes()[2]->center_coords[0].x, found ? lanes()[2]->center_coords[0].x : 135);
        EXPECT_LE(std::abs(lanes()[2]->center_coords[0].x - 135), 3);
        ndtest_press_child(fd, 0);
        EXPECT_EQ(panel("Find Bands"), nullptr);
        EXPECT_EQ(zo_get_state(), SELECTING);
        EXPECT_EQ(info->find_bands_done, 1);
        EXPECT_EQ(info->img_edited, 1);
        EXPECT_TRUE(ndtest_alerts().empty());
        expect_gel_bands();
        // names follow the places
        std::vector<LANE*> set = lanes();
        for (int q = 0; q < LANES; q++) {
            EXPECT_EQ(std::string(set[(size_t)q]->lane_name), std::to_string(q + 1));
            EXPECT_EQ(set[(size_t)q]->lane_number, q + 1);
        }
        zo_band_destroy(info);
        ASSERT_EQ(zo_band_reinit(info), 1);
    }
}

TEST_F(DefineInWindow, BandFindingTakesNoMoreLanesThanThereAre) {
    // a lane count above the lanes made (a count from an earlier panel):
    // the lanes there are, and no more
    ASSERT_EQ(block(false), 0);
    info->num_sel_lanes = 600;
    ndtest_press_child(panel("Find Bands"), 0);
    EXPECT_EQ(info->find_bands_done, 1);
    EXPECT_EQ(info->lane_hdr->num_lanes, LANES);
    expect_gel_bands();
}

TEST_F(DefineInWindow, FindBandsCancelAndCloseDropTheLanes) {
    // the Cancel button, the close box and Escape: the lanes go, the band
    // list is an empty head, state 0
    for (int how = 0; how < 3; how++) {
        SCOPED_TRACE(how);
        ASSERT_EQ(block(false), 0);
        ND_WIDGET fd = panel("Find Bands");
        ASSERT_NE(fd, nullptr);
        if (how == 0) ndtest_press_child(fd, 1);
        if (how == 1) ndtest_close(fd);
        if (how == 2) ndtest_key(fd, NDKEY_ESCAPE);
        EXPECT_EQ(panel("Find Bands"), nullptr);
        EXPECT_EQ(zo_get_state(), SELECTING);
        EXPECT_TRUE(lanes().empty());
        EXPECT_EQ(info->num_sel_lanes, 0);
        ASSERT_NE(info->bands, nullptr);
        EXPECT_EQ(info->bands->next, nullptr);
        EXPECT_EQ(info->find_bands_done, 0);
    }
}

TEST_F(DefineInWindow, AnImageThatCannotBeReadEndsTheDefinition) {
    // the block's lanes cannot be made: they go, the user is told which
    // image, the state is 0 and no Find Bands panel opens
    zo_set_state(DEFINING_BLOCK);
    zo_fd_lane_activate(win);
    ASSERT_NE(panel("Find Lanes"), nullptr);
    zo_fd_lane_deactivate();
    const std::string missing = dir.file("gone.tvx");
    info->num_sel_lanes = LANES;
    ndtest_answer_alert(1);
    EXPECT_EQ(zo_find_lanes(kBlock, LANES, 2, info->lanes, missing.c_str()), -1);
    EXPECT_TRUE(lanes().empty());
    EXPECT_EQ(zo_get_state(), SELECTING);
    EXPECT_EQ(info->num_sel_lanes, 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_NE(ndtest_alerts()[0].text.find("gone.tvx"), std::string::npos);
    // and the panel refuses to open without lanes
    sp_free_list(info->bands);
    info->bands = nullptr;
    zo_fd_band_activate(win);
    EXPECT_EQ(panel("Find Bands"), nullptr);
    ASSERT_NE(info->bands, nullptr);
}

TEST_F(DefineInWindow, FindLanesStepsAndCancel) {
    zo_set_state(DEFINING_BLOCK_NONAUTO);
    zo_fd_lane_activate(win);
    ND_WIDGET fd = panel("Find Lanes");
    ASSERT_NE(fd, nullptr);
    // the corner being placed: steps 0 and 1 the first line, then one each
    const struct { int step, line; } cases[] = {{1, 0}, {0, 0}, {2, 1}, {3, 2}, {4, 3}, {9, 3}};
    for (const auto& k : cases) {
        zo_fd_lane_step(k.step);
        for (int line = 0; line < 4; line++)
            EXPECT_EQ(ndvgm_is_sensitive(ndres_child(fd, line)), line == k.line)
                << "step " << k.step << " line " << line;
    }
    ndtest_press_child(fd, 4);
    EXPECT_EQ(panel("Find Lanes"), nullptr);
    EXPECT_EQ(zo_get_state(), SELECTING);
    ASSERT_NE(info->bands, nullptr);
}

TEST_F(DefineInWindow, SingleLanesDrawnThenDone) {
    zo_def_lane_activate(win);
    zo_set_state(DEFINING_SINGLE_LANE);
    ND_WIDGET dl = panel("Define Lane");
    ASSERT_NE(dl, nullptr);
    EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(dl, 1))); // Done: no lane yet
    // three lanes drawn right, left, middle: names and numbers follow the
    // places; a lane of one point is refused
    const int xs[] = {135, 35, 85};
    for (int x : xs) {
        kx_free(info->lane_pts);
        info->lane_pts = (LN_POINT*)kx_alloc_msg(3 * (long)sizeof(LN_POINT));
        info->lane_pts[0] = {x, 20};
        info->lane_pts[1] = {x, 120};
        info->lane_pts[2] = {x, 225};
        info->num_lane_pts = 3;
        ASSERT_EQ(zo_band_def_lanes_done(info, 0), 1);
        info->num_sel_lanes++;
        zo_def_lane_step(0);
    }
    info->num_lane_pts = 1;
    ndtest_answer_alert(1);
    EXPECT_EQ(zo_band_def_lanes_done(info, 0), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, std::string(zo_msg(ZO_MSG_LANE_POINTS)));
    info->num_lane_pts = 0;
    std::vector<LANE*> set = lanes();
    ASSERT_EQ(set.size(), 3u);
    for (int q = 0; q < 3; q++) {
        EXPECT_EQ(set[(size_t)q]->center_coords[0].x, 35 + PITCH * q);
        EXPECT_EQ(std::string(set[(size_t)q]->lane_name), std::to_string(q + 1));
        EXPECT_EQ(set[(size_t)q]->lane_number, q + 1);
    }
    EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(dl, 1)));
    ndtest_press_child(dl, 1);
    EXPECT_EQ(panel("Define Lane"), nullptr);
    ND_WIDGET fd = panel("Find Bands");
    ASSERT_NE(fd, nullptr);
    EXPECT_EQ(zo_get_state(), MOVING_LANES);
    ndtest_press_child(fd, 0);
    EXPECT_EQ(info->find_bands_done, 1);
    for (LANE* l : lanes()) {
        SPOT** in_lane = nullptr;
        EXPECT_EQ(ln_fdinlane(info->bands, &in_lane, l, nullptr, nullptr), 4) << l->lane_name;
        kx_free(in_lane);
    }
}

TEST_F(DefineInWindow, DoneWithoutALaneEndsLikeCancel) {
    zo_def_lane_activate(win);
    zo_set_state(DEFINING_SINGLE_LANE);
    ND_WIDGET dl = panel("Define Lane");
    ASSERT_NE(dl, nullptr);
    info->num_sel_lanes = 0;
    // Done reached without a lane (the button is off until the first lane)
    ndvgm_set_sensitive(ndres_child(dl, 1), 1);
    ndtest_answer_alert(1);
    ndtest_press_child(dl, 1);
    EXPECT_EQ(panel("Define Lane"), nullptr);
    EXPECT_EQ(panel("Find Bands"), nullptr);
    EXPECT_EQ(zo_get_state(), SELECTING);
    ASSERT_NE(info->bands, nullptr);
    EXPECT_EQ(info->bands->next, nullptr);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, std::string(zo_msg(ZO_MSG_NO_LANE_DRAWN)));
}

TEST_F(DefineInWindow, BandCommandsOfTheMenu) {
    ASSERT_EQ(block(false), 0);
    ndtest_press_child(panel("Find Bands"), 0);
    ASSERT_EQ(info->find_bands_done, 1);
    const int n = band_count();
    // Select all and Deselect all by selection mode
    info->selection_mode = ZO_SEL_OBJECTS;
    ndtest_menu(win, ZO_CMD_SELECT_ALL);
    EXPECT_EQ(info->num_sel_bands, n);
    ndtest_menu(win, ZO_CMD_DESELECT_ALL);
    EXPECT_EQ(info->num_sel_bands, 0);
    info->selection_mode = ZO_SEL_LANES;
    ndtest_menu(win, ZO_CMD_SELECT_ALL);
    EXPECT_EQ(info->num_sel_lanes, LANES);
    // Quantify of the selected lanes: every band gets its bounds
    info->img_edited = 0;
    ndtest_menu(win, ZO_CMD_QUANTIFY);
    EXPECT_EQ(info->img_edited, 1);
    int quantified = 0;
    for (SPOT* b = info->bands->next; b; b = b->next)
        if ((b->flags & SPOT_STATE_MASK) == SPOT_STATE_FOUND && b->ii > 0 && b->bnd_x[0] >= 0)
            quantified++;
    EXPECT_EQ(quantified, n);
    // Delete of lanes asks first; No deletes nothing
    ndtest_answer_alert(1);
    ndtest_menu(win, ZO_CMD_DELETE);
    EXPECT_EQ(ndtest_pending(), 0);
    EXPECT_EQ(band_count(), n);
    ndtest_menu(win, ZO_CMD_DESELECT_ALL);
    EXPECT_EQ(info->num_sel_lanes, 0);
    // Quantify of lanes with none selected does nothing
    info->img_edited = 0;
    ndtest_menu(win, ZO_CMD_QUANTIFY);
    EXPECT_EQ(info->img_edited, 0);
}

TEST_F(DefineInWindow, SelectAllStandardsCountsValueLines) {
    ASSERT_EQ(block(false), 0);
    ndtest_press_child(panel("Find Bands"), 0);
    STDLIST* stds = info->band_stdp[0];
    ASSERT_NE(stds, nullptr);
    for (double v : {10.0, 10.0, 20.0, 30.0}) {
        MARKER m{};
        m.value = v;
        m.flags = MARKER_ACTIVE;
        ASSERT_EQ(std_add_marker(stds, &m), 1);
    }
    info->selection_mode = ZO_SEL_STANDARDS;
    zo_band_select_all(area, info);
    EXPECT_EQ(info->num_sel_band_stds, 4);
    EXPECT_EQ(info->num_sel_band_lines, 3);
    zo_band_clear_all(area, info);
    EXPECT_EQ(info->num_sel_band_stds, 0);
    EXPECT_EQ(info->num_sel_band_lines, 0);
}

TEST_F(DefineInWindow, NormalisedToTheFirstSelectedBandWithAVolume) {
    ASSERT_EQ(block(false), 0);
    ndtest_press_child(panel("Find Bands"), 0);
    SPOT* a = info->bands->next;
    ASSERT_NE(a, nullptr);
    SPOT* b = a->next;
    ASSERT_NE(b, nullptr);
    info->selection_mode = ZO_SEL_OBJECTS;
    a->flags2 |= SPOT2_SELECTED; // no volume: passed over
    a->ii = 0;
    b->flags2 |= SPOT2_SELECTED;
    b->ii = 12.3;
    // a quantity read from the name is marked typed, a volume is not
    const auto typed = [&] { return (info->band_hdr->hdr_bits & SPOT_HDR_NORM_TYPED) != 0; };
    const struct {
        const char* name;
        double want;
        bool typed;
    } cases[] = {
        {"50 kDa", 50, true}, {"kDa", 12.3, false}, {"25.5ng", 25.5, true}, {"", 12.3, false}};
    for (const auto& k : cases) {
        std::snprintf(b->name, sizeof b->name, "%s", k.name);
        zo_band_norm_band(info, 0);
        EXPECT_DOUBLE_EQ(info->band_hdr->norm_band_ii, k.want) << k.name;
        EXPECT_EQ(typed(), k.typed) << k.name;
    }
    std::snprintf(b->name, sizeof b->name, "50 kDa");
    zo_band_norm_band(info, 0);
    info->selection_mode = ZO_SEL_LANES; // other modes change nothing
    zo_band_norm_band(info, 0);
    EXPECT_DOUBLE_EQ(info->band_hdr->norm_band_ii, 50);
    EXPECT_TRUE(typed());
    zo_band_norm_band(info, 1);
    EXPECT_DOUBLE_EQ(info->band_hdr->norm_band_ii, 0.0);
    EXPECT_FALSE(typed());
    // no selected band with a volume: no reference, nor its mark
    info->selection_mode = ZO_SEL_OBJECTS;
    zo_band_norm_band(info, 0);
    ASSERT_TRUE(typed());
    b->ii = 0;
    zo_band_norm_band(info, 0);
    EXPECT_DOUBLE_EQ(info->band_hdr->norm_band_ii, 0.0);
    EXPECT_FALSE(typed());
}

TEST_F(DefineInWindow, LaneBoundsMakeTheLaneSymmetricAndCancelRestoresIt) {
    ASSERT_EQ(block(false), 0);
    ndtest_press_child(panel("Find Bands"), 0);
    ASSERT_EQ(info->find_bands_done, 1);
    // no lane selected: nothing starts
    EXPECT_EQ(zo_band_lane_bounds(win, info), 0);
    EXPECT_EQ(zo_get_state(), SELECTING);
    LANE* lane = lanes()[2];
    lane->f |= LANE_SELECTED;
    const int x0 = lane->center_coords[0].x;
    // widths dragged to 7 and 5, then 5 and 7: both 6, the centre moved by
    // the difference's half; the lane's old bands go (with the band in hand
    // and the selection that counted them) and its bands are found again
    const struct { int left, right, shift; } cases[] = {{7, 5, 0}, {5, 7, 1}};
    int x = x0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.left);
        ASSERT_EQ(zo_band_lane_bounds(win, info), 1);
        EXPECT_EQ(zo_get_state(), MODIFYING_LANES);
        ND_WIDGET bd = zo_lane_bounds_window();
        ASSERT_NE(bd, nullptr);
        SPOT** in_lane = nullptr;
        ASSERT_EQ(ln_fdinlane(info->bands, &in_lane, lane, nullptr, nullptr), 4);
        in_lane[0]->flags2 |= SPOT2_SELECTED;
        info->curr_band = in_lane[0];
        info->num_sel_bands = 1;
        kx_free(in_lane);
        lane->left_width = k.left;
        lane->right_width = k.right;
        ndtest_press(ndres_child(bd, LN_BD_OK));
        EXPECT_EQ(zo_lane_bounds_window(), nullptr);
        EXPECT_EQ(zo_get_state(), SELECTING);
        EXPECT_EQ(lane->left_width, 6);
        EXPECT_EQ(lane->right_width, 6);
        x += k.shift;
        EXPECT_EQ(lane->center_coords[0].x, x);
        EXPECT_EQ(info->curr_band, nullptr);
        EXPECT_EQ(info->num_sel_bands, 0);
        in_lane = nullptr;
        EXPECT_EQ(ln_fdinlane(info->bands, &in_lane, lane, nullptr, nullptr), 4);
        kx_free(in_lane);
        EXPECT_EQ(band_count(), 4 * LANES);
    }
    // Cancel after the last point was dropped and the widths changed: the
    // lane as it was
    ASSERT_EQ(zo_band_lane_bounds(win, info), 1);
    const int points = lane->num_center_points;
    const LN_POINT last = lane->center_coords[points - 1];
    lane->num_center_points = points - 1;
    lane->left_width = 2;
    ndtest_press(ndres_child(zo_lane_bounds_window(), LN_BD_CANCEL));
    EXPECT_EQ(zo_get_state(), SELECTING);
    EXPECT_EQ(lane->num_center_points, points);
    EXPECT_EQ(lane->center_coords[points - 1].x, last.x);
    EXPECT_EQ(lane->center_coords[points - 1].y, last.y);
    EXPECT_EQ(lane->left_width, 6);
    EXPECT_EQ(info->edit_lane, nullptr);
}

} // namespace
