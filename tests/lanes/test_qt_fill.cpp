// The outline fill: drawing a closed outline into a grid, flood-filling its
// inside, and reading the inside out as runs, with the run table's limit.

#include "lanes/qt_fill.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

// grid_text: the grid as one line of digits per row.
std::string grid_text(const QT_WINDOW* g) {
    std::string s;
    for (int r = 0; r < g->size; r++) {
        for (int c = 0; c < g->size; c++)
            s += (char)('0' + g->rows[r][c]);
        s += '\n';
    }
    return s;
}

// set_grid: sets the grid from lines of digits.
void set_grid(QT_WINDOW* g, const std::vector<std::string>& lines) {
    for (int r = 0; r < g->size; r++)
        for (int c = 0; c < g->size; c++)
            g->rows[r][c] = lines[(size_t)r][(size_t)c] - '0';
}

} // namespace

// Edges step one cell along their longer axis and round the other half up;
// each closing point is drawn once, and points off the grid are skipped.
TEST(OutlineFill, PerimeterDraw) {
    struct Case {
        std::vector<int32_t> x, y;
        const char* expected;
    } cases[] = {
        // a rectangle, corners given clockwise
        {{1, 5, 5, 1},
         {1, 1, 4, 4},
         "0000000\n0111110\n0100010\n0100010\n0111110\n0000000\n0000000\n"},
        // a shallow edge and its way back: y = t/2 rounds half up (0, 1, 1, 2)
        {{0, 4}, {0, 2}, "1000000\n0110000\n0001100\n0000000\n0000000\n0000000\n0000000\n"},
        // one point
        {{3}, {3}, "0000000\n0000000\n0000000\n0001000\n0000000\n0000000\n0000000\n"},
        // an outline reaching past the grid: its cells outside are skipped
        {{-2, 3, 3}, {3, 3, 9}, "0000000\n0000000\n0000000\n1111000\n0001000\n1001000\n0101000\n"},
    };
    for (const Case& c : cases) {
        QT_WINDOW* g = qt_alloc_window(3, 3, 7);
        qt_perim_draw(g, c.x.data(), c.y.data(), (int)c.x.size());
        EXPECT_EQ(grid_text(g), c.expected);
        qt_free_window(g);
    }
}

// The fill covers the 4-connected empty region of the seed and nothing
// else; a marked seed fills nothing. Checked against a plain breadth-first
// fill on random grids, and on a grid far larger than any call stack would
// take one call per run.
TEST(OutlineFill, FillIsTheSeedsRegion) {
    QT_WINDOW* g = qt_alloc_window(3, 3, 7);
    set_grid(g, {"0000000", "0111110", "0100010", "0101010", "0100010", "0111110", "0000000"});
    EXPECT_EQ(qt_recur_fill(g, 2, 2), 8);
    EXPECT_EQ(grid_text(g), "0000000\n0111110\n0122210\n0121210\n0122210\n0111110\n0000000\n");
    EXPECT_EQ(qt_recur_fill(g, 1, 1), 0); // on the outline
    EXPECT_EQ(qt_recur_fill(g, 9, 1), 0); // off the grid
    qt_free_window(g);

    std::mt19937 random(16);
    for (int trial = 0; trial < 20; trial++) {
        const int n = 31;
        QT_WINDOW* w = qt_alloc_window(15, 15, n);
        for (int r = 0; r < n; r++)
            for (int c = 0; c < n; c++)
                w->rows[r][c] = random() % 100 < 35 ? 1 : 0;
        const int sx = (int)(random() % n), sy = (int)(random() % n);
        // expected: breadth-first over empty 4-neighbours
        std::vector<int> want((size_t)(n * n));
        for (int r = 0; r < n; r++)
            for (int c = 0; c < n; c++)
                want[(size_t)(r * n + c)] = w->rows[r][c];
        long count = 0;
        if (want[(size_t)(sy * n + sx)] == 0) {
            std::deque<std::pair<int, int>> queue{{sx, sy}};
            want[(size_t)(sy * n + sx)] = 2;
            while (!queue.empty()) {
                auto [x, y] = queue.front();
                queue.pop_front();
                count++;
                const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
                for (int k = 0; k < 4; k++) {
                    int nx = x + dx[k], ny = y + dy[k];
                    if (nx < 0 || ny < 0 || nx >= n || ny >= n) continue;
                    if (want[(size_t)(ny * n + nx)] != 0) continue;
                    want[(size_t)(ny * n + nx)] = 2;
                    queue.push_back({nx, ny});
                }
            }
        }
        EXPECT_EQ(qt_recur_fill(w, sx, sy), count) << trial;
        for (int r = 0; r < n; r++)
            for (int c = 0; c < n; c++)
                ASSERT_EQ(w->rows[r][c], want[(size_t)(r * n + c)]) << trial;
        qt_free_window(w);
    }

    // a serpentine corridor: thousands of runs, one after the other
    const int n = 1201;
    QT_WINDOW* big = qt_alloc_window(600, 600, n);
    for (int r = 1; r < n; r += 2)
        for (int c = 0; c < n; c++)
            big->rows[r][c] = (r % 4 == 1) ? (c != n - 1) : (c != 0);
    const long empty = (long)n * n - (long)(n / 2) * (n - 1);
    EXPECT_EQ(qt_recur_fill(big, 0, 0), empty);
    EXPECT_EQ(big->rows[n - 1][0], 2);
    qt_free_window(big);
}

