// The edit panels of spots, blot cells and colonies and the comment panel:
// a table over the edit panels (one instance after two openings; every
// close ends with no window and state 0, the bands' standard values
// computed again once when standards changed, the Tesk run cancelled only
// by Escape where the panel takes part in the run, and Done handing the
// run its step); the spot toggle kept by Done only; the colony panel's
// instruction, title and status line by its flags, and any key closing
// it; the filter set-up taking an earlier set-up's marks off every colony
// of the index, also those that no longer pass; the comment panel's OK
// kept disabled while a required comment is empty, and OK the only way a
// comment is stored.

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "mainwin/ui/ed_cmt.h"
#include "mainwin/ui/ed_col.h"
#include "mainwin/ui/ed_grd.h"
#include "mainwin/ui/ed_spt.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "spots/col_filter.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// These panels stay open when zo_close_all_panels runs, so the fixture must deactivate each of the
// three itself. Tests set zo_state, recalc_stds and filt_prefs directly in info, the record the
// open window works on.
class EditPanels : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        SlogIni(install->file("SLOG").c_str());
        // The trace is emptied after logging starts, so the counts in a test take in nothing from
        // the opening of the window.
        clear_trace();
    }
    void TearDown() override {
        zo_edit_spot_deactivate();
        zo_edit_grid_deactivate();
        zo_edit_colony_deactivate();
        // An answer queued for a modal panel that never opened would still be pending here and
        // fails the test.
        EXPECT_EQ(ndtest_pending(), 0);
        MainWindow::TearDown();
    }
    void clear_trace() { write_file(install->file("SLOG/slglog.txt"), ""); }
    // traced: the trace lines since it was last cleared that hold every
    // one of the texts.
    int traced(const std::string& a, const std::string& b = "") const {
        std::istringstream lines(install->trace());
        std::string line;
        int n = 0;
        // An empty b is found at position 0 of every line, so with one argument the count depends
        // on a alone. Each line adds 0 or 1, however often the text occurs in it.
        while (std::getline(lines, line))
            n += line.find(a) != std::string::npos && line.find(b) != std::string::npos;
        return n;
    }
    static int shown(ND_WIDGET w, int child) { return ndvgm_is_visible(ndres_child(w, child)); }
    static std::string title(ND_WIDGET w) {
        char t[128];
        ndvgm_window_get_title(w, t, sizeof t);
        return t;
    }
    std::string status() const {
        char t[256];
        ndtkit_widget_text(zo_get_status_line(), t, sizeof t);
        return t;
    }

    ZO_INFO* info = nullptr;
};

// One way of opening an edit panel and what its closes must leave in the trace. The same module
// may fill several rows, since the colony panel's step depends on the flags it is opened with.
struct EDIT_ROW {
    const char* module;
    std::function<void(ND_WIDGET, ZO_INFO*)> open;
    bool escape_cancels; // Escape also ends the Tesk run
    const char* done;    // what Done hands the run
    bool resumes;        // Done resumes the engine first
};

// The colony panel has three rows: plain, filtered, and filtered with picking. The last two hand
// on the same step, so picking must not change what Done dispatches.
const std::vector<EDIT_ROW>& edit_rows() {
    static const std::vector<EDIT_ROW> rows = {
        {"ed_spt", [](ND_WIDGET w, ZO_INFO* i) { zo_edit_spot_activate(w, i, 0); }, true,
         "Spots Edit done", false},
        {"ed_grd", [](ND_WIDGET w, ZO_INFO* i) { zo_edit_grid_activate(w, i, 0); }, false,
         "Blot Edit Done", false},
        {"ed_col", [](ND_WIDGET w, ZO_INFO* i) { zo_edit_colony_activate(w, i, 0, 0, 0); }, false,
         "Edit done", true},
        {"ed_col", [](ND_WIDGET w, ZO_INFO* i) { zo_edit_colony_activate(w, i, 1, 0, 0); }, false,
         "Edit Filtered done", true},
        {"ed_col", [](ND_WIDGET w, ZO_INFO* i) { zo_edit_colony_activate(w, i, 1, 1, 0); }, false,
         "Edit Filtered done", true},
    };
    return rows;
}

