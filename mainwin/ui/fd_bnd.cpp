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

namespace {

enum { OK = 0, CANCEL = 1, QUANTIFY = 3 };

// Shared by the button handlers, the opening and the closing functions; its window is null before
// the first opening.
ZO_PANEL s_panel = {nullptr, "fd_bnd"};

// A close by the user drops the lanes being defined.
void user_close(const ZO_PANEL_DESC&) {
    zo_band_find_cancel(zo_get_info_ptr());
}

// Unlike cancel, this sets no state of its own after handing over to zo_band_find_ok.
void ok(const ZO_PANEL_DESC&) {
    ZO_INFO* info = zo_get_info_ptr();
    // Read before the panel is closed, while its toggle can still be asked.
    const int quantify = zo_panel_toggle(&s_panel, QUANTIFY);
    SLOG("S_fd_band_OkNfy", SLOG_ENTRY, "quantify %d", quantify);
    // Also presets the toggle at the next opening.
    info->find_bands_quantify = quantify;
    info->quantify_on_find = quantify;
    zo_panel_close(&s_panel);
    zo_band_find_ok(info);
}

void cancel(const ZO_PANEL_DESC&) {
    SLOG("S_fd_band_CancelNfy", SLOG_ENTRY, "cancel");
    zo_panel_close(&s_panel);
    // zo_band_find_cancel ends the Tesk step
    zo_band_find_cancel(zo_get_info_ptr());
    // Leaves MOVING_LANES; for a close by the user, ZO_USER_CLOSE_SELECTS in kPanel does this
    // instead.
    zo_set_state(SELECTING);
}

const ZO_PANEL_BUTTON kButtons[] = {{OK, ok}, {CANCEL, cancel}};
const ZO_PANEL_CHILD kChildren[] = {{QUANTIFY, PButIgnoreNfy}};
const ZO_PANEL_DESC kPanel{.panel = &s_panel,
                           .buttons = kButtons,
                           .children = kChildren,
                           .close = ZO_USER_CLOSE_SELECTS,
                           .user_close = user_close};

} // namespace

void zo_fd_band_activate(ND_WIDGET parent) {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("zo_fd_band_activate", SLOG_ENTRY, "parent %p, lanes %d", (void*)parent,
         info->num_sel_lanes);
    // The list starts with a head, so a head without a next_lane counts as no lanes.
    if (!info->lanes || !info->lanes->next_lane) {
        // nothing to find bands on: the definition is over
        if (!info->bands) info->bands = sp_make_spot();
        zo_set_state(SELECTING);
        SLOG("zo_fd_band_activate", SLOG_EXIT, "no lanes, no panel");
        return;
    }
    if (!zo_panel_activate(kPanel, parent)) {
        // without its panel the definition cannot go on
        zo_band_find_cancel(info);
        zo_set_state(SELECTING);
        return;
    }
    // -1 means no choice is stored yet, and the toggle then keeps the setting it opened with; 0
    // clears it, 1 sets it.
    if (info->find_bands_quantify != -1)
        ndtkit_toggle_set(ndres_child(s_panel.window, QUANTIFY), info->find_bands_quantify != 0);
    // Entered only once the panel is open, so both early returns above end in SELECTING.
    zo_set_state(MOVING_LANES);
}

void zo_fd_band_deactivate() {
    zo_panel_close(&s_panel);
}

ND_WIDGET zo_fd_band_window() {
    return s_panel.window;
}
