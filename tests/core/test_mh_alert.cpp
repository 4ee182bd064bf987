// Memory wrappers, the failure reporters, alerts, the status line and panel
// placement. Boxes are answered by the toolkit's test driver; a box that
// opens without a queued answer fails the test, which is how "does not
// block" is checked. The out-log is caught through the alert module's
// out-log writer.

#include "core/kx_dbg.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/mh_stat.h"
#include "core/zo_panel.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndgw.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/core/installation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts the calls of sentinel_handler, which stands for a handler some other part of the program
// had installed. It must stay 0 while the wrappers report their own failures.
int s_sentinel_calls = 0;
int sentinel_handler(int) {
    s_sentinel_calls++;
    return 0;
}

std::string label_text(ND_WIDGET label) {
    char text[256];
    ndtkit_widget_text(label, text, sizeof text);
    return text;
}

} // namespace

TEST(Memory, BlocksAreZeroFilledAndListsFreed) {
    unsigned char* p = (unsigned char*)kx_alloc_msg(4096);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 4096; i++)
        ASSERT_EQ(p[i], 0);
    kx_free(p);
    unsigned char* h = (unsigned char*)kx_huge_alloc_msg(1 << 20);
    ASSERT_NE(h, nullptr);
    // The OR is 0 only if both bytes are, so this looks at the first and last byte of the megabyte
    // and not at those between.
    EXPECT_EQ(h[0] | h[(1 << 20) - 1], 0);
    kx_huge_free_msg(h);
    // Null is accepted by all three, without a box: no answer is queued here. The null list comes
    // with a count of 3, so the pointer has to be tested before the entries are walked.
    kx_free(nullptr);
    kx_huge_free_msg(nullptr);
    kx_freelist_msg(nullptr, 3);
    // kx_freelist_msg frees the entries and then the array that holds them, so all three blocks
    // have to come from the wrappers and the count has to match the entries.
    char** list = (char**)kx_alloc_msg(2 * sizeof(char*));
    list[0] = (char*)kx_alloc_msg(10);
    list[1] = (char*)kx_alloc_msg(10);
    kx_freelist_msg(list, 2); // the leak checker sees anything left
}

TEST(Memory, FailureShowsOneBoxAndRestoresTheHandler) {
    ndcore_set_alloc_handler(sentinel_handler);
    // The answer is queued before the call because the box opens inside it. The two failures take
    // different paths: -1 is refused as an invalid size, while 1LL << 60 is a valid size that
    // cannot be had.
    ndtest_answer_alert(NDGW_OK);
    EXPECT_EQ(kx_alloc_msg(-1), nullptr);
    ndtest_answer_alert(NDGW_OK);
    EXPECT_EQ(kx_huge_alloc_msg(1LL << 60), nullptr);
    ASSERT_EQ(ndtest_alerts().size(), 2u);
    EXPECT_EQ(ndtest_alerts()[0].text,
              "kx_alloc_err(): Program requested invalid size for memory allocation.");
    EXPECT_EQ(ndtest_alerts()[0].kind, NDGW_ALERT_INFO);
    EXPECT_EQ(ndtest_alerts()[1].text, "Insufficient memory.");
    // the handler in place before the call is back, and was not called
    EXPECT_EQ(ndcore_get_alloc_handler(), sentinel_handler);
    EXPECT_EQ(s_sentinel_calls, 0);
}

TEST(Memory, FailureTexts) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {2, "kx_alloc_err(): Program passed NULL value to PTR_Dispose() or PTR_SetSize()."},
        {3, "kx_alloc_err(): Memory may have been overwritten."},
        {4, "kx_alloc_err(): Memory may have been overwritten."},
        {5, "kx_alloc_err(): Program attempted to free same block of memory twice."},
        {-7, "kx_alloc_err(): failCode = -7."},
    };
    // Clearing first makes alert 0 the one of this case. Codes 3 and 4 share a text, and a code
    // without a text of its own, here -7, is shown as a number.
    for (const auto& c : cases) {
        ndtest_clear_alerts();
        ndtest_answer_alert(NDGW_OK);
        EXPECT_EQ(kx_alloc_err(c.code), 0);
        ASSERT_EQ(ndtest_alerts().size(), 1u);
        EXPECT_EQ(ndtest_alerts()[0].text, c.text);
    }
}

// With both flags set, the texts that would have been boxes go to the out-log, one line a call and
// in the order of the calls. No answer is queued, so a box would fail the test.
TEST(Memory, ReportersDoNotBlockWhenSuppressed) {
    outlog_capture_start();
    mh_set_suppress(1, 1);
    EXPECT_EQ(kx_alloc_msg(-1), nullptr);
    kx_dbg("zo_load", "info");
    EXPECT_TRUE(ndtest_alerts().empty());
    ASSERT_EQ(outlog_lines().size(), 2u);
    EXPECT_EQ(outlog_lines()[0],
              "kx_alloc_err(): Program requested invalid size for memory allocation.");
    EXPECT_EQ(outlog_lines()[1], "zo_load(): info == NULL.  Program may become unstable.  "
                                 "Please report this problem to K.X. Technical Support.");
}

