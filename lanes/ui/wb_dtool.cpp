// wb_dtool.cpp - the densitometry tool's window "dtool"/"dtool_win": one
// lane's profile charted with its peaks and bounds, the lane strip, the
// band report, the boundaries file, printing and saving. All arithmetic is
// in dtool_calc; this file keeps the window's state, draws what those
// functions give and turns presses into their calls.

#include "lanes/ui/wb_dtool.h"

#include "core/io_pick.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "core/zo_panel.h"
#include "display/ih_cmap.h"
#include "display/ih_drw.h"
#include "display/ui/ui_print.h"
#include "display/ui/zo_dib.h"
#include "imagefiles/io_tvx.h"
#include "lanes/dtool_calc.h"
#include "lanes/kx_draw.h"
#include "lanes/kx_scale.h"
#include "lanes/ln_clone.h"
#include "lanes/ln_lane.h"
#include "lanes/ln_prof.h"
#include "lanes/ln_util.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "reports/ui/kx_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Runs a modal window on a private copy of the first selected lane, so that peaks, bounds and the
// background angle can be changed without touching the caller's lane. wb_dtool_activate loads the
// window, computes the profile, searches the peaks and then waits for the modal loop to end; the
// callbacks do the rest through the state below. A change follows one path: the calculation
// updates s_tool, fill_chart refreshes the plotted data if the profile or baseline moved, and redo
// rewrites the report and repaints both views. Painting draws the bands over the chart and the
// strip using the pixel scales kept here. The close message frees what the window held.
ND_WIDGET s_window = nullptr; // the open window; null while the tool is closed
// The caller's record, borrowed and not freed here. The callbacks read it, so it has to be set
// before the window is loaded.
DT_INFO* s_info = nullptr;
// Holds the bands, the selection (-1 for none) and the cloned lane, which the close message frees.
// The extrapolation state saved at the opening is restored from it after the window has gone.
DT_TOOL s_tool{};
int s_adding = 0;                // the next click on chart or strip adds a peak
int s_lane_width = 100;          // percent of the lane width the profile averages
int32_t* s_chart_data = nullptr; // three int32 per profile position
int s_chart_points = 0;
// Value-to-pixel scales. The chart pair is recomputed at each paint and each press that is
// handled, the strip pair in fit_strip; hit tests and annotations must use them only after that.
AXIS_SCALE s_chart_x{}, s_chart_y{}, s_strip_x{}, s_strip_y{};
ND_PIXMAP s_strip = nullptr; // the lane strip, 8 bits, at its own size
int32_t s_strip_w = 0, s_strip_h = 0;
int s_fit_w = 0, s_fit_h = 0; // the strip's size as shown
// In image pixels with inclusive edges, so its width is right - left + 1.
DT_STRIP_RECT s_strip_rect{};
char s_def_dir[256] = "";

ND_WIDGET child(int i) {
    return ndres_child(s_window, i);
}
ND_WIDGET radio(int group, int k) {
    return ndres_child(child(group), k);
}
int lowest_on() {
    return ndtkit_toggle_get(radio(DTOOL_KIND, 1));
}
// The size radio alone is not enough: without size standards there is nothing to compute a size
// from, and the strip goes on showing band numbers.
int sizes_on() {
    return ndtkit_toggle_get(radio(DTOOL_LABELS, 1)) && dtool_has_size_stds(s_info);
}
void set_radio(int group, int on) {
    ndtkit_toggle_set(radio(group, 0), !on);
    ndtkit_toggle_set(radio(group, 1), on != 0);
}

// redo_report: the report text from the bands as shown now.
void redo_report() {
    const char* headers[DT_REPORT_COLUMNS];
    dtool_report_headers(headers);
    char* text = dtool_report_text(&s_tool, s_info, headers);
    if (!text) {
        mh_alert(MH_ALERT_INFO, "%s", ui_msg(1));
        return;
    }
    // The text belongs to this function and is freed after the widget has been given it. Caret
    // position 0 puts the start of the report back in view instead of its end.
    ND_WIDGET report = child(DTOOL_REPORT);
    ndtkit_text_set(report, text);
    ndtkit_text_set_caret(report, 0);
    kx_free(text);
}

void repaint_views() {
    ndvgm_redraw(child(DTOOL_CHART), 0);
    ndtkit_sarea_repaint(child(DTOOL_STRIP), 0);
}

// redo: what every change of bands, bounds or profile ends with.
void redo() {
    // Must precede the report, which is built from s_tool; the radio button is the source of this
    // setting, and s_tool only carries it to the calculation.
    s_tool.lowest = lowest_on();
    redo_report();
    repaint_views();
}

// fill_chart: the chart data array from the profile and background; the
// chart is handed a new array only when the profile's length changed.
void fill_chart() {
    ND_WIDGET chart = child(DTOOL_CHART);
    const int n = s_tool.lane->num_data_values;
    // Three int32 per position, so 500 positions take 6000 bytes. With an unchanged length the
    // array is refilled in place and the chart is just told to update. An empty profile or a
    // failed allocation leaves a null array and a point count of 0, so the two stay consistent and
    // a later call tries again.
    if (n != s_chart_points || !s_chart_data) {
        kx_free(s_chart_data);
        s_chart_data = n > 0 ? (int32_t*)kx_alloc_msg(3L * n * (long)sizeof(int32_t)) : nullptr;
        s_chart_points = s_chart_data ? n : 0;
        if (s_chart_data) dtool_fill_chart_data(s_tool.lane, s_chart_data);
        ndtkit_chart_set_data(chart, s_chart_data, ND_CHART_S32, 4, 3, s_chart_points);
    } else {
        dtool_fill_chart_data(s_tool.lane, s_chart_data);
        ndtkit_chart_update(chart);
    }
    // The axis ranges are set on both paths, since a new angle or lane width can change the values
    // without changing the number of points.
    DT_CHART_RANGE r{};
    dtool_chart_range(s_tool.lane, &r);
    const ND_CHART_AXIS x{0, (double)r.x_max, 0, (double)r.x_major, (double)r.x_minor};
    const ND_CHART_AXIS y{(double)r.y_min, (double)r.y_max, 0, (double)r.y_major,
                          (double)r.y_minor};
    ndtkit_chart_set_axis(chart, 0, &x);
    ndtkit_chart_set_axis(chart, 1, &y);
}

