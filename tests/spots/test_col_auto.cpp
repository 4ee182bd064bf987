// The automatic colony plate: the offsets file (which lines count, which
// image numbers an entry can have, which indexes find one), whether a
// plate fits a 1000 x 800 image, the sizes in millimetres, the centre and
// the area (the expected area is Python's math.pi * 300**2 * 0.1 * 0.1).

#include "spots/col_auto.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Each row parses one line into a freshly cleared table and expects the return value to be 1 for a
// line that counts and 0 for one that is refused.
TEST(ColOffsets, ALineCountsOnlyWithAllThreeNumbersAndAnImageFrom1To99) {
    const struct {
        const char* line;
        int taken;
        int32_t image, dx, dy;
    } rows[] = {
        {"3, 10, -5", 1, 3, 10, -5},
        {" \t7,1,+2", 1, 7, 1, 2},
        {"99, -1, -1 and a remark", 1, 99, -1, -1},
        {"1, 2147483647, -2147483648", 1, 1, 2147483647, -2147483647 - 1},
        {"# note", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"-3, 1, 1", 0, 0, 0, 0},
        {"0, 1, 1", 0, 0, 0, 0},
        {"100, 1, 1", 0, 0, 0, 0},
        {"4294967299, 1, 1", 0, 0, 0, 0}, // 3 once wrapped to 32 bits
        {"5, 10", 0, 0, 0, 0},
        {"5, 10,", 0, 0, 0, 0},
        {"5", 0, 0, 0, 0},
        {"5, x, 1", 0, 0, 0, 0},
        {"5, 1, 2147483648", 0, 0, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        COL_OFFSETS table;
        col_offsets_clear(&table);
        EXPECT_EQ(col_offsets_parse_line(r.line, &table), r.taken);
        // An accepted line is stored at the index equal to its image number, with that number
        // repeated in the entry; 0 there marks an unused entry. The whole table is scanned so that
        // a refused line such as "5, 10" cannot leave a half-filled entry 5 behind.
        for (int i = 0; i < COL_OFFSETS_SIZE; i++) {
            const COL_OFFSET& e = table.entry[i];
            if (r.taken && i == r.image) {
                EXPECT_EQ(e.image, r.image);
                EXPECT_EQ(e.dx, r.dx);
                EXPECT_EQ(e.dy, r.dy);
            } else {
                EXPECT_EQ(e.image, 0) << i;
            }
        }
    }
}

TEST(ColOffsets, TheFileGivesAMoveOnlyForTheImagesItNames) {
    TempDir dir;
    // The text mixes a CRLF ending, refused lines between good ones, leading blanks and a last
    // line without a newline. Reading still returns 1, so a refused line does not fail the file.
    write_file(dir.file("offsets.csv"),
               "3, 10, -5\r\n# note\n0, 7, 7\n100, 8, 8\n6, 1\n  12, -4, 9\n12, 2, 3");
    COL_OFFSETS table;
    ASSERT_EQ(col_offsets_read(dir.file("offsets.csv").c_str(), &table), 1);
    const struct {
        // The index is 64 bits wide, so the last row can ask for one that no 32-bit number holds.
        int64_t index;
        int found;
        int32_t dx, dy;
    } rows[] = {
        {3, 1, 10, -5},
        {12, 1, 2, 3}, // the later line wins
        {4, 0, 0, 0},
        {6, 0, 0, 0},
        {0, 0, 0, 0},
        {-1, 0, 0, 0},
        {100, 0, 0, 0},
        {120, 0, 0, 0},
        {(int64_t)1 << 40, 0, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        // Starting from 99 shows that a miss writes a zero move instead of leaving the caller's
        // values alone.
        int32_t dx = 99, dy = 99;
        EXPECT_EQ(col_offset_lookup(&table, r.index, &dx, &dy), r.found);
        EXPECT_EQ(dx, r.dx);
        EXPECT_EQ(dy, r.dy);
    }

    // a file that cannot be opened leaves no move from an earlier one
    EXPECT_EQ(col_offsets_read(dir.file("missing.csv").c_str(), &table), 0);
    int32_t dx, dy;
    EXPECT_EQ(col_offset_lookup(&table, 3, &dx, &dy), 0);
}

TEST(ColPlate, APlateFitsWhenBelowBothSidesAndAbove4PixelsRadius) {
    // Comparisons with NaN are false, so a plain "zero or less" check would let it through; it
    // needs a row of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        uint32_t size;
        int in_mm;
        double mmpp_x, mmpp_y;
        int fit;
    } rows[] = {
        {900, 0, 0.1, 0.1, COL_PLATE_TOO_BIG}, // not below the height 800
        {800, 0, 0.1, 0.1, COL_PLATE_TOO_BIG},
        {799, 0, 0.1, 0.1, COL_PLATE_OK},
        {9, 0, 0.1, 0.1, COL_PLATE_TOO_SMALL}, // radius 4
        {10, 0, 0.1, 0.1, COL_PLATE_OK},
        {10, 0, 0.0, 0.0, COL_PLATE_OK}, // pixels need no resolution
        {0, 0, 0.1, 0.1, COL_PLATE_BAD_SIZE},
        {60, 1, 0.1, 0.1, COL_PLATE_OK},         // 600 pixels
        {60, 1, 0.05, 0.15, COL_PLATE_OK},       // the mean pixel size
        {80, 1, 0.1, 0.1, COL_PLATE_TOO_BIG},    // 800 pixels
        {1, 1, 0.2, 0.2, COL_PLATE_TOO_SMALL},   // 5 pixels
        {1, 1, 0.1, 0.1, COL_PLATE_OK},          // 10 pixels
        {60, 1, 0.0, 0.0, COL_PLATE_BAD_SIZE},   // no resolution
        {60, 1, -0.1, -0.1, COL_PLATE_BAD_SIZE}, // a negative one
        {60, 1, 0.1, -0.1, COL_PLATE_BAD_SIZE},
        {60, 1, nan, 0.1, COL_PLATE_BAD_SIZE},
        {60, 1, inf, 0.1, COL_PLATE_BAD_SIZE},
        {4095, 1, 1e-300, 1e-300, COL_PLATE_TOO_BIG}, // beyond 32 bits of pixels
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.size << (r.in_mm ? " mm at " : " px at ") << r.mmpp_x
                                        << ", " << r.mmpp_y);
        // The size is a diameter, and the shorter side, 800, is what limits it. Millimetres are
        // divided by the mean of the two pixel sizes: 60 / ((0.05 + 0.15) / 2) = 600 pixels.
        EXPECT_EQ(col_plate_fit(r.size, r.in_mm, r.mmpp_x, r.mmpp_y, 1000, 800), r.fit);
    }
}

