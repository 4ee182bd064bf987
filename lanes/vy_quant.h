// vy_quant.h - band quantification: a band's integrated intensity and area
// from the pixels inside its outline, in optical density above its lane's
// baseline, scaled by the calibrated pixel size.
//
// The band commands read a lane's image strip (ln_rd_img), call vy_doquant
// (outline found by the system) or vy_mb_doquant (outline marked by the
// user) for each band, copy the result's image-coordinate bound points into
// the band on success, and release the result (vy_free_result) before the
// next band: a result's window borrows the rows of a shared band window
// that moves from band to band. The two shared windows (automatic and
// marked bounds) live in this module from the first quantification until
// vy_release_windows.
#pragma once

#include "calibration/ih_luval.h"
#include "imagefiles/io_head.h"
#include "lanes/ln_lane.h"
#include "lanes/qt_fill.h"
#include "lanes/qt_win.h"
#include "lanes/sp_make.h"
#include "lanes/vy_result.h"

#include <cstdint>

// LN_STRIP: the image strip of a lane, the source of its band windows.
struct LN_STRIP {
    uint8_t* pixels;      // rows top down, stride bytes apart, 16-bit samples
                          // little-endian; owned (ln_free_strip) unless view is set
    int32_t x_first;      // image columns of the first and last pixel of a row
    int32_t x_last;       //
    int32_t y_first;      // image rows of the first and last row
    int32_t y_last;       //
    int32_t bytes;        // bytes per pixel, 1 or 2
    int32_t pw_value;     // pixel width = pw_value x 10^pw_exp mm
    int32_t pw_exp;       //
    int32_t ph_value;     // pixel height = ph_value x 10^ph_exp mm
    int32_t ph_exp;       //
    int32_t stride;       // bytes from one row to the next; 0: (x_last - x_first + 1) x bytes
    int32_t image_width;  // the image's size (ln_rd_lanes; 0 when unknown)
    int32_t image_height; //
    uint8_t view;         // 1: the pixels are another strip's (ln_strip_view)
};

// ln_strip_stride: the bytes from one row of the strip to the next.
inline long ln_strip_stride(const LN_STRIP* strip) {
    return strip->stride > 0 ? strip->stride
                             : ((long)strip->x_last - strip->x_first + 1) * strip->bytes;
}

// The remembered size of both shared band windows before any band set one.
enum { VY_START_WINDOW_SIZE = 75 };

// ln_x_extent: over the lane's centre points, the largest x + right_width
// into *largest and the smallest x - left_width into *smallest (both 0 for
// a lane without centre points). Null outputs are skipped.
void ln_x_extent(const LANE* lane, int* largest, int* smallest);

// ln_rd_img: reads the part of the native image at path around the lane
// into strip. With the lane width w = left_width + right_width + 1: columns
// from the lane's smallest extent - w to its largest + w; rows, for row -1,
// from the first centre point's y - w to the last one's y + w, else from
// row - 2w to row + 2w; both clipped to the image (0 .. width - 1,
// 0 .. height - 1). The pixel size comes from info. 0; -1 when the lane has
// no centre points, info or path is missing, the file is not a native image,
// the rectangle lies outside the image or cannot be read (strip then holds
// no pixels). Whatever strip held before is not freed.
int ln_rd_img(const LANE* lane, LN_STRIP* strip, const IMG_INFO* info, const char* path, int row);

// ln_rd_lanes: reads at once the part of the native image at path that the
// strips of the count lanes cover (the box around their ln_rd_img
// rectangles of row -1), so that a command quantifying several lanes reads
// the file once and takes each lane's strip from it with ln_strip_view. The
// strip records the image's size. 0; -1 as ln_rd_img, also when no lane
// has centre points or the box holds more than limit bytes (the caller
// then reads lane by lane).
int ln_rd_lanes(LANE* const* lanes, int count, LN_STRIP* all, const IMG_INFO* info,
                const char* path, long long limit);
// ln_strip_view: the lane's strip, exactly as ln_rd_img reads it (row -1
// or a row), as a view into all (from ln_rd_lanes): no pixel is copied and
// freeing the view frees nothing. 0; -1 when the lane has no centre points
// or its rectangle is not inside all (the view then holds no pixels).
int ln_strip_view(const LANE* lane, const LN_STRIP* all, LN_STRIP* strip, int row);

// ln_free_strip: frees the strip's pixels (not those of a view) and clears
// the pointer (null accepted).
void ln_free_strip(LN_STRIP* strip);

// vy_band_window_size: the odd window size for quantifying the band from
// its width W, height H and band_fw f: -1 when W is below 1 or W / 2 is 257
// or more. With e the filter length of f and r the reach of max(f, H / 2,
// W / 14): W + 2e + 2 (2W / 20) + 2 when r < W / 20, else W + 4r + 2e + 2;
// bit 0 set.
int vy_band_window_size(const SPOT* band);

// vy_mb_windowsize: sets the band's width and height to twice the largest
// distance of the count points from its x (resp. y), plus 1, and returns the
// larger of the two with bit 0 set; -1 when limit is 1 and that exceeds 256.
int vy_mb_windowsize(SPOT* band, int count, const LN_POINT* points, int limit);

