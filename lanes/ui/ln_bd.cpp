// ln_bd.cpp - the lane bounds panel "ln_bd" (see ln_panels.h).

#include "core/sl_code.h"
#include "lanes/ui/ln_panels.h"
#include "lanes/ui/zo_lane_def.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

namespace {

ZO_PANEL s_panel{nullptr, "ln_bd"};

int S_ln_bd_winNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_CLOSE) {
        // the close box and Escape end the lane edit as Cancel does
        if (zo_panel_user_close(&s_panel)) zo_lane_bounds_cancel();
        return ndvgm_window_default(w, message);
    }
    const int r = ndvgm_window_default(w, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) ndvgm_window_destroy(w);
    return r;
}

int S_ln_bd_OkNfy(ND_WIDGET b, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(b, message);
    // the record is cleared first, so the close request that follows is
    // not taken for the user's
    ND_WIDGET w = s_panel.window;
    s_panel.window = nullptr;
    zo_band_lane_bounds_ok();
    if (w && ndvgm_window_is_alive(w)) ndvgm_window_destroy(w);
    return 0;
}

int S_ln_bd_CancelNfy(ND_WIDGET b, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(b, message);
    ND_WIDGET w = s_panel.window;
    s_panel.window = nullptr;
    zo_lane_bounds_cancel();
    if (w && ndvgm_window_is_alive(w)) ndvgm_window_destroy(w);
    return 0;
}

const ZO_PANEL_CHILD kChildren[] = {
    {LN_BD_OK, S_ln_bd_OkNfy},
    {LN_BD_CANCEL, S_ln_bd_CancelNfy},
};

} // namespace

void zo_lane_bounds_activate(ND_WIDGET main_window) {
    SLOG("zo_lane_bounds_activate", SLOG_ENTRY, "start");
    zo_panel_open(&s_panel, main_window, S_ln_bd_winNfy, kChildren, ZO_PANEL_X, ZO_PANEL_Y, 0);
}

void zo_lane_bounds_deactivate() {
    zo_panel_close(&s_panel);
}

ND_WIDGET zo_lane_bounds_window() {
    if (s_panel.window && !ndvgm_window_is_alive(s_panel.window)) s_panel.window = nullptr;
    return s_panel.window;
}
