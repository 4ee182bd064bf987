// std_find.h - where standard values lie: the nearest-marker queries of the
// mouse handlers, the clean step and the curves, and the row at which a
// standard value lies at an image column (std_rect_find_loc), found along
// the lines of equal value or between the two standards lanes around the
// column.
//
// Queries that read marker order or links clean a dirty list first (so
// indices are valid only after the call); std_nearest_active does not.
// Values compare equal within 0.0001 unless said.
#pragma once

#include "calibration/std_list.h"

// STD_NEAREST_MAX: the most candidates std_find_nearest_markers returns.
constexpr int STD_NEAREST_MAX = 512;

// std_nearest_marker: the index of the marker nearest to (x, y) in the
// plane, the first of equal ones; only markers nearer than 999999999.99
// count. -1 for a null or empty list. Cleans a dirty list.
int std_nearest_marker(STDLIST* list, double x, double y);
// std_nearest_marker_int: the same on the integer positions (ix, iy) of
// blot standards. Cleans a dirty list.
int std_nearest_marker_int(STDLIST* list, int x, int y);
// std_nearest_active: the index of the active marker nearest to (x, y), the
// first of equal ones; -1 when there is none or its distance is not below
// limit. Does not clean: the indices are those of the list as it is.
int std_nearest_active(const STDLIST* list, double x, double y, double limit);
// std_find_nearest_markers: copies into out (room for n markers) the n
// candidates nearest to the query, nearest first (equal distances in list
// order), and returns how many. n is cut to STD_NEAREST_MAX. Candidates:
// side -1 only markers with x below x, side 1 only above, 0 all; lane
// non-zero only markers of that lane. The coordinate compared with c is
// value when by_value is 1, else y; the distance is |c - coordinate| with a
// lane, else the distance in the plane of (x, coordinate). Markers whose
// distance is not a number are no candidates. 0 when a work table cannot
// be allocated (reported). Cleans a dirty list.
int std_find_nearest_markers(STDLIST* list, double x, double c, int n, int lane, MARKER* out,
                             int side, int by_value);
// std_find_nearest_indices: std_find_nearest_markers giving the indices of
// the markers in the (clean) list instead of copies; out has room for n.
int std_find_nearest_indices(STDLIST* list, double x, double c, int n, int lane, int* out, int side,
                             int by_value);
// std_closest_lane_marker: the index of the marker nearest to column x
// (the first of equal ones) among those of a lane other than 0 and
// exclude_lane that holds at least two markers, on the side (as in
// std_find_nearest_markers). -1 when none. c is not used. Cleans a dirty
// list.
int std_closest_lane_marker(STDLIST* list, double x, double c, int exclude_lane, int side);
// std_find_lane_number: the lane in which value v is best located near
// column x: the lane whose pair of consecutive markers around v (or whose
// end marker, when v lies beyond the lane's markers) places v nearest to x;
// else the lane of the marker nearest in (x, value); -1 for none. Cleans a
// dirty list.
int std_find_lane_number(STDLIST* list, double x, double v);
// std_rect_fastfind_loc: the row of value v at column x along the markers
// carrying v: the y of one in lane (lane <= 0: std_find_lane_number), else
// the line through the nearest ones left and right of x, or through the two
// nearest on the one side there is. -STD_BIG_FLOAT when that cannot be
// done; *one_sided (may be null) is then 1 when v was found in a single
// marker on one side of x, else 0. Expects a clean list.
double std_rect_fastfind_loc(STDLIST* list, double x, double v, int lane, int* one_sided);
// std_rect_find_loc: the row at which value v lies at column x, using lane
// when it holds v (0: chosen): the fast search, then the line between the
// standards lanes around x. 0.0 when the list has no standards lane (a null
// or empty list too); -STD_BIG_FLOAT when the slow search fails or the
// list's method is not one of 0 to 4, 7, 8. Cleans a dirty list.
double std_rect_find_loc(STDLIST* list, double x, double v, int lane);
// std_inverse_linear: the position at which v lies on the line through
// (va, pa) and (vb, pb); (pa + pb) / 2 when |va - vb| <= 0.00001.
double std_inverse_linear(double pa, double pb, double va, double vb, double v);
