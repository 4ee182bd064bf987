// ln_prf.cpp - the lane profile window "ln_prf" (see ln_panels.h).

#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "display/ui/ui_print.h"
#include "lanes/ui/ln_panels.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "reports/ui/kx_chart.h"

namespace {

enum { MSG_PROFILE_TITLE = 96, PRF_X = 95, PRF_Y = 95, OPTIONS = 4 };

ZO_PANEL s_panel{nullptr, "ln_prf"};
LN_PROFILE_TABLE s_table{}; // the chart's table
int s_bytes_per_pixel = 1;

// open_window: the open window; one that went with its owner (no close
// request came) is forgotten, with its table.
ND_WIDGET open_window() {
    if (s_panel.window && !ndvgm_window_is_alive(s_panel.window)) {
        s_panel.window = nullptr;
        ln_profile_table_free(&s_table);
    }
    return s_panel.window;
}

ND_WIDGET controls(ND_WIDGET window) {
    return ndres_child(window, LN_PRF_CONTROLS);
}
ND_WIDGET option(ND_WIDGET window, int k) {
    return ndres_child(ndres_child(controls(window), LN_PRF_OPTIONS), k);
}
ND_WIDGET chart_of(ND_WIDGET window) {
    return ndres_child(window, LN_PRF_CHART);
}

// The record's fields of the four options, in toggle order.
int32_t* stored_option(ZO_INFO* info, int k) {
    int32_t* fields[OPTIONS] = {&info->lane_profile_a, &info->lane_profile_b, &info->lane_profile_c,
                                &info->ln_prf_invlog};
    return fields[k];
}

// series_color: the lanes cycle through red, green, blue, violet, cyan,
// black and grey by their series number (from 2).
ND_COLOR series_color(int series) {
    const int m = series % 7;
    return ndvgm_color_by_index(m == 5 ? 10 : m + 3);
}

// refill: the chart rebuilt from the record's lanes (the window may
// outlive the lane set it was opened with), stacking offered only for more
// than one lane.
void refill(ND_WIDGET window) {
    LANE* head = zo_get_info_ptr()->lanes;
    const int shown = head ? zo_lane_profile_fill(window, head) : 0;
    ndvgm_set_sensitive(option(window, LN_PRF_STACK), shown > 1);
}

int S_ln_prf_ChartNfy(ND_WIDGET chart, int message) {
    return ndtkit_chart_default(chart, message);
}

int S_ln_prf_RedrawNfy(ND_WIDGET toggle, int message) {
    const int r = ndtkit_button_default(toggle, message);
    if (message == NDMSG_ACTIVATE) refill(ndvgm_window_of(toggle));
    return r;
}

// The log axis and the inversion exclude each other, and each switches
// stacking off.
void exclusive(ND_WIDGET toggle, int other) {
    ND_WIDGET window = ndvgm_window_of(toggle);
    ndtkit_toggle_set(option(window, other), 0);
    ndtkit_toggle_set(option(window, LN_PRF_STACK), 0);
    refill(window);
}

int S_ln_prf_Opt2Nfy(ND_WIDGET toggle, int message) {
    const int r = ndtkit_button_default(toggle, message);
    if (message == NDMSG_ACTIVATE) exclusive(toggle, LN_PRF_INVERT);
    return r;
}

int S_ln_prf_Opt3Nfy(ND_WIDGET toggle, int message) {
    const int r = ndtkit_button_default(toggle, message);
    if (message == NDMSG_ACTIVATE) exclusive(toggle, LN_PRF_LOG);
    return r;
}

// zo_lane_profile_print: the chart on its own page, landscape and fitted.
void zo_lane_profile_print(ND_WIDGET chart) {
    ND_PRINT_SETTINGS settings{};
    ndvgm_print_get_defaults(&settings);
    settings.scale_mode = 2;
    settings.orient = 1;
    ui_print(chart, nullptr, nullptr, &settings);
}

int S_ln_prf_PrintNfy(ND_WIDGET button, int message) {
    const int r = ndtkit_button_default(button, message);
    if (message == NDMSG_ACTIVATE) zo_lane_profile_print(chart_of(ndvgm_window_of(button)));
    return r;
}

int S_ln_prf_ExportNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    kx_ch_as(chart_of(ndvgm_window_of(button)), nullptr, 1);
    return 0;
}

int S_ln_prf_winNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_CLOSE) {
        // the options are remembered however the window goes
        ZO_INFO* info = zo_get_info_ptr();
        for (int k = 0; k < OPTIONS; k++)
            *stored_option(info, k) = ndtkit_toggle_get(option(w, k));
        zo_panel_user_close(&s_panel);
        const int r = ndvgm_window_default(w, message);
        ln_profile_table_free(&s_table);
        return r;
    }
    const int r = ndvgm_window_default(w, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) ndvgm_window_destroy(w);
    return r;
}

const ZO_PANEL_CHILD kChildren[] = {
    {LN_PRF_CHART, S_ln_prf_ChartNfy},
};

