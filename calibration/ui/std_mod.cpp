// std_mod.cpp - the standards modification panel, window "std_mod_win" of
// module "std_mod" (see std_mod.h).
//
// Children by index: 0 OK; 1 Cancel; 2 Auto (the panel stays open); 3 the
// instruction line.
//
// The placement itself belongs to the band commands, which open this panel
// once a value line is chosen: OK ends the modification (the markers placed
// become standards), Cancel and the user's close abandon it, Auto places the
// marker in every lane where it can be found. Every close, by a button, by
// the program or by the user, leaves state 7 for state 0.

#include "calibration/ui/std_mod.h"

#include "core/sl_code.h"
#include "lanes/ui/zo_band_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndvgm.h"

namespace {

enum { MOD_OK = 0, MOD_CANCEL = 1, MOD_AUTO = 2 };

ZO_PANEL s_panel{nullptr, "std_mod"};

// OK: the markers placed become standards.
void ok(const ZO_PANEL_DESC&) {
    SLOG("zo_std_mod", SLOG_DETAIL4, "OK");
    zo_band_mod_std_end();
    zo_set_state(SELECTING);
    zo_panel_close(&s_panel);
}

// Cancel: the band standards stay as they were.
void cancel(const ZO_PANEL_DESC&) {
    SLOG("zo_std_mod", SLOG_DETAIL4, "Cancel");
    zo_band_mod_std_abandon();
    zo_set_state(SELECTING);
    zo_panel_close(&s_panel);
}

// Auto: the marker is placed in every lane where it can be found; the
// panel stays open for corrections.
void place_auto(const ZO_PANEL_DESC&) {
    SLOG("zo_std_mod", SLOG_DETAIL4, "Auto");
    zo_band_mod_std_auto();
}

// A close by the user (close box, Escape) abandons the modification.
void user_close(const ZO_PANEL_DESC&) {
    zo_band_mod_std_abandon();
}

const ZO_PANEL_BUTTON kButtons[] = {{MOD_OK, ok}, {MOD_CANCEL, cancel}, {MOD_AUTO, place_auto}};
const ZO_PANEL_DESC kPanel{
    .panel = &s_panel, .buttons = kButtons, .close = ZO_CLOSE_SELECTS, .user_close = user_close};

} // namespace

void zo_std_mod_activate(ND_WIDGET parent) {
    SLOG("zo_std_mod_activate", SLOG_ENTRY, "parent %p", (void*)parent);
    if (!zo_panel_activate(kPanel, parent)) {
        SLOG("zo_std_mod_activate", SLOG_EXIT, "no panel");
        return;
    }
    zo_set_state(MODIFYING_STDS);
    zo_inval_img("zo_std_mod_activate");
    SLOG("zo_std_mod_activate", SLOG_EXIT, "open");
}

void zo_std_mod_deactivate() {
    zo_panel_close(&s_panel);
}

ND_WIDGET zo_std_mod_window() {
    return ndvgm_window_is_alive(s_panel.window) ? s_panel.window : nullptr;
}
