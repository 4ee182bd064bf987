// vis_spt.cpp - the find panel of 2-D spots and colonies, window
// "vis_spt_win" of module "vis_spt", and its unattended twin for batch
// runs (see zo_spot_cmd.h).
//
// The panel is modal. Children by index: 0 OK, 1 Cancel, 2 Apply; 3 the
// filter width slider (3..16, echoed in field 18), 6 the least width
// (2..100, field 9), 10 the spot size (1..50, field 13), 14 the least
// intensity (1..100, field 17); 19 the toggle that has the spots found
// quantified (2-D only), 20 the colony toggle (hidden; handed to the
// colony find). Every find replaces what was found, so the image shows
// each Apply at once; Cancel finds again with the opening values when an
// Apply changed anything, Escape keeps what Apply found; Cancel and Escape
// end a batch run. After every run the record remembers the settings the
// panel left, and the quantify choice OK kept.
//
// A find that fails (the image cannot be read, no memory) leaves no spots:
// the spots-found flag is cleared rather than kept for spots that are
// gone, and a batch run is ended rather than told the find went well. GUI
// thread only; one run at a time.

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/sp_findset.h"
#include "spots/td_find.h"
#include "spots/ui/zo_colony_find.h"
#include "spots/ui/zo_spot_cmd.h"
#include "spots/ui/zo_spot_find.h"

#include <cstdio>

namespace {

enum {
    VIS_OK = 0,
    VIS_CANCEL = 1,
    VIS_APPLY = 2,
    VIS_FILTER = 3,
    VIS_FILTER_HINT = 5,
    VIS_MIN_WIDTH = 6,
    VIS_MIN_WIDTH_HINT = 8,
    VIS_MIN_WIDTH_FIELD = 9,
    VIS_SIZE = 10,
    VIS_SIZE_TITLE = 11,
    VIS_SIZE_FIELD = 13,
    VIS_INTENSITY = 14,
    VIS_INTENSITY_HINT = 16,
    VIS_INTENSITY_FIELD = 17,
    VIS_FILTER_FIELD = 18,
    VIS_QUANTIFY = 19,
    VIS_COLONY = 20,
};

// A slider of the panel: its child, the field that shows its value, its
// range and the setting it gives.
struct SLIDER {
    int child, field, min, max;
    int32_t SPOT_FIND_SETTINGS::*value;
};
const SLIDER kSliders[] = {
    {VIS_FILTER, VIS_FILTER_FIELD, 3, 16, &SPOT_FIND_SETTINGS::filter_width},
    {VIS_MIN_WIDTH, VIS_MIN_WIDTH_FIELD, 2, 100, &SPOT_FIND_SETTINGS::min_width},
    {VIS_SIZE, VIS_SIZE_FIELD, 1, 50, &SPOT_FIND_SETTINGS::min_size},
    {VIS_INTENSITY, VIS_INTENSITY_FIELD, 1, 100, &SPOT_FIND_SETTINGS::min_intensity},
};

ZO_INFO* s_info = nullptr;      // the record of the running panel
int s_spots = 1;                // 2-D spots (1) or colonies (0)
int s_zebra = 0;                // colonies are embryos
SPOT_FIND_SETTINGS s_opening{}; // the settings at opening (quantify: the toggle's)
int32_t s_opening_words[2]{};   // the record's settings words at opening
int s_quantify_applied = 0;     // an Apply found with the toggle on
int s_remembered = -1;          // the quantify choice to remember; OK sets it
int s_failed = 0;               // the last find of the run failed
int s_shown = 0;                // the running panel's window was built and initialised

bool spots() {
    return s_spots != 0;
}

int32_t& size_word() {
    return spots() ? s_info->spt_det_size : s_info->col_det_size;
}
int32_t& intensity_word() {
    return spots() ? s_info->spt_det_intensity : s_info->col_det_intensity;
}

void show_value(ND_WIDGET window, int field, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    ndtkit_text_set(ndres_child(window, field), text);
}

// echo: a slider's callback: its value shown in its field after a move.
template <int FIELD> int echo(ND_WIDGET slider, int message) {
    const int r = ndtkit_slider_default(slider, message);
    if (message == NDMSG_ACTIVATE)
        show_value(ndvgm_window_of(slider), FIELD, ndtkit_slider_get_value(slider));
    return r;
}

SPOT_FIND_SETTINGS read_panel(ND_WIDGET window) {
    SPOT_FIND_SETTINGS st{};
    for (const SLIDER& s : kSliders)
        st.*s.value = ndtkit_slider_get_value(ndres_child(window, s.child));
    st.rack_type = TDF_RACK_2D;
    st.quantify = ndtkit_toggle_get(ndres_child(window, spots() ? VIS_QUANTIFY : VIS_COLONY));
    return st;
}

// find: the spots (or colonies) found with st; the settings kept in the
// record.
void find(const SPOT_FIND_SETTINGS& st) {
    int r;
    if (spots()) {
        r = zo_spot_refind(s_info, st.min_size, st.min_intensity, st.filter_width, st.min_width,
                           st.quantify);
        s_info->find_spots_done = r >= 0;
    } else {
        r = zo_colony_refind(s_info, st.min_size, st.min_intensity, st.filter_width, st.min_width,
                             s_zebra, st.quantify);
    }
    s_failed = r < 0;
    sp_findset_pack(&st, &size_word(), &intensity_word());
    SLOG("vis_spt", SLOG_DETAIL1, "found %d with %d %d %d %d, quantify %d", r, st.min_size,
         st.min_intensity, st.filter_width, st.min_width, st.quantify);
}

int ok(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE || !s_info) return ndtkit_button_default(button, message);
    const SPOT_FIND_SETTINGS now = read_panel(ndvgm_window_of(button));
    find(now);
    if (spots()) s_remembered = now.quantify;
    zo_redraw_img();
    ndvgm_window_end_modal(button, 1);
    return 0;
}

