// bd_axe.cpp - the Mark Axes panel (see bd_axe.h), a panel module of the
// panel framework (zo_panels.h): children 0-3 the instruction lines of the
// four axis points, 4 Cancel. The 1-D mode marks a band (lanes/ui), every
// other mode a spot (spots/ui). A close by the user (close box, Escape)
// and Cancel end the marking; a close by the program (the fourth point
// taken) does not. Every close returns to state 0. GUI thread only.

#include "mainwin/ui/bd_axe.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "lanes/ui/zo_band_mark.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/ui/zo_spot_mark.h"

namespace {

enum { BD_AXE_CANCEL = 4 };

ZO_PANEL s_panel{nullptr, "bd_axe"};

// the line of each step: steps 0, 1 and 2 their own, any other the last
const ZO_PANEL_STEP kSteps[] = {{0, 0}, {1, 1}, {2, 2}, {3, ZO_STEP_OTHER}};

void cancel_marking(const char* caller) {
    if (zo_get_info_ptr()->analysis_mode == ZO_BANDS)
        zo_band_mark_axes_cancel(caller);
    else
        zo_spot_mark_axes_cancel();
}

int S_bd_axe_winNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_CLOSE) {
        if (zo_panel_user_close(&s_panel)) cancel_marking("S_bd_axe_win");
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
    cancel_marking("S_PBut1Nfy");
    zo_panel_close(&s_panel);
    return 0;
}

const ZO_PANEL_CHILD kChildren[] = {{BD_AXE_CANCEL, S_PBut1Nfy}};

} // namespace

void zo_mark_axes_activate(ND_WIDGET main_window, ZO_INFO* info) {
    SLOG("zo_mark_axes_activate", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    if (!zo_panel_open(&s_panel, main_window, S_bd_axe_winNfy, kChildren, ZO_PANEL_X, ZO_PANEL_Y,
                       0)) {
        // without its panel the task cannot go on
        cancel_marking("zo_mark_axes_activate");
        return;
    }
    // the band the command chose stays the target; without one, the band
    // selected last (the spot commands set their target themselves)
    if (info->analysis_mode == ZO_BANDS && !info->axes_band) info->axes_band = info->curr_band;
    zo_mark_axes_step(0);
    zo_set_state(MARKING_AXES);
}

void zo_mark_axes_step(int step) {
    zo_panel_step(&s_panel, step, kSteps);
}

void zo_mark_axes_deactivate() {
    zo_panel_close(&s_panel);
}
