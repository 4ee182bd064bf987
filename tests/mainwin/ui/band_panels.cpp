// The Edit Bands panel (its quantify toggle kept only by Done, every close
// back to selecting with the standard values computed again once, closed
// with every panel) and the name panel (OK takes at most 20 bytes, never
// half a character; Cancel, Escape and Enter leave the name as it was).

#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "mainwin/ui/ed_bnd.h"
#include "mainwin/ui/name.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Child numbers of the Edit Bands panel, as ndres_child and ndtest_press_child take them. The name
// panel numbers its children differently, so its tests write 0 for the field, 1 for OK and 2 for
// Cancel.
enum { DONE = 1, QUANTIFY = 2 };

// Both panels are tested over one open main window. The tests read the state and the recalculation
// flag through info, which SetUp fetches only after open has run.
class BandPanels : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
    }
    void TearDown() override {
        // A test may end with the panel open or closed, so this call has to work in both cases,
        // and it comes before the base class takes the main window down.
        zo_edit_band_deactivate();
        EXPECT_EQ(ndtest_pending(), 0);
        MainWindow::TearDown();
    }
    // edit: opens the Edit Bands panel as the Edit command does.
    ND_WIDGET edit() {
        zo_edit_band_activate(win, info, 0);
        // The state is set here so that a later check for SELECTING shows that the close put it
        // back.
        zo_set_state(EDITING);
        return zo_edit_band_window();
    }
    // Reads the widget itself, while zo_edit_band_quant_on answers for the panel and gives 0 once
    // it is closed.
    int toggle_shown(ND_WIDGET w) { return ndtkit_toggle_get(ndres_child(w, QUANTIFY)); }

    ZO_INFO* info = nullptr;
};

TEST_F(BandPanels, TheEditToggleIsKeptByDoneOnly) {
    ND_WIDGET w = edit();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(toggle_shown(w), 0);
    EXPECT_EQ(zo_edit_band_quant_on(), 0);
    ndtest_press_child(w, QUANTIFY);
    EXPECT_EQ(zo_edit_band_quant_on(), 1);
    ndtest_press_child(w, DONE);
    // The stored 1 can't be seen through zo_edit_band_quant_on after Done; it shows when the next
    // opening finds the toggle on.
    EXPECT_EQ(zo_edit_band_window(), nullptr);
    EXPECT_EQ(zo_edit_band_quant_on(), 0); // closed
    EXPECT_EQ(info->zo_state, SELECTING);

    // the closes by the user forget what changed since the opening
    const std::function<void(ND_WIDGET)> closes[] = {
        [](ND_WIDGET w) { ndtest_close(w); },
        [](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); },
        [](ND_WIDGET) { zo_edit_band_deactivate(); },
        [](ND_WIDGET) { zo_close_all_panels(); },
    };
    // Each pass turns the toggle from 1 to 0 and closes without Done. Finding 1 again in the next
    // pass proves that the close before it stored nothing.
    for (const auto& close : closes) {
        w = edit();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(toggle_shown(w), 1);
        ndtest_press_child(w, QUANTIFY);
        EXPECT_EQ(zo_edit_band_quant_on(), 0);
        close(w);
        EXPECT_FALSE(ndvgm_window_is_alive(w));
        EXPECT_EQ(zo_edit_band_window(), nullptr);
        EXPECT_EQ(info->zo_state, SELECTING);
    }
}

TEST_F(BandPanels, AnEditThatChangedStandardsComputesTheirValuesOnceAtTheClose) {
    ND_WIDGET w = edit();
    ASSERT_NE(w, nullptr);
    // Set by hand in place of a real edit of a standard; the close has to clear it.
    info->recalc_stds = 1;
    ndtest_close(w);
    EXPECT_EQ(info->recalc_stds, 0);
    EXPECT_EQ(info->zo_state, SELECTING);
}

TEST_F(BandPanels, OpeningAgainLeavesOnePanel) {
    ND_WIDGET first = edit();
    ND_WIDGET second = edit();
    ASSERT_NE(second, nullptr);
    // Reusing the first window or replacing it both pass; only two different live windows fail.
    EXPECT_FALSE(first != second && ndvgm_window_is_alive(first));
}

// ---------------------------------------------------------------------------

TEST_F(BandPanels, TheNameTakesAtMostTwentyBytesOfWholeCharacters) {
    const std::string A = "\xc3\x84"; // a two-byte character
    std::string ten_a, nine_a;
    for (int i = 0; i < 10; i++)
        ten_a += A;
    // Ten characters fill the 20 bytes exactly; 18 bytes hold nine whole ones.
    nine_a = ten_a.substr(0, 18);
    struct {
        const char* how;
        std::function<void(ND_WIDGET)> answer;
        int result;
        std::string name;
    } rows[] = {
        {"a short name",
         [](ND_WIDGET w) {
             ndtest_type(ndres_child(w, 0), "50 kDa");
             ndtest_press_child(w, 1);
         },
         1, "50 kDa"},
        {"25 letters",
         [](ND_WIDGET w) {
             ndtest_type(ndres_child(w, 0), "abcdefghijklmnopqrstuvwxy");
             ndtest_press_child(w, 1);
         },
         1, "abcdefghijklmnopqrst"},
        {"eleven two-byte characters",
         [&](ND_WIDGET w) {
             ndtest_type(ndres_child(w, 0), (ten_a + A).c_str());
             ndtest_press_child(w, 1);
         },
         1, ten_a},
        {"a letter and ten two-byte characters",
         [&](ND_WIDGET w) {
             // This is 21 bytes. A plain cut at 20 would keep half of the last character, so the
             // whole character goes and 19 bytes remain.
             ndtest_type(ndres_child(w, 0), ("a" + ten_a).c_str());
             ndtest_press_child(w, 1);
         },
         1, "a" + nine_a},
        {"Enter in the field, then Cancel",
         [](ND_WIDGET w) {
             ndtest_type(ndres_child(w, 0), "new");
             ndtest_key(ndres_child(w, 0), NDKEY_ENTER);
             EXPECT_TRUE(ndvgm_window_is_alive(w));
             // Enter leaves the panel open, so Cancel is needed to end the modal call.
             ndtest_press_child(w, 2);
         },
         0, "old name"},
        {"Escape",
         [](ND_WIDGET w) {
             ndtest_type(ndres_child(w, 0), "new");
             ndtest_key(w, NDKEY_ESCAPE);
         },
         0, "old name"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.how);
        char name[ZO_NAME_SIZE + 8];
        // The filler makes a write past ZO_NAME_SIZE visible in the spare bytes.
        std::memset(name, 'z', sizeof name);
        std::strcpy(name, "old name");
        std::string shown;
        // Registered before the panel opens, because zo_name_activate returns only after the
        // answer has closed it.
        ndtest_answer_modal([&](ND_WIDGET w) {
            char text[64];
            ndtkit_text_get(ndres_child(w, 0), text, sizeof text);
            shown = text;
            r.answer(w);
        });
        EXPECT_EQ(zo_name_activate(win, "Band Name", name), r.result);
        EXPECT_EQ(shown, "old name");
        EXPECT_EQ(std::string(name), r.name);
        EXPECT_EQ(name[ZO_NAME_SIZE], 'z'); // nothing written past the room
    }
}

} // namespace