// Runs each row through four closes, every time on a freshly opened panel. The flags
// r.escape_cancels and r.resumes are combined with the kind of close to give expected counts of 0
// or 1.
TEST_F(EditPanels, EveryCloseEndsInSelectingAndOnlyDoneHandsTheRunItsStep) {
    enum HOW { CLOSE_BOX, ESCAPE, DONE, DEACTIVATE };
    for (const EDIT_ROW& r : edit_rows()) {
        const std::string window = std::string(r.module) + "_win";
        for (HOW how : {CLOSE_BOX, ESCAPE, DONE, DEACTIVATE}) {
            SCOPED_TRACE(std::string(r.module) + " <" + r.done + "> closed by " +
                         std::to_string(how));
            // Opened twice on purpose: the second call must reuse the window, so the count below
            // stays 1.
            r.open(win, info);
            r.open(win, info);
            EXPECT_EQ(ndtest_count_windows(r.module, window.c_str()), 1);
            ND_WIDGET w = ndtest_find_window(r.module, window.c_str());
            ASSERT_NE(w, nullptr);
            // Done is tried from EDITING_FILTERED and the other closes from EDITING, so the return
            // to SELECTING is checked from both states.
            zo_set_state(how == DONE ? EDITING_FILTERED : EDITING); // as the command does
            // Stands for standards changed during editing. The close has to use the flag up: one
            // calculation, then 0.
            info->recalc_stds = 1;

            clear_trace();
            switch (how) {
            case CLOSE_BOX:
                ndtest_close(w);
                break;
            case ESCAPE:
                ndtest_key(w, NDKEY_ESCAPE);
                break;
            case DONE:
                ndtest_press_child(w, 1);
                break;
            case DEACTIVATE:
                // Only the panel of this row is open, so the other two calls act on closed panels.
                // The single calculation expected below is the total over all three calls.
                zo_edit_spot_deactivate();
                zo_edit_grid_deactivate();
                zo_edit_colony_deactivate();
                break;
            }
            EXPECT_EQ(ndtest_count_windows(r.module, window.c_str()), 0);
            EXPECT_EQ(info->zo_state, SELECTING);
            // the standard values computed again, once
            EXPECT_EQ(info->recalc_stds, 0);
            EXPECT_EQ(traced("std_lane_spots_calc", "slots"), 1);
            EXPECT_EQ(traced("tesk_cancel"), how == ESCAPE && r.escape_cancels);
            // The first count shows that there was one dispatch at most, the second that it
            // carried this row's step. Together they rule out an extra dispatch with another step.
            EXPECT_EQ(traced("tesk_dispatch"), how == DONE);
            EXPECT_EQ(traced("tesk_dispatch", std::string("<") + r.done + ">"), how == DONE);
            EXPECT_EQ(traced("tesk_control", "pause 0"), how == DONE && r.resumes);
            // a close with nothing changed computes nothing
            r.open(win, info);
            // recalc_stds is 0 by now, so this second round shows that a close by itself does not
            // start the calculation.
            clear_trace();
            zo_edit_spot_deactivate();
            zo_edit_grid_deactivate();
            zo_edit_colony_deactivate();
            EXPECT_EQ(traced("std_lane_spots_calc"), 0);
        }
    }
}

