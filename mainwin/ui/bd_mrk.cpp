// bd_mrk.cpp - the Mark Bounds panel (see bd_mrk.h), a panel module of the
// panel framework (zo_panels.h): child 0 the instruction, 1 Cancel. The
// 1-D mode marks a band (lanes/ui), every other mode a spot (spots/ui). A
// close by the user (close box, Escape) and Cancel end the marking; a close
// by the program (the bounds complete) does not. Every close returns to
// state 0. GUI thread only.

#include "mainwin/ui/bd_mrk.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "lanes/ui/zo_band_mark.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/ui/zo_spot_mark.h"

namespace {

enum { BD_MRK_CANCEL = 1 };

ZO_PANEL s_panel{nullptr, "bd_mrk"};

void cancel_marking() {
    if (zo_get_info_ptr()->analysis_mode == ZO_BANDS)
        zo_band_mark_bounds_cancel();
    else
        zo_spot_mark_bounds_cancel();
}

int S_bd_mrk_winNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_CLOSE) {
        if (zo_panel_user_close(&s_panel)) cancel_marking();
        zo_set_state(SELECTING);
        return ndvgm_window_default(w, message);
    }
    const int r = ndvgm_window_default(w, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) ndvgm_window_destroy(w);
    return r;
}

// Cancel: the marking ends, then the panel.
int S_PBut1Nfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    cancel_marking();
    zo_panel_close(&s_panel);
    return 0;
}

const ZO_PANEL_CHILD kChildren[] = {{BD_MRK_CANCEL, S_PBut1Nfy}};

} // namespace

void zo_mark_bounds_activate(ND_WIDGET main_window, ZO_INFO* info) {
    SLOG("zo_mark_bounds_activate", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    if (!zo_panel_open(&s_panel, main_window, S_bd_mrk_winNfy, kChildren, ZO_PANEL_X, ZO_PANEL_Y,
                       0)) {
        // without its panel the task cannot go on
        cancel_marking();
        return;
    }
    // the band the command chose stays the target; without one, the band
    // selected last (the spot commands set their target themselves)
    if (info->analysis_mode == ZO_BANDS && !info->mark_band) info->mark_band = info->curr_band;
    zo_set_state(MARKING_BOUNDS);
}

void zo_mark_bounds_deactivate() {
    zo_panel_close(&s_panel);
}