// build: the callbacks of the controls and the options restored.
void build(ND_WIDGET window) {
    ND_WIDGET c = controls(window);
    ndres_set_callback(ndres_child(c, LN_PRF_PRINT), S_ln_prf_PrintNfy);
    ndres_set_callback(ndres_child(c, LN_PRF_CLOSE), PButCloseNfy);
    ndres_set_callback(ndres_child(c, LN_PRF_EXPORT), S_ln_prf_ExportNfy);
    ndres_set_callback(option(window, LN_PRF_SUBTRACT), S_ln_prf_RedrawNfy);
    ndres_set_callback(option(window, LN_PRF_STACK), S_ln_prf_RedrawNfy);
    ndres_set_callback(option(window, LN_PRF_LOG), S_ln_prf_Opt2Nfy);
    ndres_set_callback(option(window, LN_PRF_INVERT), S_ln_prf_Opt3Nfy);
    ZO_INFO* info = zo_get_info_ptr();
    for (int k = 0; k < OPTIONS; k++) {
        const int32_t v = *stored_option(info, k);
        if (v != -1) ndtkit_toggle_set(option(window, k), v != 0);
    }
    // a stored log axis and inversion together (an edited file) keep the
    // inversion, as a press of it would
    if (ndtkit_toggle_get(option(window, LN_PRF_LOG)) &&
        ndtkit_toggle_get(option(window, LN_PRF_INVERT)))
        ndtkit_toggle_set(option(window, LN_PRF_LOG), 0);
}

} // namespace

int zo_lane_profile_fill(ND_WIDGET window, LANE* head) {
    ND_WIDGET chart = chart_of(window);
    LN_PROFILE_OPTS opts{};
    opts.subtract = ndtkit_toggle_get(option(window, LN_PRF_SUBTRACT));
    opts.stack = ndtkit_toggle_get(option(window, LN_PRF_STACK));
    opts.log = ndtkit_toggle_get(option(window, LN_PRF_LOG));
    opts.invert = ndtkit_toggle_get(option(window, LN_PRF_INVERT));
    opts.max_value = s_bytes_per_pixel == 1 ? 255 : 65535;
    // the chart lets go of the old table before it is freed
    ndtkit_chart_set_data(chart, nullptr, ND_CHART_S32, 4, 1, 0);
    ln_profile_table_free(&s_table);
    const int lanes = ln_profile_table(head, &opts, &s_table);
    if (s_table.dropped) {
        // the lanes left out are deselected: the count and the image follow
        ZO_INFO* info = zo_get_info_ptr();
        if (head == info->lanes) {
            int n = 0;
            for (LANE* l = head->next_lane; l; l = l->next_lane)
                n += (l->f & LANE_SELECTED) != 0;
            info->num_sel_lanes = n;
        }
        if (ND_WIDGET area = zo_get_image_area()) ndvgm_redraw(area, 0);
    }
    if (lanes <= 0) {
        ndtkit_chart_set_title(chart, zo_msg(MSG_PROFILE_TITLE));
        return 0;
    }
    const int n = s_table.table.rows;
    const ND_CHART_AXIS x{0, (double)ln_axis_end(n), 0, 20, 5};
    ndtkit_chart_set_axis(chart, 0, &x);
    ND_CHART_AXIS_REC rec{};
    ndtkit_chart_get_y_axis(chart, &rec);
    rec.divisions = 5;
    ndtkit_chart_set_y_axis(chart, ND_CHART_REC_DIVISIONS | ND_CHART_REC_DECIMALS, &rec);
    const int log_axis = opts.log || opts.invert ? ND_CHART_LOG_Y : 0;
    ndtkit_chart_set_flags(chart, ND_CHART_X_SERIES | log_axis,
                           ND_CHART_READOUT_ON | (ND_CHART_LOG_Y & ~log_axis));
    ndtkit_chart_set_data(chart, s_table.table.values, ND_CHART_S32, 4, lanes + 1, n);
    ndtkit_chart_set_kind(chart, ND_CHART_LINES);
    ndtkit_chart_get_x_axis(chart, &rec);
    rec.decimals = 0;
    rec.first = 0;
    rec.width = 100;
    rec.count = n <= INT16_MAX ? (int16_t)n : 0;
    ndtkit_chart_set_x_axis(
        chart, ND_CHART_REC_DECIMALS | ND_CHART_REC_FIRST | ND_CHART_REC_WIDTH | ND_CHART_REC_COUNT,
        &rec);
    for (int k = 0; k < lanes; k++) {
        const int series = k + 2;
        ndtkit_chart_set_series_label(chart, series, s_table.shown[k]->lane_name);
        ndtkit_chart_set_series_color(chart, series, series_color(series));
    }
    ndtkit_chart_set_title(chart, zo_msg(MSG_PROFILE_TITLE));
    return lanes;
}

void zo_lane_profile_activate(ND_WIDGET main_window, LANE* head, int bytes_per_pixel) {
    SLOG("zo_lane_profile_activate", SLOG_ENTRY, "%d bytes per pixel", bytes_per_pixel);
    if (!head || !head->next_lane) return;
    s_bytes_per_pixel = bytes_per_pixel;
    if (!open_window()) {
        if (!zo_panel_open(&s_panel, main_window, S_ln_prf_winNfy, kChildren, PRF_X, PRF_Y, 0))
            return;
        build(s_panel.window);
    }
    ND_WIDGET window = s_panel.window;
    const int shown = zo_lane_profile_fill(window, head);
    ndvgm_set_sensitive(option(window, LN_PRF_STACK), shown > 1);
    ndvgm_window_show(window);
    SLOG("zo_lane_profile_activate", SLOG_EXIT, "%d lanes shown", shown);
}

void zo_lane_profile_deactivate() {
    zo_panel_close(&s_panel);
}

ND_WIDGET zo_lane_profile_window() {
    return open_window();
}
