// Button hover messages, borders, pointer shapes, maximising, submenus with
// ids, and the test driver's main-loop steps and exit query.

#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <algorithm>
#include <vector>

namespace {

// A window of the test fixture is loaded and shown afresh for each test, then driven through the
// test driver: hovering, keys, main-loop steps and the exit query. Tests about messages install
// Record as a widget's callback and compare what it gathered in s_got. The main-loop tests queue
// their steps before entering the loop, and teardown copes with a window that a test has already
// closed.
std::vector<int> s_got;

int Record(ND_WIDGET w, int msg) {
    s_got.push_back(msg);
    // Activation ends here with 0; other messages still get the default tool handling, so
    // recording them does not replace it.
    return msg == NDMSG_ACTIVATE ? 0 : ndtkit_tool_default(w, msg);
}

class WindowServices : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_TEST_DATA "/fixture.dat"));
        win = ndvgm_load_window("tst", "tst_tools_win");
        ASSERT_NE(win, nullptr);
        WIN_Init(win);
        ndvgm_window_show(win);
        // s_got is shared by the tests, so messages left from an earlier one would otherwise be
        // counted.
        s_got.clear();
    }
    void TearDown() override {
        // Main-loop tests can end with the window already gone; it is destroyed here only if still
        // alive.
        if (ndvgm_window_is_alive(win)) ndvgm_window_destroy(win);
        EXPECT_EQ(ndtest_pending(), 0);
    }
    // Null until loaded, as gtest runs TearDown even when an assertion in SetUp stops it early.
    ND_WIDGET win = nullptr;
};

TEST_F(WindowServices, ThePointerOverAButtonIs102AndLeaving103) {
    for (int i : {0, 1}) {
        // Emptied for each button, or the second would be compared with four messages instead of
        // two.
        s_got.clear();
        ND_WIDGET b = ndres_child(win, i);
        ndres_set_callback(b, Record);
        ndtest_hover(b, 1);
        ndtest_hover(b, 0);
        EXPECT_EQ(s_got, (std::vector<int>{NDMSG_MOVE, NDMSG_LEAVE})) << "child " << i;
    }
    // a scrolled area keeps 101 for the pointer coming in
    ND_WIDGET area = ndres_child(win, 2);
    ndres_set_callback(area, Record);
    s_got.clear();
    ndtest_hover(area, 1);
    EXPECT_EQ(s_got, std::vector<int>{NDMSG_ENTER});
}

TEST_F(WindowServices, AKeyInAScrolledAreaArrivesOnce) {
    ND_WIDGET area = ndres_child(win, 2);
    ndres_set_callback(area, Record);
    ndtest_key(area, NDKEY_CHAR, '+');
    // Only key messages are counted, so others arriving along with the key do not matter.
    EXPECT_EQ(std::count(s_got.begin(), s_got.end(), NDMSG_KEY), 1);
}

TEST_F(WindowServices, BordersAndPointerShapes) {
    ND_WIDGET tool = ndres_child(win, 0);
    EXPECT_EQ(ndvgm_get_border(tool), -1);
    ndvgm_set_border(tool, ndvgm_line_dashed());
    EXPECT_EQ(ndvgm_get_border(tool), ND_LINE_DASHED);
    ndvgm_set_border(tool, ndvgm_line_solid());
    EXPECT_EQ(ndvgm_get_border(tool), ND_LINE_SOLID);

    ND_WIDGET area = ndres_child(win, 2);
    EXPECT_EQ(ndvgm_get_cursor_shape(area), ND_CURSOR_OWN);
    ndvgm_set_cursor_shape(area, ndvgm_cursor_by_index(24), 24);
    EXPECT_EQ(ndvgm_get_cursor_shape(area), ND_CURSOR_CROSSHAIR);
    // the area's default handling of the pointer coming in gives its own pointer back
    ndtest_hover(area, 1);
    EXPECT_EQ(ndvgm_get_cursor_shape(area), ND_CURSOR_OWN);
    // The hover above already gave the area its own pointer back, so another shape is set first;
    // otherwise the check after the reset would pass without it.
    ndvgm_set_cursor_shape(area, ndvgm_cursor_by_index(3), 3);
    ndvgm_reset_cursor(area);
    EXPECT_EQ(ndvgm_get_cursor_shape(area), ND_CURSOR_OWN);
    EXPECT_EQ(ndtkit_scrollbar_dragging(area, 0), 0);
    EXPECT_EQ(ndtkit_scrollbar_dragging(area, 1), 0);
}

TEST_F(WindowServices, MaximiseAndRestore) {
    EXPECT_EQ(ndvgm_window_is_maximized(win), 0);
    ndvgm_window_maximize(win);
    EXPECT_EQ(ndvgm_window_is_maximized(win), 1);
    ndvgm_window_restore(win);
    EXPECT_EQ(ndvgm_window_is_maximized(win), 0);
}

TEST_F(WindowServices, ASubmenuIsEnabledAndHiddenByItsId) {
    ND_MENU bar = ndvgm_window_menubar(win);
    ASSERT_TRUE(ndvgm_menu_find(bar, 102));
    ndvgm_menu_enable(bar, 102, 0);
    EXPECT_EQ(ndvgm_menu_is_enabled(bar, 102), 0);
    // Item 1001 stays enabled while 102 is off, so disabling by id does not reach it.
    EXPECT_EQ(ndvgm_menu_is_enabled(bar, 1001), 1);
    ndvgm_menu_enable(bar, 102, 1);
    EXPECT_EQ(ndvgm_menu_is_enabled(bar, 102), 1);
}

TEST_F(WindowServices, MainLoopRunsItsStepsAndEndsWithTheWindow) {
    int ran = 0;
    // The step captures ran by reference, which holds because the loop runs it before this test
    // returns.
    ndtest_at_main_loop([&] {
        ran = 1;
        ndtest_close(win);
    });
    ndvgm_main_loop();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(ndvgm_window_is_alive(win));
}

TEST_F(WindowServices, MainLoopStepsThatLeaveTheWindowOpenFail) {
    EXPECT_NONFATAL_FAILURE(
        {
            ndtest_at_main_loop([] {});
            ndvgm_main_loop();
        },
        "left the main window open");
    // The empty step closed nothing, yet the window is gone after the loop has reported the
    // failure.
    EXPECT_FALSE(ndvgm_window_is_alive(win));
}

TEST_F(WindowServices, MainLoopWithoutStepsFailsAtOnce) {
    EXPECT_NONFATAL_FAILURE(ndvgm_main_loop(), "no queued steps");
    // Here, with no step queued, the window stays alive and is left to TearDown.
    EXPECT_TRUE(ndvgm_window_is_alive(win));
}

int s_answer = 1, s_asked = 0;
int ExitQuery() {
    s_asked++;
    return s_answer;
}

TEST_F(WindowServices, TheExitQueryIsAsked) {
    EXPECT_EQ(ndtest_exit_query(), 1); // none installed
    ndvgm_set_exit_query(ExitQuery);
    s_answer = 0;
    EXPECT_EQ(ndtest_exit_query(), 0);
    // Still one, because the first query came before ExitQuery was installed.
    EXPECT_EQ(s_asked, 1);
    // The query is not tied to the window, so it is taken out here; left in, it would go on
    // answering 0 in later tests.
    ndvgm_set_exit_query(nullptr);
}

} // namespace
