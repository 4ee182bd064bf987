// plate_grid.cpp - block checks, block centres and preset well numbers.

#include "spots/plate_grid.h"

#include <cmath>
#include <cstring>

// Arithmetic on the arguments and this constant table, with no state kept between calls. A row
// from pg_spread_row can serve as the top row pg_block_rows moves down, and pg_preset_index yields
// the index pg_preset_number takes.
const PG_PRESET PG_PRESETS[12] = {
    {"A3", 3, 1}, {"A6", 6, 1},   {"A9", 9, 1}, {"A12", 12, 1}, {"D3", 3, 4}, {"D6", 6, 4},
    {"D9", 9, 4}, {"D12", 12, 4}, {"F3", 3, 6}, {"F6", 6, 6},   {"F9", 9, 6}, {"F12", 12, 6},
};

unsigned pg_block_check(int rows, int cols) {
    unsigned bad = 0;
    if (rows < 1) bad |= PG_NO_ROWS;
    if (cols < 1) bad |= PG_NO_COLUMNS;
    // Two negative counts give a positive product: -5 x -20 sets PG_TOO_MANY besides both count
    // bits.
    const int64_t n = (int64_t)rows * cols;
    if (n > PG_BLOCK_MAX) bad |= PG_TOO_MANY;
    if (n < PG_BLOCK_MIN) bad |= PG_TOO_FEW;
    return bad;
}

namespace {

// along: a + t (b - a), rounded half away from zero; in doubles, so no
// offset between two pixels overflows.
int along(int a, int b, double t) {
    return (int)std::lround(a + t * ((double)b - a));
}

} // namespace

void pg_spread_row(PG_POINT first, PG_POINT last, int n, PG_POINT* out) {
    if (n < 1 || !out) return;
    out[0] = first;
    // With n 1 the loop never runs, so n - 1 is no zero divisor.
    for (int c = 1; c < n; c++) {
        const double t = (double)c / (n - 1);
        out[c] = {along(first.x, last.x, t), along(first.y, last.y, t)};
    }
}

void pg_block_rows(const PG_POINT* top, int cols, int rows, PG_POINT bottom_first, PG_POINT* out) {
    if (!top || !out || cols < 1 || rows < 1) return;
    for (int c = 0; c < cols; c++)
        out[c] = top[c];
    const double dx = (double)bottom_first.x - top[0].x, dy = (double)bottom_first.y - top[0].y;
    // Each row is rounded from the top row, not the row above, so rounding errors do not add up.
    for (int r = 1; r < rows; r++) {
        const double t = (double)r / (rows - 1);
        for (int c = 0; c < cols; c++)
            out[r * cols + c] = {(int)std::lround(top[c].x + t * dx),
                                 (int)std::lround(top[c].y + t * dy)};
    }
}

int pg_preset_index(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < 12; i++)
        if (std::strcmp(name, PG_PRESETS[i].name) == 0) return i;
    return -1;
}

int64_t pg_preset_number(int index, int k) {
    if (index < 0 || index >= 12 || k < 0) return 0;
    const PG_PRESET& p = PG_PRESETS[index];
    // For A12 (column 12, row 1), k 0, 1, 2 give 10003, 10002, 10001; k 8 gives 12001, the
    // preset's own column and row.
    return ((int64_t)p.column - 2 + k / 3) * 1000 + p.row + 2 - (k % 3);
}
