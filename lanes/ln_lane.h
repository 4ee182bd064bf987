// ln_lane.h - the lane records of the 1-D analysis: LANE, LANE_HDR and the
// FEATURE nodes of a lane's sorted point lists, with their constructors and
// destructors. The lane set is a list that begins with a head LANE carrying
// no data (`next_lane` is the first lane); each lane owns four FEATURE lists
// (baseline, peaks, valleys, inflection points), each with a head node whose
// point is (-1, -1). The queries on lanes are in lanes/ln_util.h.
#pragma once

#include "lanes/sp_make.h"

#include <cstdint>

// LN_POINT: an integer image point.
struct LN_POINT {
    int32_t x;
    int32_t y;
};

// FEATURE: a node of a sorted point list. After the head the nodes are kept
// in strictly increasing feat.y. Baseline: feat.y a profile position, feat.x
// the baseline value there; peaks, valleys, inflections: feat.y a profile
// position, band_fw a peak's expected band thickness (pixels).
struct FEATURE {
    LN_POINT feat;
    int32_t band_fw;
    FEATURE* next;
};

// LANE: one lane of the set (the head of the set is a LANE too).
struct LANE {
    char lane_name[22]; // NUL-terminated (21 characters and a spare byte)
    int32_t lane_number;
    int32_t num_base_ptrs;      // baseline points, recounted whenever the lane is stored
    FEATURE* base_ptrs;         // head of the baseline point list
    int32_t left_width;         // extent left of the centre line, pixels
    int32_t right_width;        // extent right of the centre line, pixels
    int32_t max_angle;          // band finding sets 30
    int32_t bckgrnd_type;       // 0: no background; non-zero: the baseline applies
    int32_t min_top_band_thick; // expected band thickness at the top of the lane
    int32_t min_bot_band_thick; // ... and at the bottom
    int32_t band_threshold;     // lower feature threshold
    int32_t band_threshold2;    // upper feature threshold (0: not used)
    int32_t lane_res;           // reserved, copied with the lane
    int32_t num_center_points;
    LN_POINT* center_coords; // the centre polyline, in increasing y
    int32_t num_data_values;
    int32_t* data_values;     // the profile, one value per row from the first centre point
    int32_t* baseline_values; // the background under the profile, one per data value
    int32_t rows_above;       // profile positions above the image's first row, and
    int32_t rows_below;       // below its last: they hold 0 and take no part in
                              // features, baselines or bands (never stored; 0 for a
                              // profile not loaded from the image, see ln_profile_clip)
    FEATURE* peak;            // list heads of the profile features
    FEATURE* valley;
    FEATURE* infl_pt;
    int32_t lane_symbol;
    uint32_t f;            // LANE_SPLIT_BANDS, LANE_SELECTED
    int32_t max_detect;    // > 0: keep only this many of the strongest peaks
    int32_t pct_threshold; // percentage threshold of the peak selection
    int32_t tier_num;
    int32_t num_lane_chars;
    int32_t num_labeled_chars; // how many of them carry a label
    SP_CHAR** lane_chars;      // num_lane_chars owned entries
    char* old_lane_chars[10];  // lanes read from older blocks: ten owned 20-byte texts
    int32_t num_alleles;
    int32_t not_reported;
    double norm_ii;     // the lane's normalisation integrated intensity
    int32_t int_method; // STD_METHOD of the lane's standard curve
    void* lane_block;   // an owned block freed with the lane; null in a new lane
    LANE* next_lane;
};

// Bits of LANE `f`.
enum : uint32_t {
    LANE_SPLIT_BANDS = 0x1, // split thick bands into bands of the common height
    LANE_SELECTED = 0x2,    // sel_flag; never stored set
};

// LANE_HDR: the header of the lane set.
struct LANE_HDR {
    int32_t repeat_length;
    int32_t version_number; // 5 when written
    int32_t num_lanes;      // recounted from the list when written
    int32_t allele_size;
    int32_t num_tiers;
    uint32_t f; // bit 1 old_chars: the lanes carry the older characteristics
    int32_t dna_res_3;
    int32_t dna_res_4;
};

// ln_make_node: a FEATURE with feat (-1, -1), band_fw 0 and no next; null
// when memory runs out.
FEATURE* ln_make_node();
// ln_make_lane: a zero-filled LANE with four fresh list heads; null when any
// allocation fails (what was made is freed).
LANE* ln_make_lane();
// ln_free_features: frees every node after head and sets head's next to null
// (the head stays). Null accepted.
void ln_free_features(FEATURE* head);
// ln_free_lane: frees the lane with everything it owns: the four lists with
// their heads, the centre line, the profile and baseline values, the
// characteristic entries of both forms and the reserved block. Null accepted.
void ln_free_lane(LANE* lane);
// ln_free_lanes: frees every lane after head, then head. Null accepted.
void ln_free_lanes(LANE* head);
