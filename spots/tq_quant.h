// tq_quant.h - quantifying a 2-D spot or a colony: its window loaded, its
// outline found (tq_bnds) or, for a faint spot, assumed an ellipse, the
// outline filled, and the filled pixels measured against the spot's
// background through the image's optical-density lookup: the integrated
// optical density (ii, the spot's volume), a Gaussian model of it (ii2),
// area, size, centroid offsets and pixel counts. The same machinery
// estimates the size of a spot placed by hand and measures a spot inside
// the outline the user marked.
//
// The commands quantify spot by spot: tq_quantify_spot (or tq_mbqnt)
// attaches a result, the caller copies its image bound points into the
// spot on success and frees it with tq_free_result, on failure too. A
// failed spot has SPOT_QT_FAILED set in its flags and keeps its earlier
// bounds and measurements; window failures leave their code in qt_status,
// outline failures theirs in left_ext (the x offset byte, as the analysis
// files store it). GUI thread only (the persisting windows of tq_win).
#pragma once

#include "calibration/ih_luval.h"
#include "imagefiles/io_head.h"
#include "lanes/qt_fill.h"
#include "lanes/qt_win.h"
#include "lanes/sp_make.h"
#include "spots/td_img.h"
#include "spots/tq_result.h"

#include <cstdint>

// Outline failures, in the spot's left_ext.
enum : int {
    TQ_INVALID_BOUNDS = -81, // the outline does not hold the centre column, or no point is set
    TQ_NO_GRID = -84,        // no working copy of the window
    TQ_TOO_MANY_RUNS = -86,  // the filled outline has RUN_TABLE_MAX runs or more
};

// Bits of SPOT flags this module sets or clears besides SPOT_QT_FAILED.
enum : uint32_t {
    TQ_MARKED_CLEAR_BIT = 0x10000000u, // cleared before a marked-bounds quantification
};

// TQ_OFFSET_OUTSIDE: the offset stored when the centroid lies outside
// -127..126 of the window's middle.
constexpr int TQ_OFFSET_OUTSIDE = 127;

// tq_mm_per_pixel: the pixel size in mm of info (resolution x 10^scale)
// along x and y.
void tq_mm_per_pixel(const IMG_INFO* info, double* mmpp_x, double* mmpp_y);

// tq_quantify_spot: quantifies spot: the shared window loaded at it
// (tq_spot_load), a result attached, the pixel size taken from info, and
// tq_bound_spot. 1; 0 with SPOT_QT_FAILED set when the window cannot be
// had (qt_status TQ_NO_WINDOW_SIZE or TQ_NO_WINDOW), the result cannot be
// made (qt_status TQ_NO_WINDOW), or the outline fails (tq_bound_spot). The
// result stays attached for the caller to read and free.
int tq_quantify_spot(SPOT* spot, const IMG_INFO* info, IMG_CACHE* cache, const IMGINTINFO* lookup,
                     int estimate);

// tq_bound_spot: the outline of spot in its attached result and, outside
// estimate mode, its measures: with S and B the optical densities of
// sig_dv and back_dv (B of 0 counts as 1), the ellipse of the spot's width
// and height (tq_ellipse_bounds) when S / B < 1.15, else the radial bounds
// (tq_FdBnds) checked for gaps; then tq_quant_spot. 1; 0 with
// SPOT_QT_FAILED set when the outline fails.
int tq_bound_spot(SPOT* spot, const IMGINTINFO* lookup, double mmpp_x, double mmpp_y,
                  const IMG_INFO* info, IMG_CACHE* cache, int estimate);

// tq_quant_spot: measures spot inside the outline of its result: the gap
// check when gap_check is set (tq_ckbnd), the fill (tq_area), the
// statistics (tq_stat) and the offset check (tq_check with 2). 1; 0 with
// the fill's code in left_ext (TQ_NO_GRID when the spot has no result),
// nothing else of the spot changed.
int tq_quant_spot(SPOT* spot, int gap_check, const IMGINTINFO* lookup, double mmpp_x, double mmpp_y,
                  const IMG_INFO* info, IMG_CACHE* cache);

// tq_ellipse_bounds: the result's 36 points on the ellipse of the spot's
// width W and height H around the result's centre (cx, cy): point i =
// (floor(cos(2 pi i / 36) W / 2 + 0.5) + cx, floor(sin(2 pi i / 36) H / 2 +
// 0.5) + cy) in window coordinates, plus the own window's top-left pixel in
// image coordinates.
void tq_ellipse_bounds(const SPOT* spot, TQ_RESULT* result);

// tq_ckbnd: when 5 or more consecutive points of the spot's result (in
// index order, not wrapping) are missing, the whole outline becomes the
// ellipse (tq_ellipse_bounds). 1 when it did, else 0.
int tq_ckbnd(SPOT* spot);

