// ui_plot.cpp - the profile window "ui_prof" and the surface-plot window
// "ui_plot" of the current image, both read afresh from its native file.
//
// The profile samples its line once, when the window opens, into a data
// array of (sample index, grey level) pairs that the window keeps in its
// user word and that its chart was handed. The surface plot keeps the path
// (window user word) and its box (x1, y1, x2, y2 in image pixels, the
// canvas's user word; clamped into the image at each paint) and reads the
// box again at every paint, so a change of view or of the window's size
// redraws it from the file. The sampling, the turn to a view and the
// canvas arithmetic are headless (display/plot_calc); this file only
// charts and draws. Both windows free what they keep when they go, however
// they go (Close, Escape, the frame, or with their owner).
//
// The surface plot: row 0 of the box at the back (top left), each row one
// column further right and one grey level lower than the row behind it;
// rows are drawn from back to front as polygons filled in the background,
// so a front row hides what lies behind it. Its work per paint is one read
// of the box and one polygon of nx + 2 points per row.

#include "display/ui/ui_plot.h"

#include "core/io_name.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "core/zo_panel.h"
#include "display/plot_calc.h"
#include "display/ui/ui_hist.h"
#include "display/ui/ui_print.h"
#include "mainwin/ui/zo_modal.h"
#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "reports/ui/kx_chart.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum { PROF_PRINT = 0, PROF_CHART = 1, PROF_CLOSE = 2, PROF_EXPORT = 3 };
enum { PLOT_PRINT = 0, PLOT_VIEW = 1, PLOT_CANVAS = 2, PLOT_CLOSE = 3 };

std::string s_prof_folder; // print folder the last profile window was opened with
std::string s_plot_folder; // and the last surface plot

// print_widget: the widget on the default page, fitted to it.
void print_widget(ND_WIDGET widget, const std::string& folder) {
    ND_PRINT_SETTINGS settings{};
    ndvgm_print_get_defaults(&settings);
    settings.scale_mode = 2;
    ui_print(widget, folder.empty() ? nullptr : folder.c_str(), nullptr, &settings);
}

// free_user: the block in the widget's user word, which is then cleared.
void free_user(ND_WIDGET widget) {
    if (void* block = ndvgm_get_user(widget)) {
        ndvgm_set_user(widget, nullptr);
        kx_free(block);
    }
}

// The surface plot's drawing of one paint: the frame and the canvas.
struct Plot {
    ND_WIDGET canvas;
    const UI_PLOT_FRAME& f;
    int lh, cw; // line height, width of a typical character

    // height: the drawn height of the pixel at column c, row r.
    long height(int32_t c, int32_t r) const {
        const void* px = ndvgm_image_pixels(f.image);
        const size_t at = (size_t)r * (size_t)f.nx + (size_t)c;
        long v;
        if (f.bits == 16) {
            uint16_t u;
            std::memcpy(&u, (const uint8_t*)px + 2 * at, 2);
            v = u;
        } else {
            v = ((const uint8_t*)px)[at];
        }
        return f.bits == 16 ? v - f.vmin : v;
    }
    // at: the canvas point of column c and row r at height h.
    ND_POINT at(long c, long r, long h) const {
        return {(int32_t)ui_plot_to_x(c + r, 0, f.sx),
                (int32_t)ui_plot_to_y(h - r + f.ny, 0, f.sy, f.base)};
    }
    // X, Y: the axes' scales (columns counted from the front row's left,
    // values on the 16-bit height scale).
    int32_t X(long a) const { return (int32_t)ui_plot_to_x(a, -(long)f.ny, f.sx); }
    int32_t Y(long a) const { return (int32_t)ui_plot_to_y(a, f.vmin, f.sy, f.base); }

    void text(int32_t x, int32_t y, int flags, long value) const {
        char s[24];
        std::snprintf(s, sizeof s, "%ld", value);
        // the point is the text's top; centring is within one line below it
        ND_RECT r{x, y, 0, (flags & 64) ? lh : 0};
        ndvgm_draw_text(canvas, &r, flags, s);
    }

