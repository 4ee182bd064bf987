// The camera dialog's live view over the scanner library's test device:
// frames acquired on the view's thread reach the preview on the GUI
// thread; Live and Stop twenty times over leave nothing running; a stop
// waits for the frame being read; OK stays off after a live run until the
// name changes; Escape or a close request stop the view first; a frame
// that fails ends the view with one alert.

#include "acquisition/p11_dev.h"
#include "acquisition/ui/ui_acquire.h"
#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "core/mh_alert.h"
#include "mainwin/ui/zo_mainwin.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/acquisition/acq_util.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

enum { NAME = 1, OK = 6, CANCEL = 7, ACQUIRE = 8, LIVE = 9 };

std::string text_of(ND_WIDGET w) {
    char text[256];
    ndtkit_widget_text(w, text, sizeof text);
    return text;
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

class LiveView : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        ndtest_clear_alerts();
        ASSERT_EQ(configure_devices(install->writeable(), "[ZO34]\nCamera=TVX910\n"
                                                          "TVX910_Name=TestCam\n"
                                                          "TVX910_DataSource=test:0\n"),
                  0);
    }
    void TearDown() override {
        EXPECT_EQ(ndtest_pending(), 0);
        MainWindow::TearDown();
    }
    size_t live_frames() const { return count_of(install->trace(), "frame shown (live)"); }
    // until_frames: handles events until n more live frames were shown.
    bool until_frames(size_t n) {
        const size_t at = live_frames();
        return ndtest_wait_until([&] { return live_frames() >= at + n; }, 15000) == 1;
    }
    int choose() {
        int32_t accepted = 0, exposure = 10, colour = 4;
        int equalise = 0, calibrate = 0;
        char name[256], source[256], folder[256];
        std::snprintf(folder, sizeof folder, "%s", images.path().c_str());
        return ChooseNewCameraERecord(win, images.file("acquired").c_str(), name, folder, 0, 300,
                                      &accepted, &exposure, &colour, &equalise, &calibrate, source);
    }
    TempDir images;
};

TEST_F(LiveView, LiveAndStopTwentyTimesOver) {
    for (int run = 0; run < 20; run++) {
        SCOPED_TRACE(run);
        ndtest_answer_modal([&](ND_WIDGET w) {
            ndtest_type(ndres_child(w, NAME), "plate");
            ndtest_press_child(w, ACQUIRE);
            EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, OK)));
            ndtest_press_child(w, LIVE);
            EXPECT_EQ(text_of(ndres_child(w, LIVE)), "Stop");
            for (int i : {OK, CANCEL, ACQUIRE})
                EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, i))) << i;
            EXPECT_TRUE(until_frames(3));
            ndtest_press_child(w, LIVE);
            EXPECT_EQ(text_of(ndres_child(w, LIVE)), "Live");
            EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, CANCEL)));
            EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, ACQUIRE)));
            // a live run's frame is not accepted until the name is changed
            EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, OK)));
            ndtest_type(ndres_child(w, NAME), "plate2");
            EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, OK)));
            ndtest_press_child(w, CANCEL);
        });
        EXPECT_EQ(choose(), 0);
    }
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST_F(LiveView, AStopReturnsOnlyAfterTheFrameBeingRead) {
    std::atomic<int> transfers{0};
    SANE_SEAM seam;
    seam.read_delay_ms = 20;
    seam.on_read = [&] { transfers++; };
    ndtest_answer_modal([&](ND_WIDGET w) {
        ndtest_press_child(w, ACQUIRE);
        SaneSeam installed(seam);
        const size_t shown = count_of(install->trace(), "frame shown");
        transfers = 0;
        ndtest_press_child(w, LIVE);
        ASSERT_EQ(ndtest_wait_until([&] { return transfers.load() >= 1; }, 10000), 1);
        ndtest_press_child(w, LIVE);
        const long reads = SaneSeam::reads();
        const int begun = transfers.load();
        // the frame being read was finished and shown; no other was begun. A
        // frame the dialog did not take before the next one came is replaced,
        // so on a busy machine fewer frames are shown than were read.
        const size_t after = count_of(install->trace(), "frame shown");
        EXPECT_GE(after, shown + 1);
        EXPECT_LE(after, shown + begun);
        ndvgm_wait_events(100);
        EXPECT_EQ(SaneSeam::reads(), reads) << "nothing reads after the stop";
        EXPECT_EQ(transfers.load(), begun);
        ndtest_press_child(w, CANCEL);
    });
    EXPECT_EQ(choose(), 0);
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST_F(LiveView, EscapeOrACloseRequestStopsTheViewFirst) {
    for (int how = 0; how < 2; how++) {
        SCOPED_TRACE(how ? "close" : "escape");
        ndtest_answer_modal([&](ND_WIDGET w) {
            ndtest_press_child(w, ACQUIRE);
            ndtest_press_child(w, LIVE);
            EXPECT_TRUE(until_frames(1));
            if (how)
                ndtest_close(w);
            else
                ndtest_window_key(w, NDKEY_ESCAPE);
        });
        EXPECT_EQ(choose(), 0);
        EXPECT_EQ(ndtest_count_windows("acquire0905", "sensys_win"), 0);
        const std::string trace = install->trace();
        EXPECT_EQ(count_of(trace, "live view stopped"), (size_t)how + 1);
    }
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST_F(LiveView, AFailingFrameEndsTheViewWithOneAlert) {
    ndtest_answer_modal([&](ND_WIDGET w) {
        ndtest_press_child(w, ACQUIRE);
        SANE_SEAM seam;
        seam.fail_after = 1000;
        SaneSeam installed(seam);
        ndtest_answer_alert(1);
        ndtest_press_child(w, LIVE);
        EXPECT_EQ(ndtest_wait_until([&] { return text_of(ndres_child(w, LIVE)) == "Live"; }, 10000),
                  1);
        ndvgm_wait_events(50);
        EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, CANCEL)));
        ndtest_press_child(w, CANCEL);
    });
    EXPECT_EQ(choose(), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text,
              "Cannot properly set TestCam camera.\ntest:0: Error during device I/O");
}

} // namespace
