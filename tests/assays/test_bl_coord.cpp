// Blot cell corners: stored corners win, otherwise the parallelogram of the
// grid, with neighbouring cells sharing their corners exactly; a cell's own
// corners as stored, or moved down into a strip composite.

#include "assays/bl_coord.h"
#include "calibration/std_list.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <cstdint>
#include <vector>

namespace {

using Corners = std::array<int, 8>; // ul x, y, ur x, y, lr x, y, ll x, y

int corners(const BLOT_HDR* h, const BLOT_CELL* cells, int i, Corners& c) {
    return bl_get_coords(h, cells, i, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
}

BLOT_HDR grid(int rows, int cols, int ulx, int uly, int urx, int ury, int llx, int lly) {
    BLOT_HDR h{};
    h.num_rows = rows;
    h.num_cols = cols;
    h.uleft_x = ulx;
    h.uleft_y = uly;
    h.uright_x = urx;
    h.uright_y = ury;
    h.lleft_x = llx;
    h.lleft_y = lly;
    h.lright_x = h.lright_y = -1; // plays no part
    return h;
}

} // namespace

TEST(BlotCorners, GridCells) {
    // 3 x 4 over (100, 50) .. (200, 80): cells 25 wide and 10 high
    BLOT_HDR h = grid(3, 4, 100, 50, 200, 50, 100, 80);
    std::vector<BLOT_CELL> cells(12);
    Corners c;
    EXPECT_EQ(corners(&h, cells.data(), 5, c), 0); // row 1, column 1
    EXPECT_EQ(c, (Corners{125, 60, 150, 60, 150, 70, 125, 70}));
    Corners right;
    corners(&h, cells.data(), 6, right);
    EXPECT_EQ(c[2], right[0]); // cell 5's upper right is cell 6's upper left
    EXPECT_EQ(c[3], right[1]);
    corners(&h, cells.data(), 11, c);
    EXPECT_EQ(c, (Corners{175, 70, 200, 70, 200, 80, 175, 80}));
}

TEST(BlotCorners, SkewedGridSharesCorners) {
    // a sheared, rotated grid with fractional steps: 7 x 3 cells
    BLOT_HDR h = grid(7, 3, 10, 20, 110, 33, 3, 121);
    std::vector<BLOT_CELL> cells(21);
    // each step: x (100 / 3, -7 / 7), y (13 / 3, 101 / 7); position (1, 1) is
    // 10 + R(33.33) + R(-1) = 42, 20 + R(4.33) + R(14.43) = 38
    Corners c;
    corners(&h, cells.data(), 0, c);
    EXPECT_EQ(c, (Corners{10, 20, 43, 24, 42, 38, 9, 34}));
    // every interior corner is the same point for the four cells around it
    for (int row = 0; row + 1 < 7; row++)
        for (int col = 0; col + 1 < 3; col++) {
            Corners a, b, d, e;
            corners(&h, cells.data(), row * 3 + col, a);
            corners(&h, cells.data(), row * 3 + col + 1, b);
            corners(&h, cells.data(), (row + 1) * 3 + col, d);
            corners(&h, cells.data(), (row + 1) * 3 + col + 1, e);
            EXPECT_EQ(a[4], b[6]); // lower right = right's lower left
            EXPECT_EQ(a[5], b[7]);
            EXPECT_EQ(a[4], d[2]); // = lower's upper right
            EXPECT_EQ(a[5], d[3]);
            EXPECT_EQ(a[4], e[0]); // = diagonal's upper left
            EXPECT_EQ(a[5], e[1]);
        }
}

TEST(BlotCorners, StoredCornersAndRefusals) {
    BLOT_HDR h = grid(2, 2, 0, 0, 100, 0, 0, 100);
    std::vector<BLOT_CELL> cells(4);
    cells[3].uleft_x = -1;
    cells[3].uright_x = 7; // one x above 0 is enough
    cells[3].uright_y = 8;
    cells[3].lleft_y = 9;
    Corners c;
    EXPECT_EQ(corners(&h, cells.data(), 3, c), 1);
    EXPECT_EQ(c, (Corners{-1, 0, 7, 8, 0, 0, 0, 9}));
    h.uleft_x = 500; // the header's corners no longer matter to this cell
    EXPECT_EQ(corners(&h, cells.data(), 3, c), 1);
    EXPECT_EQ(c[2], 7);
    // all x at 0 or below: computed
    cells[3].uright_x = 0;
    EXPECT_EQ(corners(&h, cells.data(), 3, c), 0);
    EXPECT_EQ(c[0], 500 - 200 - 250);

    Corners untouched{1, 2, 3, 4, 5, 6, 7, 8};
    for (int index : {-1, 4, 1000}) {
        c = untouched;
        EXPECT_EQ(corners(&h, cells.data(), index, c), 0) << index;
        EXPECT_EQ(c, untouched) << index;
    }
    EXPECT_EQ(corners(nullptr, cells.data(), 0, c), 0);
    EXPECT_EQ(corners(&h, nullptr, 0, c), 0);
    EXPECT_EQ(c, untouched);
    BLOT_HDR empty{};
    EXPECT_EQ(corners(&empty, cells.data(), 0, c), 0);
    EXPECT_EQ(c, untouched);
}

TEST(BlotCorners, CornersOfADamagedGridStayInRange) {
    // corners at the ends of the int range, as a damaged file may give them:
    // the lower-right corner lies beyond them and is held at the edge
    const int MIN = INT32_MIN, MAX = INT32_MAX;
    BLOT_HDR h = grid(1, 1, MIN, MAX, MAX, MIN, MAX, MAX);
    std::vector<BLOT_CELL> cells(1);
    Corners c;
    EXPECT_EQ(corners(&h, cells.data(), 0, c), 0);
    EXPECT_EQ(c, (Corners{MIN, MAX, MAX, MIN, MAX, MIN, MAX, MAX}));
    h = grid(1, 1, MAX, MIN, MIN, MIN, MIN, MIN);
    EXPECT_EQ(corners(&h, cells.data(), 0, c), 0);
    EXPECT_EQ(c[4], MIN);
}

TEST(BlotCorners, StoredCornersAsTheyAreOrMovedIntoAComposite) {
    BLOT_CELL cell{};
    cell.uleft_x = 10;
    cell.uleft_y = 20;
    cell.uright_x = 30;
    cell.uright_y = 21;
    cell.lright_x = 31;
    cell.lright_y = 40;
    cell.lleft_x = 0; // copied as stored, whatever it is
    cell.lleft_y = INT32_MAX - 10;
    Corners c{};
    auto get = [&](int shift) {
        zo_blot_cell_corners(&cell, shift, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
    };
    get(0);
    EXPECT_EQ(c, (Corners{10, 20, 30, 21, 31, 40, 0, INT32_MAX - 10}));
    // 25 white rows lie above each strip in a composite; a y at the end of
    // the range stays there
    get(1);
    EXPECT_EQ(c, (Corners{10, 45, 30, 46, 31, 65, 0, INT32_MAX}));
    // no cell: the outputs stay
    Corners before = c;
    zo_blot_cell_corners(nullptr, 0, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
    EXPECT_EQ(c, before);
}

TEST(BlotCellAt, BoxOfTheCornersRowMajor) {
    // 3 x 4 over (100, 50) .. (200, 80): cells 25 wide and 10 high
    BLOT_HDR h = grid(3, 4, 100, 50, 200, 50, 100, 80);
    std::vector<BLOT_CELL> cells(12);
    // cell 10 keeps corners of its own, far from where the grid puts it
    cells[10].uleft_x = 300, cells[10].uleft_y = 300, cells[10].uright_x = 320;
    cells[10].uright_y = 300, cells[10].lright_x = 320, cells[10].lright_y = 310;
    cells[10].lleft_x = 300, cells[10].lleft_y = 310;
    const struct {
        int x, y, index, row, col;
    } rows[] = {
        {100, 50, 0, 0, 0},    {124, 59, 0, 0, 0},
        {125, 55, 1, 0, 1}, // shared border: right cell
        {130, 60, 5, 1, 1},    {199, 79, 11, 2, 3},
        {310, 305, 10, 2, 2},  {160, 75, -1, -1, -1}, // where the grid would put cell 10
        {200, 55, -1, -1, -1}, {150, 80, -1, -1, -1},
        {99, 50, -1, -1, -1}, // outside
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << ", " << r.y);
        int index = 7, row = 7, col = 7;
        EXPECT_EQ(zo_blot_cell_at(r.x, r.y, &h, cells.data(), &index, &row, &col), r.index);
        EXPECT_EQ(index, r.index);
        EXPECT_EQ(row, r.row);
        EXPECT_EQ(col, r.col);
    }
    int index = 7, row = 7, col = 7;
    EXPECT_EQ(zo_blot_cell_at(130, 60, &h, nullptr, &index, &row, &col), -1);
    EXPECT_EQ(index + row + col, -3);
}

TEST(BlotCellNames, LinesBecomeNames) {
    BLOT_HDR h{};
    h.num_rows = 2;
    h.num_cols = 2;
    const std::string e_acute = "\xC3\x89";                                  // "É"
    const std::string two_byte_at_19 = std::string(18, 'a') + e_acute + "b"; // 19th byte mid-char
    const struct {
        const char* what;
        std::string text;
        int blank;
        const char* names[4];
        int named;
    } rows[] = {
        {"short file keeps the rest", "one\ntwo\n", 0, {"one", "two", "old", "old"}, 2},
        {"30 characters give 19",
         std::string(30, 'x') + "\n",
         0,
         {"xxxxxxxxxxxxxxxxxxx", "old", "old", "old"},
         1},
        {"blanking repeated names", "A\nA\nB\nB", 1, {"A", "", "B", ""}, 4},
        {"no blanking", "A\nA\nB\n", 0, {"A", "A", "B", "old"}, 3},
        {"CRLF ends and commas", "a,b\r\n\r\nc\r\nd", 0, {"a,b", "", "c", "d"}, 4},
        {"leading controls go, not letters",
         "\t\x01 x\n" + e_acute + "t\n",
         0,
         {" x", "\xC3\x89t", "old", "old"},
         2},
        {"cut on a character boundary",
         two_byte_at_19 + "\n",
         0,
         {"aaaaaaaaaaaaaaaaaa", "old", "old", "old"},
         1},
        // a byte that no continuation byte follows is no UTF-8 lead here
        // (a Latin-1 file's "\xC9" of "\xC9tude"): cut at 19, it stays
        {"a Latin-1 letter at byte 19 stays",
         std::string(18, 'a') + "\xC9tude\n",
         0,
         {"aaaaaaaaaaaaaaaaaa\xC9", "old", "old", "old"},
         1},
        {"more lines than cells", "1\n2\n3\n4\n5\n6\n", 0, {"1", "2", "3", "4"}, 4},
        {"empty file", "", 0, {"old", "old", "old", "old"}, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<BLOT_CELL> cells(4);
        for (BLOT_CELL& c : cells)
            std::snprintf(c.name, sizeof c.name, "old");
        EXPECT_EQ(bl_read_cell_names(r.text.data(), r.text.size(), &h, cells.data(), r.blank),
                  r.named);
        for (int i = 0; i < 4; i++)
            EXPECT_STREQ(cells[i].name, r.names[i]) << i;
    }
    EXPECT_EQ(bl_read_cell_names("a\n", 2, nullptr, nullptr, 0), 0);
}

TEST(BlotStandardPoint, EitherListAtExactlyThePoint) {
    STDLIST* a = std_new_list();
    STDLIST* b = std_new_list();
    MARKER m{};
    m.ix = 10, m.iy = 20;
    std_add_marker(a, &m);
    m.ix = 30, m.iy = 40;
    std_add_marker(b, &m);
    EXPECT_EQ(zo_blot_point_is_standard(10, 20, a, b), 1);
    EXPECT_EQ(zo_blot_point_is_standard(30, 40, a, b), 1);
    EXPECT_EQ(zo_blot_point_is_standard(30, 40, nullptr, b), 1);
    EXPECT_EQ(zo_blot_point_is_standard(10, 21, a, b), 0);
    EXPECT_EQ(zo_blot_point_is_standard(10, 20, nullptr, nullptr), 0);
    std_release_list(&a);
    std_release_list(&b);
}
