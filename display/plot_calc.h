// plot_calc.h - the arithmetic behind the line profile and the surface
// plot: sampling the grey levels along a line of a native image file,
// turning a box of pixels to one of the four views, and placing values on
// the surface plot's canvas. Pixels, sizes and points in, numbers out; the
// windows that chart and draw them call these.
//
// Every point is clamped into 0 .. size - 2 per coordinate before anything
// is read, the high limit first, so that an image one pixel wide or high
// still gives 0 rather than -1.
#pragma once

#include "imagefiles/io_tvx.h"
#include "platform/toolkit/ndtypes.h"

#include <cstdint>

enum {
    UI_PROF_MAX_SAMPLES = 8191, // longest profile, samples
    UI_PROF_SHORT = 1,          // ui_profile_sample: fewer than 2 samples
};

// ui_profile_clamp: p's coordinates into 0 .. size - 2 (high limit first).
void ui_profile_clamp(ND_POINT* p, IO_SIZE size);

// ui_profile_sample: the grey levels along the line p1 - p2 of the native
// image at path. Both points are first clamped in place (ui_profile_clamp),
// so the caller can title the chart with the points actually sampled. The
// line gives n = round(length) samples (at most UI_PROF_MAX_SAMPLES), always
// running from p1 towards p2 and stopping one pixel short of p2: sample j is
// (j, value) in *data, a block of 2 x n 32-bit values from kx_alloc_msg that
// the caller frees with kx_free. An axis-parallel line takes the pixels on
// it; any other line steps evenly along x and takes the pixel nearest the
// line at each step. Returns 0 with *data and *n set; UI_PROF_SHORT when
// the line gives fewer than 2 samples (nothing to chart; *data null, *n 0);
// -1 when the file cannot be queried or read or memory runs out (*data
// null, *n 0; the points are clamped when the file could be queried).
int ui_profile_sample(const char* path, ND_POINT* p1, ND_POINT* p2, int32_t** data, int* n);

// ui_plot_rotate: turns the w x h box of pixels (bits 8 or 16, packed, row
// by row) in place to view 1 (a quarter turn counter-clockwise), 2 (a half
// turn) or 3 (a quarter turn clockwise); for 1 and 3 *w and *h are swapped.
// View 0 leaves the box as it is. Returns 0, or -1 when view or bits is not
// one of those or the scratch copy cannot be allocated (the box untouched).
int ui_plot_rotate(void* pixels, int view, int bits, int32_t* w, int32_t* h);

// ui_plot_range: the smallest and largest value over rows 0 .. ny - 2 and
// columns 0 .. nx - 2 of the nx x ny box (the last row and column are not
// drawn), starting from the box's first pixel, so a box of one row or
// column still gets a range.
void ui_plot_range(const void* pixels, int bits, int32_t nx, int32_t ny, long* vmin, long* vmax);

// ui_plot_scales: the surface plot's scales for a canvas of width W and
// base line B, a box of nx x ny and a height range hmax: *sx = (nx + ny -
// 2) / (W - 80) and *sy = (hmax + ny) / (B - 80), pixels of the box per
// canvas pixel. Returns 0 when both are positive and finite; -1 when the
// canvas is too small or the box too thin to plot (only the title is
// drawn then).
int ui_plot_scales(int32_t W, int32_t B, int32_t nx, int32_t ny, long hmax, double* sx, double* sy);

// ui_plot_to_x: the canvas x of a value a on a scale starting at m with s
// units per canvas pixel: trunc((a - m) / s) + 40. ui_plot_to_y: the
// canvas y, B - trunc((a - m) / s) - 60. A quotient beyond the 32-bit range
// (a scale of 0 or not finite) is held at its limit, NaN at 0.
long ui_plot_to_x(long a, long m, double s);
long ui_plot_to_y(long a, long m, double s, long B);

// UI_PLOT_FRAME: what a paint of the surface plot draws from: the box as
// turned to its view, its height range and the canvas scales.
struct UI_PLOT_FRAME {
    ND_IMAGE image;  // the box, turned to the view; freed by ui_plot_frame_free
    int bits;        // 8 or 16
    int32_t nx, ny;  // columns and rows after the turn
    long vmin, vmax; // ui_plot_range of the turned box
    long hmax;       // vmax (8 bits) or vmax - vmin (16 bits): the tallest height
    long top;      // value at the top of the value axis: vmax + vmin + ny (8 bits), vmax + ny (16)
    int32_t base;  // the base line B = canvas height - 32
    double sx, sy; // ui_plot_scales; 0 when not drawable
    int drawable;  // 1 when the scales allow the rows, axes and labels; 0: title only
};

// ui_plot_frame: clamps box (x1, y1, x2, y2) in place into 0 .. size - 2 of
// the native image at path (high limit first), reads the box between its
// corners, turns it to view (0 .. 3, ui_plot_rotate) and fills *f for a
// canvas of width W and the given height. Returns 0 (f->image set, to be
// freed with ui_plot_frame_free), or -1 when the file cannot be queried or
// read, view is out of range or memory runs out (f->image null: nothing
// but the title is drawn).
int ui_plot_frame(const char* path, int32_t box[4], int view, int32_t W, int32_t height,
                  UI_PLOT_FRAME* f);

// ui_plot_frame_free: the frame's image; the frame is left empty.
void ui_plot_frame_free(UI_PLOT_FRAME* f);
