// ln_util.h - geometric queries on lanes and bands: where a lane's centre
// lies at a row, whether a point lies in a lane, which bands belong to a
// lane, the band nearest to a point or row, and a band's signal and
// background values from its lane's profile. Integer arithmetic unless said;
// "rounded" means floor(v + 0.5).
#pragma once

#include "calibration/std_list.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"

// ln_center_x: the middle of the lane's span at row y: with x the centre
// polyline's x at that row (the first point's x at or above the first point,
// the last point's x at or below the last point, otherwise interpolated on
// the first segment whose lower end has y >= the row, rounded; a segment with
// no change in y gives its upper x), the result is
// (left_width + right_width) / 2 + x - left_width. -1 for a null lane or a
// lane without centre points.
int ln_center_x(int y, const LANE* lane);
// ln_center_index: the index i >= 1 of the first centre point after the
// first whose y is at least the row (the lower end of the segment that
// holds the row); -1 for a null lane, fewer than 2 points or no such point.
int ln_center_index(int y, const LANE* lane);
// ln_xyinseg: 1 when y1 <= y <= y2 and xc - left <= x <= xc + right, xc
// being the segment's x at row y, rounded (a segment with y1 == y2 counts
// with slope 0, xc = x1); else 0.
int ln_xyinseg(int x, int y, int x1, int y1, int x2, int y2, int left, int right);
// ln_xyinlane: 1 when the point lies in a segment of consecutive centre
// points with the lane's widths; 0 for a null lane or fewer than 2 points.
int ln_xyinlane(int x, int y, const LANE* lane);
// ln_lanes_at: the number of lanes of the set of head that hold the point,
// with the first of them in *first when first is given (null when none);
// -1 for a null head.
int ln_lanes_at(int x, int y, LANE* head, LANE** first);
// ln_fdinlane: collects the bands of the list of band_head that lie in lane
// and pass filter (null: all) and, when lane_head is given, lie in exactly
// one lane of that set. Returns their number with a new array of them in
// *out sorted by increasing y (equal rows keep list order), freed by the
// caller with kx_free. With no band, or when the array cannot be allocated,
// *out is null and the result 0. -1 for a null lane or a null out.
int ln_fdinlane(SPOT* band_head, SPOT*** out, const LANE* lane, LANE* lane_head, SP_FILTER filter);
// sp_nearest_in_lane: among the bands of the lane (ln_fdinlane without
// filter), the one whose y is nearest to the row, scanned in increasing y
// and stopped as soon as the distance grows: of two equally near bands the
// upper one wins. Null when the lane has no band, or limit >= 0 and the
// distance exceeds limit.
SPOT* sp_nearest_in_lane(const LANE* lane, int y, int limit, SPOT* band_head);
// ln_std_band: the band of the lane that lies on the row of one standard
// value: list is the value's line across the image (its first marker's y
// and value say where to look). With xc the lane's centre x at the first
// marker's y, the markers nearest to (xc, value) in the plane of x and
// value left and right of xc give the row at xc (the line through both when
// they carry the same value, the y of the one found when only one is); the
// band nearest to (xc, row) closer than limit (sp_nearest) gives *x, *y and
// *found 1. Otherwise *found 0 and *x = *y = -1. Cleans a dirty list.
void ln_std_band(const LANE* lane, int* x, int* y, int limit, int* found, STDLIST* list,
                 SPOT* band_head);
// ln_set_spot_values: with i = the spot's y - the lane's first centre
// point's y, sets sig_dv = data_values[i], back_dv = baseline_values[i] when
// bckgrnd_type is non-zero, else 0, and raises sig_dv to back_dv when it is
// lower. Returns 1; 0 with the spot unchanged when the row lies outside the
// profile or an array it needs is missing.
int ln_set_spot_values(const LANE* lane, SPOT* spot);

// ln_baseline_values: rebuilds the lane's baseline values (one per data
// value) by linear interpolation between its baseline points.
void ln_baseline_values(LANE* lane);
