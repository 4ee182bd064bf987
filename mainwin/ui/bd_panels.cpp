// bd_panels.cpp - the Mark Axes, Mark Bounds and Copy Bounds panels
// (bd_axe.h, bd_mrk.h, bd_cpy.h), rows of one description of the panel
// framework (zo_panels.h). Each accompanies one task on the current band
// (the 1-D mode, lanes/ui) or spot (every other mode, spots/ui):
//
//   "bd_axe": children 0-3 the instruction lines of the four axis points,
//             4 Cancel; state 13 (MARKING_AXES).
//   "bd_mrk": child 0 the instruction, 1 Cancel; state 12 (MARKING_BOUNDS).
//   "bd_cpy": child 0 the instruction, 1 OK (the template applied at every
//             recorded position), 2 Cancel; state 14 (COPYING_BOUNDS).
//
// A close by the user (close box, Escape) and Cancel end the task; a close
// by the program (the handlers close the panel once the task is complete)
// does not. Every close returns to state 0. None takes part in a Tesk run.
// GUI thread only.

#include "mainwin/ui/bd_axe.h"
#include "mainwin/ui/bd_cpy.h"
#include "mainwin/ui/bd_mrk.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "lanes/ui/zo_band_mark.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "spots/ui/zo_spot_mark.h"

namespace {

bool band_mode() {
    return zo_get_info_ptr()->analysis_mode == ZO_BANDS;
}

// The cancels of the three tasks; caller names the one who cancels in the
// trace of the band axes.
void cancel_axes(const char* caller) {
    band_mode() ? zo_band_mark_axes_cancel(caller) : zo_spot_mark_axes_cancel();
}
void cancel_bounds(const char*) {
    band_mode() ? zo_band_mark_bounds_cancel() : zo_spot_mark_bounds_cancel();
}
void cancel_copy(const char*) {
    band_mode() ? zo_band_copy_bounds_cancel() : zo_spot_copy_bounds_cancel();
}

// What differs between the three panels besides their children.
struct MARK_ROW {
    int state;                            // entered at opening
    SPOT* ZO_INFO::*target;               // a band the command did not choose: the band
                                          // selected last; null: the command's own
    std::span<const ZO_PANEL_STEP> steps; // the instruction line of each step; none
    void (*cancel)(const char* caller);   // ends the task
    const char* user_caller;              // the caller a close by the user gives it
};

ZO_PANEL s_axes{nullptr, "bd_axe"};
ZO_PANEL s_bounds{nullptr, "bd_mrk"};
ZO_PANEL s_copy{nullptr, "bd_cpy"};

// the axis line of each step: steps 0, 1 and 2 their own, any other the last
constexpr ZO_PANEL_STEP kAxesSteps[] = {{0, 0}, {1, 1}, {2, 2}, {3, ZO_STEP_OTHER}};

constexpr MARK_ROW kAxesRow{MARKING_AXES, &ZO_INFO::axes_band, kAxesSteps, cancel_axes,
                            "S_bd_axe_win"};
constexpr MARK_ROW kBoundsRow{MARKING_BOUNDS, &ZO_INFO::mark_band, {}, cancel_bounds, nullptr};
// the template stays the one its command prepared (its outline and the
// limits of its centre are taken with it)
constexpr MARK_ROW kCopyRow{COPYING_BOUNDS, nullptr, {}, cancel_copy, nullptr};

void user_close(const ZO_PANEL_DESC& panel) {
    const MARK_ROW& row = zo_panel_row<MARK_ROW>(panel);
    row.cancel(row.user_caller);
}

// Cancel: the task ends, then the panel.
void cancel(const ZO_PANEL_DESC& panel) {
    zo_panel_row<MARK_ROW>(panel).cancel("S_PBut1Nfy");
    zo_panel_close(panel.panel);
}

// Copy Bounds OK: the template at every recorded position, then the panel
// closes.
void apply_copy(const ZO_PANEL_DESC& panel) {
    band_mode() ? zo_band_copy_bounds_done() : zo_spot_copy_bounds_done();
    zo_panel_close(panel.panel);
}

constexpr ZO_PANEL_BUTTON kAxesButtons[] = {{4, cancel}};
constexpr ZO_PANEL_BUTTON kBoundsButtons[] = {{1, cancel}};
constexpr ZO_PANEL_BUTTON kCopyButtons[] = {{1, apply_copy}, {2, cancel}};

// mark_panel: the description of a marking panel, all alike but for the
// buttons and the row.
constexpr ZO_PANEL_DESC mark_panel(ZO_PANEL* panel, std::span<const ZO_PANEL_BUTTON> buttons,
                                   const MARK_ROW& row) {
    return {.panel = panel,
            .buttons = buttons,
            .close = ZO_CLOSE_SELECTS,
            .user_close = user_close,
            .row = &row};
}

constexpr ZO_PANEL_DESC kAxes = mark_panel(&s_axes, kAxesButtons, kAxesRow);
constexpr ZO_PANEL_DESC kBounds = mark_panel(&s_bounds, kBoundsButtons, kBoundsRow);
constexpr ZO_PANEL_DESC kCopy = mark_panel(&s_copy, kCopyButtons, kCopyRow);

// open: the panel at its first step, the task's target and state.
void open(const ZO_PANEL_DESC& panel, ND_WIDGET parent, ZO_INFO* info, const char* caller) {
    SLOG(caller, SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    const MARK_ROW& row = zo_panel_row<MARK_ROW>(panel);
    if (!zo_panel_activate(panel, parent)) {
        // without its panel the task cannot go on
        row.cancel(caller);
        return;
    }
    if (row.target && info->analysis_mode == ZO_BANDS && !(info->*row.target))
        info->*row.target = info->curr_band;
    if (!row.steps.empty()) zo_panel_step(panel.panel, 0, row.steps);
    zo_set_state(row.state);
}

} // namespace

void zo_mark_axes_activate(ND_WIDGET main_window, ZO_INFO* info) {
    open(kAxes, main_window, info, "zo_mark_axes_activate");
}
void zo_mark_bounds_activate(ND_WIDGET main_window, ZO_INFO* info) {
    open(kBounds, main_window, info, "zo_mark_bounds_activate");
}
void zo_copy_bounds_activate(ND_WIDGET main_window, ZO_INFO* info) {
    open(kCopy, main_window, info, "zo_copy_bounds_activate");
}

void zo_mark_axes_step(int step) {
    zo_panel_step(&s_axes, step, kAxesSteps);
}

void zo_mark_axes_deactivate() {
    zo_panel_close(&s_axes);
}
void zo_mark_bounds_deactivate() {
    zo_panel_close(&s_bounds);
}
void zo_copy_bounds_deactivate() {
    zo_panel_close(&s_copy);
}