// Two values are followed here: the toggle of the open panel, and the stored setting that the next
// opening shows. Done copies the first to the second; the other closes must drop it.
TEST_F(EditPanels, TheSpotToggleIsKeptByDoneOnly) {
    enum { DONE = 1, QUANTIFY = 2 };
    auto open = [&] {
        zo_edit_spot_activate(win, info, 0);
        return ndtest_find_window("ed_spt", "ed_spt_win");
    };
    auto toggle = [](ND_WIDGET w) { return ndtkit_toggle_get(ndres_child(w, QUANTIFY)); };
    ND_WIDGET w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(toggle(w), 0); // off until a Done keeps it on
    ndtest_press_child(w, QUANTIFY);
    // This reports the toggle of the open panel, not the stored setting: after the Done below it
    // gives 0, although the next opening shows the toggle on.
    EXPECT_EQ(zo_edit_spot_quant_on(), 1);
    ndtest_press_child(w, DONE);
    EXPECT_EQ(zo_edit_spot_quant_on(), 0); // closed

    const std::function<void(ND_WIDGET)> closes[] = {
        [](ND_WIDGET w) { ndtest_close(w); }, [](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); },
        [](ND_WIDGET) { zo_edit_spot_deactivate(); },
        [](ND_WIDGET) { zo_close_all_panels(); }, // no rank there: the panel stays
    };
    // Each round opens with the stored 1, switches the toggle to 0 and leaves without Done. The
    // next opening must show 1 again, also after the last entry, where the panel is still open and
    // is only activated anew.
    for (const auto& close : closes) {
        w = open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(toggle(w), 1);
        ndtest_press_child(w, QUANTIFY);
        EXPECT_EQ(zo_edit_spot_quant_on(), 0);
        close(w);
    }
    w = open();
    EXPECT_EQ(toggle(w), 1);
    ndtest_press_child(w, QUANTIFY);
    // Stores the toggle as off, so the test ends with the setting its first check expects.
    ndtest_press_child(w, DONE);
    w = open();
    EXPECT_EQ(toggle(w), 0);
}

TEST_F(EditPanels, TheColonyPanelShowsWhatItsFlagsChooseAndAnyKeyClosesIt) {
    // The children of the three instruction lines. Child 1, between them, is the Done button,
    // which is visible whatever the flags are.
    enum { PLAIN = 0, FILTERED = 2, PICKING = 3 };
    info->filt_prefs[3].bUseCount = 1;
    info->filt_prefs[3].count = 20;
    // The table expects this limit in the status line as it is set, 20 even with 0 colonies, and
    // no such sentence when bUseCount is 0.
    struct {
        int filtered, picking, use_count;
        int instruction;
        const char* title;
        const char* status; // null: the status line as it was
    } rows[] = {
        {0, 0, 1, PLAIN, "Edit Colonies", nullptr},
        {1, 0, 1, FILTERED, "Edit Filtered Colonies",
         "0 colonies. 0 pass filters (0 manually added). 20 will be reported."},
        {1, 1, 1, PICKING, "Edit Pick List",
         "0 colonies. 0 pass filters (0 manually added). 20 will be pickeded."},
        {1, 0, 0, FILTERED, "Edit Filtered Colonies",
         "0 colonies. 0 pass filters (0 manually added)."},
    };
    // Enter presses the default button, Done, which hands the run its step
    const int keys[][2] = {
        {NDKEY_CHAR, 'q'}, {NDKEY_ESCAPE, 0}, {NDKEY_DOWN, 0}, {NDKEY_F1, 0}, {NDKEY_ENTER, 0}};
    for (auto& r : rows) {
        for (auto& key : keys) {
            SCOPED_TRACE(std::string(r.title) + ", key " + std::to_string(key[0]));
            info->filt_prefs[3].bUseCount = r.use_count;
            // A known text is put in first, so that a row with a null status can prove the panel
            // left the line alone.
            ndtkit_label_set_text(zo_get_status_line(), "as it was");
            zo_edit_colony_activate(win, info, r.filtered, r.picking, 0);
            zo_set_state(r.filtered ? EDITING_FILTERED : EDITING);
            ND_WIDGET w = ndtest_find_window("ed_col", "ed_col_win");
            ASSERT_NE(w, nullptr);
            // Exactly one of the three instruction lines may be visible, the one the flags choose.
            for (int child : {PLAIN, FILTERED, PICKING})
                EXPECT_EQ(shown(w, child), child == r.instruction) << child;
            EXPECT_TRUE(shown(w, 1));
            EXPECT_EQ(title(w), r.title);
            EXPECT_EQ(status(), r.status ? r.status : "as it was");

            // Cleared after the opening, so the two counts below belong to the key press alone.
            // Escape is among the keys, and in this panel it must not cancel the run.
            clear_trace();
            ndtest_key(w, key[0], key[1]);
            EXPECT_FALSE(ndvgm_window_is_alive(w));
            EXPECT_EQ(info->zo_state, SELECTING);
            EXPECT_EQ(traced("tesk_dispatch"), key[0] == NDKEY_ENTER);
            EXPECT_EQ(traced("tesk_cancel"), 0);
        }
    }
}

