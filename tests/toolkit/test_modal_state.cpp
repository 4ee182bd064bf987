// The modal state of windows: while it lasts the user's presses, keys and
// close requests do not reach the window, which still paints; it ends as
// it began, pair by pair.

#include "platform/toolkit/nd_modal.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/toolkit/fixture_window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sends clicks, keys and a close request to the fixture's window while it is modal, and checks
// that none of them arrives. count_presses hands each message on to the canvas default, so the
// counting does not alter the delivery. The counter is shared with the callback and is set to zero
// before the loop.
int s_presses = 0;
int count_presses(ND_WIDGET w, int message) {
    if (message == NDMSG_PRESS) s_presses++;
    return ndvgm_canvas_default(w, message);
}

class ModalState : public FixtureWindow {};

std::string text_of(ND_WIDGET field) {
    char t[64];
    ndtkit_widget_text(field, t, sizeof t);
    return t;
}

TEST_F(ModalState, RefusesInputUntilItEnds) {
    ndres_set_callback(canvas, count_presses);
    ND_WIDGET field = ndres_child(ndres_child(win, 2), 2);
    s_presses = 0;
    for (ND_WIDGET target : {(ND_WIDGET) nullptr, win}) {
        SCOPED_TRACE(target ? "this window" : "every window");
        ndvgm_set_modal(target, 1);
        ndvgm_set_modal(target, 1); // nested
        EXPECT_EQ(ndvgm_is_modal(win), 1);
        ndtest_click(canvas, {5, 5});
        ndtest_type(field, "");
        ndtest_key(field, NDKEY_CHAR, 'x');
        ndtest_close(win);
        EXPECT_EQ(s_presses, 0);
        EXPECT_EQ(text_of(field), "");
        EXPECT_EQ(ndvgm_window_is_alive(win), 1);
        std::vector<ND_COLOR> pixels;
        int w = 0, h = 0;
        EXPECT_EQ(ndtest_widget_pixels(win, &pixels, &w, &h), 1) << "it still paints";
        // Two begins need two ends: this one takes the depth from 2 to 1, the next one to 0.
        ndvgm_set_modal(target, 0);
        EXPECT_EQ(ndvgm_is_modal(win), 1) << "the outer state goes on";
        ndvgm_set_modal(target, 0);
        EXPECT_EQ(ndvgm_is_modal(win), 0);
    }
    // The count becomes 1, not 3: the clicks refused in the two rounds were dropped, not kept for
    // later.
    ndtest_click(canvas, {5, 5});
    EXPECT_EQ(s_presses, 1);
    ndtest_key(field, NDKEY_CHAR, 'x');
    EXPECT_EQ(text_of(field), "x");
}

} // namespace