// vy_quantwin: makes *shared, the automatic band window, ready for the
// band: with reuse set, a window at least the band's size stays as it is;
// a window of the remembered size is moved to the band's centre and
// reloaded; any other is freed and one of the remembered size (the band's
// size when above 4) is made at the band's centre and loaded. 0;
// QT_NO_WINDOW_SIZE, QT_WINDOW_NOT_ALLOCATED or QT_WINDOW_NOT_LOADED.
int vy_quantwin(QT_WINDOW** shared, SPOT* band, const LN_STRIP* strip, int reuse);

// vy_band_width: estimates the band's width from a horizontal profile
// through the window's middle rows (n = min(size, width x 2.5 + 1) columns
// from size / 2 - n / 2, each the mean of the rows within min(size, 4 x
// height) / 2 of the middle): the extents left and right become width / 2;
// when the profile's valleys left and right of the centre lie in proportion
// (neither side more than three times the other), width and the extents
// follow the points where the profile rises 40 % from those valleys towards
// its centre value. The extents go to *left and *right (when given) as they
// are, and to the band's left_ext and right_ext clamped to a byte (at most
// 127). 1; 0 when memory runs out.
int vy_band_width(SPOT* band, const QT_WINDOW* window, int* left = nullptr, int* right = nullptr);

// vy_marked_bounds: copies the first min(count, 36) points into the result
// as bound points in image coordinates and in the coordinates of the
// result's own window, the rest -1; the result's centre column and row
// become the band's x and y in window coordinates. Returns count.
int vy_marked_bounds(SPOT* band, VY_RESULT* result, int count, const LN_POINT* points);

// vy_spotstats: the band's ii (sum over the runs' pixels of their optical
// density minus that of the lane's baseline at their row, ln_baseline_dval
// through ih_lookup_dval, negatives as 0)
// and area (the runs' pixel count), both times pw x ph. The runs are in the
// window's coordinates; only their pixels inside the window's extents (the
// part that holds the image) count. Returns the pixels counted.
long vy_spotstats(const QT_WINDOW* window, const RUN_TABLE* runs, SPOT* band, const LANE* lane,
                  const IMGINTINFO* lookup, double pw, double ph);

// vy_GetII: measures the band inside the bound points of its result: unless
// skip_check, the bound check (vy_check_bounds) must pass; the outline is
// turned into runs (vy_fdarea); the band's centre must lie in the lane; the
// outline must hold a pixel of the image; then vy_spotstats. 1; 0 with the
// failure code in left_ext (63 when the centre is not in the lane,
// VY_INVALID_BOUNDS when no pixel of the outline is an image pixel) and ii
// and area as they were.
int vy_GetII(SPOT* band, const LANE* lane, int skip_check, const IMGINTINFO* lookup, double pw,
             double ph);

// vy_segment: finds the band's bounds (vy_FdBnds; find 0 keeps its stored
// bound points) and measures it (vy_GetII, checking the bounds only when
// find is set). 1; 0 with the code in left_ext.
int vy_segment(SPOT* band, const LANE* lane, const IMGINTINFO* lookup, double pw, double ph,
               int find);

// vy_doquant: quantifies the band with bounds found by the system (find 1)
// or its stored bound points (find 0): the band's width becomes the lane
// width (unless its bounds were marked), the shared window is placed, the
// width is estimated, a result is attached (released first when the band
// still holds one) and vy_segment measures it. The cross-sections lie at
// the estimated extents, as wide as they are; a band marked by hand that is
// not estimated takes its stored extents, or half its width where a stored
// extent is a failure code or clamped (127). 1; 0 with SPOT_QT_FAILED set
// in flags and the code in qt_status (window and width failures) or
// left_ext (bound and area failures), or no code when the band's own
// window cannot be attached. The result stays attached for the caller to
// read and release.
int vy_doquant(SPOT* band, const LANE* lane, const LN_STRIP* strip, const IMGINTINFO* lookup,
               int find);

// vy_mb_doquant: quantifies the band inside the count points the user
// marked (at most 36 are used), in the marked-bounds shared window. 1; 0
// with SPOT_QT_FAILED set (qt_status QT_MARKED_WINDOW_TOO_LARGE when the
// points reach 128 pixels or more from the band, no code when its own
// window cannot be attached).
int vy_mb_doquant(SPOT* band, const LANE* lane, int count, const LN_POINT* points,
                  const LN_STRIP* strip, const IMGINTINFO* lookup);

// vy_shared_window: the current automatic (marked 0) or marked-bounds
// (marked 1) shared window, or null; it stays this module's.
QT_WINDOW* vy_shared_window(int marked);

// vy_release_windows: frees both shared windows and sets their remembered
// sizes back to VY_START_WINDOW_SIZE; at the end of a run, and between
// tests. Every band result must have been released before.
void vy_release_windows();

// ln_slog_lane, ln_slog_lane_list, ln_slog_feat_list: write a lane (every
// field, its profile, baseline and point lists), every lane after a set's
// head, or a point list to the trace under the caller's name. They change
// nothing.
void ln_slog_lane(const char* caller, const LANE* lane);
void ln_slog_lane_list(const char* caller, const LANE* head);
void ln_slog_feat_list(const char* caller, const char* label, const FEATURE* head);
