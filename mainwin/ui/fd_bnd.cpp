// fd_bnd.cpp - the Find Bands panel (see fd_bnd.h).

#include "mainwin/ui/fd_bnd.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "lanes/sp_make.h"
#include "lanes/ui/zo_band_cmd.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

namespace {

enum { OK = 0, CANCEL = 1, QUANTIFY = 3 };

ZO_PANEL s_panel = {nullptr, "fd_bnd"};

int S_fd_band_winNfy(ND_WIDGET w, int message) {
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

int S_fd_band_OkNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    ZO_INFO* info = zo_get_info_ptr();
    const int quantify = zo_panel_toggle(&s_panel, QUANTIFY);
    SLOG("S_fd_band_OkNfy", SLOG_ENTRY, "quantify %d", quantify);
    info->find_bands_quantify = quantify;
    info->quantify_on_find = quantify;
    zo_panel_close(&s_panel);
    zo_band_find_ok(info);
    return 0;
}

int S_fd_band_CancelNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    SLOG("S_fd_band_CancelNfy", SLOG_ENTRY, "cancel");
    zo_panel_close(&s_panel);
    // zo_band_find_cancel ends the Tesk step
    zo_band_find_cancel(zo_get_info_ptr());
    zo_set_state(SELECTING);
    return 0;
}

const ZO_PANEL_CHILD kChildren[] = {
    {OK, S_fd_band_OkNfy}, {CANCEL, S_fd_band_CancelNfy}, {QUANTIFY, PButIgnoreNfy}};

} // namespace

void zo_fd_band_activate(ND_WIDGET parent) {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("zo_fd_band_activate", SLOG_ENTRY, "parent %p, lanes %d", (void*)parent,
         info->num_sel_lanes);
    if (!info->lanes || !info->lanes->next_lane) {
        // nothing to find bands on: the definition is over
        if (!info->bands) info->bands = sp_make_spot();
        zo_set_state(SELECTING);
        SLOG("zo_fd_band_activate", SLOG_EXIT, "no lanes, no panel");
        return;
    }
    if (!zo_panel_open(&s_panel, parent, S_fd_band_winNfy, kChildren, ZO_PANEL_X, ZO_PANEL_Y, 0)) {
        // without its panel the definition cannot go on
        zo_band_find_cancel(info);
        zo_set_state(SELECTING);
        return;
    }
    if (info->find_bands_quantify != -1)
        ndtkit_toggle_set(ndres_child(s_panel.window, QUANTIFY), info->find_bands_quantify != 0);
    zo_set_state(MOVING_LANES);
}

void zo_fd_band_deactivate() {
    zo_panel_close(&s_panel);
}

ND_WIDGET zo_fd_band_window() {
    return s_panel.window;
}