TEST(OutlineFill, Runs) {
    RUN_TABLE runs{};
    const int32_t row[] = {0, 1, 2, 0, 1, 1, 1, 0, 0, 2};
    EXPECT_EQ(qt_get_runs(row, 10, 7, &runs), 1);
    ASSERT_EQ(runs.count, 3);
    EXPECT_EQ(runs.row[0], 7);
    EXPECT_EQ(runs.first[0], 1);
    EXPECT_EQ(runs.last[0], 2);
    EXPECT_EQ(runs.first[1], 4);
    EXPECT_EQ(runs.last[1], 6);
    EXPECT_EQ(runs.first[2], 9);
    EXPECT_EQ(runs.last[2], 9);
    const int32_t none[] = {0, 0, 0};
    EXPECT_EQ(qt_get_runs(none, 3, 8, &runs), 0);
    EXPECT_EQ(runs.count, 3);
    runs.count = RUN_TABLE_MAX; // a full table takes no more
    EXPECT_EQ(qt_get_runs(row, 10, 9, &runs), 0);
    EXPECT_EQ(runs.count, RUN_TABLE_MAX);
}

// Runs are collected from the start row up to the first empty row above it
// and down to the first empty row below; what lies beyond an empty row is
// not part of the band.
TEST(OutlineFill, FillRunsFromTheStartRow) {
    QT_WINDOW* g = qt_alloc_window(3, 3, 7);
    set_grid(g, {"1100000", "0000000", "0011100", "0122210", "0011100", "0000000", "0000011"});
    RUN_TABLE runs{};
    runs.count = 5; // emptied first
    ASSERT_EQ(qt_fill_runs(g, 3, &runs), 1);
    ASSERT_EQ(runs.count, 3);
    const int rows[] = {3, 2, 4}, firsts[] = {1, 2, 2}, lasts[] = {5, 4, 4};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(runs.row[i], rows[i]);
        EXPECT_EQ(runs.first[i], firsts[i]);
        EXPECT_EQ(runs.last[i], lasts[i]);
    }
    qt_free_window(g);

    // comb grids: every other column marked gives one run per marked column
    struct Case {
        int size, marked_rows, ok, count;
    } cases[] = {
        {63, 33, 1, 1023},          // 31 runs a row: 1023 runs are still measured
        {63, 63, 0, RUN_TABLE_MAX}, // 1953 runs: the table fills up
        {65, 32, 0, RUN_TABLE_MAX}, // 32 runs a row: exactly 1024 runs
    };
    for (const Case& c : cases) {
        QT_WINDOW* comb = qt_alloc_window(c.size / 2, c.size / 2, c.size);
        for (int r = 0; r < c.marked_rows; r++)
            for (int k = 1; k < c.size; k += 2)
                comb->rows[r][k] = 1;
        EXPECT_EQ(qt_fill_runs(comb, 0, &runs), c.ok) << c.size << " " << c.marked_rows;
        EXPECT_EQ(runs.count, c.count) << c.size << " " << c.marked_rows;
        qt_free_window(comb);
    }
}