// The set-up owns three marks: COL_REPORTED, COL_PASSES and the colony number. It must clear them
// on every colony and keep FILT_HAND_PICKED and FILT_FILTERED, which are its input.
TEST_F(EditPanels, TheFilterSetUpTakesEveryEarlierMarkOff) {
    // colonies of an earlier set-up, all filtered out now, so that none
    // passes this one
    const bool had_index = info->colonies != nullptr;
    // An index the window already has is used as it is. A new one of 400 x 300 holds all six
    // colonies, which run from (30, 40) to (280, 190).
    if (!had_index) {
        ASSERT_EQ(spb_bin_create(&info->colonies, 400, 300), SPB_DONE);
    }
    std::vector<SPOT*> made;
    for (int i = 0; i < 6; i++) {
        SPOT* s = sp_make_spot();
        s->x = 30 + 50 * i;
        s->y = 40 + 30 * i;
        // Only the first colony is also picked by hand. It is filtered out like the rest, so the
        // hand mark must stay but does not save its reported mark.
        s->flags = (uint32_t)COL_REPORTED | (i == 0 ? (uint32_t)FILT_HAND_PICKED : 0u);
        s->flags2 = (uint32_t)COL_PASSES | (uint32_t)FILT_FILTERED;
        s->colony_number = i + 1;
        ASSERT_EQ(spb_add_spot(info->colonies, s), SPB_DONE);
        made.push_back(s);
    }
    info->filt_prefs[3].bUseCount = 1;
    info->filt_prefs[3].count = 3;
    zo_colony_edit_filter_setup(info);
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i]->flags, i == 0 ? (uint32_t)FILT_HAND_PICKED : 0u);
        EXPECT_EQ(made[i]->flags2, (uint32_t)FILT_FILTERED);
        EXPECT_EQ(made[i]->colony_number, 0);
    }
    zo_colony_edit_filter_setup(nullptr); // no record: nothing
    if (!had_index)
        spb_bin_destroy(&info->colonies);
    else
        for (SPOT* s : made) {
            // Taken out of the index before it is freed, so that the window's own index is not
            // left pointing at a freed colony.
            spb_remove_spot(info->colonies, s);
            sp_free_spot(s);
        }
}

