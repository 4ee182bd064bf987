// refd_bnd.cpp - the band re-find panel and the automatic colony re-find
// (see refd_bnd.h).
//
// The re-find panel is modal: window "refd_bnd_win", child 0 OK, 1 Cancel,
// 2 Apply, 3 the thickness slider (1..16) and 4 the darkness slider
// (1..100) with their values in fields 9 and 10, 11 the toggle that has the
// found bands quantified. Every find replaces the bands of the record, so
// the image shows each Apply at once; Cancel finds again with the opening
// settings when an Apply changed anything, Escape keeps what Apply found;
// Cancel and Escape end a Tesk run. A find works on the selected lanes
// only: with none selected, Apply and OK say what to select and find
// nothing.
// After every run the record's stored thickness, darkness and quantify
// choice follow what the panel left. GUI thread only; one run at a time.

#include "mainwin/ui/refd_bnd.h"

#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/mh_stat.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "lanes/ln_lane.h"
#include "lanes/ui/zo_band_cmd.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "mainwin/ui/zo_mainwin.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/info/zo_colony.h"
#include "spots/sp_findset.h"
#include "spots/td_find.h"
#include "spots/ui/zo_colony_find.h"

#include <cstdio>

namespace {

enum {
    REFD_OK = 0,
    REFD_CANCEL = 1,
    REFD_APPLY = 2,
    REFD_THICK = 3,
    REFD_DARK = 4,
    REFD_THICK_FIELD = 9,
    REFD_DARK_FIELD = 10,
    REFD_QUANTIFY = 11,
};

// The settings of one find: thickness, darkness, quantify.
struct FIND {
    int thick, dark, quantify;
};

bool operator==(const FIND& a, const FIND& b) {
    return a.thick == b.thick && a.dark == b.dark && a.quantify == b.quantify;
}

ZO_INFO* s_info = nullptr;  // the record of the running panel
FIND s_opening{};           // the settings found at opening
FIND s_applied{};           // the last applied ones; all 0 at opening
int s_quantify_changed = 0; // an Apply changed the quantify choice
// The quantify choice OK keeps for the record's stored choice. It lives as
// long as the program; kUnset until the first opening, which starts it as
// the stored choice, so a run that ends without OK stores that back.
constexpr int kUnset = -2;
int s_remembered = kUnset;
int s_shown = 0; // the running panel's window was built and initialised

FIND read_panel(ND_WIDGET window) {
    return {ndtkit_slider_get_value(ndres_child(window, REFD_THICK)),
            ndtkit_slider_get_value(ndres_child(window, REFD_DARK)),
            ndtkit_toggle_get(ndres_child(window, REFD_QUANTIFY))};
}

// lane_selected: a find has a lane to work on (it finds in the selected
// lanes only); else the user is told what to select and nothing is found.
bool lane_selected() {
    for (LANE* l = s_info->lanes ? s_info->lanes->next_lane : nullptr; l; l = l->next_lane)
        if (l->f & LANE_SELECTED) return true;
    mh_alert(MH_ALERT_INFO, "%s", zo_msg(ZO_MSG_REFIND_NO_LANE));
    return false;
}

void find(const FIND& f) {
    zo_band_do_find(s_info, f.thick, f.dark, 0, f.quantify);
    s_info->band_thick = f.thick;
    s_info->band_dark = f.dark;
}

void show_value(ND_WIDGET window, int field, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    ndtkit_text_set(ndres_child(window, field), text);
}

int slider_shows(ND_WIDGET slider, int message, int field) {
    const int r = ndtkit_slider_default(slider, message);
    if (message == NDMSG_ACTIVATE)
        show_value(ndvgm_window_of(slider), field, ndtkit_slider_get_value(slider));
    return r;
}

} // namespace

int SlidrValueNfy(ND_WIDGET slider, int message) {
    return slider_shows(slider, message, REFD_THICK_FIELD);
}

int SlidrValue2Nfy(ND_WIDGET slider, int message) {
    return slider_shows(slider, message, REFD_DARK_FIELD);
}

int zo_refd_band_apply(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE || !s_info) return ndtkit_button_default(button, message);
    const FIND now = read_panel(ndvgm_window_of(button));
    if (now == s_applied) return 0; // nothing new to try
    if (!lane_selected()) return 0;
    if (now.quantify != s_applied.quantify) s_quantify_changed = 1;
    SLOG("zo_refd_band_apply", SLOG_DETAIL4, "thick %d, dark %d, quantify %d", now.thick, now.dark,
         now.quantify);
    s_applied = now;
    find(now);
    return 0;
}

int zo_refd_band_ok(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE || !s_info) return ndtkit_button_default(button, message);
    const FIND now = read_panel(ndvgm_window_of(button));
    // the panel stays open: Cancel closes it for the lanes to be selected
    if (!lane_selected()) return 0;
    if (!(now == s_applied)) find(now);
    s_remembered = now.quantify;
    ndvgm_window_end_modal(button, 1);
    tesk_dispatch("Bands refd_band OK");
    return 0;
}

