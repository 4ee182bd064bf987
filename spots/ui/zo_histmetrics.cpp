// zo_histmetrics.cpp - the histology settings panel and the measurement
// command (see zo_histmetrics.h).
//
// The panel is window "histmetrics_win" of module "csv_prefs", modal, at
// the middle of the screen. Children: 0 the toggle "area in square mm",
// 1 the scale line's length (mm), 2 the red cut-off slider (0..255), 3 its
// number, 4 OK, 5 Cancel, 6 and 7 the labels of the two settings that take
// no part in the measurement. Children 0, 1, 6 and 7 are disabled: only
// the cut-off is used, the other two are kept for the record. Nothing is
// written to the record before OK, so Cancel, Escape and the close box
// leave it as the panel found it.

#include "spots/ui/zo_histmetrics.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/hm.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

enum {
    HM_AREA = 0,
    HM_MM_LINE = 1,
    HM_SLIDER = 2,
    HM_CUTOFF = 3,
    HM_OK = 4,
    HM_CANCEL = 5,
    HM_MM_LABEL = 6,
    HM_NOTE = 7,
};
constexpr int kCutoffMax = 255;
constexpr int kMMLineMin = 1, kMMLineMax = 16000;

ZO_INFO* s_info = nullptr; // the record of the running panel

// number: the field's integer, clamped to lo..hi; fallback when it holds
// no number.
int number(ND_WIDGET field, int lo, int hi, int fallback) {
    char text[64] = "";
    ndtkit_text_get(field, text, sizeof text);
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text) return fallback;
    if (errno == ERANGE) return v < 0 ? lo : hi;
    return (int)std::clamp<long>(v, lo, hi);
}

void show(ND_WIDGET field, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    ndtkit_text_set(field, text);
}

int S_hm_SliderNfy(ND_WIDGET slider, int message) {
    const int r = ndtkit_slider_default(slider, message);
    if (message == NDMSG_ACTIVATE)
        show(ndres_child(ndvgm_window_of(slider), HM_CUTOFF), ndtkit_slider_get_value(slider));
    return r;
}

// A field is validated by Enter (which here does not press OK) and when it
// loses the focus.
bool validating(int message) {
    return message == NDMSG_VALIDATE || message == NDMSG_FOCUS_LOST;
}

int S_hm_CutoffNfy(ND_WIDGET field, int message) {
    if (!validating(message)) return ndtkit_text_default(field, message);
    const int r = message == NDMSG_VALIDATE ? message : ndtkit_text_default(field, message);
    ND_WIDGET slider = ndres_child(ndvgm_window_of(field), HM_SLIDER);
    const int v = number(field, 0, kCutoffMax, ndtkit_slider_get_value(slider));
    show(field, v);
    ndtkit_slider_set_value(slider, v);
    return r;
}

int S_hm_MMLineNfy(ND_WIDGET field, int message) {
    if (!validating(message)) return ndtkit_text_default(field, message);
    const int r = message == NDMSG_VALIDATE ? message : ndtkit_text_default(field, message);
    show(field, number(field, kMMLineMin, kMMLineMax, kMMLineMin));
    return r;
}

void initialise(ND_WIDGET window) {
    const ZO_INFO* info = s_info;
    ndtkit_toggle_set(ndres_child(window, HM_AREA), info->bHM_AreaInSqMM != 0);
    show(ndres_child(window, HM_MM_LINE), info->iHM_MMLine);
    const int cutoff = std::clamp(info->iHM_RedCutoff, 0, kCutoffMax);
    ND_WIDGET slider = ndres_child(window, HM_SLIDER);
    ndtkit_slider_set_range(slider, 0, kCutoffMax);
    ndtkit_slider_set_value(slider, cutoff);
    show(ndres_child(window, HM_CUTOFF), cutoff);
    for (int child : {HM_AREA, HM_MM_LINE, HM_MM_LABEL, HM_NOTE})
        ndvgm_set_sensitive(ndres_child(window, child), 0);
}

// read: OK stores the three settings, each within its range.
void read(ND_WIDGET window) {
    ZO_INFO* info = s_info;
    info->bHM_AreaInSqMM = ndtkit_toggle_get(ndres_child(window, HM_AREA)) ? 1 : 0;
    info->iHM_MMLine =
        number(ndres_child(window, HM_MM_LINE), kMMLineMin, kMMLineMax, info->iHM_MMLine);
    info->iHM_RedCutoff = number(ndres_child(window, HM_CUTOFF), 0, kCutoffMax,
                                 ndtkit_slider_get_value(ndres_child(window, HM_SLIDER)));
}

} // namespace

int zo_histmetrics_activate(ND_WIDGET window, ZO_INFO* info) {
    SLOG("zo_histmetrics_activate", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return 0;
    static const ZO_PANEL_CHILD children[] = {
        {HM_AREA, PButDefaultNfy},   {HM_MM_LINE, S_hm_MMLineNfy}, {HM_SLIDER, S_hm_SliderNfy},
        {HM_CUTOFF, S_hm_CutoffNfy}, {HM_OK, PButOkNfy},           {HM_CANCEL, PButCancelNfy},
    };
    s_info = info;
    const int r = zo_panel_modal_window(window, "csv_prefs", "histmetrics_win", children,
                                        initialise, read, 50, 50);
    s_info = nullptr;
    SLOG("zo_histmetrics_activate", SLOG_EXIT, "sq mm %d, mm line %d, cutoff %d, %d",
         info->bHM_AreaInSqMM, info->iHM_MMLine, info->iHM_RedCutoff, r);
    return r;
}

void zo_histology_metrics(ND_WIDGET window, ZO_INFO* info) {
    SLOG("zo_histology_metrics", SLOG_ENTRY, "window %p, info %p", (void*)window, (void*)info);
    if (!info || !info->img_path[0]) {
        SLOG("zo_histology_metrics", SLOG_EXIT, "no image");
        return;
    }
    long total = 0, white = 0;
    const int r = hm_quant(info->img_path, info->img_info, info->img_ptr, info->bHM_AreaInSqMM,
                           info->iHM_MMLine, info->iHM_RedCutoff, &total, &white);
    if (r == HM_DONE) {
        // the image carries the measurement's pixel and outlines now
        info->img_edited = 1;
        SLOG("zo_histology_metrics", SLOG_DETAIL4, "total %ld, white %ld, %.2f %% white", total,
             white, total > 0 ? (double)white * 100.0 / (double)total : 0.0);
    }
    zo_inval_img("zo_histology_metrics");
    SLOG("zo_histology_metrics", SLOG_EXIT, "%d", r);
}
