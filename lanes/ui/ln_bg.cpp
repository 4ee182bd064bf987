// ln_bg.cpp - the lane background panel "ln_bg" (see ln_panels.h).

#include "core/sl_code.h"
#include "lanes/ln_prof.h"
#include "lanes/ui/ln_panels.h"
#include "lanes/ui/zo_band_cmd.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "reports/ui/kx_chart.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

LANE* s_lane = nullptr;                    // the lane the panel works on
int s_old_angle = 0;                       // its angle at the opening, for Cancel
LN_TABLE s_table{};                        // the chart's table
int s_all = 0, s_requant = 0, s_angle = 0; // what OK read

ND_WIDGET control(ND_WIDGET window, int child) {
    return ndres_child(ndres_child(window, LN_BG_CONTROLS), child);
}

// remake_background: the lane's baseline from its angle, and its values;
// a profile read back from a file first learns its rows outside the image.
void remake_background(LANE* lane) {
    const ZO_INFO* info = zo_get_info_ptr();
    if (info && info->img_info && info->img_info->height > 0)
        ln_profile_clip(lane, info->img_info->height);
    ln_auto_baselines(&lane, 1);
    ln_baseline_values(lane);
}

// zo_lane_bkgd_refresh: the table refilled from the lane in place (its
// profile keeps its length; only the baseline moves) and the chart redrawn.
void zo_lane_bkgd_refresh(ND_WIDGET chart) {
    if (!s_lane) return;
    if (s_table.rows != s_lane->num_data_values || !s_table.values) {
        zo_lane_bkgd_chart(chart, s_lane, &s_table);
        return;
    }
    for (int i = 0; i < s_table.rows; i++) {
        s_table.values[3 * i + 1] = s_lane->data_values[i];
        s_table.values[3 * i + 2] = s_lane->baseline_values ? s_lane->baseline_values[i] : 0;
    }
    ndtkit_chart_update(chart);
}

void show_angle(ND_WIDGET window, int angle) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", angle);
    ndtkit_text_set(control(window, LN_BG_FIELD), text);
}

int S_ln_bg_AngleNfy(ND_WIDGET slider, int message) {
    const int r = ndtkit_slider_default(slider, message);
    if (message != NDMSG_ACTIVATE || !s_lane) return r;
    ND_WIDGET window = ndvgm_window_of(slider);
    s_lane->max_angle = ndtkit_slider_get_value(slider);
    remake_background(s_lane);
    show_angle(window, s_lane->max_angle);
    zo_lane_bkgd_refresh(ndres_child(window, LN_BG_CHART));
    return r;
}

int S_ln_bg_ExportNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    kx_ch_as(ndres_child(ndvgm_window_of(button), LN_BG_CHART), nullptr, 1);
    return 0;
}

// typed_angle: the angle field's whole number when it lies in the slider's
// range; anything else (no number, a fraction, trailing text, out of
// range) gives the slider's value.
int typed_angle(ND_WIDGET window) {
    ND_WIDGET slider = control(window, LN_BG_ANGLE);
    char text[32] = "";
    ndtkit_text_get(control(window, LN_BG_FIELD), text, sizeof text);
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    while (end && (*end == ' ' || *end == '\t'))
        end++;
    int lo = 0, hi = 0;
    ndtkit_slider_get_range(slider, &lo, &hi);
    if (end == text || !end || *end || errno || v < lo || v > hi)
        return ndtkit_slider_get_value(slider);
    return (int)v;
}

void initialise(ND_WIDGET window) {
    ZO_INFO* info = zo_get_info_ptr();
    ndres_set_callback(control(window, LN_BG_ANGLE), S_ln_bg_AngleNfy);
    ndres_set_callback(control(window, LN_BG_ALL), PButIgnoreNfy);
    ndres_set_callback(control(window, LN_BG_REQUANT), PButIgnoreNfy);
    ndres_set_callback(control(window, LN_BG_OK), PButOkNfy);
    ndres_set_callback(control(window, LN_BG_CANCEL), PButCancelNfy);
    ndres_set_callback(control(window, LN_BG_FIELD), ndtkit_text_default);
    ndres_set_callback(control(window, LN_BG_EXPORT), S_ln_bg_ExportNfy);
    ndtkit_slider_set_value(control(window, LN_BG_ANGLE), s_lane->max_angle);
    show_angle(window, s_lane->max_angle);
    ndtkit_toggle_set(control(window, LN_BG_ALL), info->lane_bkgd_a == 1);
    ndtkit_toggle_set(control(window, LN_BG_REQUANT), info->lane_bkgd_b == 1);
    zo_lane_bkgd_chart(ndres_child(window, LN_BG_CHART), s_lane, &s_table);
}

