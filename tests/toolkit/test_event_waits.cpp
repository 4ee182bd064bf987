// Calls queued from another thread run on the GUI thread, each once; a
// message-pumping wait handles queued calls while it waits, and ends at
// once when the program is asked to end; the driver's wait for a
// condition ends when it holds or at its time-out.

#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Tally shared by the posted calls and the test. The thread id is a plain field, so it must be set
// before the first call is posted. The object must outlive the calls, which hold only a pointer to
// it.
struct CALLS {
    std::thread::id gui;
    std::atomic<int> ran{0};
    std::atomic<int> off_gui{0};
};

void count_call(void* data) {
    auto* c = static_cast<CALLS*>(data);
    // Counts a call on the wrong thread instead of failing there, so the test can check the total
    // once all have run.
    if (std::this_thread::get_id() != c->gui) c->off_gui++;
    c->ran++;
}

TEST(EventWaits, CallsPostedFromAnotherThreadRunOnceEachOnTheGuiThread) {
    test_app();
    CALLS calls;
    calls.gui = std::this_thread::get_id();
    constexpr int kPosts = 200;
    std::atomic<int> queued{0};
    std::thread poster([&] {
        for (int i = 0; i < kPosts; i++)
            queued += ndvgm_post(count_call, &calls);
    });
    // Joining handles no events, so all 200 calls are still waiting when the count is checked for
    // 0.
    poster.join();
    EXPECT_EQ(queued.load(), kPosts);
    EXPECT_EQ(calls.ran.load(), 0) << "nothing runs before the GUI thread handles its events";
    EXPECT_TRUE(ndtest_wait_until([&] { return calls.ran.load() == kPosts; }, 5000));
    // Pumps a little longer after the target is reached, so that a call delivered twice would push
    // the count past 200.
    ndvgm_wait_events(20);
    EXPECT_EQ(calls.ran.load(), kPosts);
    EXPECT_EQ(calls.off_gui.load(), 0);
}

TEST(EventWaits, AWaitHandlesQueuedCallsAndTakesItsTime) {
    test_app();
    CALLS calls;
    calls.gui = std::this_thread::get_id();
    ndvgm_post(count_call, &calls);
    const auto start = Clock::now();
    EXPECT_EQ(ndvgm_wait_events(60), 1);
    // Handling the queued call must not end the wait early. A result of 1 means the full time
    // passed.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(60));
    EXPECT_EQ(calls.ran.load(), 1);
    EXPECT_EQ(ndvgm_wait_events(0), 0) << "no time to wait";
}

TEST(EventWaits, TheDriversWaitEndsWhenDoneOrAtItsTimeOut) {
    test_app();
    int asked = 0;
    EXPECT_EQ(ndtest_wait_until([&] { return ++asked == 3; }, 5000), 1);
    // The condition is not asked again once it has held.
    EXPECT_EQ(asked, 3);
    const auto start = Clock::now();
    EXPECT_EQ(ndtest_wait_until([] { return false; }, 40), 0);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(40));
}

void close_main(void* window) {
    ndvgm_window_destroy(static_cast<ND_WIDGET>(window));
}

TEST(EventWaits, AWaitEndsAtOnceWhenTheProgramIsAskedToEnd) {
    test_app();
    ASSERT_TRUE(ndres_open("zo", TARVEX_TEST_DATA "/fixture.dat"));
    ND_WIDGET win = ndvgm_load_window("tst", "tst_tools_win");
    ASSERT_NE(win, nullptr);
    WIN_Init(win);
    ndvgm_window_show(win);
    int first = -1, later = -1;
    Clock::duration took{};
    // Runs inside the main loop started below, so the locals captured by reference are filled in
    // by the time that loop returns.
    ndtest_at_main_loop([&] {
        // the main window goes while the wait runs
        ndvgm_post(close_main, win);
        const auto start = Clock::now();
        first = ndvgm_wait_events(10000);
        took = Clock::now() - start;
        later = ndvgm_wait_events(10000);
    });
    ndvgm_main_loop();
    EXPECT_EQ(first, 0);
    // Half of the 10 second wait, which leaves room for a slow machine but still fails if the wait
    // ran its full time.
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(later, 0) << "the end stays asked for";
    // The posted call has already destroyed the window, so the test must not destroy it again.
    EXPECT_FALSE(ndvgm_window_is_alive(win));
}

} // namespace
