// A command that quantifies bands ends with one message when some could
// not be measured: on an 8-bit gel of one lane with a block across its
// body, a lane 513 pixels wide (half-width 256) measures its bands and
// says nothing; one 515 wide (half-width 257) cannot have a band window,
// and Quantify, a re-find that quantifies and a band added by a click each
// end with one message naming how many bands failed and that lanes wider
// than 513 pixels cannot be measured.

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "lanes/ln_lane.h"
#include "lanes/ln_prof.h"
#include "lanes/sp_make.h"
#include "lanes/ui/zo_band_cmd.h"
#include "lanes/ui/zo_band_mouse.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndtest.h"
#include "tests/lanes/lane_build.h"
#include "tests/mainwin/ui/image_fixture.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int W = 1000, H = 200, CENTRE = 500;

class WideLanes : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        // a block of 200 on rows 95..104 across 520 columns, on 30
        path = write_image_in(install->path(), "wide", W, H, false, [](int x, int y) {
            return (uint8_t)(y >= 95 && y <= 104 && std::abs(x - CENTRE) <= 260 ? 200 : 30);
        });
        info->analysis_mode = ZO_BANDS;
        ndtest_answer_files({path});
        ndtest_menu(win, ZO_CMD_OPEN);
        ASSERT_TRUE(info->img_ptr && info->img_ptr->icon);
        ndtest_clear_alerts();
    }
    void TearDown() override {
        EXPECT_EQ(ndtest_pending(), 0);
        unload_unsaved();
        MainWindow::TearDown();
    }
    // lane: the one lane of the record, half-width half each side, down
    // the centre, selected, with a flat background at 30.
    LANE* lane(int half) {
        LANE* l = lane_build::lane({{CENTRE, 10}, {CENTRE, H - 10}}, half, half);
        l->bckgrnd_type = 1;
        lane_build::fill(l->base_ptrs, {{0, 30}});
        l->f |= LANE_SELECTED;
        l->lane_number = 1;
        std::snprintf(l->lane_name, sizeof l->lane_name, "1");
        info->lanes->next_lane = l;
        info->num_sel_lanes = 1;
        LANE* one[] = {l};
        EXPECT_EQ(ln_load_data_values(path.c_str(), one, 1, 50), 1);
        return l;
    }
    SPOT* band(int y) {
        SPOT* s = sp_make_spot();
        s->x = CENTRE;
        s->y = y;
        s->height = 10;
        s->band_fw = 5;
        s->flags = SPOT_STATE_FOUND;
        s->next = info->bands->next;
        info->bands->next = s;
        return s;
    }
    std::vector<std::string> alerts() const {
        std::vector<std::string> v;
        for (const NdShownAlert& a : ndtest_alerts())
            v.push_back(a.text);
        return v;
    }
    static std::string too_wide(int failed, int wide) {
        char text[512];
        std::snprintf(text, sizeof text, zo_msg(ZO_MSG_BANDS_TOO_WIDE), failed, wide);
        return text;
    }

    ZO_INFO* info = nullptr;
    std::string path;
};

TEST_F(WideLanes, ALaneOf513MeasuresAndSaysNothing) {
    lane(256);
    SPOT* b = band(100);
    EXPECT_EQ(zo_band_quantify(info, 1), 1);
    EXPECT_EQ(b->flags & SPOT_QT_FAILED, 0u);
    EXPECT_GT(b->ii, 0);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(WideLanes, ALaneOf515EndsEachQuantifyingCommandWithOneMessage) {
    LANE* l = lane(257);
    band(100);
    band(40);
    ndtest_answer_alert(0);
    EXPECT_EQ(zo_band_quantify(info, 1), 1);
    EXPECT_EQ(alerts(), std::vector<std::string>{too_wide(2, 2)});
    for (SPOT* s = info->bands->next; s; s = s->next) {
        EXPECT_NE(s->flags & SPOT_QT_FAILED, 0u);
        EXPECT_EQ(s->qt_status, QT_NO_WINDOW_SIZE);
    }

    // a re-find that quantifies: its bands fail alike, one message
    ndtest_clear_alerts();
    ndtest_answer_alert(0);
    zo_band_do_find(info, 5, 10, 0, 1);
    int found = 0;
    for (SPOT* s = info->bands->next; s; s = s->next)
        found++;
    ASSERT_GE(found, 1);
    EXPECT_EQ(alerts(), std::vector<std::string>{too_wide(found, found)});

    // a band added by a click, quantified at once
    ndtest_clear_alerts();
    ndtest_answer_alert(0);
    ASSERT_NE(zo_band_add_quant(info, 160, l), nullptr);
    EXPECT_EQ(alerts(), std::vector<std::string>{too_wide(1, 1)});
}

} // namespace
