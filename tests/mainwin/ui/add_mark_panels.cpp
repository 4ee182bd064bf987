// The Add panels and the Mark Axes, Mark Bounds and Copy Bounds panels: a
// table over the seven (one instance after two openings, in its first
// step; the state each enters; every way of closing ends with no window and
// state 0, the task cancelled only by the user's closes and the cancel
// buttons, in the 1-D mode through the band operations and in the others
// through the spot operations, and no batch step handed on or ended); the
// Add panels' quantify toggles kept only by Done; the standard values
// computed again once; the axis instruction lines; and on a small gel the
// marking and copying they accompany.

#include "tests/lanes/ui/band_fixture.h"

#include "core/sl_code.h"
#include "lanes/ui/zo_band_mark.h"
#include "mainwin/ui/ad_blt.h"
#include "mainwin/ui/ad_bnd.h"
#include "mainwin/ui/ad_col.h"
#include "mainwin/ui/ad_spt.h"
#include "mainwin/ui/bd_axe.h"
#include "mainwin/ui/bd_cpy.h"
#include "mainwin/ui/bd_mrk.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

class ToolPanels : public BandWindow {
  protected:
    void SetUp() override {
        BandWindow::SetUp();
        SlogIni(install->file("SLOG").c_str());
        clear_trace();
    }
    void TearDown() override {
        zo_close_all_panels();
        BandWindow::TearDown();
    }
    void clear_trace() { write_file(install->file("SLOG/slglog.txt"), ""); }
    // traced: the lines of the trace since it was last cleared that name
    // the function (or carry it as a reason).
    int traced(const std::string& name) const {
        std::istringstream lines(install->trace());
        std::string line;
        int n = 0;
        while (std::getline(lines, line))
            n += line.find(name) != std::string::npos;
        return n;
    }
    static int sensitive(ND_WIDGET w, int child) {
        return ndvgm_is_sensitive(ndres_child(w, child));
    }
};

// A button of a panel and what it does besides closing.
struct BUTTON {
    int child;
    bool cancels;     // it ends the task itself
    const char* band; // the band operation it applies (null: none)
    const char* spot; // the same in the other modes
};

struct PANEL_ROW {
    const char* module;
    std::function<void(ND_WIDGET, ZO_INFO*)> open;
    int state;               // the state it enters; -1 none (its command sets one)
    const char* band_cancel; // the cancel of a close by the user (null: none)
    const char* spot_cancel;
    std::vector<BUTTON> buttons;
};

const std::vector<PANEL_ROW>& panel_rows() {
    static const std::vector<PANEL_ROW> rows = {
        {"ad_blt",
         [](ND_WIDGET w, ZO_INFO*) { zo_add_blot_activate(w); },
         -1,
         nullptr,
         nullptr,
         {{1, false, nullptr, nullptr}}},
        {"ad_bnd",
         [](ND_WIDGET w, ZO_INFO*) { zo_add_band_activate(w); },
         -1,
         nullptr,
         nullptr,
         {{1, false, nullptr, nullptr}}},
        {"ad_col",
         [](ND_WIDGET w, ZO_INFO*) { zo_add_colony_activate(w); },
         -1,
         nullptr,
         nullptr,
         {{1, false, nullptr, nullptr}}},
        {"ad_spt",
         [](ND_WIDGET w, ZO_INFO*) { zo_add_spot_activate(w); },
         -1,
         nullptr,
         nullptr,
         {{2, false, nullptr, nullptr}}},
        {"bd_axe",
         zo_mark_axes_activate,
         MARKING_AXES,
         "zo_band_mark_axes_cancel",
         "zo_spot_mark_axes_cancel",
         {{4, true, nullptr, nullptr}}},
        {"bd_mrk",
         zo_mark_bounds_activate,
         MARKING_BOUNDS,
         "zo_band_mark_bounds_cancel",
         "zo_spot_mark_bounds_cancel",
         {{1, true, nullptr, nullptr}}},
        {"bd_cpy",
         zo_copy_bounds_activate,
         COPYING_BOUNDS,
         "zo_band_copy_bounds_cancel",
         "zo_spot_copy_bounds_cancel",
         {{1, false, "zo_band_copy_bounds_done", "zo_spot_copy_bounds_done"},
          {2, true, nullptr, nullptr}}},
    };
    return rows;
}

