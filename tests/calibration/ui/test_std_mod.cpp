// The standards modification panel: opening enters state 7 and leaves one
// instance; Auto keeps it open; OK, Cancel, the close box, Escape and the
// closing of every panel close it and go back to state 0.

#include "tests/calibration/ui/std_fixture.h"

#include "calibration/ui/std_mod.h"

namespace {

using StdModify = StdPanels;

TEST_F(StdModify, OpensInStateSevenAndEveryCloseReturnsToZero) {
    struct Case {
        const char* how;
        void (*close)(ND_WIDGET w);
    } cases[] = {
        {"OK", [](ND_WIDGET w) { ndtest_press_child(w, 0); }},
        {"Cancel", [](ND_WIDGET w) { ndtest_press_child(w, 1); }},
        {"close box", [](ND_WIDGET w) { ndtest_close(w); }},
        {"Escape", [](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); }},
        {"closing every panel", [](ND_WIDGET) { zo_close_all_panels(); }},
    };
    for (const Case& c : cases) {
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
    }
}

} // namespace