// Takes -1 to clear the selection. Delete is usable only with a band selected and the boundaries
// not coming from a file, so s_tool.use_file has to be up to date before this is called.
void select_band(int i) {
    dtool_select_band(&s_tool, i);
    ndvgm_set_sensitive(child(DTOOL_DELETE), s_tool.selected >= 0 && !s_tool.use_file);
    repaint_views();
}

// Replaces the bands by a new search, so the old selection index means nothing afterwards and is
// cleared before the report is written. Peaks added or bounds moved by hand are not kept apart
// from the others.
void refind(const char* caller) {
    re_find_peaks_and_boundaries(&s_tool, s_info, caller);
    fill_chart();
    select_band(-1);
    redo();
}

// reload_profile: the profile at the tool's lane width and its background;
// peaks and bounds are not searched again. The background is the automatic
// baseline's own values: expanding the list again would replace the
// adjusted values it keeps.
void reload_profile() {
    LANE* lane = s_tool.lane;
    // Reads the image again at s_lane_width percent; the baseline is computed second because it is
    // derived from the values just loaded. Callers still have to run fill_chart and redo to show
    // the result.
    ln_load_data_values(s_info->img_path, &lane, 1, s_lane_width);
    ln_auto_baselines(&lane, 1);
}

void show_lane_width() {
    char text[16];
    std::snprintf(text, sizeof text, "%d", s_lane_width);
    ndtkit_text_set(child(DTOOL_WIDTH), text);
}

void show_angle(int angle) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", angle);
    ndtkit_text_set(child(DTOOL_ANGLE_LABEL), text);
}

void set_message(const char* text) {
    ndtkit_text_set(child(DTOOL_MESSAGE), text);
}

// add_or_select: a press at profile position pos on chart or strip.
void add_or_select(int pos, ND_WIDGET widget) {
    if (s_adding) {
        // The new peak asks for bounds at equal distances on both sides: with a half of 5, a press
        // at 100 passes 95 and 105. Adding lasts for a single press, after which s_adding and the
        // message are cleared.
        const int half = dtool_add_half(s_tool.lane->num_data_values);
        dtool_add_peak(&s_tool, pos, pos - half, pos + half);
        select_band(s_tool.selected);
        s_adding = 0;
        set_message("");
        redo();
    } else {
        const int before = s_tool.selected;
        const int now = dtool_click(&s_tool, pos);
        // Pressing the band already selected skips the repaint. A press that hits no band always
        // goes through select_band, which also greys the Delete button.
        if (now != before || now < 0) select_band(now);
    }
    ndvgm_set_focus(widget);
}

// ---------------------------------------------------------------------------
// The chart

void chart_scales(ND_WIDGET chart) {
    ND_CHART_AXIS x{}, y{};
    ndtkit_chart_get_axis(chart, 0, &x);
    ndtkit_chart_get_axis(chart, 1, &y);
    ND_RECT plot{}, yaxis{};
    ndtkit_chart_get_part(chart, ND_CHART_PART_PLOT, &plot);
    ndtkit_chart_get_part(chart, ND_CHART_PART_Y_AXIS, &yaxis);
    kx_scale_init(&s_chart_x, 0, x.min, x.max, (int16_t)plot.x, (int16_t)(plot.x + plot.w - 1));
    // The y values go in as maximum first, because pixel rows grow downwards: value_min of this
    // scale is the top of the chart and value_max the bottom. The code that asks for value_max to
    // find the base line depends on this swap.
    kx_scale_init(&s_chart_y, 0, y.max, y.min, (int16_t)yaxis.y, (int16_t)(yaxis.y + yaxis.h - 1));
}

// band_label: "i + 1", with the band's size appended when asked.
void band_label(int i, int peak, int show_num, int show_size, int precision, char* out,
                size_t size) {
    // Starts with an empty string so that the size can be appended to whatever is there. With both
    // parts asked, the band of index 2 with size 250 and precision 1 reads "3:250.0"; a size that
    // is not positive is shown as "*".
    out[0] = 0;
    if (show_num) std::snprintf(out, size, "%d", i + 1);
    if (show_size && dtool_has_size_stds(s_info)) {
        const double v = dtool_band_size(s_info, s_tool.lane, peak);
        const size_t used = std::strlen(out);
        if (v > 0)
            std::snprintf(out + used, size - used, ":%.*f", precision, v);
        else
            std::snprintf(out + used, size - used, "*");
    }
}

// The drawing calls take 16-bit coordinates. Clamping keeps a far-off position on its own side,
// 40000 becoming 32767, where a plain cast would wrap it to a negative number.
int16_t px(int v) {
    return (int16_t)std::clamp(v, (int)INT16_MIN, (int)INT16_MAX);
}

} // namespace

