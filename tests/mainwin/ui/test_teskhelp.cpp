// The Tesk help panel through the test driver: a table of (run mode, op)
// to the one label shown and its text; every text of every mode shows
// whole in the window; and the window's life (a second activate replaces
// the first, Escape and deactivate close it, forget lets go of it).

#include "mainwin/ui/teskhelp.h"

#include "core/zo_argv.h"
#include "mainwin/tesk_plan.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TeskHelp : public MainWindow {
  protected:
    void SetUp() override { open(SM_COLONY); }
    void TearDown() override {
        teskhelp_deactivate();
        g_bPicking = 0;
        MainWindow::TearDown();
    }
    // shown: the labels shown, as "child:text" (empty when none is).
    static std::string shown() {
        ND_WIDGET w = teskhelp_get_win();
        std::string out;
        for (int c = 0; c < TESKHELP_CHILDREN; c++) {
            ND_WIDGET l = ndres_child(w, c);
            if (!ndvgm_is_visible(l)) continue;
            char text[1024];
            ndtkit_widget_text(l, text, sizeof text);
            out += std::to_string(c) + ":" + text;
        }
        return out;
    }
};

TEST_F(TeskHelp, EachOpShowsOneLabelWithTheTextOfTheRunsMode) {
    const std::string bands_detect =
        "Next bands are 'Detected' in the lanes based on their\nsize and intensity "
        "characteristics. Adjust the sliders for\noptimal detection results, but don't worry "
        "about getting\nit perfect; you can edit your detection results next.";
    struct {
        int mode, already_open, comments_required, picking, op;
        std::string expected; // "child:text", or "child:" + the text's start with a '|' at its end
    } rows[] = {
        {TESK_MODE_COLONY, 1, 0, 0, TESK_OP_STANDARDS, "13:NOT APPLICABLE."},
        {TESK_MODE_BLOT, 1, 0, 0, TESK_OP_DETECT, "11:NOT APPLICABLE."},
        {TESK_MODE_1D, 1, 0, 0, TESK_OP_DETECT, "11:" + bands_detect},
        {0, 1, 0, 0, TESK_OP_DETECT, "11:" + bands_detect}, // no mode: the 1-D texts
        {77, 1, 0, 0, TESK_OP_DETECT, "11:" + bands_detect},
        {TESK_MODE_COLONY, 1, 0, 0, TESK_OP_DETECT,
         "11:Next colonies are 'Detected' in the region based on their\nsize|"},
        {TESK_MODE_2D, 1, 0, 0, TESK_OP_EDIT,
         "12:Now you can use the mouse buttons to fine-tune your\nspot detection results, if "
         "necessary. Follow\nthe instructions in the Edit Spots window."},
        {TESK_MODE_BLOT, 1, 0, 0, TESK_OP_STANDARDS,
         "13:Now you assign 'Standards' to the cells in the image,\n|"},
        {TESK_MODE_COLONY, 1, 0, 0, TESK_OP_FILTER,
         "14:Now you can 'Filter' the colonies based on their\n Area, Intensity, or the ratio "
         "of Area to (pi R**2).\n|"},
        {TESK_MODE_1D, 1, 0, 0, TESK_OP_DEFINE,
         "10:First you define 'Lanes' in the image which correspond\nto the electrophoresis "
         "wells. Be sure your bands are\ncompletely contained within your lane "
         "boundaries.\nFollow the instructions in the Find Lanes window;\nafter lanes are "
         "defined you can adjust their position."},
        {TESK_MODE_COLONY, 0, 0, 0, TESK_OP_DEFINE,
         "10:Now you define the 'Region' in the image in which\nthe colonies are located.|"},
        {TESK_MODE_BLOT, 1, 0, 0, TESK_OP_DEFINE,
         "10:First you define the 'Grid' in the image in which \nthe cells|"},
        {TESK_MODE_COLONY, 1, 0, 0, TESK_OP_COMMENTS,
         "18:Now you can add 'Comments' about this image.\nThese will appear in the header of "
         "the data report."},
        {TESK_MODE_COLONY, 1, 1, 0, TESK_OP_COMMENTS,
         "18:Your Tesk Preferences REQUIRE you to now\nadd 'Comments' about this image.\n|"},
        {TESK_MODE_COLONY, 1, 0, 0, TESK_OP_EDIT_FILT, "15:Now you can 'Edit' the filtered|"},
        {TESK_MODE_COLONY, 1, 0, 1, TESK_OP_EDIT_FILT, "16:Now you can pick the filtered|"},
        {TESK_MODE_COLONY, 1, 0, 0, TESK_OP_OPEN, "0:Open the next image|"},
        {TESK_MODE_COLONY, 1, 0, 0, TESK_OP_CAMERA, "6:Acquire the next image with the camera|"},
        {TESK_MODE_COLONY, 1, 0, 0, TESK_OP_REPORT, "17:The 'Report' of this image|"},
        {TESK_MODE_COLONY, 1, 0, 0, TESK_OP_BITMAP, "19:Import the next image|bitmap file."},
        {TESK_MODE_COLONY, 1, 0, 0, TESK_OP_COMBINE, ""}, // no text: every label hidden
        {TESK_MODE_COLONY, 1, 0, 0, TESK_OP_RAZERIR, ""},
    };
    for (auto& r : rows) {
        g_bPicking = r.picking;
        teskhelp_activate(r.mode, r.already_open, r.comments_required, r.op, win);
        ASSERT_NE(teskhelp_get_win(), nullptr);
        const std::string got = shown();
        const std::string& want = r.expected;
        const std::string what = "mode " + std::to_string(r.mode) + " op " + std::to_string(r.op);
        size_t mark = want.find('|');
        if (mark == std::string::npos) {
            EXPECT_EQ(got, want) << what;
        } else {
            // a start, and where the mark is not last, an end too
            EXPECT_EQ(got.substr(0, mark), want.substr(0, mark)) << what;
            std::string tail = want.substr(mark + 1);
            EXPECT_TRUE(got.size() >= tail.size() &&
                        got.compare(got.size() - tail.size(), tail.size(), tail) == 0)
                << what << ": " << got;
        }
    }
    EXPECT_EQ(ndtest_count_windows("teskhelp", "teskhelp_win"), 1); // each replaced the last
}

