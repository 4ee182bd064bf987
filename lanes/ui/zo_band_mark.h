// zo_band_mark.h - one band shaped by hand when band finding did not
// outline it well: its two axes marked by four clicks (state 13), its
// outline marked point by point (state 12), or the outline of a quantified
// template band copied to clicked positions in the lanes (state 14). The
// band is then quantified inside its new bounds and carries state 11
// (bounds marked by the user).
//
// The commands start each way; the Mark Axes, Mark Bounds and Copy Bounds
// panels enter the states and cancel on a close by the user; the 1-D mouse
// handlers (zo_band_mouse.h) pass the moves, presses and double clicks of
// the three states here. The work lives in the information record under
// the names the overlay painter reads: axes_band and axes_points (four
// points), mark_band, mark_points (up to 100 points and the next one) and
// num_mark_points, and for copies copy_band (the template), copy_bounds
// (its outline, moved with the pointer), copy_prev_x/_y (where the
// outline's centre is now), copy_anchors with copy_index (the positions
// recorded) and the limits copy_min_x .. copy_max_y that keep the outline
// in the image. GUI thread only.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

struct ZO_INFO;

// The start functions of the commands (which require bands found, and for
// axes and bounds exactly one selected band):
// zo_band_mark_axes: the first selected band becomes axes_band, no point
// marked, the Mark Axes panel opens (state 13).
void zo_band_mark_axes(ND_WIDGET main_window, ZO_INFO* info);
// zo_band_mark_bounds: the same for mark_band and the Mark Bounds panel
// (state 12).
void zo_band_mark_bounds(ND_WIDGET main_window, ZO_INFO* info);
// zo_band_copy_bounds: the first selected band becomes the template when
// it is quantified (ii above 0; else an alert, and nothing starts; without
// a selected band nothing starts either): its outline is taken, the limits
// of the outline's centre set, and the Copy Bounds panel opens (state 14).
void zo_band_copy_bounds(ND_WIDGET main_window, ZO_INFO* info);

// zo_band_mark_axes_done: the four axis points set the band's width, its
// extents left and right of its centre (at most 127 each) and its height,
// and the band is quantified in its lane with those bounds. 0; -1 with an
// alert, the band unchanged, when the points do not lie around the band,
// the first axis is vertical, the second horizontal, or the axes do not
// cross within both of them (parallel axes included).
int zo_band_mark_axes_done();
// zo_bands_mark_bounds_done: the marked points (thinned to 36 when there
// are more) become the band's outline and it is quantified inside them. 0;
// -1 with an alert for fewer than 3 points. Points that do not lie around
// the band give an alert and leave the band unchanged. Either way no band
// is marked any more.
int zo_bands_mark_bounds_done();
// zo_band_copy_bounds_done: the template's outline at every recorded
// position: the lane's nearest band there takes it when the outline lies
// around it, else a new band is made there; each is quantified inside the
// outline. A position in no lane is skipped. State 0.
void zo_band_copy_bounds_done();

// The cancels of the panels' closes by the user: nothing marked, no band in
// hand, the image repainted.
void zo_band_mark_axes_cancel(const char* caller);
void zo_band_mark_bounds_cancel();
void zo_band_copy_bounds_cancel();

// zo_band_bounds_extent: the height and width of mark_band: the span of the
// first num_mark_points points, each + 1. Nothing without a band or points.
void zo_band_bounds_extent(ZO_INFO* info, const int32_t points[][2]);

// The handlers of states 12, 13 and 14, at the event point (x, y).
void zo_band_mark_mousemove(ND_WIDGET area, ZO_INFO* info, int x, int y);
void zo_band_mark_mouseclick(ND_WIDGET area, ZO_INFO* info, int x, int y, int shift);
void zo_band_mark_doubleclick(ND_WIDGET area, ZO_INFO* info, int shift);
