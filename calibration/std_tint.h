// std_tint.h - values of the 2-D standards: the value at a point on the
// plane through three standard markers, and the markers found or deleted
// by their integer position.
//
// The 2-D analysis takes the triangle of a standards network holding a
// spot (td_net.h), finds the markers at its three corners with
// std_find_marker_xy and asks std_tint_plane_value for the spot's
// molecular weight or isoelectric point.
#pragma once

#include "calibration/std_list.h"

// std_tint_plane_value: the value at (x, y) through the markers m1, m2, m3.
// The line from (x, y) through m3 meets the line m1-m2 at Q; the value at
// Q comes from m1 and m2, the result from m3 and Q, each by two-point
// interpolation along x (along y where the line is vertical). int_method 6
// interpolates on the logarithm of the values, 9 on their exponential,
// any other code linearly, which gives the plane through the three markers,
// inside the triangle or beyond it. Three equal values give that value.
// -STD_BIG_FLOAT when a marker is null, when the markers lie nearly in a
// line as seen from m1 (their directions within 2 degrees, or one line
// vertical and the other steeper than 100), when the line from (x, y) to
// every marker in turn runs nearly parallel to the side opposite (within 4
// degrees; a vertical line against one steeper than 100), or when an
// interpolation fails. Never NaN or infinite.
double std_tint_plane_value(double x, double y, const MARKER* m1, const MARKER* m2,
                            const MARKER* m3, int int_method);

// std_find_marker_xy: the first marker of the list, in list order, whose x
// and y truncated to integers are x and y; null when none is, or for a null
// list. The pointer is valid until the list next changes or is cleaned.
MARKER* std_find_marker_xy(STDLIST* list, int x, int y);

// std_del_marker_xy: deletes the first marker std_find_marker_xy finds
// (std_del_marker: the list is marked dirty and may shrink); nothing when
// none is. Returns 0.
int std_del_marker_xy(STDLIST* list, int x, int y);
