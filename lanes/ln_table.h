// ln_table.h - the tables the lane charts plot: one lane's profile beside
// its background (the background panel), and the profiles of the selected
// lanes side by side (the profile window). Tables are int32 rows of a
// position followed by one value per series, row by row, in a block of
// kx_huge_alloc_msg, so that a chart can be handed the block as it is
// (value type 3, 4 bytes a value). The panels own the tables they make and
// free them with ln_table_free; nothing here touches a window.
#pragma once

#include "lanes/ln_lane.h"

#include <cstdint>

// LN_PROFILE_MAX_VALUES: the most values (positions and lane values
// together) a profile table holds; lanes that would pass it are left out.
constexpr int LN_PROFILE_MAX_VALUES = 16383;

// LN_TABLE: rows x columns int32 values, row by row.
struct LN_TABLE {
    int32_t* values; // rows x columns, from kx_huge_alloc_msg; null when rows is 0
    int32_t rows;    // positions
    int32_t columns; // the position and one column per series
};

// ln_table_free: frees the table's values; the table is then empty. Null
// accepted.
void ln_table_free(LN_TABLE* table);

// ln_axis_end: n rounded up to a multiple of 10 (the end of a chart's x axis
// of n points, whose major step is 10); 0 for n <= 0.
int ln_axis_end(int n);

// ln_bkgd_table: the background chart of lane into *out: one row per
// profile position i of (i, data_values[i], baseline_values[i]), 3
// columns; a lane without baseline values has 0 there. A lane without a
// profile gives an empty table (no values, 0 rows). 1 on success; 0 for a
// null lane or out, and when the block cannot be allocated (reported by
// the allocator), *out then empty.
int ln_bkgd_table(const LANE* lane, LN_TABLE* out);

// LN_PROFILE_OPTS: the profile window's options.
struct LN_PROFILE_OPTS {
    int subtract;  // each value less its baseline value (none: 0)
    int stack;     // each curve raised above the ones before it (ignored for one lane)
    int log;       // values of 0 plotted as 1, for a logarithmic value axis
    int invert;    // values plotted as max_value - value (0 also becomes 1)
    int max_value; // the image's largest value: 255 for 8-bit images, 65535 for 16-bit
};

// LN_PROFILE_TABLE: the profile window's table and what it shows.
struct LN_PROFILE_TABLE {
    LN_TABLE table;  // rows = the longest profile shown, columns = 1 + lanes
    int32_t lanes;   // lanes shown
    LANE** shown;    // the lanes shown, in column order (kx_alloc_msg); null when none
    int32_t dropped; // selected lanes deselected because the table was full
    int32_t skipped; // selected lanes left out for having no profile (still selected)
};

// ln_profile_table: the table of the selected lanes (LANE_SELECTED) of the
// set of head, in list order, into *out. A selected lane without a profile
// is skipped (it stays selected). The others are taken while (lanes taken
// + 1) x (the longest profile taken) stays at most LN_PROFILE_MAX_VALUES;
// from the first lane that would pass it on, every remaining selected lane
// is deselected (counted in dropped): the caller refreshes what shows the
// selection. Then, for position j below the longest length, column 0 is j
// and lane k's column its value at j (its last value when it is shorter),
// less the baseline value there with subtract, plus its raise: with stack
// and more than one lane, the sum of the ranges (greatest - least + 8 of
// the values after subtraction) of the lanes before it. With invert a value
// v becomes max_value - v; with log or invert a 0 becomes 1. Returns the
// number of lanes shown (0 when none: an empty table); -1 when memory runs
// out (reported by the allocator; *out then empty, the deselections made).
// head and opts must not be null.
int ln_profile_table(LANE* head, const LN_PROFILE_OPTS* opts, LN_PROFILE_TABLE* out);

// ln_profile_table_free: frees the table and the array of lanes shown; the
// record is then empty. Null accepted.
void ln_profile_table_free(LN_PROFILE_TABLE* t);
