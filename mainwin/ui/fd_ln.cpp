// fd_ln.cpp - the Find Lanes panel (see fd_ln.h).

#include "mainwin/ui/fd_ln.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "lanes/ui/zo_band_cmd.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"

namespace {

enum { CANCEL = 4 };

ZO_PANEL s_panel = {nullptr, "fd_ln"};

// A close by the user drops the block being defined.
void user_close(const ZO_PANEL_DESC&) {
    zo_band_find_cancel(zo_get_info_ptr());
}

void cancel(const ZO_PANEL_DESC&) {
    SLOG("S_fd_lane_CancelNfy", SLOG_ENTRY, "cancel");
    zo_panel_close(&s_panel);
    zo_band_find_cancel(zo_get_info_ptr());
    zo_set_state(SELECTING);
}

const ZO_PANEL_BUTTON kButtons[] = {{CANCEL, cancel}};
const ZO_PANEL_DESC kPanel{.panel = &s_panel,
                           .buttons = kButtons,
                           .close = ZO_USER_CLOSE_SELECTS,
                           .user_close = user_close};

// the corner lines: steps 0 and 1 the first corner, then one line a step
const ZO_PANEL_STEP kSteps[] = {{0, 0}, {0, 1}, {1, 2}, {2, 3}, {3, ZO_STEP_OTHER}};

} // namespace

void zo_fd_lane_activate(ND_WIDGET parent) {
    SLOG("zo_fd_lane_activate", SLOG_ENTRY, "parent %p", (void*)parent);
    if (!zo_panel_activate(kPanel, parent)) return;
    zo_fd_lane_step(1);
}

void zo_fd_lane_step(int step) {
    zo_panel_step(&s_panel, step, kSteps);
}

void zo_fd_lane_deactivate() {
    zo_panel_close(&s_panel);
}

ND_WIDGET zo_fd_lane_window() {
    return s_panel.window;
}