// Each answer runs inside the modal panel and works it as the user would. The row then gives the
// return value, the comment left behind and whether the image counts as edited.
TEST_F(EditPanels, ARequiredCommentKeepsOkDisabledWhileTheTextIsEmpty) {
    enum { TEXT = 0, OK = 1, CANCEL = 2 };
    auto ok_on = [](ND_WIDGET w) { return ndvgm_is_sensitive(ndres_child(w, OK)); };
    struct {
        const char* how;
        const char* before; // the image comment before the run (null: none)
        int required;
        std::function<void(ND_WIDGET)> answer;
        int result;
        const char* after; // the comment after it (null: none)
        int edited;
    } rows[] = {
        {"typed and OK", nullptr, 1,
         [&](ND_WIDGET w) {
             // OK must follow every change of the text, not just the first: off when empty, on
             // with one letter, off when emptied again.
             EXPECT_EQ(ok_on(w), 0);
             ndtest_type(ndres_child(w, TEXT), "s");
             EXPECT_EQ(ok_on(w), 1);
             ndtest_type(ndres_child(w, TEXT), "");
             EXPECT_EQ(ok_on(w), 0);
             ndtest_type(ndres_child(w, TEXT), "stained 2 h\nsecond line");
             EXPECT_EQ(ok_on(w), 1);
             ndtest_press_child(w, OK);
         },
         1, "stained 2 h\nsecond line", 1},
        {"an earlier comment enables OK", "old", 1,
         [&](ND_WIDGET w) {
             EXPECT_EQ(ndtest_text_area(ndres_child(w, TEXT)), "old");
             EXPECT_EQ(ok_on(w), 1);
             ndtest_type(ndres_child(w, TEXT), "");
             EXPECT_EQ(ok_on(w), 0);
             // The text area is empty at this point, yet the stored comment must still be "old",
             // as the panel edits a copy until OK.
             ndtest_press_child(w, CANCEL);
         },
         0, "old", 0},
        {"not required: OK on an empty text", nullptr, 0,
         [&](ND_WIDGET w) {
             EXPECT_EQ(ok_on(w), 1);
             ndtest_type(ndres_child(w, TEXT), "x");
             ndtest_type(ndres_child(w, TEXT), "");
             EXPECT_EQ(ok_on(w), 1);
             // OK returns 1, but with no comment before and none typed there must still be none,
             // and the image must not count as edited.
             ndtest_press_child(w, OK);
         },
         1, nullptr, 0},
        {"Cancel", "old", 0,
         [&](ND_WIDGET w) {
             ndtest_type(ndres_child(w, TEXT), "new");
             ndtest_press_child(w, CANCEL);
         },
         0, "old", 0},
        {"Escape", "old", 1,
         [&](ND_WIDGET w) {
             ndtest_type(ndres_child(w, TEXT), "new");
             // A required comment only holds back OK; the panel can still be left, with result 0.
             ndtest_key(w, NDKEY_ESCAPE);
         },
         0, "old", 0},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.how);
        zo_set_comments(r.before, 0);
        // Reset after the comment is put in place, so that the flag tells only what the panel did.
        info->img_edited = 0;
        // Queued before the call below, which returns only once the answer has closed the panel.
        ndtest_answer_modal(r.answer);
        EXPECT_EQ(zo_edit_comments_activate(win, r.required), r.result);
        EXPECT_EQ(ndtest_count_windows("ed_cmt", "ed_cmt_win"), 0);
        const char* after = zo_get_comments();
        // A missing comment is turned into a text first, because a std::string cannot be made from
        // a null pointer.
        EXPECT_EQ(std::string(after ? after : "(none)"), r.after ? r.after : "(none)");
        EXPECT_EQ(info->img_edited, r.edited);
    }
}

} // namespace