// Draws over the chart's own painting with the scales that chart_scales left behind, so that has
// to run first. Bands found by the search get an outline between profile and baseline, bands from
// a boundaries file get vertical lines with a value beside them. The port's colours are put back
// after each use so that the next band starts from the same state.
void chart_annotate(ND_WIDGET chart, const LANE* lane, int precision, int show_loc, int show_num,
                    int show_size) {
    if ((!show_loc && !show_num && !show_size) || s_tool.count == 0 || !lane) return;
    if (!ndvgm_draw_begin(chart, nullptr)) return;
    ND_COLOR fg{}, bg{};
    ndvgm_port_get_colors(chart, &fg, &bg);
    ndvgm_port_set_fill(chart, ndvgm_fill_solid(1));
    ndvgm_port_set_line_style(chart, ndvgm_line_solid());
    const int n = lane->num_data_values;
    const int y_top = kx_scale_to_pixel(&s_chart_y, s_chart_y.value_min);
    const int y_bottom = kx_scale_to_pixel(&s_chart_y, s_chart_y.value_max);
    ND_RECT xaxis{};
    ndtkit_chart_get_part(chart, ND_CHART_PART_X_AXIS, &xaxis);
    for (int i = 0; i < s_tool.count; i++) {
        int peak = 0, start = 0, end = 0;
        if (!dtool_band_bounds(&s_tool, i, &peak, &start, &end)) continue;
        const int x = kx_scale_to_pixel(&s_chart_x, peak);
        const int y = kx_scale_to_pixel(&s_chart_y, lane->data_values[peak]);
        if (show_loc) kx_draw_line(chart, px(x), px(y - 4), px(x), px(y + 4));
        const ND_COLOR colour = i == s_tool.selected ? ndvgm_color_red() : fg;
        if (show_num || show_size) {
            char label[64];
            band_label(i, peak, show_num, show_size, precision, label, sizeof label);
            int16_t w = 0, h = 0;
            kx_draw_text_size(chart, label, &w, &h);
            ndvgm_port_set_colors(chart, colour, bg);
            if (!s_tool.use_file)
                kx_draw_text(chart, px(x - w / 2), px(y - h - 4), 17, label);
            else
                kx_draw_text(chart, px(x - w), px(y_top), 17, label);
            ndvgm_port_set_colors(chart, fg, bg);
        }
        if (!s_tool.use_file) {
            // The outline runs forwards along the profile and back along the baseline, hence two
            // points per position. For start 10 and end 12 there are six: positions 10, 11, 12
            // fill entries 0, 1, 2 from the profile, and entries 5, 4, 3 from the baseline.
            // Filling the second half backwards keeps the polygon from crossing itself. A lane
            // without baseline values uses 0 as its base.
            const int count = 2 * (end - start + 1);
            ND_POINT* points = (ND_POINT*)kx_alloc_msg((long)count * (long)sizeof(ND_POINT));
            if (points) {
                for (int k = start; k <= end; k++) {
                    points[k - start] = {kx_scale_to_pixel(&s_chart_x, k),
                                         kx_scale_to_pixel(&s_chart_y, lane->data_values[k])};
                    const int base = lane->baseline_values ? lane->baseline_values[k] : 0;
                    points[count - 1 - (k - start)] = {kx_scale_to_pixel(&s_chart_x, k),
                                                       kx_scale_to_pixel(&s_chart_y, base)};
                }
                ndvgm_port_set_line_style(
                    chart,
                    ndvgm_line_dashed(i == s_tool.selected ? ND_LINE_DASHED : ND_LINE_DOTTED));
                ndvgm_draw_polygon(chart, count, points, 1);
                ndvgm_port_set_line_style(chart, ndvgm_line_solid());
                kx_free(points);
            }
        } else {
            // The first band gets two lines, at its peak and at its start position; each later
            // band gets one, at its peak position.
            for (int pass = 0; pass < (i == 0 ? 2 : 1); pass++) {
                const int p = pass == 0 ? peak : start;
                const int lx = kx_scale_to_pixel(&s_chart_x, p);
                kx_draw_line(chart, px(lx), px(xaxis.y), px(lx), px(y_top));
                char value[32];
                // With size standards the value is the size at that position, otherwise the
                // fraction of the way along the profile: position 50 of 101 points gives 50 / 100,
                // shown as 0.50. The test n > 1 avoids dividing by zero.
                const double v = dtool_has_size_stds(s_info) ? dtool_band_size(s_info, lane, p)
                                 : n > 1                     ? (double)p / (n - 1)
                                                             : 0.0;
                std::snprintf(value, sizeof value, "%.2f", v);
                ndvgm_port_set_colors(chart, ndvgm_color_red(), bg);
                kx_draw_text(chart, px(lx), px(xaxis.y), 20, value);
                ndvgm_port_set_colors(chart, fg, bg);
            }
        }
    }
    int peak = 0, start = 0, end = 0;
    // Marks both bounds of the selected band with small crosses on the base line. These are the
    // handles that drag_bound tests for, so their position and the hit box there have to change
    // together.
    if (dtool_band_bounds(&s_tool, s_tool.selected, &peak, &start, &end)) {
        ndvgm_port_set_colors(chart, ndvgm_color_red(), bg);
        for (int p : {start, end}) {
            const int x = kx_scale_to_pixel(&s_chart_x, p);
            kx_draw_line(chart, px(x - 2), px(y_bottom - 2), px(x + 2), px(y_bottom + 2));
            kx_draw_line(chart, px(x - 2), px(y_bottom + 2), px(x + 2), px(y_bottom - 2));
        }
        ndvgm_port_set_colors(chart, fg, bg);
    }
    ndvgm_draw_end(chart);
}