    void surface() const {
        const int32_t nx = f.nx, ny = f.ny;
        const int32_t bottom = (int32_t)ui_plot_to_y(0, 0, f.sy, f.base);
        std::vector<ND_POINT> pts((size_t)std::max(nx, ny) + 3);
        // the right-hand edge
        int n = 0;
        for (int32_t r = 1; r <= ny - 3; r++)
            pts[n++] = at(nx - 1, r, height(nx - 1, r));
        if (n >= 2) ndvgm_draw_polygon(canvas, n, pts.data(), 4);
        // the rows, back to front, each hiding what lies behind it
        for (int32_t r = 0; r <= ny - 3; r++) {
            pts[0] = at(0, r + 1, height(0, r));
            for (int32_t c = 1; c < nx; c++)
                pts[c] = at(c, r + 1, height(c, r + 1));
            const int32_t base =
                r == ny - 3 ? bottom : (int32_t)ui_plot_to_y(ny + 1 - r, 0, f.sy, f.base);
            pts[nx] = {pts[nx - 1].x, base};
            pts[nx + 1] = {pts[0].x, base};
            ndvgm_draw_polygon(canvas, nx + 2, pts.data(), 5);
        }
        // the left-hand face
        n = 0;
        for (int32_t r = 0; r <= ny - 3; r++)
            pts[n++] = at(0, r, height(0, r));
        if (n >= 1) {
            pts[n] = {pts[n - 1].x, bottom};
            pts[n + 1] = {at(0, 0, 0).x, (int32_t)ui_plot_to_y(ny, 0, f.sy, f.base)};
            ndvgm_draw_polygon(canvas, n + 2, pts.data(), 4);
        }
    }

    void labels() const {
        const long nx = f.nx, ny = f.ny;
        // the column axis under the front edge
        const int32_t y0 = Y(f.vmin) + 2;
        text(X(0), y0, 1, 0);
        text((X(0) + X(nx)) / 2 - cw, y0, 0x44, (nx - 1) / 2);
        text(X(nx) - cw, y0, 0x44, nx - 1);
        // the row axis along the left
        text(X(-ny) - cw, Y(f.vmin + ny) + 4, 2, 0);
        text((X(-ny) + X(0)) / 2 - (2 * cw + 4), (Y(f.vmin) + Y(f.vmin + ny)) / 2, 2, (ny - 2) / 2);
        text(X(0) - (2 * cw + 4), Y(f.vmin), 2, ny - 2);
        // the value axis
        const int32_t xa = X(-ny), ylo = Y(f.vmin + ny), yhi = Y(f.top);
        ndvgm_draw_line(canvas, xa, ylo, xa, yhi);
        const long bottom = f.bits == 16 ? f.vmin : 0;
        const int32_t xl = xa - cw - 4;
        text(xl, ylo - lh, 2, bottom);
        text(xl, (ylo + yhi) / 2 - lh / 2, 2, (bottom + f.vmax) / 2);
        text(xl, yhi, 2, f.vmax);
    }
};

// paint_plot: the surface plot of the box on the canvas, in view.
void paint_plot(ND_WIDGET canvas, const char* path, int32_t box[4], int view) {
    if (!ndvgm_draw_begin(canvas, nullptr)) return;
    ndvgm_port_set_font(canvas, ndres_font("ui_font", "ui_font_helv_12"));
    ndvgm_port_set_fill(canvas, ndvgm_fill_default());
    ndvgm_port_set_colors(canvas, ndvgm_color_black(), ndvgm_color_white());
    // the plot is laid out on the window's size; the canvas fills the
    // window but for the button row, which the base line keeps clear of
    ND_RECT g{};
    ndvgm_window_get_geometry(ndvgm_window_of(canvas), &g);
    int16_t m[ND_FONT_METRICS] = {};
    ndvgm_font_metrics(ndvgm_port_font(canvas), m);
    UI_PLOT_FRAME f{};
    if (ui_plot_frame(path, box, view, g.w, g.h, &f) == 0) {
        Plot plot{canvas, f, m[0] + m[1], m[6]};
        // a canvas too small or a box too thin for the scales: title only
        if (f.drawable) {
            plot.surface();
            plot.labels();
        }
        const char* name = ui_msg(UI_MSG_VIEW_NAME + view);
        char title[256];
        std::snprintf(title, sizeof title, ui_msg(UI_MSG_PLOT_TITLE), (long)(f.ny - 2),
                      (long)(f.nx - 1), f.vmax, name);
        ND_RECT r{0, 4, g.w, plot.lh};
        ndvgm_draw_text(canvas, &r, 0x44, title);
        ui_plot_frame_free(&f);
    }
    ndvgm_draw_end(canvas);
}

} // namespace