TEST(Memory, NullReporterShowsABox) {
    ndtest_answer_alert(NDGW_OK);
    kx_dbg("io_lock_files", "file");
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, "io_lock_files(): file == NULL.  Program may become "
                                       "unstable.  Please report this problem to K.X. "
                                       "Technical Support.");
}

TEST(Alert, KindsAndAnswers) {
    const struct {
        int kind, driver_answer, shown_kind;
    } cases[] = {
        {MH_ALERT_INFO, NDGW_OK, NDGW_ALERT_INFO},
        {MH_ALERT_ERROR, NDGW_OK, NDGW_ALERT_ERROR},
        {MH_ALERT_YES_NO, NDGW_YES, NDGW_ALERT_YES_NO},
        {MH_ALERT_YES_NO, NDGW_NO, NDGW_ALERT_YES_NO},
        {MH_ALERT_YES_NO_CANCEL, NDGW_CANCEL, NDGW_ALERT_YES_NO_CANCEL},
        {MH_ALERT_CONTINUE_CANCEL, NDGW_CONTINUE, NDGW_ALERT_CONTINUE_CANCEL},
    };
    for (const auto& c : cases) {
        ndtest_clear_alerts();
        ndtest_answer_alert(c.driver_answer);
        // The file name has a percent sign of its own. It comes through unchanged only if the
        // finished text is not used as a format a second time.
        EXPECT_EQ(mh_alert(c.kind, "Replace %s?", "/data/img 50%.tvx"), c.driver_answer);
        ASSERT_EQ(ndtest_alerts().size(), 1u);
        EXPECT_EQ(ndtest_alerts()[0].kind, c.shown_kind);
        EXPECT_EQ(ndtest_alerts()[0].text, "Replace /data/img 50%.tvx?");
    }
    ndtest_clear_alerts();
    // An unknown kind gives 0 and opens no box, so no answer is queued for it.
    EXPECT_EQ(mh_alert(7, "no such kind"), 0);
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST(Alert, SuppressedAnswersFourAndLogs) {
    outlog_capture_start();
    mh_set_suppress(1, 1);
    EXPECT_EQ(mh_get_suppress(), 1);
    EXPECT_EQ(mh_get_logmh(), 1);
    // Nobody is there to answer, so the yes/no question gets the fixed answer 4 and the
    // continue/cancel one MH_CONTINUE; callers must be ready for a 4 that is neither yes nor no.
    EXPECT_EQ(mh_alert(MH_ALERT_YES_NO, "Overwrite %s?", "/d/a.tvx"), 4);
    EXPECT_EQ(mh_alert(MH_ALERT_CONTINUE_CANCEL, "Go on?"), MH_CONTINUE);
    EXPECT_TRUE(ndtest_alerts().empty());
    ASSERT_EQ(outlog_lines().size(), 2u);
    EXPECT_EQ(outlog_lines()[0], "Overwrite /d/a.tvx?");

    // suppressed without the log: still no box, nothing written
    mh_set_suppress(1, 0);
    EXPECT_EQ(mh_alert(MH_ALERT_YES_NO_CANCEL, "Save?"), 4);
    // Still the two lines from before: the log keeps what it had and gains nothing.
    EXPECT_EQ(outlog_lines().size(), 2u);
}

TEST(Alert, LongTextIsCut) {
    std::string name(3000, 'x');
    ndtest_answer_alert(NDGW_OK);
    mh_alert(MH_ALERT_INFO, "File %s", name.c_str());
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    // The full text would be 5 + 3000 characters. It is cut to the buffer, whose last byte holds
    // the terminating null.
    EXPECT_EQ(ndtest_alerts()[0].text.size(), MH_TEXT_SIZE - 1);
}

// Loads a small window from the test data and takes its first child as the status label. gtest
// builds the fixture anew for each test and TearDown destroys the window, so no label text or
// window position carries over to the next one.
class StatusLine : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_TEST_DATA "/core.dat"));
        win_ = ndvgm_load_window("tst", "tst_win");
        ASSERT_NE(win_, nullptr);
        WIN_Init(win_);
        label_ = ndres_child(win_, 0);
    }
    void TearDown() override { ndvgm_window_destroy(win_); }
    ND_WIDGET win_ = nullptr, label_ = nullptr;
};

