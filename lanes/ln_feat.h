// ln_feat.h - the features of a lane profile: peaks (candidate bands),
// valleys (candidate background points) and the inflection points that
// bound each peak, kept in the lane's three sorted FEATURE lists, and the
// second-derivative filter that finds them. Band finding turns peaks into
// bands, the automatic baseline runs through valleys, and the band bound
// finder and width estimate filter their own cross-sections with the same
// kernels.
#pragma once

#include "lanes/ln_lane.h"

#include <cstdint>

// ln_find_node: looks key up in the sorted list of head. *before gets the
// last node whose feat.y is below key (head when none), *at the first node
// whose feat.y is key or more (null when none); either may be null. 1 when
// a node with feat.y == key exists, else 0; 0 with both outputs null for a
// null head.
int ln_find_node(FEATURE* head, int key, FEATURE** before, FEATURE** at);
// ln_add_node: inserts node at its sorted place by feat.y. 1 when
// inserted; 0 when its position is present already (or head or node is
// null): the list is unchanged and the node stays the caller's to free.
// label only names the list in the trace ("Peak", "Valley", ...).
int ln_add_node(FEATURE* head, FEATURE* node, const char* label);
// ln_del_node: unlinks the node whose feat.y is key and returns it with its
// next cleared, for the caller to free; null when there is none.
FEATURE* ln_del_node(FEATURE* head, int key);

// MT_2DF_KERNELS: the number of second-derivative kernels; kernel c has
// 2c + 3 taps.
enum { MT_2DF_KERNELS = 9, MT_2DF_MAX_TAPS = 19 };
// mt_2df_kernel: the taps of kernel c (0..8), 2c + 3 of them.
const int* mt_2df_kernel(int c);
// mt_2df_filter: the negated correlation of the count values of profile
// with the second-derivative kernel for an expected band length: kernel
// c = (2 x expected - 3) / 2 (integer division), 0 when negative, at most
// 8. With h = taps / 2, out[i] = -(sum over j of kernel[j] x profile[i - h
// + j]) for i = h .. count - h - 1, and the first and last h outputs are 0
// (saturated to the int32 range). A peak of the profile gives a positive
// output. 0, or -2 (out untouched) when count is below the kernel's taps.
int mt_2df_filter(int expected, int count, const int32_t* profile, int32_t* out);

// ln_detect_features: rebuilds the lane's peak, valley and inflection lists
// from its profile (data_values, num_data_values), with the thickness
// settings min_top_band_thick / min_bot_band_thick and the thresholds
// band_threshold / band_threshold2 of the lane. valley_cleanup (1) keeps
// only the valleys next to peaks; split (1) splits peaks whose inflection
// points lie far apart. Peaks carry the rounded expected band thickness at
// their position in band_fw. Returns 0; -1 when the profile is too short
// for its filter (or empty) or memory runs out, the lists then empty.
int ln_detect_features(LANE* lane, int valley_cleanup, int split);
// ln_select_peaks: keeps the lane's strongest peaks. A peak's height is its
// profile value minus the baseline value there (baseline values are made
// first when missing; none at all counts as 0); with T = pct_threshold x
// the largest height / 100 (truncated), every peak lower than T, and when
// max_detect > 0 every peak ranked max_detect or below in decreasing height
// (equal heights rank in increasing position), is deleted. Returns the
// number of peaks kept; -1 for a null lane.
int ln_select_peaks(LANE* lane);
// ln_slog_features: traces the numbers of peaks, valleys and inflection
// points of the lane under label.
void ln_slog_features(const LANE* lane, const char* label);