TEST_F(TeskHelp, StepNineHidesEveryTextAndTheLeadOfALaterImageReachesEightAndNine) {
    teskhelp_activate(TESK_MODE_COLONY, 0, 0, TESK_OP_DEFINE, win);
    ND_WIDGET w = teskhelp_get_win();
    char text[1024];
    for (int c : {8, 9}) {
        ndtkit_widget_text(ndres_child(w, c), text, sizeof text);
        EXPECT_EQ(std::string(text).rfind("Now you ", 0), 0u) << c << ": " << text;
    }
    teskhelp_step(TESK_OP_COMBINE);
    EXPECT_EQ(shown(), "");
    teskhelp_step(TESK_OP_DETECT);
    EXPECT_EQ(shown().substr(0, 3), "11:");
}

TEST_F(TeskHelp, EveryTextOfEveryModeShowsWhole) {
    const int ops[] = {TESK_OP_OPEN,      TESK_OP_CAMERA, TESK_OP_TWAIN,  TESK_OP_CALSCAN,
                       TESK_OP_TIFF,      TESK_OP_JPEG,   TESK_OP_FUJI,   TESK_OP_UNUSED_1,
                       TESK_OP_COMMENTS,  TESK_OP_DEFINE, TESK_OP_DETECT, TESK_OP_EDIT,
                       TESK_OP_STANDARDS, TESK_OP_FILTER, TESK_OP_REPORT, TESK_OP_EDIT_FILT,
                       TESK_OP_BITMAP};
    for (int mode : {TESK_MODE_1D, TESK_MODE_2D, TESK_MODE_BLOT, TESK_MODE_COLONY})
        for (int already : {0, 1})
            for (int picking : {0, 1}) {
                g_bPicking = picking;
                teskhelp_activate(mode, already, 1, TESK_OP_OPEN, win);
                for (int op : ops) {
                    teskhelp_step(op);
                    ND_WIDGET l = ndres_child(teskhelp_get_win(), teskhelp_child(op));
                    EXPECT_EQ(ndtest_text_shown(l), 1) << "mode " << mode << " op " << op;
                }
            }
}

TEST_F(TeskHelp, EscapeDeactivateAndForgetEachLeaveNoWindowToTheRecord) {
    teskhelp_activate(TESK_MODE_COLONY, 1, 0, TESK_OP_DEFINE, win);
    ndtest_key(teskhelp_get_win(), NDKEY_ESCAPE);
    EXPECT_EQ(teskhelp_get_win(), nullptr);
    EXPECT_EQ(ndtest_count_windows("teskhelp", "teskhelp_win"), 0);
    teskhelp_step(TESK_OP_DETECT); // closed: nothing

    teskhelp_activate(TESK_MODE_COLONY, 1, 0, TESK_OP_DEFINE, win);
    teskhelp_deactivate();
    EXPECT_EQ(teskhelp_get_win(), nullptr);
    EXPECT_EQ(ndtest_count_windows("teskhelp", "teskhelp_win"), 0);

    // a forgotten window stays open for whoever took it; a new one is the
    // panel's, and the old one's close leaves the new one in the record
    teskhelp_activate(TESK_MODE_COLONY, 1, 0, TESK_OP_DEFINE, win);
    ND_WIDGET taken = teskhelp_get_win();
    teskhelp_forget();
    EXPECT_EQ(teskhelp_get_win(), nullptr);
    EXPECT_TRUE(ndvgm_window_is_alive(taken));
    teskhelp_activate(TESK_MODE_COLONY, 1, 0, TESK_OP_DETECT, win);
    ND_WIDGET fresh = teskhelp_get_win();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, taken);
    ndvgm_window_destroy(taken);
    EXPECT_EQ(teskhelp_get_win(), fresh);
    EXPECT_EQ(ndtest_count_windows("teskhelp", "teskhelp_win"), 1);
}

} // namespace