void sarea_annotate(ND_WIDGET strip, const DT_INFO* info, const LANE* lane, int precision,
                    int show_loc, int show_num, int show_size) {
    // A caller may pass null to use the record of the open tool.
    if (!info) info = s_info;
    if ((!show_loc && !show_num && !show_size) || s_tool.count == 0 || !lane || !info ||
        lane->num_center_points < 1)
        return;
    const int y0 = lane->center_coords[0].y;
    for (int i = 0; i < s_tool.count; i++) {
        int peak = 0, start = 0, end = 0;
        if (!dtool_band_bounds(&s_tool, i, &peak, &start, &end)) continue;
        // Profile positions count from the lane's first centre point, so y0 turns a peak into an
        // image row before the centre line is asked for its x there. The strip's vertical scale
        // works on profile positions, so y takes the peak as it is.
        const int x = kx_scale_to_pixel(&s_strip_x, ln_center_x(peak + y0, lane));
        const int y = kx_scale_to_pixel(&s_strip_y, peak);
        // Drawing is begun and ended for each band, so the annotation font and colour are set
        // again every time and the red of the selected band does not carry over to the next.
        if (!ndvgm_draw_begin(strip, nullptr)) continue;
        // the labels are annotations: the annotation font, in the band colour
        ih_ann_text_config(strip, ANN_HELVETICA, ANN_24, ANN_PLAIN);
        ih_ann_color_config(strip, (DRAW_COLOR)info->band_color, DRAW_NONE, PEN_1, 0);
        if (show_loc) kx_draw_line(strip, px(x - 5), px(y), px(x + 5), px(y));
        char label[64];
        band_label(i, peak, show_num, show_size, precision, label, sizeof label);
        int16_t w = 0, h = 0;
        kx_draw_text_size(strip, label, &w, &h);
        if (i == s_tool.selected)
            ndvgm_port_set_colors(strip, ndvgm_color_red(), ndvgm_color_none());
        kx_draw_text(strip, px(x - w / 2), px(y - h / 2), 68, label);
        ndvgm_draw_end(strip);
    }
}

