// The standards modification panel: opening enters state 7 and leaves one
// instance; Auto keeps it open; OK, Cancel, the close box, Escape and the
// closing of every panel close it and go back to state 0. OK ends the
// modification (the standards are to be recomputed), Cancel and the user's
// close abandon it, closing every panel only closes the window.

#include "tests/calibration/ui/std_fixture.h"

#include "calibration/ui/std_mod.h"

namespace {

using StdModify = StdPanels;

TEST_F(StdModify, OpensInStateSevenAndEveryCloseReturnsToZero) {
    struct Case {
        const char* how;
        void (*close)(ND_WIDGET w);
        int line_on, recalc; // the value line still shown, the standards to recompute
    } cases[] = {
        {"OK", [](ND_WIDGET w) { ndtest_press_child(w, 0); }, 0, 1},
        {"Cancel", [](ND_WIDGET w) { ndtest_press_child(w, 1); }, 0, 0},
        {"close box", [](ND_WIDGET w) { ndtest_close(w); }, 0, 0},
        {"Escape", [](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); }, 0, 0},
        {"closing every panel", [](ND_WIDGET) { zo_close_all_panels(); }, 1, 0},
    };
    for (const Case& c : cases) {
        info->ref_std_on = 1;
        info->recalc_stds = 0;
        zo_std_mod_activate(nullptr);
        ND_WIDGET first = zo_std_mod_window();
        zo_std_mod_activate(nullptr);
        ND_WIDGET w = zo_std_mod_window();
        ASSERT_NE(w, nullptr) << c.how;
        EXPECT_FALSE(ndvgm_window_is_alive(first)) << c.how;
        EXPECT_EQ(zo_get_state(), MODIFYING_STDS) << c.how;
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(ndtest_text_shown(ndres_child(w, i)), 1) << c.how << " child " << i;
        ndtest_press_child(w, 2); // Auto: the panel stays
        EXPECT_EQ(zo_std_mod_window(), w) << c.how;
        EXPECT_EQ(zo_get_state(), MODIFYING_STDS) << c.how;
        c.close(w);
        EXPECT_EQ(zo_std_mod_window(), nullptr) << c.how;
        EXPECT_FALSE(ndvgm_window_is_alive(w)) << c.how;
        EXPECT_EQ(zo_get_state(), SELECTING) << c.how;
        EXPECT_EQ(info->ref_std_on, c.line_on) << c.how;
        EXPECT_EQ(info->recalc_stds, c.recalc) << c.how;
    }
}

} // namespace
