// enh_disp.cpp - the display enhancement panel (see enh_disp.h): module
// "enh_disp", window "enh_disp_win": child 0 the colour map (entry index =
// CMAP_ID), 1 the width slider, 3 the level slider, 5 OK, 6 Reset, 7
// Cancel. The display's setting is the colour map's own (ih_cmap_get);
// every change of a control goes to the display at once unless it keeps
// the map and moves level and width by at most one percent each. The
// spectrum map colours the raw display index, so its sliders are disabled.
//
// Two settings are remembered: the one shown at this opening (Cancel) and
// the one shown at the very first opening of the program run (Reset).
// The window has no owner and is destroyed here after the modal run.
// GUI thread only.

#include "mainwin/ui/enh_disp.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "core/zo_panel.h"
#include "display/ih_cmap.h"
#include "display/ih_image.h"
#include "display/info/zo_dib_bits.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_modal.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <cstdlib>

namespace {

enum { ENH_MAP = 0, ENH_WIDTH = 1, ENH_LEVEL = 3, ENH_OK = 5, ENH_RESET = 6, ENH_CANCEL = 7 };

struct ENH_SETTING {
    int map;   // CMAP_ID
    int level; // percent
    int width; // percent
};

bool s_first_recorded = false; // s_first holds the first opening's setting
ENH_SETTING s_first{};
ENH_SETTING s_opening{};

ENH_SETTING shown_setting() {
    ENH_SETTING s{};
    ih_cmap_get(&s.map, &s.level, &s.width);
    return s;
}

// slider_percent: the slider's position in percent of its range, rounded
// to nearest; 0 for a range without width.
int slider_percent(ND_WIDGET slider) {
    int lo = 0, hi = 0;
    ndtkit_slider_get_range(slider, &lo, &hi);
    if (hi == lo) return 0;
    const int v = ndtkit_slider_get_value(slider);
    return (int)(100.0 * (v - lo) / (hi - lo) + 0.5);
}

void slider_set_percent(ND_WIDGET slider, int percent) {
    int lo = 0, hi = 0;
    ndtkit_slider_get_range(slider, &lo, &hi);
    ndtkit_slider_set_value(slider, lo + (int)((hi - lo) * percent / 100.0 + 0.5));
}

void sliders_for_map(ND_WIDGET window, int map) {
    const int on = map != CMAP_SPECTRUM;
    ndvgm_set_sensitive(ndres_child(window, ENH_LEVEL), on);
    ndvgm_set_sensitive(ndres_child(window, ENH_WIDTH), on);
}

void set_controls(ND_WIDGET window, const ENH_SETTING& s) {
    slider_set_percent(ndres_child(window, ENH_LEVEL), s.level);
    slider_set_percent(ndres_child(window, ENH_WIDTH), s.width);
    ndtkit_option_set_index(ndres_child(window, ENH_MAP), s.map);
    sliders_for_map(window, s.map);
}

ENH_SETTING read_controls(ND_WIDGET window) {
    return {ndtkit_option_get_index(ndres_child(window, ENH_MAP)),
            slider_percent(ndres_child(window, ENH_LEVEL)),
            slider_percent(ndres_child(window, ENH_WIDTH))};
}

// apply: the controls' setting onto the display, its palette and the
// painted image, unless it differs too little from what is shown.
void apply(ND_WIDGET window) {
    const ENH_SETTING want = read_controls(window);
    sliders_for_map(window, want.map);
    const ENH_SETTING now = shown_setting();
    if (want.map == now.map && std::abs(want.level - now.level) <= 1 &&
        std::abs(want.width - now.width) <= 1)
        return;
    SLOG("enh_disp", SLOG_DETAIL4, "map %d, level %d%%, width %d%%", want.map, want.level,
         want.width);
    ZO_INFO* info = zo_get_info_ptr();
    IH_IMAGE* img = info->img_ptr;
    ND_IMAGE shown = img ? img->memory_image : nullptr;
    ih_cmap_set(shown, want.map, want.level, want.width);
    zo_dib_make_palette(info);
    if (img && shown) {
        ndvgm_image_copy_palette(img->zoom_image, shown);
        img->redisplay = 1;
    }
    zo_inval_img("enh_apply");
}

int S_enh_disp_OptionNfy(ND_WIDGET option, int message) {
    if (message != NDMSG_OPTION) return ndtkit_option_default(option, message);
    const int r = ndtkit_option_default(option, message);
    apply(ndvgm_window_of(option));
    return r;
}

int S_enh_disp_SliderNfy(ND_WIDGET slider, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_slider_default(slider, message);
    const int r = ndtkit_slider_default(slider, message);
    apply(ndvgm_window_of(slider));
    return r;
}

int S_enh_disp_ResetNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    ND_WIDGET window = ndvgm_window_of(button);
    set_controls(window, s_first);
    apply(window);
    return 0;
}

int S_enh_disp_CancelNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    ND_WIDGET window = ndvgm_window_of(button);
    set_controls(window, s_opening);
    apply(window);
    ndvgm_window_end_modal(window, 0);
    return 0;
}

} // namespace

void zo_enh_disp_activate() {
    SLOG("zo_enh_disp_activate", SLOG_ENTRY, "first opening %d", s_first_recorded ? 0 : 1);
    ND_WIDGET window = ndvgm_load_window("enh_disp", "enh_disp_win");
    if (!window) {
        SLOG("zo_enh_disp_activate", SLOG_ERROR, "no enh_disp_win in the resource file");
        return;
    }
    ndres_set_callback(window, ModalWinNfy);
    ndres_set_callback(ndres_child(window, ENH_MAP), S_enh_disp_OptionNfy);
    ndres_set_callback(ndres_child(window, ENH_WIDTH), S_enh_disp_SliderNfy);
    ndres_set_callback(ndres_child(window, ENH_LEVEL), S_enh_disp_SliderNfy);
    ndres_set_callback(ndres_child(window, ENH_OK), PButOkNfy);
    ndres_set_callback(ndres_child(window, ENH_RESET), S_enh_disp_ResetNfy);
    ndres_set_callback(ndres_child(window, ENH_CANCEL), S_enh_disp_CancelNfy);
    WIN_Init(window);

    s_opening = shown_setting();
    if (!s_first_recorded) {
        s_first = s_opening;
        s_first_recorded = true;
    }
    set_controls(window, s_opening);
    zo_panel_place(window, 75, 10, 0);
    const int r = ndvgm_window_run_modal(window);
    if (r == 1 && ndvgm_window_is_alive(window)) {
        const ENH_SETTING s = read_controls(window);
        ZO_INFO* info = zo_get_info_ptr();
        info->cmap_id = s.map;
        info->cmap_level = s.level;
        info->cmap_width = s.width;
        SLOG("zo_enh_disp_activate", SLOG_DETAIL4, "stored map %d, level %d%%, width %d%%", s.map,
             s.level, s.width);
    }
    ndvgm_window_destroy(window);
    SLOG("zo_enh_disp_activate", SLOG_EXIT, "result %d", r);
}
