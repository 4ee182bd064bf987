// plate_grid.h - the arithmetic of plates laid out in rows and columns: the
// size check of a block, the centres of a block from its three clicks, and
// the numbers a rack of destination wells is named by from one preset name.
#pragma once

#include <cstdint>

// The largest and smallest block a user may lay out.
enum { PG_BLOCK_MAX = 50, PG_BLOCK_MIN = 2 };

// What pg_block_check finds wrong, as bits (0: the block may be drawn).
enum : unsigned {
    PG_NO_ROWS = 0x1,    // rows below 1
    PG_NO_COLUMNS = 0x2, // columns below 1
    PG_TOO_MANY = 0x4,   // rows x columns above PG_BLOCK_MAX
    PG_TOO_FEW = 0x8,    // rows x columns below PG_BLOCK_MIN
};

// pg_block_check: the checks of a rows x columns block, every failing one
// as a bit; the product is taken in 64 bits, so no count overflows.
unsigned pg_block_check(int rows, int cols);

struct PG_POINT {
    int x, y;
};

// pg_spread_row: n centres (n >= 1) from first to last, evenly spaced and
// rounded to the nearest pixel, into out (n entries); with n 1 only first.
void pg_spread_row(PG_POINT first, PG_POINT last, int n, PG_POINT* out);

// pg_block_rows: the rows 1 .. rows - 1 of a block from its top row (top,
// cols entries) and the centre of the bottom row's first plate: row r is
// the top row moved by r / (rows - 1) of the offset from top[0] to
// bottom_first, rounded. Fills out[r * cols + c] for r >= 1 (out holds rows
// x cols entries; the top row is copied into out[0 .. cols - 1]). Nothing
// moves with rows 1.
void pg_block_rows(const PG_POINT* top, int cols, int rows, PG_POINT bottom_first, PG_POINT* out);

// The twelve preset names of a rack of destination wells, each with the
// column and the row its numbering starts from.
struct PG_PRESET {
    const char* name;
    int column, row;
};
extern const PG_PRESET PG_PRESETS[12];

// pg_preset_index: the index of name among the presets (compared exactly,
// in table order), or -1.
int pg_preset_index(const char* name);

// pg_preset_number: the name (a number) of plate k (0-based, in list
// order) of a rack named after preset index: the plates go in threes,
// plate k getting (column - 2 + k div 3) x 1000 + row + 2 - (k mod 3).
int64_t pg_preset_number(int index, int k);