int apply(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE || !s_info) return ndtkit_button_default(button, message);
    const SPOT_FIND_SETTINGS now = read_panel(ndvgm_window_of(button));
    find(now);
    if (spots() && now.quantify) s_quantify_applied = 1;
    zo_inval_img("vis_spt Apply");
    return 0;
}

int cancel(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE || !s_info) return ndtkit_button_default(button, message);
    if (size_word() != s_opening_words[0] || intensity_word() != s_opening_words[1] ||
        s_quantify_applied) {
        find(s_opening);
        zo_redraw_img();
    }
    ndvgm_window_end_modal(button, 0);
    tesk_cancel();
    return 0;
}

// name_objects: the labels that name what is found (the resource names
// spots) name colonies or the parts embryos are grown from instead.
void name_objects(ND_WIDGET window) {
    if (spots()) return;
    const char* what = s_zebra ? "embryo parts" : "colonies";
    char text[64];
    std::snprintf(text, sizeof text, "Wider for larger, smoother %s.", what);
    ndtkit_label_set_text(ndres_child(window, VIS_FILTER_HINT), text);
    std::snprintf(text, sizeof text, "Higher to keep only sharp %s.", what);
    ndtkit_label_set_text(ndres_child(window, VIS_MIN_WIDTH_HINT), text);
    ndtkit_label_set_text(ndres_child(window, VIS_SIZE_TITLE),
                          s_zebra ? "Embryo part size:" : "Colony size:");
    std::snprintf(text, sizeof text, "Higher to leave out faint %s.", what);
    ndtkit_label_set_text(ndres_child(window, VIS_INTENSITY_HINT), text);
}