namespace {

// drag_bound: the drag of a boundary handle from a press at x on the
// chart; 1 when a handle was hit (the drag then ran to its release).
int drag_bound(ND_WIDGET chart, ND_POINT press) {
    int peak = 0, start = 0, end = 0;
    if (!dtool_band_bounds(&s_tool, s_tool.selected, &peak, &start, &end)) return 0;
    const int xs = kx_scale_to_pixel(&s_chart_x, start), xe = kx_scale_to_pixel(&s_chart_x, end);
    const int yb = kx_scale_to_pixel(&s_chart_y, s_chart_y.value_max);
    // The nearer handle is tried, 1 for the start and 2 for the end; at equal distance the end
    // wins. The hit box is 6 by 6 pixels: a handle at x 100 with the base line at y 300 takes
    // presses from 98 to 103 and from 297 to 302.
    const int which = std::abs(press.x - xs) < std::abs(press.x - xe) ? 1 : 2;
    const int hx = (which == 1 ? xs : xe) - 2, hy = yb - 3;
    if (press.x < hx || press.x >= hx + 6 || press.y < hy || press.y >= hy + 6) return 0;
    ND_RECT plot{};
    ndtkit_chart_get_part(chart, ND_CHART_PART_PLOT, &plot);
    int last_x = press.x, drawn = 0, drawn_x = 0;
    // Drawn in exclusive-or, so a second drawing at the same x removes the line without repainting
    // the chart. Each line drawn therefore has to be drawn exactly once more, which is what drawn
    // and drawn_x keep track of.
    auto line = [&](int x) {
        if (!ndvgm_draw_begin(chart, nullptr)) return;
        ndvgm_port_set_colors(chart, ndvgm_color_xor(), ndvgm_color_none());
        ndvgm_draw_line(chart, x, plot.y, x, plot.y + plot.h - 1);
        ndvgm_draw_end(chart);
    };
    ndvgm_drag_begin(chart);
    while (ndvgm_drag_continue(chart)) {
        ND_POINT p{};
        ndvgm_pointer_pos(chart, &p);
        // Keeps the line and the final bound inside the plot when the pointer leaves it.
        last_x = std::clamp(p.x, plot.x, plot.x + plot.w - 1);
        if (drawn) line(drawn_x); // the first pass of a drag only draws
        line(last_x);
        drawn = 1;
        drawn_x = last_x;
    }
    ndvgm_drag_end(chart);
    if (drawn) line(drawn_x);
    const int pos = dtool_position_at(&s_chart_x, (int16_t)last_x);
    // Runs even if the pointer never moved; last_x then still holds the press position. The
    // following redo brings the report in line with the new bound.
    dtool_move_bound(&s_tool, pos, s_tool.selected, which);
    redo();
    return 1;
}

int S_dtool_ChartNfy(ND_WIDGET chart, int message) {
    switch (message) {
    case NDMSG_ENTER: {
        const int r = ndtkit_chart_default(chart, message);
        if (s_adding)
            ndvgm_set_cursor_shape(chart, ndvgm_cursor_by_index(ND_CURSOR_CROSSHAIR),
                                   ND_CURSOR_CROSSHAIR);
        else
            ndvgm_reset_cursor(chart);
        return r;
    }
    case NDMSG_PRESS: {
        // Asked before drag_bound can run its pointer loop, so that the answer is about this
        // press.
        const int secondary = ndvgm_event_is_secondary();
        if (!s_tool.use_file && ndvgm_event_button() == 1) {
            chart_scales(chart); // the chart's layout as it is now, painted or not
            ND_POINT p{};
            ndvgm_pointer_pos(chart, &p);
            // The order decides what a press means: a pending Add comes first, then a handle of
            // the selected band, and only a press that is neither selects a band.
            if (s_adding || s_tool.selected < 0 || !drag_bound(chart, p))
                add_or_select(dtool_position_at(&s_chart_x, px(p.x)), chart);
        }
        return secondary ? 0 : ndtkit_chart_default(chart, message);
    }
    case NDMSG_PAINT: {
        const int r = ndtkit_chart_default(chart, message);
        // The chart paints itself first, since the annotations go on top, and the scales are taken
        // from the layout it has just used.
        chart_scales(chart);
        chart_annotate(chart, s_tool.lane, s_info->precision, 0, 1, 0);
        return r;
    }
    case NDMSG_CHART_READOUT: {
        const int r = ndtkit_chart_default(chart, message);
        ND_CHART_READOUT ro{};
        if (ndtkit_chart_get_readout(chart, &ro)) {
            char text[64];
            dtool_readout_text(s_info, s_tool.lane, ro.axis, ro.value, text, sizeof text);
            ndtkit_chart_set_readout(chart, text);
        }
        return r;
    }
    default:
        return ndtkit_chart_default(chart, message);
    }
}

// ---------------------------------------------------------------------------
// The lane strip

void free_strip() {
    if (s_strip) ndres_pixmap_free(s_strip);
    s_strip = nullptr;
    s_strip_w = s_strip_h = 0;
}

// make_strip: the image rectangle the lane covers, read from the native
// image and brought to 8 bits; the strip stays empty when it cannot be.
void make_strip() {
    // The old strip goes first, so each early return below leaves no strip and a width of 0, which
    // the paint and fit code check for.
    free_strip();
    int bits = 0;
    IO_SIZE size{};
    if (!io_query_image(s_info->img_path, &bits, &size)) return;
    if (!dtool_strip_rect(s_tool.lane, size.width, &s_strip_rect)) return;
    const IO_SIZE strip{s_strip_rect.right - s_strip_rect.left + 1,
                        s_strip_rect.bottom - s_strip_rect.top + 1};
    ND_IMAGE image = io_create_image(strip, bits);
    if (!image) return;
    const ND_RECT rect{s_strip_rect.left, s_strip_rect.top, strip.width, strip.height};
    ND_IMAGE grey = nullptr;
    if (io_read_tvximage(s_info->img_path, image, &rect, 1.0)) {
        // An 8-bit image is used directly, so grey and image may be the same object. At other
        // depths the pixels are taken as 16-bit values and converted with the record's min_value
        // and max_value.
        grey = bits == 8 ? image : io_create_image(strip, 8);
        if (grey && grey != image)
            dtool_strip_to_8bit(
                (const uint16_t*)ndvgm_image_pixels(image), (uint8_t*)ndvgm_image_pixels(grey),
                (long)strip.width * strip.height, s_info->min_value, s_info->max_value);
        if (grey) {
            ih_cmap_load(grey);
            s_strip = ndvgm_pixmap_new();
            if (s_strip && ndvgm_pixmap_load(s_strip, grey)) {
                s_strip_w = strip.width;
                s_strip_h = strip.height;
            } else {
                free_strip();
            }
        }
    }
    // Runs on success and failure alike. The second entry is null when both names mean one image,
    // so that it is not freed twice. The pixel memory is released separately and detached before
    // the image object goes.
    for (ND_IMAGE im : {grey, image == grey ? nullptr : image}) {
        if (!im) continue;
        kx_huge_free_msg(ndvgm_image_pixels(im));
        ndvgm_image_set_pixels(im, nullptr);
        ndvgm_object_free(im);
    }
}

// fit_strip: the strip's shown size in the view and the strip scales.
void fit_strip(ND_WIDGET view) {
    kx_sarea_fit(view);
    SAREA_SCROLL sc{};
    ndtkit_sarea_get_scroll(view, &sc);
    int w = 0, h = 0;
    // Without a strip the shown size stays 0, so press and paint try the fit again. The scales
    // below are still set, with a range of at least one pixel.
    if (s_strip_w > 0 && dtool_strip_fit(s_strip_w, s_strip_h, sc.view.w, sc.view.h, &w, &h)) {
        s_fit_w = w;
        s_fit_h = h;
        sc.document = {0, 0, w, h};
        sc.extent = {0, 0, w, h};
        ndtkit_sarea_set_extent(view, &sc);
    }
    const LANE* lane = s_tool.lane;
    const int n = lane->num_data_values;
    // The horizontal scale runs between the centre lines and not the outer edges: a rectangle from
    // 40 to 59 with side widths of 10 gives 45 to 54. Vertically the profile positions 0 to n - 1
    // are spread over the shown height.
    const int lo = s_strip_rect.left + lane->left_width / 2;
    const int hi = s_strip_rect.right - lane->right_width / 2;
    kx_scale_init(&s_strip_x, 0, lo, hi, 1, (int16_t)std::max(s_fit_w, 1));
    kx_scale_init(&s_strip_y, 0, 0, n > 1 ? n - 1 : 1, 1, (int16_t)std::max(s_fit_h, 1));
}

int S_dtool_StripNfy(ND_WIDGET view, int message) {
    switch (message) {
    case NDMSG_RESIZED: {
        const int r = ndtkit_sarea_default(view, message);
        fit_strip(view);
        return r;
    }
    case NDMSG_PAINT: {
        const int r = ndtkit_sarea_default(view, message);
        if (s_fit_w == 0) fit_strip(view);
        if (s_strip && ndvgm_draw_begin(view, nullptr)) {
            const ND_RECT rect{1, 1, s_fit_w, s_fit_h};
            ndvgm_draw_image(view, &rect, s_strip);
            ndvgm_draw_end(view);
        }
        // The strip shows either numbers or sizes, never both, whereas the chart is always
        // labelled with numbers.
        sarea_annotate(view, s_info, s_tool.lane, s_info->precision, 0, !sizes_on(), sizes_on());
        return r;
    }
    case NDMSG_ENTER: {
        const int r = ndtkit_sarea_default(view, message);
        if (s_adding)
            ndvgm_set_cursor_shape(view, ndvgm_cursor_by_index(ND_CURSOR_CROSSHAIR),
                                   ND_CURSOR_CROSSHAIR);
        else
            ndvgm_reset_cursor(view);
        return r;
    }
    case NDMSG_PRESS: {
        if (s_tool.use_file) return ndtkit_sarea_default(view, message);
        if (s_fit_w == 0) fit_strip(view);
        ND_POINT p{};
        ndvgm_pointer_pos(view, &p);
        add_or_select(dtool_position_at(&s_strip_y, px(p.y)), view);
        // taken here: passed on, the press would reach the area a second time
        return 0;
    }
    default:
        return ndtkit_sarea_default(view, message);
    }
}

// ---------------------------------------------------------------------------
// Controls

int S_dtool_AngleNfy(ND_WIDGET slider, int message) {
    const int r = ndtkit_slider_default(slider, message);
    // The window test matters because the lane exists only while the tool is open. A new angle
    // recomputes the baseline and what follows from it; the peaks are not searched again.
    if (message != NDMSG_ACTIVATE || !s_window) return r;
    LANE* lane = s_tool.lane;
    lane->max_angle = ndtkit_slider_get_value(slider);
    show_angle(lane->max_angle);
    ln_auto_baselines(&lane, 1);
    fill_chart();
    redo();
    return r;
}

int S_dtool_WidthNfy(ND_WIDGET field, int message) {
    if (message != NDMSG_FOCUS_LOST && message != NDMSG_VALIDATE)
        return ndtkit_text_default(field, message);
    // A validation request is answered with the message itself and does not reach the default
    // handler; losing the focus does. Both then take the text through dtool_lane_width and write
    // the width actually used back into the field.
    const int r = message == NDMSG_VALIDATE ? message : ndtkit_text_default(field, message);
    char text[32] = "";
    ndtkit_text_get(field, text, sizeof text);
    s_lane_width = dtool_lane_width(text);
    show_lane_width();
    reload_profile();
    fill_chart();
    redo();
    return r;
}

int S_dtool_AddNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    // Only arms the mode: the peak is made by the next press on the chart or strip, in
    // add_or_select.
    s_adding = 1;
    set_message("Adding peak...");
    return 0;
}

