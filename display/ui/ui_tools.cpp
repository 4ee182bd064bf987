// ui_tools.cpp - the tools panel, window "ui_tools_win" of module
// "ui_tools" (see ui_tools.h): it turns the image area into a measuring
// tool for one drag (a line for a slice profile; a box for a surface plot,
// a histogram, a printed region or a crop), routes the image area's
// presses to the annotation editor while the palette is open, and owns the
// cursor read-out of the status line that every mouse handler of the image
// area uses.
//
// Children by index: 0 to 2 the instructions; 3 Cancel, shown in every
// mode but Crop; 4 Done, shown only in Crop mode.
//
// Module state (one instance, GUI thread only): the seven mode flags, the
// box (start and end) and the last drag point in image pixels, all -1
// after a reset; the tools window, the image-area widget and the owner; the
// caller's box callback; the folder offered for print files. At most one
// tools window exists: opening a mode closes the one before.
//
// The rubber band is drawn in the inverting colour, so drawing a figure
// again removes it; every figure drawn is drawn once more before the drag
// ends. Points are 32-bit all the way: a pointer far beyond the view stays
// beyond the image and is clamped to its edge by the read-out.

#include "display/ui/ui_tools.h"

#include "core/info/zo_init.h"
#include "core/mh_stat.h"
#include "core/sl_code.h"
#include "core/zo_panel.h"
#include "display/ih_drw.h"
#include "display/ih_image.h"
#include "display/ui/ui_hist.h"
#include "display/ui/ui_illed.h"
#include "display/ui/ui_plot.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_modal.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

enum { TW_CANCEL = 3, TW_DONE = 4 };

// The tool modes, each with its flag.
enum {
    MODE_SLICE = 0,
    MODE_SURFACE = 1,
    MODE_HISTOGRAM = 2,
    MODE_PRINT = 3,
    MODE_ANNOTATE = 4,
    MODE_CROP = 5,
    MODE_HM_HIST = 6,
    MODE_COUNT = 7,
};

// A drag shorter than this (pixels) ends a tool without a window.
constexpr int32_t MIN_DRAG = 5;

const char* const kTitles[MODE_COUNT] = {"Slice", "Surface Plot", "Histogram", "Print Image",
                                         "",      "Crop",         ""};

constexpr ND_POINT NO_POINT{-1, -1};

int s_flag[MODE_COUNT];
ND_POINT s_start = NO_POINT, s_end = NO_POINT, s_last = NO_POINT;
ND_WIDGET s_win = nullptr, s_view = nullptr, s_owner = nullptr;
UI_TOOLS_BOX_FN s_callback = nullptr;
std::string s_folder;
char s_title[32] = "";

// folder: the print folder for the windows the tools open, null when none
// was given.
const char* folder() {
    return s_folder.empty() ? nullptr : s_folder.c_str();
}

// tell_reset_box: the callback, once, with the reset box; then forgotten.
void tell_reset_box() {
    UI_TOOLS_BOX_FN cb = s_callback;
    s_callback = nullptr;
    if (!cb) return;
    ND_POINT a = NO_POINT, b = NO_POINT;
    cb(&a, &b);
}

// The rubber band of a drag: nothing, a line or a box from the start.
enum Figure { FIG_NONE, FIG_LINE, FIG_BOX };

Figure figure_of_modes() {
    if (s_flag[MODE_SURFACE] || s_flag[MODE_HISTOGRAM] || s_flag[MODE_PRINT] || s_flag[MODE_CROP])
        return FIG_BOX;
    if (s_flag[MODE_SLICE] && !s_flag[MODE_HM_HIST]) return FIG_LINE;
    return FIG_NONE;
}

void draw_figure(ND_WIDGET view, Figure f, ND_POINT a, ND_POINT b, const IH_IMAGE* img) {
    if (f == FIG_LINE) ih_draw_line(view, a.x, a.y, b.x, b.y, img);
    if (f == FIG_BOX) ih_draw_box(view, a.x, a.y, b.x, b.y, img);
}

// pointer_point: the pointer's image point during a drag, 32-bit.
ND_POINT pointer_point(ND_WIDGET view, const IH_IMAGE* img) {
    ND_POINT p;
    ndvgm_pointer_pos(view, &p);
    SAREA_SCROLL rec;
    ndtkit_sarea_get_scroll(view, &rec);
    return zo_image_point(p.x + rec.view.x, p.y + rec.view.y, img->zoom, img->res_factor);
}