// initialise: title, labels, sliders and toggles from the record; nothing
// applied.
void initialise(ND_WIDGET window) {
    ZO_INFO* info = s_info;
    ndvgm_window_set_title(window, spots()   ? "Find Spots"
                                   : s_zebra ? "Find Embryos"
                                             : "Find Colonies");
    name_objects(window);
    s_opening_words[0] = size_word();
    s_opening_words[1] = intensity_word();
    SPOT_FIND_SETTINGS st{};
    sp_findset_unpack(size_word(), intensity_word(), !spots(), &st);
    for (const SLIDER& s : kSliders) {
        ND_WIDGET slider = ndres_child(window, s.child);
        ndtkit_slider_set_range(slider, s.min, s.max);
        ndtkit_slider_set_value(slider, st.*s.value);
        show_value(window, s.field, ndtkit_slider_get_value(slider));
    }
    ND_WIDGET quantify = ndres_child(window, VIS_QUANTIFY);
    ND_WIDGET colony = ndres_child(window, VIS_COLONY);
    ndvgm_hide(colony);
    if (spots()) {
        s_remembered = info->find_choice;
        ndtkit_toggle_set(quantify, info->find_choice == 1);
        st.quantify = info->find_choice == 1;
    } else {
        ndvgm_hide(quantify);
        st.quantify = ndtkit_toggle_get(colony);
    }
    st.rack_type = TDF_RACK_2D;
    s_opening = st;
    s_quantify_applied = 0;
    s_failed = 0;
    s_shown = 1;
}

const ZO_PANEL_CHILD kChildren[] = {
    {VIS_OK, ok},
    {VIS_CANCEL, cancel},
    {VIS_APPLY, apply},
    {VIS_FILTER, echo<VIS_FILTER_FIELD>},
    {VIS_MIN_WIDTH, echo<VIS_MIN_WIDTH_FIELD>},
    {VIS_SIZE, echo<VIS_SIZE_FIELD>},
    {VIS_INTENSITY, echo<VIS_INTENSITY_FIELD>},
    {VIS_QUANTIFY, PButIgnoreNfy},
    {VIS_COLONY, PButIgnoreNfy},
};
// Escape keeps what an Apply found and ends a batch run
const ZO_PANEL_MODAL kPanel{
    .module = "vis_spt", .children = kChildren, .initialise = initialise, .keys = ZO_ESC_ENDS_RUN};

} // namespace

void zo_vis_spot_activate(ND_WIDGET main_window, ZO_INFO* info, int kind, int in_tesk, int zebra) {
    SLOG("zo_vis_spot_activate", SLOG_ENTRY, "kind %d in_tesk %d zebra %d", kind, in_tesk, zebra);
    if (!info) return;
    s_info = info;
    s_spots = kind != 0;
    s_zebra = zebra;
    s_shown = 0;
    const int result = zo_panel_modal(main_window, kPanel);
    s_info = nullptr;
    // a window that could not be built leaves the record as it was
    if (!s_shown) {
        SLOG("zo_vis_spot_activate", SLOG_EXIT, "no panel");
        return;
    }
    if (s_spots) {
        info->find_choice = s_remembered;
        info->spt_det_size_saved = info->spt_det_size;
        info->spt_det_intensity_saved = info->spt_det_intensity;
    } else {
        info->col_det_size_saved = info->col_det_size;
        info->col_det_intensity_saved = info->col_det_intensity;
    }
    if (result == 1 && in_tesk) {
        if (s_failed)
            tesk_cancel();
        else
            tesk_dispatch("VisSpot Find OK");
    }
    SLOG("zo_vis_spot_activate", SLOG_EXIT, "result %d, failed %d", result, s_failed);
}

void vis_spots_noGUI(ZO_INFO* info, TESK_PLAN* plan) {
    SLOG("vis_spots_noGUI", SLOG_ENTRY, "info %p, plan %p", (void*)info, (void*)plan);
    if (!info || !plan) return;
    const int r =
        zo_spot_refind(info, plan->size, plan->intens, plan->filter_width, plan->min_width, 0);
    if (r < 0) {
        info->find_spots_done = 0;
        SLOG("vis_spots_noGUI", SLOG_EXIT, "find failed (%d), run cancelled", r);
        tesk_cancel();
        return;
    }
    info->find_spots_done = 1;
    zo_redraw_img();
    tesk_dispatch("VisSpot Find OK");
    SLOG("vis_spots_noGUI", SLOG_EXIT, "%d spots", r);
}
