// tq_win.h - the pixel windows of 2-D spot quantification, the fixed-point
// cosine and sine of the bound finders, and the radial cross-sections they
// search (also used by band bounds).
//
// A spot is quantified in a square window of image pixels around it, read
// through the image line cache: each window row counts one use of its
// image line, given back when the window is freed or loaded again, so a
// window holds one use of every line it covers and no more. Two windows
// persist between spots and commands and follow the spot being measured:
// the shared quantification window (tq_spot_load) and the marked-bounds
// window (tq_mark_load); a spot's own window borrows the rows of one of
// them. GUI thread only.
#pragma once

#include "imagefiles/io_head.h"
#include "lanes/qt_win.h"
#include "lanes/sp_make.h"
#include "spots/td_img.h"

#include <cstdint>

// The size both persisting windows remember before any spot set one.
enum { TQ_START_WINDOW_SIZE = 75, TQ_MIN_REMEMBERED_SIZE = 5 };

// tq_alloc_window: a window centred on (cx, cy) with its own size x size
// zero pixels, holding no image lines yet. Null for a size below 1 or when
// memory runs out.
QT_WINDOW* tq_alloc_window(int cx, int cy, int size);

// tq_free_window: frees the window (null accepted): one with its own rows
// that was loaded from cache gives back one use of every image line it
// covered; a window loaded from another cache, never loaded, or borrowing
// its rows gives back nothing. Returns null.
QT_WINDOW* tq_free_window(QT_WINDOW* window, const IMG_INFO* info, IMG_CACHE* cache);

// tq_copy_window: a new window of window's centre, size and covered
// rectangle with its own zero rows (a grid to draw into); it holds no image
// lines. Null for a null window or when memory runs out.
QT_WINDOW* tq_copy_window(const QT_WINDOW* window);

// tq_load_window: fills the window with the image square around its centre:
// first every pixel 0, then the part of the square inside the image copied
// (1- and 2-byte pixels alike), each row taken from the cache with one use
// of its line. A window loaded before gives back the lines of its previous
// rectangle (once the new ones are taken, so that a buffer holding lines of
// both stays loaded), so that it holds one use of each line it covers. The
// covered rectangle (x_left..x_right, y_top..y_bottom,
// empty when the square misses the image) is recorded. 1; 0 when a line
// cannot be read (its row stays 0) or an argument is missing.
int tq_load_window(QT_WINDOW* window, const IMG_INFO* info, IMG_CACHE* cache);

// tq_unload_window: gives back to cache the image lines the window holds
// (a window loaded from another cache gives back nothing); its pixels stay
// and it covers nothing until it is loaded again. A null window is ignored.
void tq_unload_window(QT_WINDOW* window, IMG_CACHE* cache);

// tq_window_size: the odd window size for quantifying a spot of width W and
// height H: with t the window table's value at max(6, H div 2, W div 2)
// (floor(v / 7) + 2 for v above 256) and c = 11, W + 2 (W div 10) + 2c + 2
// when W div 20 > t, else W + 4t + 2c + 2, with bit 0 set. -1 for a width
// of 0 or less.
int tq_window_size(const SPOT* spot);

// tq_window_table: the window table's value at v, 0 .. 256, and beyond it
// floor(v / 7) + 2 (v below 0 counts as 0).
int tq_window_table(int v);

// Results of the persisting windows' loads (QT_STATUS values of the spot).
enum : int {
    TQ_NO_WINDOW_SIZE = -85,  // the spot's width is 0
    TQ_NO_WINDOW = -83,       // no window could be allocated or read
    TQ_MARKED_TOO_LARGE = 85, // marked points reach over 256 pixels
};

// tq_spot_load: makes the shared quantification window ready for spot:
// a size of tq_window_size of 5 or more becomes the remembered size (a
// smaller one keeps it); a window of another size is replaced by one of
// the remembered size (the old one freed, its lines given back, once the
// new one is loaded); it is centred on the spot and loaded
// (tq_load_window). *shared receives it (it stays this
// module's). 0; TQ_NO_WINDOW_SIZE; TQ_NO_WINDOW when it cannot be made or
// read.
int tq_spot_load(IMG_CACHE* cache, QT_WINDOW** shared, const SPOT* spot, const IMG_INFO* info);

// tq_mark_load: the same for the marked-bounds window with the odd size
// the caller computed from the marked points (tq_size_from_points).
int tq_mark_load(IMG_CACHE* cache, QT_WINDOW** marked, const SPOT* spot, int size,
                 const IMG_INFO* info);

// tq_persisting_window: the shared (marked 0) or marked-bounds (marked 1)
// window, or null; it stays this module's.
QT_WINDOW* tq_persisting_window(int marked);

// tq_release_windows: frees both persisting windows, giving their lines
// back to cache (null: the cache they were loaded from is gone, nothing is
// given back), and sets their remembered sizes back to 75. For the end of
// an image's analysis and between tests; every spot result borrowing from
// them must have been freed before.
void tq_release_windows(IMG_CACHE* cache);

// tq_spot_window: a window of large's size centred on the spot's x and y
// whose rows are borrowed from large; null when it does not fit inside
// large, large has no rows or memory runs out. Freed with qt_free_window.
QT_WINDOW* tq_spot_window(const SPOT* spot, QT_WINDOW* large);

// mt_angle90: angle - 90 and angle + 90 degrees, each within 0..359.
// mt_angle60: the same with 60 degrees. Null outputs are skipped.
void mt_angle90(int angle, int* minus, int* plus);
void mt_angle60(int angle, int* minus, int* plus);

// mt_cossin: the cosine and the minus sine of angle (degrees, counter-
// clockwise from +x with y up the screen), both times 65536, from a
// 19-entry sine table in 5-degree steps: the angle is taken modulo 360 and
// rounded down to a multiple of 5. Minus sine because image rows grow
// downwards: (cos, -sin) / 65536 is the unit step along the ray in window
// coordinates. Null outputs are skipped.
void mt_cossin(int angle, int32_t* cosine, int32_t* minus_sine);

// qt_radial_xsec: count samples of window along the ray at angle from window
// point (x0, y0) into out: sample i lies at (x0 + i c, y0 + i s), c and s
// being mt_cossin's values / 65536. A sample whose fractional parts fx, fy
// satisfy fx < 0.1, or fy > 0.9, or fx > 0.9 and fy < 0.1 takes the nearest
// pixel (both coordinates rounded half up); any other takes the bilinear
// mean of its four pixels, truncated. Pixels are read with their
// coordinates clamped into the window. Then a running median of 5 with edge
// fill (counts of 5 or less stay unfiltered). Returns 0; -1 for a null
// window or out.
int qt_radial_xsec(int32_t* out, int angle, const QT_WINDOW* window, int x0, int y0, int count);

// qt_coordsradxsec: the samples of qt_radial_xsec with the window point
// each was read at (xs, ys; may be null): the rounded pixel when the
// nearest pixel is taken, the top-left pixel of the four when they are
// interpolated. The running median only when median is set. 0; -1 for a
// null window or out.
int qt_coordsradxsec(int32_t* out, int32_t* xs, int32_t* ys, int angle, const QT_WINDOW* window,
                     int x0, int y0, int count, int median);