// drag: follows the pointer from s_start until the button goes up, the
// rubber band drawn and removed; s_end is the last point, s_start when the
// pointer never moved.
void drag(IH_IMAGE* img, ND_WIDGET view, ND_WIDGET status) {
    const Figure fig = figure_of_modes();
    bool drawn = false;
    s_last = s_start;
    ndvgm_set_event_filter(zo_drag_filter);
    ndvgm_drag_begin(view);
    while (ndvgm_drag_continue(view)) {
        ND_POINT p = pointer_point(view, img);
        ui_tools_pixel_readout(img->icon, img, status, &p);
        if (fig != FIG_NONE) {
            ih_ann_color_config(view, DRAW_XOR, DRAW_NONE, PEN_1, 0);
            if (drawn) draw_figure(view, fig, s_start, s_last, img);
            draw_figure(view, fig, s_start, p, img);
            drawn = true;
        }
        s_last = p;
    }
    ndvgm_drag_end(view);
    s_end = s_last;
    // the last figure goes; Print Image keeps its box on show
    if (drawn && !s_flag[MODE_PRINT]) {
        ih_ann_color_config(view, DRAW_XOR, DRAW_NONE, PEN_1, 0);
        draw_figure(view, fig, s_start, s_end, img);
    }
}

// too_short: the drag spans fewer than MIN_DRAG pixels across (either) or
// both ways.
bool too_short(bool either) {
    const bool nx = std::abs(s_start.x - s_end.x) < MIN_DRAG;
    const bool ny = std::abs(s_start.y - s_end.y) < MIN_DRAG;
    return either ? (nx || ny) : (nx && ny);
}

void busy(ND_WIDGET view) {
    ndvgm_set_cursor_shape(view, ndvgm_cursor_by_index(ND_CURSOR_BUSY), ND_CURSOR_BUSY);
}

// crop: the box goes to the callback with the tools window out of the
// way; Crop stays on for the next drag.
void crop() {
    ND_POINT a = s_start, b = s_end;
    if (s_win) ndvgm_window_hide(s_win);
    if (s_callback) s_callback(&a, &b);
    if (s_win && ndvgm_window_is_alive(s_win)) ndvgm_window_show(s_win);
    ui_tools_reset();
    s_flag[MODE_CROP] = 1;
}

} // namespace

void ui_tools_reset() {
    for (int& f : s_flag)
        f = 0;
    s_start = s_end = s_last = NO_POINT;
}

int ui_tools_active() {
    for (int m = MODE_SLICE; m <= MODE_CROP; m++)
        if (s_flag[m]) return 1;
    return 0;
}

int ui_tools_printing() {
    return s_flag[MODE_PRINT];
}

int ui_tools_annotating() {
    return s_flag[MODE_ANNOTATE];
}

void ui_tools_activate(ND_WIDGET owner, ND_WIDGET view, int mode, UI_TOOLS_BOX_FN callback,
                       IH_IMAGE* image, const char* folder_text) {
    SLOG("ui_tools_activate", SLOG_ENTRY, "mode %d", mode);
    s_folder = folder_text ? folder_text : "";
    if (mode == MODE_ANNOTATE) {
        ui_illus_activate(owner, view, image);
        s_flag[MODE_ANNOTATE] = 1;
        return;
    }
    if (mode == MODE_HM_HIST) return;
    ui_tools_deactivate();
    ND_WIDGET win = ndvgm_load_window("ui_tools", "ui_tools_win");
    if (!win) {
        SLOG("ui_tools_activate", SLOG_ERROR, "no ui_tools_win in the resource file");
        return;
    }
    ndres_set_callback(win, S_ui_tools_winNfy);
    ndres_set_callback(ndres_child(win, TW_CANCEL), S_ui_tools_PBut3Nfy);
    ndres_set_callback(ndres_child(win, TW_DONE), S_ui_tools_PBut4Nfy);
    if (owner) ndvgm_window_set_owner(win, owner);
    ndvgm_window_set_auto_dispose(win, 1);
    WIN_Init(win);
    s_win = win;
    s_view = view;
    s_owner = owner;
    s_callback = callback;
    if (view)
        ndvgm_set_cursor_shape(view, ndvgm_cursor_by_index(ND_CURSOR_CROSSHAIR),
                               ND_CURSOR_CROSSHAIR);
    ndvgm_hide(ndres_child(win, TW_DONE));
    const bool known = mode >= MODE_SLICE && mode < MODE_COUNT;
    if (known) s_flag[mode] = 1;
    if (mode == MODE_CROP) {
        ndvgm_hide(ndres_child(win, TW_CANCEL));
        ndvgm_show(ndres_child(win, TW_DONE));
    }
    ndcore_strlcpy(s_title, known ? kTitles[mode] : "", sizeof s_title);
    SLOG("ui_tools_activate", SLOG_DETAIL4, "title <%s>", s_title);
    ndvgm_window_set_title(win, s_title);
    zo_panel_place(win, 95, 50, 0);
    ndvgm_window_show(win);
}

