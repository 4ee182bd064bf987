// tq_mark.h - the geometry of a 2-D spot's outline shaped by hand, without
// the record or a window: the marked points thinned to the 36 of an
// outline, the test that points lie around a spot, the crossing of two
// marked axes, and the moves of a copied outline (where its centre may go
// so that it stays in the image, and the outline at a new centre).
//
// Points are image pixels (x, y); an outline is 36 x and 36 y values, a
// point missing when its x or y is -1. The marking commands (spots/ui)
// call these and then quantify the spot (tq_quant.h).
#pragma once

#include <cstdint>

constexpr int TQ_OUTLINE_POINTS = 36; // points of a spot's outline

// tq_mark_resample: the outline points of count marked points into out
// (room for 36): more than 36 are thinned evenly, point i of out being
// marked point floor(i x count / 36 + 0.5); 36 or fewer are copied as
// they are. Returns the number in out (0 for a count below 1).
int tq_mark_resample(const int32_t (*points)[2], int count, int32_t (*out)[2]);

// tq_mark_surrounds: 1 when the count points lie around (cx, cy): at least
// one left of it (a smaller x), one right, one above (a smaller y) and one
// below; else 0.
int tq_mark_surrounds(const int32_t (*points)[2], int count, int32_t cx, int32_t cy);

// Results of tq_mark_axes, each the number of the text that tells it.
enum : int {
    TQ_AXES_CROSS = 0,          // the axes cross within both of them
    TQ_AXES_NOT_AROUND = 79,    // the four points do not lie around the spot
    TQ_AXES_FIRST_UPRIGHT = 80, // the first axis (points 0, 1) lies in one column
    TQ_AXES_SECOND_LEVEL = 81,  // the second axis (points 2, 3) lies in one row
    TQ_AXES_APART = 82,         // the axes do not cross within both (parallel ones never do)
};

// tq_mark_axes: checks the axes of axis points P0..P3 (axes[2i], axes[2i +
// 1]) of the spot centred at (cx, cy), in this order: the points around
// the centre, P0 and P1 in different columns, P2 and P3 in different rows,
// the two lines not parallel, and their crossing within both segments
// (ends included). The crossing: with sA the slope of P0-P1 (0 when they
// share a row) and line P2-P3 of slope sB, or upright, x = round((P2.y -
// sB P2.x - t) / (sA - sB)) for t = P0.y - sA P0.x (P2.x for an upright
// P2-P3), y = P0.y when P0-P1 is level, else round(t + sA x); round(v) is
// floor(v + 0.5). TQ_AXES_CROSS with the crossing in *x, *y (may be null);
// else the failure, *x and *y untouched.
int tq_mark_axes(const int32_t axes[8], int32_t cx, int32_t cy, int32_t* x, int32_t* y);

// tq_mark_range: where the centre of a copied outline may go so that its
// present points stay inside an image of width x height pixels: for the
// outline bx, by (36 each) of a spot centred at (cx, cy), range[0] = cx -
// the least point x, range[1] = width - 1 - (the largest point x - cx),
// range[2] and range[3] the same along y. Without a present point the
// whole image: 0, width - 1, 0, height - 1.
void tq_mark_range(int32_t cx, int32_t cy, const int32_t* bx, const int32_t* by, int32_t width,
                   int32_t height, int32_t range[4]);

// tq_mark_translate: the present points of the outline bx, by (36 each)
// moved by (dx, dy), in outline order, into out (room for 36); missing
// points are left out. Returns the number of points.
int tq_mark_translate(const int32_t* bx, const int32_t* by, int64_t dx, int64_t dy,
                      int32_t (*out)[2]);