// tq_area: the pixels inside the outline of the spot's result as runs of
// window: every missing point takes the last present point before it (the
// first present one before that); the closed outline is drawn into a copy
// of the window and the column of the centre walked down: the first
// outline cell, the first unmarked cell after that stretch, the next
// outline cell (b the last row of the first stretch, c the first of the
// second). An unmarked centre above b or below c lies outside. The fill
// starts at the centre row, or at b + (c - b) div 2 when the centre row is
// not strictly between, and the runs are the outline and its filled inside
// (qt_fill_runs). 1; TQ_INVALID_BOUNDS when no point is set, the walk runs
// off the window or the centre lies outside; TQ_NO_GRID when the copy
// cannot be made; TQ_TOO_MANY_RUNS.
int tq_area(SPOT* spot, const QT_WINDOW* window, RUN_TABLE* runs, const IMG_INFO* info,
            IMG_CACHE* cache);

// tq_stat: the spot's measures from the runs of window (size n): with b =
// back_dv and d = OD(v) - OD(b) for each filled pixel v: ii = the sum of
// positive d x mmpp_x x mmpp_y; area = pixels x mmpp_x x mmpp_y;
// num_pixels, num_faint (d > 0 and v < (int)(1.05 b + 0.5)), num_back
// (d <= 0); width = the runs' columns spanned; height = the rows spanned by
// the runs holding the centre column (n div 2) strictly inside (by all runs
// when none does); left_ext and right_ext = the rounded mean filled column
// and row less n div 2 (TQ_OFFSET_OUTSIDE outside -127..126); ii2 = the
// Gaussian volume of the largest d (peak raw height h = v - b) with extents
// from the end values of the middle row (across) and of the top and bottom
// rows (down), 2.5 x width or height when the fall cannot be used, each at
// most 2.5 n, times mmpp_x x mmpp_y.
void tq_stat(const QT_WINDOW* window, const RUN_TABLE* runs, SPOT* spot, const IMGINTINFO* lookup,
             double mmpp_x, double mmpp_y);

// tq_check: when left_ext or right_ext lies beyond +-limit, right_ext
// becomes -round(sqrt(x^2 + y^2)) of the two offsets, -128 when that is
// beyond the byte.
void tq_check(SPOT* spot, int limit);

// tq_run_end_value: a raw window value of the runs of row: with use_limit,
// the value at the largest run column not beyond limit_column (when there
// is none, as without it); without, the smaller of the values at the row's
// leftmost run start and its rightmost run end. 0 when the row has no run.
int tq_run_end_value(const QT_WINDOW* window, const RUN_TABLE* runs, int row, int limit_column,
                     int use_limit);

// tq_gauss_integral: the volume of a Gaussian of peak p over the ellipse of
// extents a (down) and b (across), k standard deviations to each half
// extent: with A = a / 2, B = b / 2, s1 = A / k, the sum over u = 0, 0.25,
// ... < A of p exp(-(u / s1)^2 / 2) times the sum over w = 0, 0.25, ... < L
// (L = B sqrt(1 - u^2 / A^2), s2 = L / k) of exp(-((w + 0.125) / s2)^2 / 2)
// x 0.0625, times 4 (one quadrant, mirrored). 0 when A <= 0. The extents
// must be finite; the work grows with a x b.
double tq_gauss_integral(double a, double b, double p, int k);

// tq_estimate_size: the size and area of a spot placed by hand: one
// millimetre in pixels along each axis (1 / pixel size in double, within
// 1 .. the image's width or height) as its width and height; when the
// optical density of sig_dv is 1.2 times that of back_dv (of 0 counts as
// 1) or more, a quantification in estimate mode gives width = the radii at
// 180 + 0 degrees and height = those at 270 + 90 where at least 1 (the
// result then freed). The area is the inscribed ellipse, height x width x
// pi / 4 x the pixel area. 0.
int tq_estimate_size(SPOT* spot, const IMG_INFO* info, IMG_CACHE* cache, const IMGINTINFO* lookup);

// tq_size_from_points: the odd window size for the count marked points
// (points[i][0] x, points[i][1] y, image pixels) around the spot: width =
// 2 max(x - smallest point x, largest point x - x) + 1, height likewise;
// the larger, bit 0 set. Sets the spot's width and height and returns the
// size; -1 (the spot unchanged) above 256 or for no points.
int tq_size_from_points(SPOT* spot, int count, const int32_t (*points)[2]);

// tq_mbqnt: measures spot inside the count points the user marked: sized
// by tq_size_from_points (none, or above 256: qt_status
// TQ_MARKED_TOO_LARGE), the marked-bounds window loaded at it
// (tq_mark_load), flag bit 28 cleared, marked_word 65535, a result
// attached with the points (tq_mbbnd), measured without gap check. 1; 0
// with SPOT_QT_FAILED set. The result stays attached for the caller.
int tq_mbqnt(SPOT* spot, int count, const int32_t (*points)[2], const IMG_INFO* info,
             IMG_CACHE* cache, const IMGINTINFO* lookup);

// tq_mbbnd: the first min(count, 36) points become the result's bound
// points (image coordinates as given, window coordinates less the own
// window's top-left pixel), the others -1; the result's centre is the
// spot's centre in window coordinates. Returns count.
int tq_mbbnd(const SPOT* spot, TQ_RESULT* result, int count, const int32_t (*points)[2]);