TEST_F(StatusLine, MessagesAndZoom) {
    EXPECT_EQ(mh_status_message(label_, 1, "Reading %s (%d%%)", "img.tvx", 40), 0);
    EXPECT_EQ(label_text(label_), "Reading img.tvx (40%)");
    mh_status_clear(label_, 0);
    EXPECT_EQ(label_text(label_), "");
    // A positive zoom n reads n:1 and a negative one 1:n. Zero goes the second way and reads 1:0.
    const struct {
        long zoom;
        const char* text;
    } cases[] = {{3, "3:1  (10,20)  128"}, {-2, "1:2  (10,20)  128"}, {0, "1:0  (10,20)  128"}};
    for (const auto& c : cases) {
        EXPECT_EQ(mh_status_zoom(label_, c.zoom, 10, 20, 128), 0);
        EXPECT_EQ(label_text(label_), c.text);
    }
}

// "Ready" is set before suppression and has to survive all three calls after it. Only the message
// is logged; the clear and the zoom leave no line.
TEST_F(StatusLine, SuppressedTextsGoToTheOutLog) {
    outlog_capture_start();
    mh_status_message(label_, 0, "Ready");
    mh_set_suppress(1, 1);
    mh_status_message(label_, 1, "Analysing %d of %d", 2, 9);
    mh_status_clear(label_, 1);
    mh_status_zoom(label_, 2, 1, 1, 1);
    EXPECT_EQ(label_text(label_), "Ready");
    ASSERT_EQ(outlog_lines().size(), 1u);
    EXPECT_EQ(outlog_lines()[0], "Analysing 2 of 9");
}

TEST(Placement, Positions) {
    // a 1000 x 800 screen and a 200 x 100 window
    const struct {
        // Uncentred, the percentage is taken of the room left beside the window: x 50 gives (1000
        // - 200) / 2 = 400, and x 96 gives 768 + 4 = 772. With a frame the window counts as 204 x
        // 122, so 796 / 2 = 398 and 678 / 2 = 339. Centred, x is where the window's middle goes,
        // so x 0 gives -100, partly off the screen, while the top still stays at 18.
        int frame, x, y, centred, left, top;
    } cases[] = {
        {0, 50, 50, 0, 400, 350}, {0, 96, 50, 0, 772, 350}, // right of 95: 4 further
        {0, 95, 50, 0, 760, 350}, {0, 50, 0, 0, 400, 18},   // clear of the top 18
        {0, -5, 120, 0, 0, 700},  {0, 120, -5, 0, 804, 18}, // clamped to 0..100
        {1, 50, 50, 0, 398, 339},                           // a frame adds 4 x 22
        {0, 50, 50, 1, 400, 393}, {0, 0, 0, 1, -100, 18},
    };
    for (const auto& c : cases) {
        ND_POINT p = zo_panel_position(1000, 800, 200, 100, c.frame, c.x, c.y, c.centred);
        EXPECT_EQ(p.x, c.left) << c.x << "," << c.y << " centred " << c.centred;
        EXPECT_EQ(p.y, c.top) << c.x << "," << c.y << " centred " << c.centred;
    }
    ND_RECT r = zo_panel_sized(1000, 800, 0, 0, 50, 25);
    EXPECT_EQ(r.w, 500);
    EXPECT_EQ(r.h, 200);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 18);
    // The size percentages are clamped first, 150 to 100 and -10 to 0, and the place follows from
    // the result: a full-width window leaves no room, so x is 0 + 4, and a height of 0 leaves all
    // 800 for y.
    r = zo_panel_sized(1000, 800, 100, 100, 150, -10);
    EXPECT_EQ(r.w, 1000);
    EXPECT_EQ(r.h, 0);
    EXPECT_EQ(r.x, 4);
    EXPECT_EQ(r.y, 800);
}

TEST_F(StatusLine, PanelIsPlacedOnTheScreen) {
    ND_RECT screen, g;
    ndvgm_screen_rect(&screen);
    ndvgm_window_get_geometry(win_, &g);
    // Worked out from the size and frame before the move, with the same percentages, so the test
    // holds on a screen of any size.
    ND_POINT want =
        zo_panel_position(screen.w, screen.h, g.w, g.h, ndvgm_window_has_frame(win_), 96, 0, 0);
    zo_panel_place(win_, 96, 0, 0);
    ndvgm_window_get_geometry(win_, &g);
    EXPECT_EQ(g.x, want.x);
    EXPECT_EQ(g.y, want.y);

    zo_panel_place_size(win_, 0, 0, 0, 50, 50);
    ndvgm_window_get_geometry(win_, &g);
    // Half of an odd size is rounded up: a width of 1025 would give 513.
    EXPECT_EQ(g.w, (screen.w + 1) / 2);
    EXPECT_EQ(g.h, (screen.h + 1) / 2);
    EXPECT_EQ(g.y, 18);
}