int zo_refd_band_cancel(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE || !s_info) return ndtkit_button_default(button, message);
    if (s_opening.thick != s_info->band_thick || s_opening.dark != s_info->band_dark ||
        s_quantify_changed)
        find(s_opening);
    ndvgm_window_end_modal(button, 0);
    tesk_cancel();
    return 0;
}

namespace {

// initialise: the sliders and their fields from the record, the toggle from
// the stored quantify choice; nothing applied yet.
void initialise(ND_WIDGET window) {
    ZO_INFO* info = s_info;
    ND_WIDGET thick = ndres_child(window, REFD_THICK), dark = ndres_child(window, REFD_DARK);
    ndtkit_slider_set_range(thick, 1, 16);
    ndtkit_slider_set_value(thick, info->band_thick);
    show_value(window, REFD_THICK_FIELD, info->band_thick);
    ndtkit_slider_set_range(dark, 1, 100);
    ndtkit_slider_set_value(dark, info->band_dark);
    show_value(window, REFD_DARK_FIELD, info->band_dark);

    if (s_remembered == kUnset) s_remembered = info->find_bands_quantify;
    const int stored = info->find_bands_quantify;
    s_opening = {info->band_thick, info->band_dark, stored == -1 ? 0 : stored};
    ndtkit_toggle_set(ndres_child(window, REFD_QUANTIFY), s_opening.quantify ? 1 : 0);
    s_applied = {0, 0, 0};
    s_quantify_changed = 0;
    s_shown = 1;
}

const ZO_PANEL_CHILD kChildren[] = {
    {REFD_OK, zo_refd_band_ok},
    {REFD_CANCEL, zo_refd_band_cancel},
    {REFD_APPLY, zo_refd_band_apply},
    {REFD_THICK, SlidrValueNfy},
    {REFD_DARK, SlidrValue2Nfy},
    {REFD_THICK_FIELD, ndtkit_text_default},
    {REFD_DARK_FIELD, ndtkit_text_default},
    {REFD_QUANTIFY, PButIgnoreNfy},
};
// Escape keeps what an Apply found and ends a Tesk run
const ZO_PANEL_MODAL kPanel{
    .module = "refd_bnd", .children = kChildren, .initialise = initialise, .keys = ZO_ESC_ENDS_RUN};

} // namespace

void zo_refd_band_activate(ND_WIDGET main_window, ZO_INFO* info) {
    SLOG("zo_refd_band_activate", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    s_info = info;
    s_shown = 0;
    const int result = zo_panel_modal(main_window, kPanel);
    s_info = nullptr;
    // a window that could not be built leaves the record as it was
    if (!s_shown) return;
    info->find_bands_quantify = s_remembered;
    info->band_thick_saved = info->band_thick;
    info->band_dark_saved = info->band_dark;
    SLOG("zo_refd_band_activate", SLOG_EXIT, "result %d, thick %d, dark %d, quantify %d", result,
         info->band_thick, info->band_dark, info->find_bands_quantify);
}

int zo_refd_col_detectauto(ZO_INFO* info, int acknowledge, int bZebra) {
    SLOG("zo_refd_col_detectauto", SLOG_ENTRY, "acknowledge %d, zebra %d", acknowledge, bZebra);
    if (!info) return 0;
    // the record's finder settings, read as the find panel reads them
    SPOT_FIND_SETTINGS st{};
    sp_findset_unpack(info->col_det_size, info->col_det_intensity, 1, &st);
    const int min_size = st.min_size;
    const int filter_width = st.filter_width;
    const int min_intensity = st.min_intensity;
    const int min_width = st.min_width;
    const int gridded = info->tesk_plans[3].Gridded;
    const int n =
        zo_colony_refind(info, min_size, min_intensity, filter_width, min_width, bZebra, gridded);
    if (n < 0) {
        SLOG("zo_refd_col_detectauto", SLOG_EXIT, "refind failed (%d), run cancelled, 0", n);
        tesk_cancel();
        return 0;
    }
    const SPOT_REGION* region = zo_colony_region(info);
    if (!region) {
        SLOG("zo_refd_col_detectauto", SLOG_EXIT, "no plate, run cancelled, 0");
        tesk_cancel();
        return 0;
    }
    if (!g_bAutoTesk) {
        if (acknowledge) {
            mh_status_clear(zo_get_status_line(), 1);
            mh_alert(MH_ALERT_INFO, "%d colonies detected", (int)region->num_spots);
        }
        tesk_dispatch("Colony refind autodetect");
    }
    SLOG("zo_refd_col_detectauto", SLOG_EXIT, "%d colonies in the first plate, 1",
         (int)region->num_spots);
    return 1;
}
