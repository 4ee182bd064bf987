// The geometry of outlines marked by hand: thinning to 36 points, the
// around test, the crossing of two axes (with parallel and upright
// axes), and a copied outline's range and translation at the image's
// edges and at coordinates far beyond it.

#include "spots/tq_mark.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

namespace {

TEST(TqMark, ResampleTakesTheEvenlySpacedPoints) {
    for (int count : {1, 36, 37, 40, 100}) {
        SCOPED_TRACE(count);
        std::vector<std::array<int32_t, 2>> pts((size_t)count);
        for (int i = 0; i < count; i++)
            pts[(size_t)i] = {i, 1000 + i};
        int32_t out[36][2];
        const int n =
            tq_mark_resample(reinterpret_cast<const int32_t(*)[2]>(pts.data()), count, out);
        ASSERT_EQ(n, std::min(count, 36));
        for (int i = 0; i < n; i++) {
            // point i is marked point floor(i x count / 36 + 0.5), in doubles
            const int k = count <= 36 ? i : (int)std::floor(i * (double)count / 36 + 0.5);
            EXPECT_EQ(out[i][0], k) << i;
            EXPECT_EQ(out[i][1], 1000 + k) << i;
        }
    }
    int32_t out[36][2];
    EXPECT_EQ(tq_mark_resample(nullptr, 3, out), 0);
}

TEST(TqMark, SurroundsNeedsAPointOnEverySide) {
    struct Case {
        const char* what;
        std::vector<std::array<int32_t, 2>> pts;
        int want;
    } cases[] = {
        {"a diamond", {{0, 10}, {10, 0}, {20, 10}, {10, 20}}, 1},
        {"three points left of the centre", {{5, 0}, {5, 20}, {4, 10}}, 0},
        {"none below", {{0, 5}, {20, 5}, {10, 0}}, 0},
        {"on the centre's column and row only", {{10, 0}, {10, 20}, {0, 10}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tq_mark_surrounds(reinterpret_cast<const int32_t(*)[2]>(c.pts.data()),
                                    (int)c.pts.size(), 10, 10),
                  c.want)
            << c.what;
}

TEST(TqMark, AxesCrossOrSayWhyNot) {
    struct Case {
        const char* what;
        int32_t a[8];
        int want, x, y;
    } cases[] = {
        {"a level axis and an upright one", {0, 10, 20, 10, 10, 5, 10, 15}, TQ_AXES_CROSS, 10, 10},
        {"tilted axes", {0, 8, 20, 12, 8, 0, 12, 20}, TQ_AXES_CROSS, 10, 10},
        {"all four on one side", {0, 0, 5, 0, 0, 1, 1, 5}, TQ_AXES_NOT_AROUND, 0, 0},
        {"the first axis upright", {10, 0, 10, 20, 0, 10, 20, 12}, TQ_AXES_FIRST_UPRIGHT, 0, 0},
        {"the second axis level", {0, 9, 20, 11, 0, 12, 20, 12}, TQ_AXES_SECOND_LEVEL, 0, 0},
        // equal slopes: the crossing would divide by zero
        {"parallel axes", {0, 0, 20, 20, 0, 2, 20, 22}, TQ_AXES_APART, 0, 0},
        {"crossing outside the segments", {0, 10, 8, 10, 15, 0, 15, 20}, TQ_AXES_APART, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t x = -7, y = -7;
        EXPECT_EQ(tq_mark_axes(c.a, 10, 10, &x, &y), c.want) << c.what;
        if (c.want == TQ_AXES_CROSS) {
            EXPECT_EQ(x, c.x) << c.what;
            EXPECT_EQ(y, c.y) << c.what;
        } else {
            EXPECT_EQ(x, -7) << c.what;
        }
    }
    // coordinates far apart do not overflow
    const int32_t far[8] = {-2000000000, 0, 2000000000, 0, 0, -2000000000, 1, 2000000000};
    int32_t x = 0, y = 0;
    EXPECT_EQ(tq_mark_axes(far, 0, 0, &x, &y), TQ_AXES_CROSS);
    EXPECT_EQ(y, 0);
}

TEST(TqMark, CopiedOutlineStaysInTheImage) {
    // an outline reaching 3 left, 5 right, 2 above and 4 below its centre,
    // with missing points
    int32_t bx[36], by[36];
    for (int i = 0; i < 36; i++)
        bx[i] = by[i] = -1;
    const int32_t px[] = {47, 55, 50, 50}, py[] = {60, 60, 58, 64};
    for (int i = 0; i < 4; i++) {
        bx[3 * i] = px[i];
        by[3 * i] = py[i];
    }
    int32_t range[4];
    tq_mark_range(50, 60, bx, by, 100, 80, range);
    EXPECT_EQ(range[0], 3);
    EXPECT_EQ(range[1], 100 - 1 - 5);
    EXPECT_EQ(range[2], 2);
    EXPECT_EQ(range[3], 80 - 1 - 4);
    // at the extremes the outline touches the edges
    int32_t out[36][2];
    const int n = tq_mark_translate(bx, by, range[0] - 50, range[2] - 60, out);
    ASSERT_EQ(n, 4);
    int least_x = INT_MAX, least_y = INT_MAX;
    for (int i = 0; i < n; i++) {
        least_x = std::min(least_x, out[i][0]);
        least_y = std::min(least_y, out[i][1]);
    }
    EXPECT_EQ(least_x, 0);
    EXPECT_EQ(least_y, 0);
    // no present point: the whole image
    int32_t none[36];
    for (int32_t& v : none)
        v = -1;
    tq_mark_range(5, 5, none, none, 10, 20, range);
    EXPECT_EQ(range[1], 9);
    EXPECT_EQ(range[3], 19);
    // a move far beyond int32 is clamped, not wrapped
    EXPECT_EQ(tq_mark_translate(bx, by, (int64_t)INT_MAX * 4, 0, out), 4);
    EXPECT_EQ(out[0][0], INT_MAX);
}

} // namespace