int S_dtool_DeleteNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    if (s_tool.selected >= 0 && !s_tool.use_file) {
        dtool_delete_peak(&s_tool, s_tool.selected);
        select_band(-1);
        redo();
    }
    return 0;
}

int PButRefindNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    refind("PButRefindNfy");
    return 0;
}

int S_dtool_KindNfy(ND_WIDGET button, int message) {
    const int r = ndtkit_button_default(button, message);
    if (message == NDMSG_ACTIVATE) redo();
    return r;
}

int S_dtool_LabelsNfy(ND_WIDGET button, int message) {
    const int r = ndtkit_button_default(button, message);
    // Only the strip depends on this choice, so the report and the chart are left alone.
    if (message == NDMSG_ACTIVATE) ndtkit_sarea_repaint(child(DTOOL_STRIP), 0);
    return r;
}

int S_dtool_OkNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    // Ends the modal loop with 1 and leaves the window standing, because wb_dtool_activate still
    // has to read the controls.
    ndvgm_window_end_modal(button, 1);
    return 0;
}

int S_dtool_CancelNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    ndvgm_window_end_modal(button, 0);
    return 0;
}

// show_bounds_label: the toggle names the file of path, which becomes the
// boundaries file.
void show_bounds_label(const char* path) {
    char label[DT_BOUNDS_PATH_SIZE + 8];
    dtool_bounds_label(path, label, sizeof label);
    ndtkit_button_set_text(child(DTOOL_USE_FILE), label);
    // The comparison skips the store when path is the record's own bounds_path, which is what the
    // opening passes in.
    if (std::strcmp(path, s_info->bounds_path) != 0) dtool_set_bounds_path(s_info, path);
}

int S_dtool_UseFileNfy(ND_WIDGET toggle, int message) {
    const int r = ndtkit_button_default(toggle, message);
    if (message == NDMSG_ACTIVATE) onUseFile(ndtkit_toggle_get(toggle));
    return r;
}

int S_dtool_FileNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    char path[1024] = "";
    if (!io_win32_singlefile(path, sizeof path, "Quantification boundaries file ...", ".", "",
                             "All Files (*.*)", "", 1, 1))
        return 0;
    if (std::strlen(path) >= DT_BOUNDS_PATH_SIZE) {
        // refused whole: a cut path would name another file
        mh_alert(MH_ALERT_INFO, "The path of the boundaries file is too long:\n%s", path);
        return 0;
    }
    // While the file is not in use it is only remembered, and is read when the toggle goes on.
    // While it is in use it is read at once, and the label changes only if that worked.
    if (!s_tool.use_file) {
        show_bounds_label(path);
        return 0;
    }
    if (bReadBoundariesFile(&s_tool, path)) show_bounds_label(path);
    select_band(-1);
    redo();
    return 0;
}

