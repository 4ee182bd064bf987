// qt_fill.cpp - drawing an outline into a grid, filling its inside and
// reading the inside out as runs.
//
// The grid is a window with its own zero-filled rows (qt_copy_window), of
// the band's or spot's window size: up to several hundred cells a side, so
// the fill keeps its own stack of seed cells instead of recursing per run.
// The run table is fixed at 1024 runs; an outline with more is refused by
// the caller rather than measured in part.

#include "lanes/qt_fill.h"

#include "core/sl_code.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// floor_div: a / b rounded down, b > 0.
inline int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// mark: sets a grid cell to 1 when it lies in the grid.
inline void mark(QT_WINDOW* grid, int64_t x, int64_t y) {
    if (x >= 0 && y >= 0 && x < grid->size && y < grid->size) grid->rows[y][x] = 1;
}

struct Cell {
    int x, y;
};

} // namespace

void qt_perim_draw(QT_WINDOW* grid, const int32_t* x, const int32_t* y, int count) {
    SLOG("qt_perim_draw", SLOG_ENTRY, "grid %p, %d points", (void*)grid, count);
    if (!grid || !grid->rows || !x || !y || count < 1) return;
    for (int k = 0; k < count; k++) {
        const int p = k == 0 ? count - 1 : k - 1;
        const int64_t x0 = x[p], y0 = y[p];
        const int64_t dx = (int64_t)x[k] - x0, dy = (int64_t)y[k] - y0;
        const int64_t n = std::max(std::llabs(dx), std::llabs(dy));
        if (n == 0) {
            mark(grid, x0, y0);
            continue;
        }
        // v = v0 + t d / n, rounded as floor(v + 0.5) = floor((2 (v0 n + t d) + n) / 2n)
        for (int64_t t = 0; t < n; t++)
            mark(grid, floor_div(2 * (x0 * n + t * dx) + n, 2 * n),
                 floor_div(2 * (y0 * n + t * dy) + n, 2 * n));
    }
    SLOG("qt_perim_draw", SLOG_EXIT, " ");
}

long qt_recur_fill(QT_WINDOW* grid, int column, int row, int* box) {
    SLOG("qt_recur_fill", SLOG_ENTRY, "grid %p from %d %d", (void*)grid, column, row);
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1; // the box of the filled cells
    auto give_box = [&]() {
        if (!box) return;
        box[0] = x0;
        box[1] = x1;
        box[2] = y0;
        box[3] = y1;
    };
    if (!grid || !grid->rows) {
        give_box();
        return 0;
    }
    const int n = grid->size;
    long filled = 0;
    std::vector<Cell> stack;
    stack.push_back({column, row});
    while (!stack.empty()) {
        const Cell seed = stack.back();
        stack.pop_back();
        if (seed.y < 0 || seed.y >= n || seed.x < 0 || seed.x >= n) continue;
        int32_t* cells = grid->rows[seed.y];
        if (cells[seed.x] != 0) continue; // filled meanwhile, or marked
        int a = seed.x, b = seed.x;
        while (a > 0 && cells[a - 1] == 0)
            a--;
        while (b < n - 1 && cells[b + 1] == 0)
            b++;
        if (seed.x - a > n || b - seed.x > n) continue;
        for (int c = a; c <= b; c++)
            cells[c] = 2;
        if (filled == 0) {
            x0 = a;
            x1 = b;
            y0 = y1 = seed.y;
        } else {
            x0 = std::min(x0, a);
            x1 = std::max(x1, b);
            y0 = std::min(y0, seed.y);
            y1 = std::max(y1, seed.y);
        }
        filled += b - a + 1;
        // one seed for each stretch of empty cells above and below the run
        for (int dy = -1; dy <= 1; dy += 2) {
            const int r = seed.y + dy;
            if (r < 0 || r >= n) continue;
            const int32_t* next = grid->rows[r];
            for (int c = a; c <= b; c++) {
                if (next[c] == 0 && (c == a || next[c - 1] != 0)) stack.push_back({c, r});
            }
        }
    }
    give_box();
    SLOG("qt_recur_fill", SLOG_EXIT, "%ld cells", filled);
    return filled;
}

int qt_get_runs(const int32_t* cells, int count, int row, RUN_TABLE* runs) {
    if (!cells || !runs) return 0;
    int added = 0;
    int c = 0;
    while (c < count && runs->count < RUN_TABLE_MAX) {
        while (c < count && cells[c] == 0)
            c++;
        if (c >= count) break;
        const int first = c;
        while (c < count && cells[c] != 0)
            c++;
        runs->row[runs->count] = row;
        runs->first[runs->count] = first;
        runs->last[runs->count] = c - 1;
        runs->count++;
        added = 1;
    }
    return added;
}

int qt_fill_runs(const QT_WINDOW* grid, int start_row, RUN_TABLE* runs) {
    SLOG("qt_fill_runs", SLOG_ENTRY, "grid %p from row %d", (const void*)grid, start_row);
    if (!runs) return 0;
    runs->count = 0;
    if (!grid || !grid->rows) return 0;
    const int n = grid->size;
    if (start_row >= 0 && start_row < n) {
        qt_get_runs(grid->rows[start_row], n, start_row, runs);
        for (int r = start_row - 1; r >= 0; r--) {
            if (!qt_get_runs(grid->rows[r], n, r, runs)) break;
        }
        for (int r = start_row + 1; r < n; r++) {
            if (!qt_get_runs(grid->rows[r], n, r, runs)) break;
        }
    }
    const int ok = runs->count < RUN_TABLE_MAX;
    SLOG("qt_fill_runs", SLOG_EXIT, "%d runs, %d", runs->count, ok);
    return ok;
}