void read(ND_WIDGET window) {
    s_angle = typed_angle(window);
    s_all = ndtkit_toggle_get(control(window, LN_BG_ALL));
    s_requant = ndtkit_toggle_get(control(window, LN_BG_REQUANT));
}

const ZO_PANEL_CHILD kChildren[] = {
    {LN_BG_CHART, ndtkit_chart_default},
};

} // namespace

int zo_lane_bkgd_chart(ND_WIDGET chart, const LANE* lane, LN_TABLE* table) {
    if (!lane) return 0;
    ln_table_free(table);
    if (!ln_bkgd_table(lane, table)) return 0;
    const int n = table->rows;
    const ND_CHART_AXIS x{0, (double)ln_axis_end(n), 0, 10, 0};
    ndtkit_chart_set_axis(chart, 0, &x);
    ND_CHART_AXIS_REC rec{};
    ndtkit_chart_get_y_axis(chart, &rec);
    rec.divisions = 5;
    ndtkit_chart_set_y_axis(chart, ND_CHART_REC_DIVISIONS | ND_CHART_REC_DECIMALS, &rec);
    ndtkit_chart_set_flags(chart, ND_CHART_X_SERIES, ND_CHART_READOUT_ON);
    const int ok = ndtkit_chart_set_data(chart, table->values, ND_CHART_S32, 4, 3, n);
    ndtkit_chart_set_kind(chart, ND_CHART_LINES);
    ndtkit_chart_get_x_axis(chart, &rec);
    rec.decimals = 0;
    rec.first = 0;
    rec.width = 100;
    // a profile longer than the record's field shows whole (0: all points)
    rec.count = n <= INT16_MAX ? (int16_t)n : 0;
    ndtkit_chart_set_x_axis(
        chart, ND_CHART_REC_DECIMALS | ND_CHART_REC_FIRST | ND_CHART_REC_WIDTH | ND_CHART_REC_COUNT,
        &rec);
    char title[64];
    std::snprintf(title, sizeof title, "Lane '%s'", lane->lane_name);
    ndtkit_chart_set_title(chart, title);
    return ok;
}

void zo_lane_bkgd_activate(ND_WIDGET main_window) {
    SLOG("zo_lane_bkgd_activate", SLOG_ENTRY, "start");
    ZO_INFO* info = zo_get_info_ptr();
    LANE* lane = info->lanes ? info->lanes->next_lane : nullptr;
    while (lane && !(lane->f & LANE_SELECTED))
        lane = lane->next_lane;
    if (!lane) {
        // the panel sets one lane's angle: without a selected lane there is
        // nothing for its slider, field, OK or Cancel to work on
        SLOG("zo_lane_bkgd_activate", SLOG_EXIT, "no selected lane");
        return;
    }
    s_lane = lane;
    s_old_angle = lane->max_angle;
    const int ok = zo_panel_modal(main_window, "ln_bg", kChildren, initialise, read);
    if (ok) {
        if (s_all) {
            for (LANE* l = info->lanes->next_lane; l; l = l->next_lane) {
                l->max_angle = s_angle;
                remake_background(l);
            }
        } else {
            lane->max_angle = s_angle;
            remake_background(lane);
        }
        info->lane_bkgd_a = s_all;
        info->lane_bkgd_b = s_requant;
        if (s_requant && info->band_hdr && info->band_hdr->nrec && info->bands) {
            if (s_all)
                zo_band_requant_lanes(info, info->lanes, info->bands);
            else
                zo_band_requant_lane(info, lane, info->bands);
        }
        info->img_edited = 1;
    } else {
        lane->max_angle = s_old_angle;
        remake_background(lane);
    }
    ln_table_free(&s_table);
    s_lane = nullptr;
    SLOG("zo_lane_bkgd_activate", SLOG_EXIT, "result %d, angle %d", ok, lane->max_angle);
}
