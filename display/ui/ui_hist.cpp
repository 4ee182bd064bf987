// ui_hist.cpp - the histogram window "ui_hist": the grey levels of a box
// of the current image, or the histogram of the histology image last
// quantified with its red cutoff marked.
//
// The box is read from the native file once, when the window opens; the
// binning (at most 64 bins, their width doubling until they fit) is
// headless (display/hist_bins). The window keeps the array its chart was
// handed in its user word and frees it when it goes; the same window
// callback serves the profile window, which keeps its data the same way.

#include "display/ui/ui_hist.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "core/zo_panel.h"
#include "display/hist_bins.h"
#include "display/ui/ui_plot.h"
#include "display/ui/ui_print.h"
#include "mainwin/ui/zo_modal.h"
#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/hm.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum { HIST_PRINT = 0, HIST_CHART = 1, HIST_CLOSE = 2 };

std::string s_hist_folder; // print folder the last histogram window was opened with

// take_array: the chart lets go of its table and the window's old array is
// freed; the chart of the window.
ND_WIDGET take_array(ND_WIDGET window) {
    ND_WIDGET chart = ndres_child(window, HIST_CHART);
    ndtkit_chart_set_data(chart, nullptr, ND_CHART_S32, 4, 1, 0);
    if (void* old = ndvgm_get_user(window)) {
        ndvgm_set_user(window, nullptr);
        kx_free(old);
    }
    return chart;
}

// set_ticks: the five x tick labels of count bins of width from base.
void set_ticks(ND_WIDGET chart, int count, int width, long base) {
    int32_t tick[5];
    long label[5];
    ui_hist_ticks(count, width, base, tick, label);
    ndtkit_chart_set_tick_label(chart, 0, nullptr);
    for (int k = 0; k < 5; k++) {
        char s[24];
        std::snprintf(s, sizeof s, "%ld", label[k]);
        ndtkit_chart_set_tick_label(chart, tick[k], s);
    }
}

// set_x_record: the first two fields of the chart's x-axis record.
void set_x_record(ND_WIDGET chart, int divisions, int decimals) {
    ND_CHART_AXIS_REC rec{};
    ndtkit_chart_get_x_axis(chart, &rec);
    rec.divisions = (int16_t)divisions;
    rec.decimals = (int16_t)decimals;
    ndtkit_chart_set_x_axis(chart, ND_CHART_REC_DIVISIONS | ND_CHART_REC_DECIMALS, &rec);
}

} // namespace

int ui_hist_of_box(const char* path, ND_POINT p1, ND_WIDGET window, ND_POINT p2) {
    ND_WIDGET chart = take_array(window);
    if (!chart) return -1;
    UI_HIST_BOX h{};
    if (ui_hist_of_box_bins(path ? path : "", &p1, &p2, &h) != 0) return -1;
    auto* bins = (int32_t*)kx_alloc_msg((long)h.count * 4);
    if (!bins) return -1;
    std::memcpy(bins, h.bins, (size_t)h.count * 4);
    ndvgm_set_user(window, bins);
    ndtkit_chart_set_data(chart, bins, ND_CHART_S32, 4, 1, h.count);
    set_x_record(chart, 5, 0);
    char title[160];
    std::snprintf(title, sizeof title,
                  "Dynamic Range %ld to %ld\n(%ld total pixels, %d values per bin)", h.min, h.max,
                  h.total, h.width);
    ndtkit_chart_set_title(chart, title);
    set_ticks(chart, h.count, h.width, h.min);
    return 0;
}

int ui_HMhistogram_init(ND_WIDGET window) {
    ND_WIDGET chart = take_array(window);
    if (!chart) return -1;
    const int cutoff = hm_cutoff();
    SLOG("ui_HMhistogram_init", SLOG_DETAIL4, "bits %d, iEnd %d, iCutoff %d", hm_bits(), 256,
         cutoff);
    uint32_t hist[256];
    hm_histarray(hist);
    long total = 0, white = 0;
    double total_area = 0.0, white_area = 0.0;
    hm_histmetrics(&total, &white, &total_area, &white_area);
    UI_HIST_LEVELS h{};
    const int rc = ui_hist_levels_bins(hist, cutoff, &h);
    SLOG("ui_HMhistogram_init", SLOG_DETAIL4, "num_buckets %d, bucket_hash %d, iCutoffBucket %d",
         h.count, h.width, h.cutoff_bin);
    // with no level used the chart stays empty; the title says 0 pixels
    char title[320];
    ui_hist_levels_title(title, sizeof title, total, total_area, white, white_area, cutoff,
                         rc == 0 ? h.width : 1);
    ndtkit_chart_set_title(chart, title);
    if (rc != 0) return -1;
    auto* pairs = (int32_t*)kx_alloc_msg((long)h.count * 8);
    if (!pairs) {
        SLOG("ui_HMhistogram_init", SLOG_ERROR, "can't alloc data array");
        return -1;
    }
    std::memcpy(pairs, h.pairs, (size_t)h.count * 8);
    ndvgm_set_user(window, pairs);
    ndtkit_chart_set_data(chart, pairs, ND_CHART_S32, 4, 2, h.count);
    ndtkit_chart_set_series_color(chart, 2, ndvgm_color_by_index(7));
    set_x_record(chart, 100, 5);
    set_ticks(chart, h.count, h.width, h.lo);
    return 0;
}

int S_ui_hist_PrintNfy(ND_WIDGET button, int message) {
    const int r = ndtkit_button_default(button, message);
    if (message == NDMSG_ACTIVATE) {
        ND_PRINT_SETTINGS settings{};
        ndvgm_print_get_defaults(&settings);
        settings.scale_mode = 2;
        ui_print(ndres_child(ndvgm_window_of(button), HIST_CHART),
                 s_hist_folder.empty() ? nullptr : s_hist_folder.c_str(), nullptr, &settings);
    }
    return r;
}

int S_ui_hist_winNfy(ND_WIDGET window, int message) {
    if (message == NDMSG_DESTROY) {
        // the chart's array goes with the window, by whatever route it goes
        if (void* block = ndvgm_get_user(window)) {
            ndvgm_set_user(window, nullptr);
            kx_free(block);
        }
    }
    const int r = ndvgm_window_default(window, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) ndvgm_window_destroy(window);
    return r;
}

void ui_hist_activate(ND_WIDGET owner, int hm, const char* path, ND_POINT p1, ND_POINT p2,
                      const char* folder) {
    SLOG("ui_hist_activate", SLOG_DETAIL4, "bHMHist %d", hm);
    s_hist_folder = folder ? folder : "";
    ND_WIDGET window = ndvgm_load_window("ui_hist", "ui_hist_win");
    if (!window) return;
    ndres_set_callback(window, S_ui_hist_winNfy);
    ndres_set_callback(ndres_child(window, HIST_PRINT), S_ui_hist_PrintNfy);
    ndres_set_callback(ndres_child(window, HIST_CLOSE), PButCloseNfy);
    ndvgm_window_set_owner(window, owner);
    ndvgm_window_set_auto_dispose(window, 1);
    WIN_Init(window);
    SLOG("ui_hist_activate", SLOG_DETAIL4, "below WIN_Init");
    zo_panel_place_size(window, 95, 95, 0, 60, 35);
    char name[260] = "";
    if (hm) hm_imagename(name, sizeof name);
    ui_plot_set_image_title(window, hm ? name : path);
    if (hm)
        ui_HMhistogram_init(window);
    else
        ui_hist_of_box(path, p1, window, p2);
    ndvgm_window_show(window);
}
