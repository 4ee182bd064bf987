// The histology settings panel through the test driver: it starts from the
// record, the slider writes the cut-off's field, each field keeps its
// range, OK stores the three settings and Cancel and Escape leave the
// record as it was.

#include "spots/ui/zo_histmetrics.h"

#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <string>

namespace {

// Drives the real modal panel: each test queues a callback as the answer, then opens the panel
// through zo_histmetrics_activate, so the callback's checks run inside that call and the record is
// checked once it returns. The fixture gives the record known settings before each test, and those
// are what the panel must show first and what a cancelled panel must leave. The constants here are
// child indices passed to ndres_child, so they have to follow the panel's own child order.
enum { AREA = 0, MM_LINE = 1, SLIDER = 2, CUTOFF = 3, OK = 4, CANCEL = 5 };

std::string text_of(ND_WIDGET w) {
    char t[64] = "";
    ndtkit_text_get(w, t, sizeof t);
    return t;
}

class HistologyPanel : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_2D);
        info = zo_get_info_ptr();
        info->bHM_AreaInSqMM = 1;
        info->iHM_MMLine = 250;
        info->iHM_RedCutoff = 120;
    }
    ZO_INFO* info = nullptr;
};

TEST_F(HistologyPanel, FieldsKeepTheirRangesAndOkStoresThem) {
    // Must be queued before the activate call below, which runs it with the panel as w.
    ndtest_answer_modal([](ND_WIDGET w) {
        ND_WIDGET area = ndres_child(w, AREA), mm = ndres_child(w, MM_LINE);
        ND_WIDGET slider = ndres_child(w, SLIDER), cutoff = ndres_child(w, CUTOFF);
        EXPECT_EQ(ndtkit_toggle_get(area), 1);
        EXPECT_EQ(text_of(mm), "250");
        EXPECT_EQ(ndtkit_slider_get_value(slider), 120);
        EXPECT_EQ(text_of(cutoff), "120");
        for (int child : {0, 1, 6, 7})
            EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, child))) << child;
        for (int child : {2, 3, 4, 5})
            EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, child))) << child;

        ndtest_slide(slider, 77);
        EXPECT_EQ(text_of(cutoff), "77");
        // Each entry is confirmed with Enter, and the slider must then agree with the corrected
        // text: 300 is cut to 255, -4 raised to 0, and text without a number reads as 0.
        const struct {
            const char *typed, *shown;
        } cutoffs[] = {{"300", "255"}, {"-4", "0"}, {"abc", "0"}, {"42", "42"}};
        for (const auto& c : cutoffs) {
            ndtest_type(cutoff, c.typed);
            ndtest_key(cutoff, NDKEY_ENTER);
            EXPECT_EQ(text_of(cutoff), c.shown) << c.typed;
            EXPECT_EQ(ndtkit_slider_get_value(slider), std::stoi(c.shown)) << c.typed;
        }
        // the scale line's field is closed to the user; its check still holds
        const struct {
            const char *typed, *shown;
        } lines[] = {{"20000", "16000"}, {"0", "1"}, {"-7", "1"}, {"16000", "16000"}};
        for (const auto& c : lines) {
            // An insensitive field is filled by the program, and the validate message is sent by
            // hand in place of the user's Enter.
            ndtkit_text_set(mm, c.typed);
            ndvgm_send_message(mm, NDMSG_VALIDATE, 0);
            EXPECT_EQ(text_of(mm), c.shown) << c.typed;
        }
        ndtkit_toggle_set(area, 0);
        // typed and not validated, OK still keeps the range
        ndtest_type(cutoff, "999");
        ndtest_press_child(w, OK);
    });
    EXPECT_EQ(zo_histmetrics_activate(win, info), 1);
    // 255 comes from the unconfirmed 999, not from the 42 validated earlier; 16000 is the last
    // entry of the lines table.
    EXPECT_EQ(info->iHM_RedCutoff, 255);
    EXPECT_EQ(info->iHM_MMLine, 16000);
    EXPECT_EQ(info->bHM_AreaInSqMM, 0);
    EXPECT_EQ(ndtest_count_windows("csv_prefs", "histmetrics_win"), 0);
}

TEST_F(HistologyPanel, CancelAndEscapeLeaveTheRecordAsItWas) {
    // Both rounds use one record, so the second also relies on the first having changed nothing.
    for (bool escape : {false, true}) {
        ndtest_answer_modal([escape](ND_WIDGET w) {
            ndtest_slide(ndres_child(w, SLIDER), 10);
            ndtkit_text_set(ndres_child(w, MM_LINE), "7");
            ndtkit_toggle_set(ndres_child(w, AREA), 0);
            if (escape)
                ndtest_key(w, NDKEY_ESCAPE);
            else
                ndtest_press_child(w, CANCEL);
        });
        EXPECT_EQ(zo_histmetrics_activate(win, info), 0) << escape;
        EXPECT_EQ(info->iHM_RedCutoff, 120);
        EXPECT_EQ(info->iHM_MMLine, 250);
        EXPECT_EQ(info->bHM_AreaInSqMM, 1);
        EXPECT_EQ(ndtest_count_windows("csv_prefs", "histmetrics_win"), 0);
    }
}

} // namespace