TEST_F(ToolPanels, EveryCloseEndsInSelectingAndOnlyTheUserCancels) {
    for (int mode : {ZO_BANDS, ZO_SPOTS, ZO_COLONIES}) {
        info->analysis_mode = mode;
        for (const PANEL_ROW& r : panel_rows()) {
            const std::string window = std::string(r.module) + "_win";
            SCOPED_TRACE(std::string(r.module) + " in mode " + std::to_string(mode));
            const char* cancel = mode == ZO_BANDS ? r.band_cancel : r.spot_cancel;

            struct CLOSE {
                std::string how;
                std::function<void(ND_WIDGET)> close;
                bool by_user;
                const BUTTON* button;
            };
            std::vector<CLOSE> closes = {
                {"close box", [](ND_WIDGET w) { ndtest_close(w); }, true, nullptr},
                {"Escape", [](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); }, true, nullptr},
                {"every panel closed", [](ND_WIDGET) { zo_close_all_panels(); }, false, nullptr},
            };
            for (const BUTTON& b : r.buttons)
                closes.push_back({"button " + std::to_string(b.child),
                                  [&b](ND_WIDGET w) { ndtest_press_child(w, b.child); }, false,
                                  &b});

            for (const CLOSE& c : closes) {
                SCOPED_TRACE(c.how);
                zo_set_state(SELECTING);
                r.open(win, info);
                if (r.module == std::string("bd_axe")) zo_mark_axes_step(2);
                r.open(win, info);
                EXPECT_EQ(ndtest_count_windows(r.module, window.c_str()), 1);
                ND_WIDGET w = ndtest_find_window(r.module, window.c_str());
                ASSERT_NE(w, nullptr);
                if (r.module == std::string("bd_axe")) { // back at the first point
                    for (int line = 0; line < 4; line++)
                        EXPECT_EQ(sensitive(w, line), line == 0);
                }
                EXPECT_EQ(info->zo_state, r.state == -1 ? SELECTING : r.state);
                if (r.state == -1) zo_set_state(ADDING); // as the Add command does

                clear_trace();
                c.close(w);
                EXPECT_EQ(ndtest_count_windows(r.module, window.c_str()), 0);
                EXPECT_EQ(info->zo_state, SELECTING);
                const bool cancelled = c.by_user || (c.button && c.button->cancels);
                if (cancel) {
                    EXPECT_EQ(traced(cancel) > 0, cancelled);
                }
                if (c.button) {
                    const char* applied = mode == ZO_BANDS ? c.button->band : c.button->spot;
                    if (applied) {
                        EXPECT_GT(traced(applied), 0);
                    }
                }
                // none of them takes part in a batch run
                EXPECT_EQ(traced("tesk_cancel"), 0);
                EXPECT_EQ(traced("tesk_dispatch"), 0);
            }
        }
    }
}

TEST_F(ToolPanels, AQuantifyToggleIsKeptByDoneOnly) {
    struct {
        const char* module;
        void (*open)(ND_WIDGET);
        int (*quant_on)();
        int32_t ZO_INFO::*choice;
        int toggle, done;
    } rows[] = {
        {"ad_bnd", zo_add_band_activate, zo_add_band_quant_on, &ZO_INFO::add_band_choice, 2, 1},
        {"ad_spt", zo_add_spot_activate, zo_add_spot_quant_on, &ZO_INFO::add_spot_choice, 1, 2},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.module);
        const std::string window = std::string(r.module) + "_win";
        auto open = [&] {
            r.open(win);
            return ndtest_find_window(r.module, window.c_str());
        };
        ASSERT_EQ(info->*r.choice, -1); // never stored since start-up
        ND_WIDGET w = open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(ndtkit_toggle_get(ndres_child(w, r.toggle)), 0); // as the resource has it
        ndtest_press_child(w, r.toggle);
        EXPECT_EQ(r.quant_on(), 1);
        ndtest_press_child(w, r.done);
        EXPECT_EQ(info->*r.choice, 1);
        EXPECT_EQ(r.quant_on(), 0); // closed

        // the user's closes leave the preference as Done stored it
        for (auto close : {+[](ND_WIDGET w) { ndtest_close(w); },
                           +[](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); }}) {
            w = open();
            EXPECT_EQ(r.quant_on(), 1);
            ndtest_press_child(w, r.toggle);
            EXPECT_EQ(r.quant_on(), 0);
            close(w);
            EXPECT_EQ(info->*r.choice, 1);
        }
        w = open();
        EXPECT_EQ(r.quant_on(), 1);
        ndtest_press_child(w, r.toggle);
        ndtest_press_child(w, r.done);
        EXPECT_EQ(info->*r.choice, 0);
        w = open();
        EXPECT_EQ(ndtkit_toggle_get(ndres_child(w, r.toggle)), 0);
        ndtest_press_child(w, r.toggle);
        zo_close_all_panels();
        EXPECT_EQ(r.quant_on(), 0);
        EXPECT_EQ(info->*r.choice, 0);
    }
}

