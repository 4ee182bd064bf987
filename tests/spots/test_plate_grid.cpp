// The arithmetic of a block of plates and of preset well names: the size
// checks (in 64 bits), the centres of a block from its three clicks, and
// the numbers a rack is named by.

#include "spots/plate_grid.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

TEST(PlateGrid, BlockChecksFlagEveryFailingRule) {
    struct Case {
        int rows, cols;
        unsigned bad;
    };
    const Case cases[] = {
        {2, 3, 0},
        {5, 10, 0},                               // 50: the largest block
        {5, 11, PG_TOO_MANY},                     // 55
        {1, 1, PG_TOO_FEW},                       // one plate is no block
        {1, 2, 0},                                // one row is
        {0, 3, PG_NO_ROWS | PG_TOO_FEW},          // rows 0
        {3, 0, PG_NO_COLUMNS | PG_TOO_FEW},       // columns 0
        {-2, -3, PG_NO_ROWS | PG_NO_COLUMNS},     // a positive product is still refused
        {INT_MAX, INT_MAX, PG_TOO_MANY},          // no overflow to a small count
        {65536, 65536, PG_TOO_MANY},              // 2^32 would wrap to 0 in 32 bits
        {-65536, 65536, PG_NO_ROWS | PG_TOO_FEW}, // nor to a negative one
    };
    for (const Case& c : cases)
        EXPECT_EQ(pg_block_check(c.rows, c.cols), c.bad) << c.rows << " x " << c.cols;
}

TEST(PlateGrid, ARowIsSpreadEvenlyAndRounded) {
    std::vector<PG_POINT> row(3);
    pg_spread_row({100, 100}, {301, 110}, 3, row.data());
    EXPECT_EQ(row[0].x, 100);
    EXPECT_EQ(row[1].x, 201); // 200.5 rounds up
    EXPECT_EQ(row[1].y, 105);
    EXPECT_EQ(row[2].x, 301);
    EXPECT_EQ(row[2].y, 110);
    // one column: only the first plate, the click moves nothing
    PG_POINT one{-1, -1};
    pg_spread_row({50, 60}, {400, 400}, 1, &one);
    EXPECT_EQ(one.x, 50);
    EXPECT_EQ(one.y, 60);
    // far apart at the edge of the coordinate range: no overflow
    std::vector<PG_POINT> wide(2);
    pg_spread_row({0, 0}, {INT_MAX, INT_MAX}, 2, wide.data());
    EXPECT_EQ(wide[1].x, INT_MAX);
}

// Row r is the top row moved r / (rows - 1) of the way to the bottom row's
// first plate; a slanted rack keeps its slant in every row.
TEST(PlateGrid, RowsFollowTheBottomClick) {
    const PG_POINT top[3] = {{100, 100}, {200, 104}, {300, 108}};
    std::vector<PG_POINT> all(9);
    pg_block_rows(top, 3, 3, {104, 301}, all.data());
    const PG_POINT want[9] = {{100, 100}, {200, 104}, {300, 108}, {102, 201}, {202, 205},
                              {302, 209}, {104, 301}, {204, 305}, {304, 309}};
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(all[(size_t)i].x, want[i].x) << i;
        EXPECT_EQ(all[(size_t)i].y, want[i].y) << i;
    }
    // one row: the top row only
    std::vector<PG_POINT> single(2, PG_POINT{-1, -1});
    pg_block_rows(top, 2, 1, {999, 999}, single.data());
    EXPECT_EQ(single[1].x, 200);
}

TEST(PlateGrid, PresetNamesNumberTheRackInThrees) {
    EXPECT_EQ(pg_preset_index("A3"), 0);
    EXPECT_EQ(pg_preset_index("D6"), 5);
    EXPECT_EQ(pg_preset_index("F12"), 11);
    for (const char* other : {"d6", "D6 ", "D", "", "A1"})
        EXPECT_EQ(pg_preset_index(other), -1) << other;
    EXPECT_EQ(pg_preset_index(nullptr), -1);
    const int64_t d6[9] = {4006, 4005, 4004, 5006, 5005, 5004, 6006, 6005, 6004};
    for (int k = 0; k < 9; k++)
        EXPECT_EQ(pg_preset_number(5, k), d6[k]) << k;
    const int64_t a3[7] = {1003, 1002, 1001, 2003, 2002, 2001, 3003};
    for (int k = 0; k < 7; k++)
        EXPECT_EQ(pg_preset_number(0, k), a3[k]) << k;
}

} // namespace
