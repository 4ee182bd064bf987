// qt_fill.h - the outline fill of band and 2-D spot quantification: an
// outline of points is drawn into an empty grid window (cells 0 empty, 1 on
// the outline), the inside is flood-filled (2), and the non-empty cells are
// read out as runs of pixels, row by row.
#pragma once

#include "lanes/qt_win.h"

#include <cstdint>

enum { RUN_TABLE_MAX = 1024 };

// RUN_TABLE: the pixels inside an outline as runs, in window coordinates.
struct RUN_TABLE {
    int32_t count;                // runs held, 0 .. RUN_TABLE_MAX
    int32_t row[RUN_TABLE_MAX];   // window row of each run
    int32_t first[RUN_TABLE_MAX]; // first and last window column of each run
    int32_t last[RUN_TABLE_MAX];
};

// qt_perim_draw: marks with 1 the cells of grid on the closed polygon
// through the count points (window coordinates), edge by edge, each edge
// from the previous point (the last point before the first): one cell per
// step along the edge's longer axis, the other coordinate rounded
// (floor(v + 0.5), computed exactly); an edge's end point is drawn as the
// start of the next edge, and an edge of no length marks its one point.
// Cells outside the grid are skipped.
void qt_perim_draw(QT_WINDOW* grid, const int32_t* x, const int32_t* y, int count);

// qt_recur_fill: fills with 2 the run of empty cells of the row around the
// column, bounded by non-empty cells, and from every empty cell above and
// below that run goes on the same way (the 4-connected empty region of the
// seed); cells outside the grid count as non-empty. A run reaching more
// than size cells beyond its seed column is left unfilled. An explicit
// stack is kept, so large grids cannot exhaust the call stack. Returns the
// number of cells filled; box, when given, receives the first and last
// column and the first and last row filled (first above last when none).
long qt_recur_fill(QT_WINDOW* grid, int column, int row, int* box = nullptr);

// qt_get_runs: appends every maximal run of non-zero cells of the count
// cells of row (window row number) to the table while it holds fewer than
// RUN_TABLE_MAX runs. 1 when at least one run was added, else 0.
int qt_get_runs(const int32_t* cells, int count, int row, RUN_TABLE* runs);

// qt_fill_runs: empties the table, then collects the runs of start_row, of
// the rows above it up to the first row without runs, and of the rows below
// it up to the first row without runs. 1 when fewer than RUN_TABLE_MAX runs
// were collected; 0 when the table filled up (the outline had too many runs)
// or an argument is missing.
int qt_fill_runs(const QT_WINDOW* grid, int start_row, RUN_TABLE* runs);