void ui_plot_set_image_title(ND_WIDGET window, const char* path) {
    char name[260] = "", base[256] = "";
    zo_title_imagename(path ? path : "", name, sizeof name);
    ndvgm_window_get_title(window, base, sizeof base);
    const std::string title = std::string(base) + " : " + name;
    ndvgm_window_set_title(window, title.c_str());
}

// ---------------------------------------------------------------------------
// Profile window

int ui_profile_init(const char* path, ND_POINT p1, ND_WIDGET window, ND_POINT p2) {
    ND_WIDGET chart = ndres_child(window, PROF_CHART);
    if (!chart) return -1;
    // the chart lets go of the old array before it is freed
    ndtkit_chart_set_data(chart, nullptr, ND_CHART_S32, 4, 2, 0);
    free_user(window);
    ndtkit_chart_set_kind(chart, ND_CHART_LINES);
    ndtkit_chart_set_flags(chart, ND_CHART_X_SERIES, ND_CHART_READOUT_ON);
    int32_t* data = nullptr;
    int n = 0;
    const int rc = ui_profile_sample(path ? path : "", &p1, &p2, &data, &n);
    char title[96];
    std::snprintf(title, sizeof title, "(%ld,%ld) to (%ld,%ld)", (long)p1.x, (long)p1.y, (long)p2.x,
                  (long)p2.y);
    ndtkit_chart_set_title(chart, title);
    if (rc != 0) {
        SLOG("ui_profile_init", SLOG_DETAIL4, "nothing to chart (%d)", rc);
        return rc;
    }
    ndvgm_set_user(window, data);
    ndtkit_chart_set_axis_scale(chart, 0, 0.0, n - 1.0, (n - 1) / 10.0, (n - 1) / 20.0);
    ND_CHART_AXIS_REC rec{};
    ndtkit_chart_get_y_axis(chart, &rec);
    rec.divisions = 5;
    ndtkit_chart_set_y_axis(chart, ND_CHART_REC_DIVISIONS | ND_CHART_REC_DECIMALS, &rec);
    ndtkit_chart_set_data(chart, data, ND_CHART_S32, 4, 2, n);
    ndtkit_chart_set_series_color(chart, 2, ndvgm_color_blue());
    return 0;
}

int S_ui_prof_PrintNfy(ND_WIDGET button, int message) {
    const int r = ndtkit_button_default(button, message);
    if (message == NDMSG_ACTIVATE)
        print_widget(ndres_child(ndvgm_window_of(button), PROF_CHART), s_prof_folder);
    return r;
}

int S_ui_prof_ExportNfy(ND_WIDGET button, int message) {
    const int r = ndtkit_button_default(button, message);
    if (message == NDMSG_ACTIVATE)
        kx_ch_as(ndres_child(ndvgm_window_of(button), PROF_CHART), nullptr, 0);
    return r;
}

void ui_prof_activate(ND_WIDGET owner, const char* path, ND_POINT p1, ND_POINT p2,
                      const char* folder) {
    s_prof_folder = folder ? folder : "";
    ND_WIDGET window = ndvgm_load_window("ui_prof", "ui_prof_win");
    if (!window) return;
    ndres_set_callback(window, S_ui_hist_winNfy);
    ndres_set_callback(ndres_child(window, PROF_PRINT), S_ui_prof_PrintNfy);
    ndres_set_callback(ndres_child(window, PROF_CLOSE), PButCloseNfy);
    ndres_set_callback(ndres_child(window, PROF_EXPORT), S_ui_prof_ExportNfy);
    ndvgm_window_set_owner(window, owner);
    ndvgm_window_set_auto_dispose(window, 1);
    WIN_Init(window);
    zo_panel_place_size(window, 95, 95, 0, 60, 35);
    ui_plot_set_image_title(window, path);
    ui_profile_init(path, p1, window, p2);
    ndvgm_window_show(window);
}

