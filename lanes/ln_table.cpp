// ln_table.cpp - the lane charts' tables (see ln_table.h).
//
// The tables are small (a profile table never holds more than
// LN_PROFILE_MAX_VALUES values), so each is made in one pass after one
// walk over the lanes to choose them and, for stacking, one pass over each
// lane's values for its range. Values are worked in 64 bits and stored
// clamped to int32, so a stack of many tall 16-bit curves cannot wrap.

#include "lanes/ln_table.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

int32_t clamp32(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max());
}

bool has_profile(const LANE* lane) {
    return lane->num_data_values > 0 && lane->data_values;
}

// value_at: the lane's value at position j, its last one past its end,
// less its baseline there when subtract is set (a lane without baseline
// values has none to subtract).
int64_t value_at(const LANE* lane, int j, int subtract) {
    const int i = std::min(j, lane->num_data_values - 1);
    int64_t v = lane->data_values[i];
    if (subtract && lane->baseline_values) v -= lane->baseline_values[i];
    return v;
}

// range: greatest - least + 8 of the lane's curve as plotted (before the
// raise).
int64_t range(const LANE* lane, int subtract) {
    int64_t lo = value_at(lane, 0, subtract), hi = lo;
    for (int j = 1; j < lane->num_data_values; j++) {
        const int64_t v = value_at(lane, j, subtract);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return hi - lo + 8;
}

} // namespace

void ln_table_free(LN_TABLE* table) {
    if (!table) return;
    kx_huge_free_msg(table->values);
    *table = LN_TABLE{};
}

int ln_axis_end(int n) {
    if (n <= 0) return 0;
    return n - (n + 9) % 10 + 9;
}

int ln_bkgd_table(const LANE* lane, LN_TABLE* out) {
    if (!out) return 0;
    *out = LN_TABLE{};
    if (!lane) return 0;
    out->columns = 3;
    if (!has_profile(lane)) return 1;
    const int n = lane->num_data_values;
    int32_t* v = (int32_t*)kx_huge_alloc_msg((long long)n * 3 * (long long)sizeof(int32_t));
    if (!v) {
        SLOG("ln_bkgd_table", SLOG_ERROR, "no memory for %d rows", n);
        out->columns = 0;
        return 0;
    }
    for (int i = 0; i < n; i++) {
        v[3 * i] = i;
        v[3 * i + 1] = lane->data_values[i];
        v[3 * i + 2] = lane->baseline_values ? lane->baseline_values[i] : 0;
    }
    out->values = v;
    out->rows = n;
    return 1;
}

int ln_profile_table(LANE* head, const LN_PROFILE_OPTS* opts, LN_PROFILE_TABLE* out) {
    *out = LN_PROFILE_TABLE{};
    // choose the lanes: in list order, while the table stays within its limit
    std::vector<LANE*> shown;
    int longest = 0;
    bool full = false;
    for (LANE* l = head->next_lane; l; l = l->next_lane) {
        if (!(l->f & LANE_SELECTED)) continue;
        if (!full && !has_profile(l)) {
            out->skipped++;
            continue;
        }
        const int len = std::max(longest, l->num_data_values);
        // the lanes taken with this one, and the position column
        if (!full && ((int64_t)shown.size() + 2) * len > LN_PROFILE_MAX_VALUES) full = true;
        if (full) {
            l->f &= ~LANE_SELECTED;
            out->dropped++;
            continue;
        }
        shown.push_back(l);
        longest = len;
    }
    if (out->dropped)
        SLOG("ln_profile_table", SLOG_DETAIL4, "%d lanes shown, %d deselected", (int)shown.size(),
             (int)out->dropped);
    if (shown.empty()) return 0;

    const int k = (int)shown.size();
    // the raise of each lane: the ranges of the lanes before it
    std::vector<int64_t> raise((size_t)k, 0);
    if (opts->stack && k > 1)
        for (int c = 1; c < k; c++)
            raise[(size_t)c] = raise[(size_t)c - 1] + range(shown[(size_t)c - 1], opts->subtract);

    const int columns = k + 1;
    int32_t* v =
        (int32_t*)kx_huge_alloc_msg((long long)longest * columns * (long long)sizeof(int32_t));
    LANE** lanes = (LANE**)kx_alloc_msg((long)(k * sizeof(LANE*)));
    if (!v || !lanes) {
        SLOG("ln_profile_table", SLOG_ERROR, "no memory for %d x %d values", longest, columns);
        kx_huge_free_msg(v);
        kx_free(lanes);
        return -1;
    }
    for (int j = 0; j < longest; j++) {
        int32_t* row = v + (size_t)j * (size_t)columns;
        row[0] = j;
        for (int c = 0; c < k; c++) {
            int64_t y = value_at(shown[(size_t)c], j, opts->subtract) + raise[(size_t)c];
            if (opts->invert) y = (int64_t)opts->max_value - y;
            if ((opts->log || opts->invert) && y == 0) y = 1;
            row[c + 1] = clamp32(y);
        }
    }
    std::copy(shown.begin(), shown.end(), lanes);
    out->table = LN_TABLE{v, longest, columns};
    out->lanes = k;
    out->shown = lanes;
    return k;
}

void ln_profile_table_free(LN_PROFILE_TABLE* t) {
    if (!t) return;
    ln_table_free(&t->table);
    kx_free(t->shown);
    *t = LN_PROFILE_TABLE{};
}
