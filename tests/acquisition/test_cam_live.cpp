// The camera's live view without its dialog, on the scanner library's test
// device: the test thread plays the GUI thread, taking the frames the view
// hands over. Started and stopped twenty times it delivers frames and
// leaves nothing behind; a stop asked for while a frame is being read
// returns only once that frame is in the slot; a frame that fails ends the
// view with its reason, reported once. scripts/tsan.sh runs these under
// ThreadSanitizer.

#include "acquisition/cam_live.h"
#include "tests/acquisition/acq_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::atomic<int> s_notified{0};
void count_notify(void*) {
    s_notified++;
}

CAM_SHOT test_camera() {
    CAM_SHOT shot{};
    shot.actual = 1;
    std::strcpy(shot.data_source, "test:0");
    shot.bit_depth = 8;
    return shot;
}

// wait_for: polls until done() or 20 s.
bool wait_for(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// stop_and_join: the GUI thread's stop: clear live, wait for done, join.
void stop_and_join(CAM_LIVE* lv) {
    cam_live_stop(lv);
    EXPECT_TRUE(wait_for([&] { return lv->done.load() == 1; }));
    cam_live_join(lv);
}

TEST(LiveEngine, StartedAndStoppedTwentyTimesItDeliversFramesAndLeavesNothing) {
    const CAM_SHOT shot = test_camera();
    CAM_LIVE lv;
    for (int run = 0; run < 20; run++) {
        SCOPED_TRACE(run);
        s_notified = 0;
        ASSERT_EQ(cam_live_start(&lv, &shot, 100, count_notify, nullptr), 1);
        EXPECT_EQ(cam_live_start(&lv, &shot, 100, count_notify, nullptr), 0) << "one at a time";
        int taken = 0;
        EXPECT_TRUE(wait_for([&] {
            if (WIN_HGLOBAL dib = cam_live_take(&lv)) {
                taken++;
                win_global_free(dib);
            }
            return taken >= 3;
        }));
        stop_and_join(&lv);
        EXPECT_GE(lv.frames.load(), 3);
        EXPECT_GE(s_notified.load(), 1);
        EXPECT_EQ(lv.failed.load(), 0);
        cam_live_discard(&lv);
        EXPECT_EQ(lv.slot, nullptr);
    }
}

TEST(LiveEngine, AStopWaitsForTheFrameBeingRead) {
    // a slow device: every read takes its time
    std::atomic<int> reading{0};
    SANE_SEAM seam;
    seam.read_delay_ms = 30;
    seam.on_read = [&] { reading++; };
    SaneSeam installed(seam);
    const CAM_SHOT shot = test_camera();
    CAM_LIVE lv;
    ASSERT_EQ(cam_live_start(&lv, &shot, 100, count_notify, nullptr), 1);
    // the first frame's first read has begun
    ASSERT_TRUE(wait_for([&] { return reading.load() >= 1; }));
    const long before = lv.frames.load();
    cam_live_stop(&lv);
    EXPECT_EQ(lv.done.load(), 0) << "the frame is still being read";
    stop_and_join(&lv);
    EXPECT_EQ(lv.frames.load(), before + 1) << "the running frame was finished";
    EXPECT_EQ(reading.load(), 1) << "and no other was begun";
    WIN_HGLOBAL last = cam_live_take(&lv);
    EXPECT_NE(last, nullptr);
    win_global_free(last);
}

TEST(LiveEngine, AFailingFrameEndsTheViewWithItsReasonOnce) {
    SANE_SEAM seam;
    seam.fail_after = 1000;
    SaneSeam installed(seam);
    const CAM_SHOT shot = test_camera();
    CAM_LIVE lv;
    s_notified = 0;
    ASSERT_EQ(cam_live_start(&lv, &shot, 100, count_notify, nullptr), 1);
    ASSERT_TRUE(wait_for([&] { return lv.done.load() == 1; })) << "the view ended by itself";
    EXPECT_EQ(lv.live.load(), 0);
    EXPECT_EQ(s_notified.load(), 1);
    cam_live_join(&lv);
    EXPECT_EQ(lv.frames.load(), 0);
    char reason[256];
    EXPECT_EQ(cam_live_failure(&lv, reason, sizeof reason), CAM_SHOT_NO_IMAGE);
    EXPECT_STREQ(reason, "test:0: Error during device I/O");
    EXPECT_EQ(cam_live_failure(&lv, reason, sizeof reason), 0) << "reported once";
    EXPECT_STREQ(reason, "");
}

} // namespace