// ---------------------------------------------------------------------------
// Surface-plot window

int S_ui_plot_CanvasNfy(ND_WIDGET canvas, int message) {
    if (message == NDMSG_DESTROY) free_user(canvas); // the box
    const int r = ndvgm_canvas_default(canvas, message);
    if (message != NDMSG_PAINT) return r;
    ND_WIDGET window = ndvgm_window_of(canvas);
    const auto* path = (const char*)ndvgm_get_user(window);
    auto* box = (int32_t*)ndvgm_get_user(canvas);
    if (!path || !box) return r;
    const int view = ndtkit_option_get_index(ndres_child(window, PLOT_VIEW));
    paint_plot(canvas, path, box, view >= 0 && view <= 3 ? view : 0);
    return r;
}

int S_ui_plot_ViewNfy(ND_WIDGET option, int message) {
    const int r = ndtkit_option_default(option, message);
    if (message == NDMSG_OPTION) ndvgm_redraw(ndres_child(ndvgm_window_of(option), PLOT_CANVAS), 1);
    return r;
}

int S_ui_plot_PrintNfy(ND_WIDGET button, int message) {
    const int r = ndtkit_button_default(button, message);
    if (message == NDMSG_ACTIVATE)
        print_widget(ndres_child(ndvgm_window_of(button), PLOT_CANVAS), s_plot_folder);
    return r;
}

int S_ui_plot_winNfy(ND_WIDGET window, int message) {
    // the path goes with the window, by whatever route it goes
    if (message == NDMSG_DESTROY) free_user(window);
    const int r = ndvgm_window_default(window, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) ndvgm_window_destroy(window);
    return r;
}

void ui_plot_activate(ND_WIDGET owner, const char* path, ND_POINT p1, ND_POINT p2,
                      const char* folder) {
    if (!path) return;
    const size_t len = std::strlen(path);
    auto* copy = (char*)kx_alloc_msg((long)len + 1);
    auto* box = (int32_t*)kx_alloc_msg(4 * (long)sizeof(int32_t));
    ND_WIDGET window = copy && box ? ndvgm_load_window("ui_plot", "ui_plot_win") : nullptr;
    if (!window) {
        kx_free(copy);
        kx_free(box);
        return;
    }
    std::memcpy(copy, path, len + 1);
    box[0] = p1.x, box[1] = p1.y, box[2] = p2.x, box[3] = p2.y;
    s_plot_folder = folder ? folder : "";
    ndres_set_callback(window, S_ui_plot_winNfy);
    ndres_set_callback(ndres_child(window, PLOT_PRINT), S_ui_plot_PrintNfy);
    ndres_set_callback(ndres_child(window, PLOT_VIEW), S_ui_plot_ViewNfy);
    ndres_set_callback(ndres_child(window, PLOT_CANVAS), S_ui_plot_CanvasNfy);
    ndres_set_callback(ndres_child(window, PLOT_CLOSE), PButCloseNfy);
    ndvgm_window_set_owner(window, owner);
    ndvgm_window_set_auto_dispose(window, 1);
    WIN_Init(window);
    zo_panel_place_size(window, 95, 100, 0, 50, 40);
    ui_plot_set_image_title(window, path);
    ND_WIDGET canvas = ndres_child(window, PLOT_CANVAS);
    ndvgm_set_background(canvas, ndvgm_color_white());
    ndvgm_set_foreground(canvas, ndvgm_color_black());
    ndvgm_set_user(window, copy);
    ndvgm_set_user(canvas, box);
    ndvgm_window_show(window);
}