TEST_F(ToolPanels, AddingBandsAfterAStandardsChangeComputesTheValuesOnce) {
    const char* computed = "standard values computed again";
    zo_add_band_activate(win);
    info->recalc_stds = 1;
    ndtest_close(ndtest_find_window("ad_bnd", "ad_bnd_win"));
    EXPECT_EQ(info->recalc_stds, 0);
    EXPECT_EQ(traced(computed), 1);
    zo_add_band_activate(win);
    ndtest_press_child(ndtest_find_window("ad_bnd", "ad_bnd_win"), 1);
    EXPECT_EQ(traced(computed), 1);
    EXPECT_EQ(info->zo_state, SELECTING);
}

TEST_F(ToolPanels, EachAxisPointHasItsInstructionLine) {
    zo_mark_axes_step(1); // closed: nothing
    zo_mark_axes_activate(win, info);
    ND_WIDGET w = ndtest_find_window("bd_axe", "bd_axe_win");
    ASSERT_NE(w, nullptr);
    const struct { int step, line; } rows[] = {{1, 1}, {2, 2}, {0, 0}, {3, 3}, {7, 3}, {-1, 3}};
    for (auto& r : rows) {
        SCOPED_TRACE(r.step);
        zo_mark_axes_step(r.step);
        for (int line = 0; line < 4; line++)
            EXPECT_EQ(sensitive(w, line), line == r.line);
        EXPECT_EQ(sensitive(w, 4), 1); // Cancel
    }
}

// ---------------------------------------------------------------------------
// On a small gel: one lane, one selected band.

class GelToolPanels : public ToolPanels {
  protected:
    void SetUp() override {
        ToolPanels::SetUp();
        lane({{200, 20}, {200, 280}}, 40, 40);
        target = band(200, 150, true);
        info->find_bands_done = 1;
    }
    SPOT* target = nullptr;
};

TEST_F(GelToolPanels, ClosingMarkAxesCancelsTheMarkingButTheFourthPointDoesNot) {
    zo_band_mark_axes(win, info);
    ASSERT_EQ(info->axes_band, target);
    EXPECT_EQ(info->zo_state, MARKING_AXES);
    press(180, 150);
    EXPECT_EQ(info->num_mark_points, 1);
    ndtest_close(ndtest_find_window("bd_axe", "bd_axe_win"));
    EXPECT_EQ(info->axes_band, nullptr);
    EXPECT_EQ(info->num_mark_points, 0);
    EXPECT_EQ(info->zo_state, SELECTING);

    zo_band_mark_axes(win, info);
    clear_trace();
    for (ND_POINT p : {ND_POINT{180, 150}, ND_POINT{230, 150}, ND_POINT{200, 140}})
        press(p.x, p.y);
    EXPECT_EQ(sensitive(ndtest_find_window("bd_axe", "bd_axe_win"), 3), 1);
    press(200, 165);
    EXPECT_EQ(ndtest_count_windows("bd_axe", "bd_axe_win"), 0);
    EXPECT_EQ(traced("zo_band_mark_axes_cancel"), 0);
    EXPECT_EQ(target->width, 50);
    EXPECT_EQ(target->flags & SPOT_STATE_MASK, (uint32_t)(SPOT_STATE_MARKED | SPOT_QT_FAILED));
    EXPECT_EQ(info->zo_state, SELECTING);
}

TEST_F(GelToolPanels, CopyBoundsOkCopiesTheTemplateAndCancelsNothing) {
    const int32_t outline[4][2] = {{190, 145}, {215, 145}, {215, 160}, {190, 160}};
    for (int i = 0; i < 36; i++)
        target->bnd_x[i] = target->bnd_y[i] = -1;
    for (int i = 0; i < 4; i++) {
        target->bnd_x[i] = outline[i][0];
        target->bnd_y[i] = outline[i][1];
    }
    target->ii = 5.0;
    zo_band_copy_bounds(win, info);
    ASSERT_EQ(info->copy_band, target);
    EXPECT_EQ(info->zo_state, COPYING_BOUNDS);
    move(200, 60);
    press(200, 60);
    ASSERT_EQ(info->copy_index, 1);
    clear_trace();
    ndtest_press_child(ndtest_find_window("bd_cpy", "bd_cpy_win"), 1);
    EXPECT_EQ(ndtest_count_windows("bd_cpy", "bd_cpy_win"), 0);
    EXPECT_EQ(traced("zo_band_copy_bounds_cancel"), 0);
    ASSERT_EQ(count_bands(), 2);
    const SPOT* copy = info->bands->next;
    EXPECT_EQ(copy->y, 60);
    EXPECT_EQ(copy->flags & SPOT_STATE_MASK, (uint32_t)(SPOT_STATE_MARKED | SPOT_QT_FAILED));
    EXPECT_EQ(info->copy_band, nullptr);
    EXPECT_EQ(info->zo_state, SELECTING);
}

} // namespace
