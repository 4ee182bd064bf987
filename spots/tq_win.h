// tq_win.h - the pixel windows of 2-D spot quantification, the fixed-point
// cosine and sine of the bound finders, and the radial cross-sections they
// search (also used by band bounds).
#pragma once

#include "lanes/qt_win.h"
#include "lanes/sp_make.h"

#include <cstdint>

// tq_spot_window: a window of large's size centred on the spot's x and y
// whose rows are borrowed from large; null when it does not fit inside
// large, large has no rows or memory runs out. Freed with qt_free_window.
QT_WINDOW* tq_spot_window(const SPOT* spot, QT_WINDOW* large);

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
