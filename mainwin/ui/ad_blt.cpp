// ad_blt.cpp - the Add Cells panel (see ad_blt.h), a panel module of the panel
// framework (zo_panels.h): child 1 Done. Every close ends adding (state
// 0). GUI thread only.

#include "mainwin/ui/ad_blt.h"

#include "core/sl_code.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

namespace {

enum { AD_DONE = 1 };

ZO_PANEL s_panel{nullptr, "ad_blt"};

int S_ad_blt_winNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_CLOSE) {
        zo_panel_user_close(&s_panel);
        zo_set_state(SELECTING);
        return ndvgm_window_default(w, message);
    }
    const int r = ndvgm_window_default(w, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) ndvgm_window_destroy(w);
    return r;
}

// Done: the window's close handling ends adding.
int S_PBut1Nfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    zo_panel_close(&s_panel);
    return 0;
}

const ZO_PANEL_CHILD kChildren[] = {{AD_DONE, S_PBut1Nfy}};

} // namespace

void zo_add_blot_activate(ND_WIDGET main_window) {
    SLOG("zo_add_blot_activate", SLOG_ENTRY, "parent %p", (void*)main_window);
    zo_panel_open(&s_panel, main_window, S_ad_blt_winNfy, kChildren, ZO_PANEL_X, ZO_PANEL_Y, 0);
}

void zo_add_blot_deactivate() {
    zo_panel_close(&s_panel);
}
