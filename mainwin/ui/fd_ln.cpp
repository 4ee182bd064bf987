// fd_ln.cpp - the Find Lanes panel (see fd_ln.h).

#include "mainwin/ui/fd_ln.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "lanes/ui/zo_band_cmd.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

namespace {

enum { CANCEL = 4 };

ZO_PANEL s_panel = {nullptr, "fd_ln"};

int S_fd_lane_winNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_CLOSE) {
        if (zo_panel_user_close(&s_panel)) {
            zo_band_find_cancel(zo_get_info_ptr());
            zo_set_state(SELECTING);
        }
        return ndvgm_window_default(w, message);
    }
    const int r = ndvgm_window_default(w, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) ndvgm_window_destroy(w);
    return r;
}

int S_fd_lane_CancelNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    SLOG("S_fd_lane_CancelNfy", SLOG_ENTRY, "cancel");
    zo_panel_close(&s_panel);
    zo_band_find_cancel(zo_get_info_ptr());
    zo_set_state(SELECTING);
    return 0;
}

const ZO_PANEL_CHILD kChildren[] = {{CANCEL, S_fd_lane_CancelNfy}};

// the corner lines: steps 0 and 1 the first corner, then one line a step
const ZO_PANEL_STEP kSteps[] = {{0, 0}, {0, 1}, {1, 2}, {2, 3}, {3, ZO_STEP_OTHER}};

} // namespace

void zo_fd_lane_activate(ND_WIDGET parent) {
    SLOG("zo_fd_lane_activate", SLOG_ENTRY, "parent %p", (void*)parent);
    if (!zo_panel_open(&s_panel, parent, S_fd_lane_winNfy, kChildren, ZO_PANEL_X, ZO_PANEL_Y, 0))
        return;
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
