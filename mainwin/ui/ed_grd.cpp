// ed_grd.cpp - the Edit Cells panel (see ed_grd.h), a panel module of the
// panel framework (zo_panels.h): child 1 Done.
//
// Every close (Done, Escape, the close box, a deactivate) returns to state
// 0, and when standards were changed while editing, the standard values of
// the bands are computed again, once. Escape only closes: a Tesk run that
// waits for the edit goes on waiting. Done hands the run its next step once
// the window is gone. GUI thread only.

#include "mainwin/ui/ed_grd.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

namespace {

enum { ED_GRD_DONE = 1 };

ZO_PANEL s_panel{nullptr, "ed_grd"};

int S_ed_grd_winNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_CLOSE) {
        zo_panel_standards_changed(zo_get_info_ptr());
        if (zo_panel_user_close(&s_panel))
            SLOG("S_ed_grd_winNfy", SLOG_DETAIL4, "closed by the user");
        zo_set_state(SELECTING);
        return ndvgm_window_default(w, message);
    }
    int r = ndvgm_window_default(w, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) ndvgm_window_destroy(w);
    return r;
}

int S_PBut1Nfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    zo_panel_close(&s_panel);
    tesk_dispatch("Blot Edit Done");
    return 0;
}

} // namespace

void zo_edit_grid_activate(ND_WIDGET main_window, ZO_INFO* info, int bFiltered) {
    SLOG("zo_edit_grid_activate", SLOG_ENTRY, "info %p, filtered %d", (void*)info, bFiltered);
    static const ZO_PANEL_CHILD kChildren[] = {{ED_GRD_DONE, S_PBut1Nfy}};
    const int open =
        zo_panel_open(&s_panel, main_window, S_ed_grd_winNfy, kChildren, ZO_PANEL_X, ZO_PANEL_Y, 0);
    SLOG("zo_edit_grid_activate", SLOG_EXIT, open ? "open" : "no panel");
}

void zo_edit_grid_deactivate() {
    zo_panel_close(&s_panel);
}
