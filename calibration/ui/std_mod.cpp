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
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

namespace {

enum { MOD_OK = 0, MOD_CANCEL = 1, MOD_AUTO = 2 };

ZO_PANEL s_panel{nullptr, "std_mod"};

// OK: the markers placed become standards.
int S_PBut0Nfy(ND_WIDGET w, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(w, message);
    SLOG("zo_std_mod", SLOG_DETAIL4, "OK");
    zo_band_mod_std_end();
    zo_set_state(SELECTING);
    zo_panel_close(&s_panel);
    return 0;
}

// Cancel: the band standards stay as they were.
int S_PBut1Nfy(ND_WIDGET w, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(w, message);
    SLOG("zo_std_mod", SLOG_DETAIL4, "Cancel");
    zo_band_mod_std_abandon();
    zo_set_state(SELECTING);
    zo_panel_close(&s_panel);
    return 0;
}

// Auto: the marker is placed in every lane where it can be found; the
// panel stays open for corrections.
int S_PBut2Nfy(ND_WIDGET w, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(w, message);
    SLOG("zo_std_mod", SLOG_DETAIL4, "Auto");
    zo_band_mod_std_auto();
    return 0;
}

// The window: a close by the user (close box, Escape) abandons the
// modification.
int S_std_mod_winNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_CLOSE) {
        if (zo_panel_user_close(&s_panel)) {
            SLOG("zo_std_mod", SLOG_DETAIL4, "closed by the user");
            zo_band_mod_std_abandon();
        }
        zo_set_state(SELECTING);
        return ndvgm_window_default(w, message);
    }
    int r = ndvgm_window_default(w, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) ndvgm_window_destroy(w);
    return r;
}

} // namespace

void zo_std_mod_activate(ND_WIDGET parent) {
    SLOG("zo_std_mod_activate", SLOG_ENTRY, "parent %p", (void*)parent);
    static const ZO_PANEL_CHILD kChildren[] = {
        {MOD_OK, S_PBut0Nfy}, {MOD_CANCEL, S_PBut1Nfy}, {MOD_AUTO, S_PBut2Nfy}};
    if (!zo_panel_open(&s_panel, parent, S_std_mod_winNfy, kChildren, ZO_PANEL_X, ZO_PANEL_Y, 0)) {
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
