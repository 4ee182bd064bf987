// The 2-D spot standards panel: its two option menus show again what they
// showed when it last closed, however it closed.

#include "tests/calibration/ui/std_fixture.h"

#include "calibration/ui/std_spt.h"

namespace {

using StdSpot = StdPanels;

enum { SPT_OPTION_A = 3, SPT_OPTION_B = 4, SPT_OK = 5, SPT_CANCEL = 6 };

TEST_F(StdSpot, OptionEntriesComeBackAtTheNextOpening) {
    struct Case {
        const char* how;
        void (*close)(ND_WIDGET w);
        int a, b;
    } cases[] = {
        {"OK", [](ND_WIDGET w) { ndtest_press_child(w, SPT_OK); }, 1, 0},
        {"Cancel", [](ND_WIDGET w) { ndtest_press_child(w, SPT_CANCEL); }, 0, 1},
        {"close box", [](ND_WIDGET w) { ndtest_close(w); }, 1, 1},
        {"closing every panel", [](ND_WIDGET) { zo_close_all_panels(); }, 0, 0},
    };
    for (const Case& c : cases) {
        zo_std_spot_asgn_activate(nullptr, 0);
        ND_WIDGET w = zo_std_spot_asgn_window();
        ASSERT_NE(w, nullptr) << c.how;
        ndtest_choose(ndres_child(w, SPT_OPTION_A), c.a);
        ndtest_choose(ndres_child(w, SPT_OPTION_B), c.b);
        // OK ends the assignment, which has no standard to give values from
        if (c.a == 1 && c.b == 0) ndtest_answer_alert(1);
        c.close(w);
        EXPECT_EQ(ndtest_pending(), 0) << c.how;
        ASSERT_EQ(zo_std_spot_asgn_window(), nullptr) << c.how;
        zo_std_spot_asgn_activate(nullptr, 0);
        w = zo_std_spot_asgn_window();
        EXPECT_EQ(ndtkit_option_get_index(ndres_child(w, SPT_OPTION_A)), c.a) << c.how;
        EXPECT_EQ(ndtkit_option_get_index(ndres_child(w, SPT_OPTION_B)), c.b) << c.how;
        zo_std_spot_asgn_deactivate();
    }
}

} // namespace