namespace {

// A plate of 50 colonies, 30 passing the filters, 5 of those added by hand;
// the plate sorts its report by area, ascending.
class FilterSetUp : public EditPanels {
  protected:
    // Puts a colony index and region list of its own in place of the window's, which are kept
    // aside for TearDown.
    void SetUp() override {
        EditPanels::SetUp();
        saved_bin = info->colonies;
        saved_regions = info->regions;
        saved_count = info->num_colony_regions;
        info->colonies = nullptr;
        ASSERT_EQ(spb_bin_create(&info->colonies, 600, 600), SPB_DONE);
        for (int i = 0; i < 50; i++) {
            SPOT* s = sp_make_spot();
            s->number = i + 1;
            // Ten columns by five rows, from (10, 10) to (505, 410), inside the 600 x 600 index.
            s->x = 10 + (i % 10) * 55;
            s->y = 10 + (i / 10) * 100;
            // From 100 for number 1 down to 26.5 for number 50, so ascending area is the reverse
            // of the order in which the colonies are added.
            s->area = 100.0 - i * 1.5; // falling with the number
            // Two of every five are filtered out, 20 of 50, which leaves 30. The hand-picked ones
            // have i % 5 equal to 0 and so are never among the 20.
            if (i % 5 == 1 || i % 5 == 3) s->flags2 |= FILT_FILTERED;
            if (i % 10 == 0) s->flags |= FILT_HAND_PICKED; // 0, 10, ... 40: all pass
            ASSERT_EQ(spb_add_spot(info->colonies, s), SPB_DONE);
            colonies.push_back(s);
        }
        plate.num_spots = 50;
        plate.f = 1u << 2 | 0x400;
        // The list starts with a head that is no plate itself, so the count of regions is 1.
        head.next = &plate;
        info->regions = &head;
        info->num_colony_regions = 1;
    }
    // Destroys the test's index and restores the window's pointers before the base class closes
    // the window. The plate and head are members of this fixture, so info must not keep pointing
    // at them.
    void TearDown() override {
        spb_bin_destroy(&info->colonies);
        info->colonies = saved_bin;
        info->regions = saved_regions;
        info->num_colony_regions = saved_count;
        EditPanels::TearDown();
    }
    // the report's order: passing colonies by area up, the hand-added last
    std::vector<SPOT*> report_order() const {
        // Walking the colonies backwards gives ascending area without a sort: numbers 50, 48, 46
        // and so on, then the hand-added 41, 31, 21, 11 and 1 in places 26 to 30. The flags are
        // read at each call, so the order follows a change of the filters.
        std::vector<SPOT*> order, hand;
        for (auto it = colonies.rbegin(); it != colonies.rend(); ++it) {
            SPOT* s = *it;
            if (s->flags2 & FILT_FILTERED) continue;
            (s->flags & FILT_HAND_PICKED ? hand : order).push_back(s);
        }
        order.insert(order.end(), hand.begin(), hand.end());
        return order;
    }
    // Checks that the first reported colonies of the order carry the mark and the numbers 1, 2, 3
    // and up, and that the rest have neither. With 20, places 21 to 30 go without, so the
    // hand-added ones get no preference.
    void expect_marks(size_t reported) const {
        std::vector<SPOT*> order = report_order();
        ASSERT_EQ(order.size(), 30u);
        for (size_t i = 0; i < order.size(); i++) {
            SCOPED_TRACE(order[i]->number);
            EXPECT_EQ((order[i]->flags & COL_REPORTED) != 0, i < reported);
            EXPECT_EQ(order[i]->colony_number, i < reported ? int(i) + 1 : 0);
        }
        for (const SPOT* s : colonies)
            if (s->flags2 & FILT_FILTERED) {
                EXPECT_EQ(s->flags & COL_REPORTED, 0u) << s->number;
            }
    }
    std::vector<SPOT*> colonies;
    SPOT_REGION plate{}, head{};
    SPB_BIN* saved_bin = nullptr;
    SPOT_REGION* saved_regions = nullptr;
    int32_t saved_count = 0;
};

TEST_F(FilterSetUp, TheLimitNumbersTheReportedColoniesInTheReportsOrder) {
    info->filt_prefs[3].bUseCount = 1;
    info->filt_prefs[3].count = 20;
    zo_colony_edit_filter_setup(info);
    zo_edit_colony_activate(win, info, 1, 0, 0);
    // The 5 added by hand are part of the 30, not on top of them.
    EXPECT_EQ(status(), "50 colonies. 30 pass filters (5 manually added). 20 will be reported.");
    zo_edit_colony_deactivate();
    // Checked after the panel was opened and closed, so neither may disturb the marks.
    expect_marks(20);

    // The count still holds 20, so bUseCount alone must lift the limit; the hand-added colonies
    // now get numbers 26 to 30.
    info->filt_prefs[3].bUseCount = 0;
    zo_colony_edit_filter_setup(info);
    expect_marks(30);

    // the filters changed: colonies reported before and filtered out now
    // are reported no longer
    for (SPOT* s : report_order())
        if (s->number % 3 == 0) s->flags2 |= FILT_FILTERED;
    // Ten of the 30 passing colonies have a number divisible by 3, among them the hand-added 21.
    // That leaves 20, just as many as the limit allows, so all of them are reported.
    info->filt_prefs[3].bUseCount = 1;
    zo_colony_edit_filter_setup(info);
    int reported = 0;
    for (const SPOT* s : colonies) {
        if (s->flags2 & FILT_FILTERED) {
            EXPECT_EQ(s->flags & COL_REPORTED, 0u) << s->number;
        }
        reported += (s->flags & COL_REPORTED) != 0;
    }
    EXPECT_EQ(reported, 20);
}

} // namespace