void ui_tools_HMhist_activate(ND_WIDGET owner, ND_WIDGET view, int mode, const char* folder_text) {
    SLOG("ui_tools_HMhist_activate", SLOG_ENTRY, "mode %d", mode);
    s_folder = folder_text ? folder_text : "";
    s_view = view;
    s_owner = owner;
    s_flag[MODE_HM_HIST] = 1;
    ui_hist_activate(owner, 1, "", s_start, s_end, folder());
}

void ui_tools_deactivate() {
    if (s_win) {
        ND_WIDGET win = s_win;
        ndvgm_window_destroy(win); // its close forgets it
        s_win = nullptr;
    }
    if (s_view) {
        ndvgm_reset_cursor(s_view);
        s_view = nullptr;
    }
    ui_illus_deactivate();
    ui_tools_reset();
    s_callback = nullptr;
}

void ui_tools_track_mouse(IH_IMAGE* img, ZO_INFO* info, ND_WIDGET view, ND_WIDGET status, int shift,
                          ND_POINT* point) {
    (void)shift;
    if (!img || !point || ndvgm_event_is_secondary()) return;
    ndvgm_set_focus(view);
    if (s_flag[MODE_ANNOTATE]) {
        ui_illus_mouse(img->icon, img, view, status, point);
        return;
    }
    s_start = *point;
    drag(img, view, status);
    SLOG("ui_tools_track_mouse", SLOG_DETAIL4, "(%d,%d)-(%d,%d)", s_start.x, s_start.y, s_end.x,
         s_end.y);
    const char* path = info ? info->img_path : "";
    const ND_POINT a = s_start, b = s_end;
    const bool line = s_flag[MODE_SLICE] != 0;
    if ((line || s_flag[MODE_SURFACE] || s_flag[MODE_HISTOGRAM]) && too_short(!line)) {
        ui_tools_deactivate();
        return;
    }
    if (s_flag[MODE_SLICE]) {
        busy(view);
        ui_prof_activate(s_owner, path, a, b, folder());
    } else if (s_flag[MODE_SURFACE]) {
        busy(view);
        ui_plot_activate(s_owner, path, a, b, folder());
    } else if (s_flag[MODE_HISTOGRAM]) {
        busy(view);
        ui_hist_activate(s_owner, 0, path, a, b, folder());
    } else if (s_flag[MODE_HM_HIST]) {
        busy(view);
        ui_hist_activate(s_owner, 1, path, a, b, folder());
    } else {
        if (s_flag[MODE_CROP]) crop();
        return; // Crop goes on; Print Image keeps its box
    }
    // one drag, one window
    ndvgm_reset_cursor(view);
    ui_tools_deactivate();
}

void ui_tools_pixel_readout(ND_PIXMAP icon, IH_IMAGE* img, ND_WIDGET status, ND_POINT* point) {
    (void)icon;
    if (!img || !point || !img->memory_image) return;
    int32_t w = 0, h = 0;
    ndvgm_image_get_size(img->memory_image, &w, &h);
    const double f = img->res_factor > 0 ? img->res_factor : 1.0;
    const int64_t W = (int64_t)(w * f), H = (int64_t)(h * f);
    bool clamped = false;
    if (point->x < 1) point->x = 1, clamped = true;
    if (point->y < 1) point->y = 1, clamped = true;
    if (point->x >= W - 1) point->x = (int32_t)(W - 2), clamped = true;
    if (point->y >= H - 1) point->y = (int32_t)(H - 2), clamped = true;
    if (clamped) return;
    if (s_flag[MODE_ANNOTATE]) ui_illus_track_point(img, point);
    // the pixel under the point; a point the image does not hold shows nothing
    const int64_t px = (int64_t)(point->x / f), py = (int64_t)(point->y / f);
    const uint8_t* pixels = static_cast<const uint8_t*>(ndvgm_image_pixels(img->memory_image));
    if (!pixels || px < 0 || py < 0 || px >= w || py >= h) return;
    long value;
    if (ndvgm_image_get_depth(img->memory_image) == 16) {
        const uint8_t* q = pixels + 2 * (py * w + px);
        value = q[0] | (q[1] << 8);
    } else {
        value = pixels[py * w + px];
    }
    mh_status_zoom(status, img->new_zoom, point->x, point->y, value);
}

int S_ui_tools_winNfy(ND_WIDGET window, int message) {
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) {
        ndvgm_window_destroy(window);
        return 0;
    }
    if (message == NDMSG_CLOSE) {
        ui_tools_reset();
        tell_reset_box();
        if (window == s_win) s_win = nullptr;
    }
    return ndvgm_window_default(window, message);
}

int S_ui_tools_PBut3Nfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    ui_tools_reset();
    tell_reset_box();
    ui_tools_deactivate();
    return 0;
}

int S_ui_tools_PBut4Nfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    ui_tools_reset();
    s_callback = nullptr;
    ui_tools_deactivate();
    return 0;
}
