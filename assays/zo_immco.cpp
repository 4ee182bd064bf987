// zo_immco.cpp - IMMCO spacer strip arithmetic (see zo_immco.h). Columns
// are fixed arrays of IMMCO_COLUMN values; every search is bounded by
// them, so a strip taller than the arrays is cut to them, and one shorter
// reads 255 (an edge) right after its last line.

#include "assays/zo_immco.h"

#include "core/sl_code.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int PAD = 25; // white rows above the strip
constexpr int MIN_HEIGHT = 10;
constexpr int WIDEN = 4;
constexpr int EMPTY_MEAN = 60;
constexpr int MIN_LEVEL = 50;

const int32_t BLOTS_21[IMMCO_SECTIONS] = {2, 1, 1, 0, 0, 2, 2, 2, 2, 1, 2, 2, 2, 2};
const int32_t BLOTS_OTHER[IMMCO_SECTIONS] = {2, 1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2};

// level: the comparison level of a column around line index m +- h.
int level(const int32_t* v, int m, int h) {
    long sum = 0;
    int n = 0;
    for (int k = std::max(m - h, 0); k <= std::min(m + h, IMMCO_COLUMN - 1); k++, n++)
        sum += v[k];
    const int mean = n > 0 ? (int)std::floor((double)sum / n + 0.5) : EMPTY_MEAN;
    return std::max(MIN_LEVEL, (int)(mean * 1.3 + 0.5));
}

bool edge(int32_t value, int lvl) {
    return value > lvl || value >= IMMCO_EDGE_LEVEL;
}

// column_edges: a column's top (found index + 1) and bottom index.
void column_edges(const int32_t* v, int m, int lvl, int height, int* top, int* bottom) {
    *top = 2;
    for (int n = std::min(m, IMMCO_COLUMN - 1); n >= 0; n--)
        if (edge(v[n], lvl)) {
            *top = n + 1;
            break;
        }
    *bottom = height + PAD - 2;
    for (int n = std::max(m, 0); n <= std::min(height + PAD - 1, IMMCO_COLUMN - 1); n++)
        if (edge(v[n], lvl)) {
            *bottom = n;
            break;
        }
    if (*bottom < *top) std::swap(*top, *bottom);
}

} // namespace

int zo_immco_blots(int wells, int section) {
    if (section < 0 || section >= IMMCO_SECTIONS) return 0;
    return wells == 21 ? BLOTS_21[section] : BLOTS_OTHER[section];
}

void zo_elisa_immco_slices(int height, int left_x, const int32_t* left_values, int right_x,
                           const int32_t* right_values, int* top, int* bottom) {
    const int m = (int)std::floor(height / 2.0 + 0.5);
    const int h = height / 8;
    int tl = 2, bl = height + PAD - 2, tr = 2, br = height + PAD - 2;
    if (left_values) column_edges(left_values, m, level(left_values, m, h), height, &tl, &bl);
    if (right_values) column_edges(right_values, m, level(right_values, m, h), height, &tr, &br);
    int t = std::max(tl, tr) + 1;
    int b = std::min(bl, br);
    if (b - t < MIN_HEIGHT) {
        t -= WIDEN;
        b += WIDEN;
        SLOG("zo_elisa_immco_slices", SLOG_DETAIL4, "minimum hgt check, now %d to %d", t, b);
    }
    SLOG("zo_elisa_immco_slices", SLOG_DETAIL4, "columns %d, %d: T %d B %d", left_x, right_x, t, b);
    if (top) *top = t;
    if (bottom) *bottom = b;
}
