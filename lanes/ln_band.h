// ln_band.h - band finding on lanes: one band per peak of a lane's profile,
// placed on the lane's centre at the peak's row and as thick as the
// distance between the peak's inflection points. When the lanes ask for it
// (LANE_SPLIT_BANDS), bands much thicker than the typical band of their
// part of the gel are split into bands of typical thickness, the typical
// thickness being a straight line of the most frequent band height against
// the row, fitted over windows of rows.
#pragma once

#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"

// SP_HEIGHT_MIN_BANDS: the bands a window needs before its height counts.
constexpr int SP_HEIGHT_MIN_BANDS = 30;

// ln_find_bands: replaces the bands of the count lanes in the list of head.
// Every lane gets baseline values when it has none; then, lane by lane in
// order, the lane's bands (ln_fdinlane) are deleted (their results
// released first) - all of them when first_row is negative, else those
// with first_row <= y <= last_row - and, when detect is set, new ones made
// (ln_lane_bands). When the first lane has LANE_SPLIT_BANDS, thick bands
// are split (over the lanes' rows when first_row is negative). Finally the
// peak, valley and inflection lists of every lane are emptied. Returns the
// number of bands made and split off; -1 when a window table cannot be
// allocated (the bands made so far stay).
int ln_find_bands(LANE** lanes, int count, int first_row, int last_row, SPOT* head, int detect);
// ln_lane_bands: features of the lane's profile (valley clean-up, split as
// the lane's LANE_SPLIT_BANDS; ln_select_peaks when max_detect > 0), then
// one new band per peak, numbered 1, 2, ... from the top and each put first
// in the list: y the peak's row, x the lane's centre there, rows from the
// last inflection point above the peak to the first at or below it (the
// profile's ends where there is none), band_fw the peak's, width
// left_width + right_width + 1, area height x width, sig_dv the profile and
// back_dv the baseline at the row (ln_baseline_at), sig_dv raised to
// back_dv. first_row is accepted and not used. Returns the number of bands
// made (0 for a lane without a profile).
int ln_lane_bands(LANE* lane, int first_row, SPOT* head);
// sp_band_height: the most frequent height (0..255; taller bands are not
// counted) of the bands whose y lies between rows a and b (inclusive,
// either order). Among equally frequent heights: the smallest when
// previous <= 0, else the largest not above previous, or the smallest when
// all are above it. 0 when no band lies there (or none has a counted
// height); -1 when fewer than min_count bands do.
int sp_band_height(SPOT* head, int a, int b, int min_count, int previous);
// mt_line_fit: ordinary least squares y = a + b x over count points: with
// x_m the mean of x, b = sum((x - x_m) y) / sum((x - x_m)^2) (0 when the
// x are all equal) and a = (sum y - b sum x) / count. Both 0 for no point.
void mt_line_fit(const double* x, const double* y, int count, double* a, double* b);
// sp_split_sensitivity: the split sensitivity e for the index k (the first
// lane's min_bot_band_thick): 1.4 + (1 - k) x 0.05 for k <= 0; 1.4, 1.1,
// 0.9, 0.85, 0.8, 0.75, 0.7, 0.65, 0.6, 0.55 for k = 1..10; 0.55 - (k - 10)
// x 0.05 for k = 11..20, and its value at 20 (0.05) above.
double sp_split_sensitivity(int index);
// sp_split_bands: splits every band of the list with r0 <= y <= r1 that is
// thick against the line: with H = max(2, y x slope + intercept) and m =
// (int)(height / (e x H)), at most height, a band with m > 1 keeps the
// first of m equal parts (height / m rows, moved up to their middle) and
// m - 1 new bands (number 0, same x, width and band_fw) follow below it,
// each put first in the list. Signal and background are read again from
// the first of the count lanes that holds the band (a row outside its
// profile reads nothing: the moved band keeps its values, a new one 0); a
// band in no lane is left as it is. Returns the number of bands added.
int sp_split_bands(SPOT* head, int r0, int r1, int index, double slope, double intercept,
                   LANE** lanes, int count);