int S_dtool_SaveNfy(ND_WIDGET option, int message) {
    const int r = ndtkit_option_default(option, message);
    if (message != NDMSG_OPTION) return r;
    const int entry = ndtkit_option_get_index(option);
    // Puts the menu back on entry 0 before acting, so that the same entry can be picked again.
    ndtkit_option_set_index(option, 0);
    if (entry == 1) kx_ch_as(child(DTOOL_CHART), nullptr, 1);
    if (entry == 2) kx_save_text(child(DTOOL_REPORT), nullptr);
    return r;
}

int S_dtool_WinNfy(ND_WIDGET window, int message) {
    if (message == NDMSG_KEY) {
        if (ndvgm_event_key() == NDKEY_ESCAPE) ndvgm_window_end_modal(window, 0);
        return 0;
    }
    const int r = ndvgm_window_default(window, message);
    if (message == NDMSG_CLOSE && window == s_window) {
        // Frees the window's data after the default handling of the close. Clearing s_window marks
        // the tool as closed: wb_dtool_activate checks it before it reads controls or destroys the
        // window, and dtool_get_lane then gives null.
        dtool_free_bands(&s_tool);
        ln_free_lane(s_tool.lane);
        s_tool.lane = nullptr;
        kx_free(s_chart_data);
        s_chart_data = nullptr;
        s_chart_points = 0;
        free_strip();
        s_window = nullptr;
    }
    return r;
}

// init_chart: axes, titles, data and title of the profile chart.
void init_chart() {
    ND_WIDGET chart = child(DTOOL_CHART);
    ndtkit_chart_set_flags(chart, ND_CHART_X_SERIES | ND_CHART_READOUT_ON, 0);
    ndtkit_chart_set_axis_title(chart, 0, dtool_has_size_stds(s_info) ? s_info->size_title : "Rf");
    ndtkit_chart_set_axis_title(chart, 1,
                                s_info->img_int_info ? "O.D." : "I\nn\nt\ne\nn\ns\ni\nt\ny");
    // The profile is already loaded at this point, so this normally just refreshes the data and
    // axis ranges.
    fill_chart();
    ndtkit_chart_set_kind(chart, ND_CHART_LINES);
    ND_CHART_AXIS_REC rec{};
    ndtkit_chart_get_x_axis(chart, &rec);
    rec.decimals = 0;
    rec.first = 0;
    rec.width = 100;
    const int n = s_tool.lane->num_data_values;
    // The field holds 16 bits, so a profile of more than 32767 points stores 0 instead of a
    // wrapped count.
    rec.count = n <= INT16_MAX ? (int16_t)n : 0;
    ndtkit_chart_set_x_axis(
        chart, ND_CHART_REC_DECIMALS | ND_CHART_REC_FIRST | ND_CHART_REC_WIDTH | ND_CHART_REC_COUNT,
        &rec);
    char title[DT_IMG_NAME_SIZE + 64];
    // A named lane of image "gel" gives a title like "gel:A1"; one without a name falls back to
    // its number, as in "gel:3".
    if (s_tool.lane->lane_name[0])
        std::snprintf(title, sizeof title, "%s:%s", s_info->img_name, s_tool.lane->lane_name);
    else
        std::snprintf(title, sizeof title, "%s:%d", s_info->img_name,
                      (int)s_tool.lane->lane_number);
    ndtkit_chart_set_title(chart, title);
}

void attach() {
    struct Child {
        int index;
        ND_CALLBACK callback;
    };
    const Child children[] = {
        {DTOOL_ANGLE, S_dtool_AngleNfy},      {DTOOL_WIDTH, S_dtool_WidthNfy},
        {DTOOL_PRINT, CBoxPrintNfy},          {DTOOL_OK, S_dtool_OkNfy},
        {DTOOL_ADD, S_dtool_AddNfy},          {DTOOL_DELETE, S_dtool_DeleteNfy},
        {DTOOL_REFIND, PButRefindNfy},        {DTOOL_CHART, S_dtool_ChartNfy},
        {DTOOL_STRIP, S_dtool_StripNfy},      {DTOOL_SAVE, S_dtool_SaveNfy},
        {DTOOL_USE_FILE, S_dtool_UseFileNfy}, {DTOOL_FILE, S_dtool_FileNfy},
        {DTOOL_CANCEL, S_dtool_CancelNfy},
    };
    for (const Child& c : children)
        ndres_set_callback(child(c.index), c.callback);
    // Both buttons of each pair get the callback, so a press on either one is noticed.
    for (int k = 0; k < 2; k++) {
        ndres_set_callback(radio(DTOOL_KIND, k), S_dtool_KindNfy);
        ndres_set_callback(radio(DTOOL_LABELS, k), S_dtool_LabelsNfy);
    }
}

} // namespace

void onUseFile(int flag) {
    if (!s_window) return;
    // A file that cannot be read turns the request into switching off, so the code below searches
    // the peaks again and clears the toggle.
    if (flag && !bReadBoundariesFile(&s_tool, s_info->bounds_path)) flag = 0;
    // Set before refind and select_band, because select_band decides from it whether Delete may be
    // used.
    s_tool.use_file = flag;
    if (!flag) refind("onUseFile");
    ndtkit_toggle_set(child(DTOOL_USE_FILE), flag);
    s_info->bUseBounds = flag;
    ndvgm_set_sensitive(child(DTOOL_ADD), !flag);
    ndvgm_set_sensitive(child(DTOOL_REFIND), !flag);
    ndvgm_set_sensitive(child(DTOOL_KIND), !flag);
    ndvgm_set_sensitive(child(DTOOL_DELETE), 0);
    if (flag) fill_chart();
    select_band(-1);
    redo();
}

