// ln_prof.h - lane profiles and baselines. A lane's profile is one value per
// image row from its first centre point to its last: the mean of the pixels
// across the middle of the lane at that row, with isolated bright specks
// suppressed. The baseline is the background under it, kept as the lane's
// sorted list of baseline points (feat.y a profile position, feat.x the
// value there) and expanded into one value per profile position. Profiles
// hold the image's raw digital values; optical densities come only with
// quantification.
#pragma once

#include "lanes/ln_lane.h"

#include <cstdint>

// LN_PROFILE_STRIP: the rows of the image read at once while profiles load.
constexpr int LN_PROFILE_STRIP = 256;
// LN_SPIKE_HEIGHT: a speck rising more than this above its neighbours is
// suppressed (only 16-bit images can have one).
constexpr int LN_SPIKE_HEIGHT = 400;
constexpr int LN_SPIKE_REACH = 10; // rows each side of a speck

// ln_row_value: the value of one profile row from the k pixels gathered
// across the lane (in column order). k = 0: 0 and nothing else (the caller
// stores nothing). k = 1, 2: the pixel, or the mean of the two (integer
// division); spike height 0, spike-free value the value. k >= 3: the mean
// of the interior pixels (all but the first and last), rounded; the spike
// is the first interior pixel of the largest value and its height that
// value minus the mean (integer division) of its two neighbours; with w =
// k - 5, made odd upwards and at least 1, and c = max((w - 1) / 2, 1), the
// spike-free value is the rounded mean of the interior pixels more than c
// places from the spike, 0 when there are none. Rounded means floor(v +
// 0.5). Returns the value; *height and *spike_free are set when given.
int ln_row_value(const int32_t* pixels, int k, int* height, int* spike_free);

// ln_load_data_values: (re)makes the profile (data_values, num_data_values)
// of each of the count lanes from the native image at path. percent is the
// part of the lane width averaged across: N = floor(percent x (left_width +
// right_width + 1) / 100 + 0.5) pixels, gathered with one more on each side
// around the centre polyline's x at the row (on the segment ln_center_index
// finds; a one-point lane uses its point). Columns and rows outside the
// image are skipped: such a row keeps 0. A lane without centre points, or
// whose last centre y lies above its first, gets an empty profile (no
// array, num_data_values 0). The profile keeps one position per row from
// the first centre point, rows outside the image included; those rows are
// recorded in rows_above and rows_below (ln_profile_clip) and take no part
// in features, baselines or bands. The image is read in strips of
// LN_PROFILE_STRIP rows the full image wide, rows top first. A 16-bit
// speck more than LN_SPIKE_HEIGHT above its neighbours replaces the profile
// LN_SPIKE_REACH rows each side of it (those inside the image) by the values
// without the speck.
// When a profile's length changes the lane's baseline_values (sized for the
// old one) are freed; their readers make them again. 1 on success; 0 when
// the header cannot be read (lanes untouched), a work array or a profile
// cannot be allocated (a profile: reported with kx_dbg) or a strip cannot
// be read; the lanes then keep their new profiles as far as they were
// filled.
int ln_load_data_values(const char* path, LANE** lanes, int count, int percent);
// ln_free_data_values: frees the lane's profile; data_values null and
// num_data_values, rows_above and rows_below 0. Null accepted.
void ln_free_data_values(LANE* lane);
// ln_profile_clip: records which of the profile's positions lie outside an
// image of height rows (rows_above, rows_below), from the first centre
// point's row. For a profile read back from an analysis file, which does
// not carry them; ln_load_data_values sets them itself. Null accepted.
void ln_profile_clip(LANE* lane, int height);
// ln_profile_span: the profile positions that hold image rows, *first to
// *last; *first > *last when none does (or there is no profile).
void ln_profile_span(const LANE* lane, int* first, int* last);

// ln_baseline_values: (re)makes baseline_values, one per profile value,
// from the baseline list: the first point's value up to it, linear between
// points (floor(v1 + (i - p1) x (v2 - v1) / (p2 - p1) + 0.5) in double),
// the last point's value after it; all 0 without points. An empty profile
// gets none (null), and so does a lane whose array cannot be allocated.
void ln_baseline_values(LANE* lane);
// ln_baseline_at: the baseline at an image row, from the baseline list: p =
// row - the first centre point's y; a point at p gives its value, before
// the first point the first point's value, after the last the last's,
// between two points v1 + (v2 - v1) x (p - p1) / (p2 - p1) in 64-bit
// integers (product first, truncating division). 0 when bckgrnd_type is 0,
// the list is empty, the lane has no centre points or the result is
// negative; 0 for a null lane.
int ln_baseline_at(int row, const LANE* lane);
// ln_baseline_dval: the same baseline as a real number, the division not
// truncated: what a band's volume is measured above, so that the
// background under a band is not lowered by up to a grey level.
double ln_baseline_dval(int row, const LANE* lane);

// Baselines are made from the positions that hold image rows only
// (ln_profile_span); baseline_values run on flat past them.
//
// ln_auto_baselines: the automatic baseline of each of the count lanes:
// baseline values made when missing, features detected with the thresholds
// 3 and 0 (the lane's own put back after), then ln_correct_baseline. All of
// it runs on the profile in 8-bit grey levels (a 16-bit profile's values
// divided by 257, rounded), the scale of its thresholds and its angle; a
// 16-bit profile's baseline points then take the profile's own values, and
// the baseline values are made from them and lowered to the profile. An
// 8-bit profile and the same image at 16 bits (every pixel 257 times)
// give the same points with 257 times the values.
void ln_auto_baselines(LANE** lanes, int count);
// ln_correct_baseline: the lane's baseline list from its valley list by the
// slope rule, extended by ln_adjust_baseline and, when that added points,
// made once more by the slope rule from the adjusted positions (the
// baseline values stay those of the adjusted points); finally every
// baseline value above the profile is lowered to it.
void ln_correct_baseline(LANE* lane);
// ln_slope_baseline: rebuilds the lane's baseline list from the positions
// of the list of head: each position inside the profile is a candidate
// with the profile value there; candidates are taken in increasing value
// (equal values in increasing position), the first always, each further
// one when its absolute slope to the baseline points before and after it
// (0 where there is none) is below tan(max_angle degrees), computed as
// tan(max_angle x pi / 180). A slope is in 8-bit grey levels a row on every
// depth: the differences of a profile with a value above 255 (a 16-bit
// image's) count 1/257. Returns the number of baseline points; -1 when
// memory runs out (the list is then empty).
int ln_slope_baseline(LANE* lane, FEATURE* head);
// ln_adjust_baseline: adds baseline points until the baseline lies nowhere
// above the profile's lowest dips: repeatedly the baseline values are made
// again and, in every span between consecutive baseline points (the first
// from position 0, the last to the profile's end, the points themselves
// excluded), the position where profile - baseline is most negative (the
// first such on ties) becomes a point with the profile value there, until
// a pass adds nothing. The positions of the final list are put in the list
// of out_head (emptied first; may be null). 1 when a point was added, 0
// when not, -1 when memory ran out.
int ln_adjust_baseline(LANE* lane, FEATURE* out_head);
