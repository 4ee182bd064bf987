// bd_cpy.cpp - the Copy Bounds panel (see bd_cpy.h), a panel module of the
// panel framework (zo_panels.h): child 0 the instruction, 1 OK, 2 Cancel.
// The 1-D mode copies a band's outline (lanes/ui), every other mode a
// spot's (spots/ui). OK applies the template at every recorded position;
// a close by the user (close box, Escape) and Cancel drop the copy; a
// close by the program drops nothing. Every close returns to state 0. GUI
// thread only.

#include "mainwin/ui/bd_cpy.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "lanes/ui/zo_band_mark.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/ui/zo_spot_mark.h"

namespace {

enum { BD_CPY_OK = 1, BD_CPY_CANCEL = 2 };

ZO_PANEL s_panel{nullptr, "bd_cpy"};

bool band_mode() {
    return zo_get_info_ptr()->analysis_mode == ZO_BANDS;
}

void cancel_copy() {
    if (band_mode())
        zo_band_copy_bounds_cancel();
    else
        zo_spot_copy_bounds_cancel();
}

int S_bd_cpy_winNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_CLOSE) {
        if (zo_panel_user_close(&s_panel)) cancel_copy();
        zo_set_state(SELECTING);
        return ndvgm_window_default(w, message);
    }
    const int r = ndvgm_window_default(w, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) ndvgm_window_destroy(w);
    return r;
}

// OK: the template at every recorded position, then the panel closes.
int S_PBut1Nfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    if (band_mode())
        zo_band_copy_bounds_done();
    else
        zo_spot_copy_bounds_done();
    zo_panel_close(&s_panel);
    return 0;
}

// Cancel: the copy is dropped, then the panel.
int S_PBut2Nfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    cancel_copy();
    zo_panel_close(&s_panel);
    return 0;
}

const ZO_PANEL_CHILD kChildren[] = {{BD_CPY_OK, S_PBut1Nfy}, {BD_CPY_CANCEL, S_PBut2Nfy}};

} // namespace

void zo_copy_bounds_activate(ND_WIDGET main_window, ZO_INFO* info) {
    SLOG("zo_copy_bounds_activate", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    // the template stays the one its command prepared (its outline and the
    // limits of its centre are taken with it)
    if (!zo_panel_open(&s_panel, main_window, S_bd_cpy_winNfy, kChildren, ZO_PANEL_X, ZO_PANEL_Y,
                       0)) {
        // without its panel the task cannot go on
        cancel_copy();
        return;
    }
    zo_set_state(COPYING_BOUNDS);
}

void zo_copy_bounds_deactivate() {
    zo_panel_close(&s_panel);
}
