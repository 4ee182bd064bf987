// ed_bnd.cpp - the Edit Bands panel (see ed_bnd.h), a panel module of the
// panel framework (zo_panels.h): child 1 Done, child 2 the quantify
// toggle. The toggle's last setting lives in this module for the whole
// run, set only by Done; a close by Escape or the close box forgets what
// was changed in the toggle since the opening.
//
// Every close (Done, Escape, the close box, a deactivate) returns to state
// 0, and when standards were changed while editing the standard values of
// the bands are computed again, once. Escape also ends a Tesk run that
// waits for the edit; Done hands the run its next step once the window is
// gone. GUI thread only.

#include "mainwin/ui/ed_bnd.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

namespace {

enum { ED_BND_DONE = 1, ED_BND_QUANTIFY = 2 };

ZO_PANEL s_panel{nullptr, "ed_bnd"};
int s_quantify = 0; // the toggle as Done last left it

int S_ed_bnd_winNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_CLOSE) {
        zo_panel_standards_changed(zo_get_info_ptr());
        if (zo_panel_user_close(&s_panel))
            SLOG("S_ed_bnd_winNfy", SLOG_DETAIL4, "closed by the user");
        zo_set_state(SELECTING);
        return ndvgm_window_default(w, message);
    }
    int r = ndvgm_window_default(w, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) {
        tesk_cancel();
        ndvgm_window_destroy(w);
    }
    return r;
}

// Done: the toggle is kept for the next opening.
int S_PBut1Nfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    s_quantify = zo_panel_toggle(&s_panel, ED_BND_QUANTIFY);
    zo_panel_close(&s_panel);
    tesk_dispatch("Band Edit done");
    return 0;
}

} // namespace

void zo_edit_band_activate(ND_WIDGET main_window, ZO_INFO* info, int filtered) {
    SLOG("zo_edit_band_activate", SLOG_ENTRY, "info %p, filtered %d", (void*)info, filtered);
    static const ZO_PANEL_CHILD kChildren[] = {
        {ED_BND_DONE, S_PBut1Nfy},
        {ED_BND_QUANTIFY, PButIgnoreNfy},
    };
    if (!zo_panel_open(&s_panel, main_window, S_ed_bnd_winNfy, kChildren, ZO_PANEL_X, ZO_PANEL_Y,
                       0)) {
        SLOG("zo_edit_band_activate", SLOG_EXIT, "no panel");
        return;
    }
    ndtkit_toggle_set(ndres_child(s_panel.window, ED_BND_QUANTIFY), s_quantify);
    SLOG("zo_edit_band_activate", SLOG_EXIT, "open, quantify %d", s_quantify);
}

int zo_edit_band_quant_on() {
    return zo_panel_toggle(&s_panel, ED_BND_QUANTIFY);
}

void zo_edit_band_deactivate() {
    zo_panel_close(&s_panel);
}

ND_WIDGET zo_edit_band_window() {
    return s_panel.window;
}
