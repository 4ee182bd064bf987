// ad_bnd.cpp - the Add Bands panel (see ad_bnd.h), a panel module of the
// panel framework (zo_panels.h): child 1 Done, child 2 the quantify
// toggle. The toggle's setting is kept in the record's add_band_choice,
// stored only by Done (-1 until the first Done: the resource's setting is
// shown). Every close ends adding (state 0); when standards were changed
// while adding, the standard values of the bands are computed again, once.
// GUI thread only.

#include "mainwin/ui/ad_bnd.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

namespace {

enum { AD_BND_DONE = 1, AD_BND_QUANTIFY = 2 };

ZO_PANEL s_panel{nullptr, "ad_bnd"};

int S_ad_bnd_winNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_CLOSE) {
        zo_panel_standards_changed(zo_get_info_ptr());
        zo_panel_user_close(&s_panel);
        zo_set_state(SELECTING);
        return ndvgm_window_default(w, message);
    }
    const int r = ndvgm_window_default(w, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) ndvgm_window_destroy(w);
    return r;
}

// Done: the toggle becomes the preference of the next opening.
int S_PBut1Nfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    zo_get_info_ptr()->add_band_choice = zo_panel_toggle(&s_panel, AD_BND_QUANTIFY);
    zo_panel_close(&s_panel);
    return 0;
}

const ZO_PANEL_CHILD kChildren[] = {
    {AD_BND_DONE, S_PBut1Nfy},
    {AD_BND_QUANTIFY, PButIgnoreNfy},
};

} // namespace

void zo_add_band_activate(ND_WIDGET main_window) {
    SLOG("zo_add_band_activate", SLOG_ENTRY, "parent %p", (void*)main_window);
    if (!zo_panel_open(&s_panel, main_window, S_ad_bnd_winNfy, kChildren, ZO_PANEL_X, ZO_PANEL_Y,
                       0))
        return;
    const int32_t choice = zo_get_info_ptr()->add_band_choice;
    if (choice != -1) ndtkit_toggle_set(ndres_child(s_panel.window, AD_BND_QUANTIFY), choice != 0);
}

void zo_add_band_deactivate() {
    zo_panel_close(&s_panel);
}

int zo_add_band_quant_on() {
    return zo_panel_toggle(&s_panel, AD_BND_QUANTIFY);
}