int CBoxPrintNfy(ND_WIDGET option, int message) {
    const int r = ndtkit_option_default(option, message);
    if (message != NDMSG_OPTION || !s_window) return r;
    const int entry = ndtkit_option_get_index(option);
    ndtkit_option_set_index(option, 0);
    if (entry == 1) {
        // The controls that make no sense on paper are hidden while the window is printed and all
        // shown again afterwards. The lane strip is among them, while the chart and the report
        // stay.
        static const int hidden[] = {DTOOL_MESSAGE,     DTOOL_ANGLE,    DTOOL_WIDTH, DTOOL_ADD,
                                     DTOOL_DELETE,      DTOOL_REFIND,   DTOOL_KIND,  DTOOL_STRIP,
                                     DTOOL_ANGLE_LABEL, DTOOL_USE_FILE, DTOOL_FILE,  DTOOL_LABELS};
        for (int c : hidden)
            ndvgm_hide(child(c));
        ui_print_window(s_window, "");
        for (int c : hidden)
            ndvgm_show(child(c));
    }
    if (entry == 2) ui_print(child(DTOOL_CHART), s_def_dir, nullptr, nullptr);
    if (entry == 3) ui_print(child(DTOOL_REPORT), s_def_dir, nullptr, nullptr);
    return r;
}

int wb_dtool_activate(DT_INFO* info, const char* print_folder) {
    SLOG("wb_dtool_activate", SLOG_ENTRY, "start");
    // The state is shared by the whole file, so a second opening is turned away while a window is
    // up.
    if (!info || s_window) return 0;
    s_info = info;
    dtool_init(&s_tool, nullptr);
    // Saved before the first return that follows, and each later way out calls
    // dtool_restore_extrap to put the caller's state back.
    dtool_save_extrap(&s_tool, info);
    // A stored width outside the range is pulled in: 0 becomes 10 and 250 becomes 100.
    s_lane_width = std::clamp((int)info->iLaneWidth, 10, 100);
    std::snprintf(s_def_dir, sizeof s_def_dir, "%s", print_folder ? print_folder : "");
    // The list starts with a head entry that is no lane itself, so the search begins at its
    // successor.
    const LANE* lane = info->lanes ? info->lanes->next_lane : nullptr;
    while (lane && !(lane->f & LANE_SELECTED))
        lane = lane->next_lane;
    if (!lane || lane->num_data_values == 0) {
        dtool_restore_extrap(&s_tool, info);
        SLOG("wb_dtool_activate", SLOG_EXIT, "no selected lane with a profile");
        return 0;
    }
    LANE* copy = ln_clone_lane(lane);
    if (!copy) {
        dtool_restore_extrap(&s_tool, info);
        mh_alert(MH_ALERT_INFO, "%s", ui_msg(1));
        return 0;
    }
    s_tool.lane = copy;
    s_adding = 0;
    s_fit_w = s_fit_h = 0;
    ND_WIDGET window = ndvgm_load_window("dtool", "dtool_win");
    if (!window) {
        ln_free_lane(copy);
        s_tool.lane = nullptr;
        dtool_restore_extrap(&s_tool, info);
        mh_alert(MH_ALERT_ERROR, "%s", ndres_last_error());
        return 0;
    }
    // child() and radio() work through s_window, so it has to be set before attach and everything
    // after it. From here on the lane copy is freed by the close message and no longer by this
    // function.
    s_window = window;
    ndres_set_callback(window, S_dtool_WinNfy);
    attach();
    make_strip();
    WIN_Init(window);
    // The search needs a profile and its baseline, so this comes before refind. The radio buttons
    // are set only after that; the redo further down writes the report again with those choices.
    reload_profile();
    show_lane_width();
    refind("wb_dtool_activate");
    set_radio(DTOOL_KIND, info->bLowestPts);
    set_radio(DTOOL_LABELS, info->bBandSize);
    ndtkit_slider_set_value(child(DTOOL_ANGLE), copy->max_angle);
    show_angle(copy->max_angle);
    show_bounds_label(info->bounds_path);
    if (info->bUseBounds) onUseFile(1);
    init_chart();
    select_band(-1);
    redo();
    if (info->img_view) ndvgm_redraw(info->img_view, 0);
    zo_panel_place(window, 24, 24, 0);
    const int r = ndvgm_window_run_modal(window) == 1 ? 1 : 0;
    // The controls can be read only while the window still exists. The peak kind, the label choice
    // and the lane width reach the record here and nowhere else, so they are stored on OK alone.
    if (r == 1 && s_window) {
        info->bLowestPts = lowest_on();
        info->bBandSize = ndtkit_toggle_get(radio(DTOOL_LABELS, 1));
        info->bUseBounds = ndtkit_toggle_get(child(DTOOL_USE_FILE));
        char text[32] = "";
        ndtkit_text_get(child(DTOOL_WIDTH), text, sizeof text);
        info->iLaneWidth = dtool_lane_width(text);
    }
    if (s_window) ndvgm_window_destroy(window);
    if (info->img_view) ndvgm_redraw(info->img_view, 0);
    // Comes last because s_tool has carried the saved state through the whole run.
    dtool_restore_extrap(&s_tool, info);
    SLOG("wb_dtool_activate", SLOG_EXIT, "result %d", r);
    return r;
}

LANE* dtool_get_lane() {
    return s_window ? s_tool.lane : nullptr;
}

void wb_dtool_deactivate() {}