TEST(ColPlate, RadiusCentreAndAreaInPixelsAndMillimetres) {
    // The second argument is a power of ten applied to the first: 25 * 10^-3 = 0.025.
    EXPECT_DOUBLE_EQ(col_mm_per_pixel(1, -1), 0.1);
    EXPECT_DOUBLE_EQ(col_mm_per_pixel(25, -3), 0.025);

    // The radius is half the diameter in pixels, rounded to nearest: 3 mm at 0.4 is 7.5 pixels,
    // half of that 3.75, giving 4. A 9 pixel plate gets radius 5 here, yet col_plate_fit refuses
    // it as too small.
    const struct {
        uint32_t size;
        int in_mm;
        double mmpp;
        int ok;
        int32_t radius;
    } rows[] = {
        {60, 1, 0.1, 1, 300}, {10, 0, 0.1, 1, 5},  {9, 0, 0.0, 1, 5}, // 4.5 rounds up
        {3, 1, 0.4, 1, 4},    {60, 1, 0.0, 0, -7}, {60, 1, -0.1, 0, -7}, {0, 0, 0.1, 0, -7},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.size << " at " << r.mmpp);
        // The -7 must survive a failed call, which returns 0 and leaves the output untouched.
        int32_t radius = -7;
        EXPECT_EQ(col_plate_radius(r.size, r.in_mm, r.mmpp, r.mmpp, &radius), r.ok);
        EXPECT_EQ(radius, r.radius);
    }

    int32_t x, y;
    col_plate_centre(1000, 800, 0, 0, &x, &y);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, 400);
    col_plate_centre(1000, 800, 10, -5, &x, &y); // 10 right, 5 up
    EXPECT_EQ(x, 510);
    EXPECT_EQ(y, 395);
    // Odd sides put the middle on a half, which rounds up: 3.5 to 4 and 2.5 to 3.
    col_plate_centre(7, 5, 0, 0, &x, &y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 3);
    // 500 + INT32_MAX does not fit in 32 bits, so x stops at INT32_MAX; 400 + INT32_MIN does fit
    // and is kept exactly.
    col_plate_centre(1000, 800, INT32_MAX, INT32_MIN, &x, &y);
    EXPECT_EQ(x, INT32_MAX);
    EXPECT_EQ(y, 400 + INT32_MIN);

    EXPECT_NEAR(col_plate_area(300, 0.1, 0.1), 2827.4333882308147, 1e-9);
    // A pixel size of zero or infinity gives an area of exactly 0, not an infinite one.
    EXPECT_EQ(col_plate_area(300, 0.0, 0.1), 0.0);
    EXPECT_EQ(col_plate_area(300, std::numeric_limits<double>::infinity(), 0.1), 0.0);
}

} // namespace
