// Band outlines: the reach table, crossings and bounds on filtered
// profiles, cross-section middles, the smoothing of sides and ends, the
// whole bound finder on synthetic bands, the bound check, and the outline
// fill into runs with its failure codes.

#include "core/kx_mem.h"
#include "core/mt_median.h"
#include "lanes/vy_bnds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// vertical_lane: a straight lane down column x from row 0 to row 5000.
LANE* vertical_lane(int x, int left, int right) {
    LANE* lane = ln_make_lane();
    lane->left_width = left;
    lane->right_width = right;
    lane->num_center_points = 2;
    lane->center_coords = (LN_POINT*)kx_alloc_msg(2 * (long)sizeof(LN_POINT));
    lane->center_coords[0] = {x, 0};
    lane->center_coords[1] = {x, 5000};
    return lane;
}

// Scene: a band centred in a shared window of size n at image point
// (cx, cy) whose pixels are pixel(window x, window y), with its result
// attached (own window borrowed from the shared one).
struct Scene {
    QT_WINDOW* shared;
    SPOT* band;
    VY_RESULT* result;
    LANE* lane;
    Scene(int n, int cx, int cy, const std::function<int32_t(int, int)>& pixel, int lane_half) {
        shared = qt_alloc_window(cx, cy, n);
        for (int r = 0; r < n; r++)
            for (int c = 0; c < n; c++)
                shared->rows[r][c] = pixel(c, r);
        band = sp_make_spot();
        band->x = cx;
        band->y = cy;
        result = vy_attach_result(band, shared);
        lane = vertical_lane(cx, lane_half, lane_half);
    }
    ~Scene() {
        vy_free_result(&band->result);
        sp_free_spot(band);
        ln_free_lane(lane);
        qt_free_window(shared);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
};

std::vector<int32_t> repeat(std::vector<int32_t> pattern, int times) {
    std::vector<int32_t> v;
    for (int i = 0; i < times; i++)
        v.insert(v.end(), pattern.begin(), pattern.end());
    return v;
}

} // namespace

TEST(BandBounds, Reach) {
    struct Case {
        int v, reach;
    } cases[] = {
        {-3, 1},
        {0, 1},
        {1, 2},
        {6, 2},
        {7, 3},
        {20, 4},
        {21, 5},
        {96, 15},
        {97, 16},
        {110, 16},
        {111, 17},
        {249, 37},
        {250, 38},
        {256, 38},
        // beyond the table: v / 7 + 2, meeting it at 257
        {257, 38},
        {258, 38},
        {265, 39},
        {700, 102},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vy_reach(c.v), c.reach) << c.v;
}

// Crossings are the last positive value before a non-positive run, with
// that run's depth; a leading non-positive run is kept apart and a
// positive run reaching the end is no crossing.
TEST(BandBounds, ZeroCrossings) {
    struct Case {
        std::vector<int32_t> profile;
        int64_t lead;
        std::vector<int32_t> positions;
        std::vector<int64_t> depths;
    } cases[] = {
        {{5, 3, 1, 9}, 0, {}, {}},                       // all positive
        {{0, -2, 5, 5, -1, -3, 4}, 1 + 3, {3}, {2 + 4}}, // starts non-positive
        {{5, 0, 3, -1, 2}, 0, {0, 2}, {1, 2}},           // crossing at the start
        {{3, 3, -5}, 0, {1}, {6}},                       // run to the end
        {{}, 0, {}, {}},                                 // empty
        {{-4}, 5, {}, {}},                               // one non-positive value
    };
    for (const Case& c : cases) {
        QT_CROSSINGS cr;
        const int n = qt_zero_crossings(c.profile.data(), (int)c.profile.size(), &cr);
        ASSERT_EQ(n, (int)c.positions.size());
        EXPECT_EQ(cr.lead_depth, c.lead);
        for (int k = 0; k < n; k++) {
            EXPECT_EQ(cr.position[k], c.positions[(size_t)k]);
            EXPECT_EQ(cr.depth[k], c.depths[(size_t)k]);
        }
    }
    // at most 64, and positions far past 255 are kept whole
    std::vector<int32_t> many = repeat({4, -1}, 100);
    QT_CROSSINGS cr;
    EXPECT_EQ(qt_zero_crossings(many.data(), (int)many.size(), &cr), QT_MAX_CROSSINGS);
    EXPECT_EQ(cr.position[63], 126);
    std::vector<int32_t> far(400, 7);
    far[300] = -9;
    EXPECT_EQ(qt_zero_crossings(far.data(), 400, &cr), 1);
    EXPECT_EQ(cr.position[0], 299);
}

// A bound is the crossing with a larger swing and a deeper run than any
// before it, within v + 2 R(v) of the start, and only when its run is at
// least 100 deep.
TEST(BandBounds, BoundOnRay) {
    struct Case {
        const char* what;
        std::vector<int32_t> profile;
        int v, result, distance;
    } cases[] = {
        {"no crossing", {5, 5, 5, 5}, 2, -1, 0},
        {"depth 100 taken", {50, 40, 30, 20, 10, -98, 0, 5}, 2, 0, 4},
        {"depth 99 rejected", {50, 40, 30, 20, 10, -97, 0, 5}, 2, 0, 0},
        // v = 2 reaches 2 + 2 x 2 = 6: a crossing at 7 is not looked at
        {"past the reach", {50, 40, 30, 20, 10, 10, 10, 10, -200, 5}, 2, 0, 0},
        {"at the reach", {50, 40, 30, 20, 10, 10, 10, -200, 5}, 2, 0, 6},
        // a shallow first crossing gives way to a deeper one with a larger swing
        {"deeper later", {50, 20, -150, 30, 60, -300, 4}, 3, 0, 4},
        // a deeper later run without a larger swing does not
        {"deeper, same swing", {50, 20, -300, 30, 40, -200, -200, 4}, 3, 0, 1},
    };
    for (const Case& c : cases) {
        int32_t d = -7;
        EXPECT_EQ(vy_bound_on_ray(c.profile.data(), (int)c.profile.size(), c.v, &d), c.result)
            << c.what;
        EXPECT_EQ(d, c.distance) << c.what;
    }
    // a long ray: the only deep crossing lies at 260, far past the reach of
    // v = 5; kept in a byte it would have read as 4, inside it
    std::vector<int32_t> ray(300, 20);
    ray[261] = -500;
    int32_t d = -7;
    EXPECT_EQ(vy_bound_on_ray(ray.data(), 300, 5, &d), 0);
    EXPECT_EQ(d, 0);
    // and a broad band's bound far out is found where it lies
    EXPECT_EQ(vy_bound_on_ray(ray.data(), 300, 230, &d), 0);
    EXPECT_EQ(d, 260);
}

// The middle is the centre of the flat top of the highest value of a run
// of non-negative filter values, the candidate nearest to the start, then
// the higher, then the earlier.
TEST(BandBounds, CrossSectionMiddle) {
    struct Case {
        const char* what;
        std::vector<int32_t> s, f;
        int v, start, middle;
    } cases[] = {
        {"flat top", {1, 2, 5, 9, 9, 9, 9, 3, 1, 0}, {-1, 0, 1, 2, 2, 2, 2, 1, -1, -1}, 5, 4, 4},
        {"flat top, odd",
         {1, 2, 9, 9, 9, 3, 1, 0, 0, 0},
         {-1, 0, 1, 2, 2, 1, -1, -1, -1, -1},
         5,
         6,
         3},
        {"nearer wins",
         {9, 1, 1, 1, 5, 1, 1, 1, 1, 1},
         {1, -1, -1, -1, 1, -1, -1, -1, -1, -1},
         5,
         3,
         4},
        {"equal distance, higher wins",
         {1, 4, 1, 1, 1, 7, 1, 1, 1, 1},
         {-1, 1, -1, -1, -1, 1, -1, -1, -1, -1},
         5,
         3,
         5},
        {"equal distance and value, earlier wins",
         {1, 7, 1, 1, 1, 7, 1, 1, 1, 1},
         {-1, 1, -1, -1, -1, 1, -1, -1, -1, -1},
         5,
         3,
         1},
        {"no run: the start", {5, 5, 5, 5, 5}, {-1, -1, -1, -1, -1}, 2, 2, 2},
        {"only within v", {9, 1, 1, 1, 1, 1, 1}, {1, -1, -1, -1, -1, -1, -1}, 2, 4, 4},
        {"range clipped at the ends", {3, 9, 1}, {0, 0, 0}, 8, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vy_xsec_middle(c.v, c.s.data(), c.f.data(), c.start, (int)c.s.size()), c.middle)
            << c.what;
}

// Each value is the mean of five columns, median-smoothed; a column that
// would reach out of the window (an old failure code in the band's extent)
// is kept two columns from the edge.
TEST(BandBounds, WindowCrossSection) {
    QT_WINDOW* w = qt_alloc_window(5, 5, 11);
    for (int r = 0; r < 11; r++)
        for (int c = 0; c < 11; c++)
            w->rows[r][c] = 10 * c + (r == 6 ? 1000 : 0);
    struct Case {
        int column, mean; // mean of the five columns on a plain row
    } cases[] = {{5, 50}, {2, 20}, {0, 20}, {-82, 20}, {8, 80}, {10, 80}, {127, 80}};
    for (const Case& c : cases) {
        int32_t out[11];
        vy_window_xsec(out, w, c.column, 5, 11);
        for (int k = 0; k < 11; k++) // the bright row 6 is a speck the median removes
            EXPECT_EQ(out[k], c.mean) << c.column << " row " << k;
    }
    qt_free_window(w);
}

// The sections' median is the general running median of five with edge
// fill (mt_med_filter_ints), value for value, on noisy columns of every
// length from one to forty.
TEST(BandBounds, WindowCrossSectionMedianIsTheRunningMedian) {
    const int n = 41;
    QT_WINDOW* w = qt_alloc_window(20, 20, n);
    unsigned seed = 7;
    for (int r = 0; r < n; r++)
        for (int c = 0; c < n; c++) {
            seed = seed * 1103515245u + 12345u;
            w->rows[r][c] = (int32_t)((seed >> 16) % 600);
        }
    for (int length = 1; length <= 40; length++) {
        std::vector<int32_t> got((size_t)length);
        vy_window_xsec(got.data(), w, 20, 20, length);
        std::vector<int> want((size_t)length);
        for (int k = 0; k < length; k++) {
            const int32_t* row = w->rows[std::clamp(20 - length / 2 + k, 0, n - 1)];
            want[(size_t)k] = (row[18] + row[19] + row[20] + row[21] + row[22]) / 5;
        }
        mt_med_filter_ints(5, length, want.data(), 1);
        EXPECT_EQ(std::vector<int>(got.begin(), got.end()), want) << length;
    }
    qt_free_window(w);
}

// Sides: gaps between found points take their mean; more than four
// unfillable gaps guess the side (the most frequent distance, or the
// default); turning points far out of line are pulled in.
TEST(BandBounds, SmoothSide) {
    const int pts[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<int32_t> level(13, 30);
    struct Case {
        const char* what;
        std::vector<int32_t> dist, middles;
        int side, guessed;
        std::vector<int32_t> expected;
    } cases[] = {
        {"a gap takes its neighbours' mean, measured from the mean middle",
         {5, 5, 5, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5},
         {30, 30, 30, 31, 32, 30, 30, 30, 30, 30, 30, 30, 30},
         VY_TOP_SIDE,
         0,
         {5, 5, 5, 5, 6, 5, 5, 5, 5, 5, 5, 5, 5}},
        {"the same on the bottom side",
         {5, 5, 5, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5},
         {30, 30, 36, 31, 32, 30, 30, 30, 30, 30, 30, 30, 30},
         VY_BOTTOM_SIDE,
         0,
         {5, 5, 2, 8, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
        {"a spike is pulled in",
         {5, 5, 5, 5, 5, 5, 12, 5, 5, 5, 5, 5, 5},
         level,
         VY_TOP_SIDE,
         0,
         {5, 5, 5, 5, 5, 5, 7, 5, 5, 5, 5, 5, 5}},
        {"a dip is pulled in",
         {5, 5, 5, 5, 5, 5, 1, 5, 5, 5, 5, 5, 5},
         level,
         VY_TOP_SIDE,
         0,
         {5, 5, 5, 5, 5, 5, 4, 5, 5, 5, 5, 5, 5}},
        {"four unfillable gaps stay",
         {7, 0, 0, 7, 0, 0, 7, 0, 7, 7, 0, 6, 7},
         level,
         VY_TOP_SIDE,
         0,
         {7, 0, 0, 7, 0, 0, 7, 7, 7, 7, 6, 6, 7}},
        {"six: the most frequent distance fills them",
         {7, 0, 0, 7, 0, 0, 7, 0, 0, 7, 7, 7, 7},
         level,
         VY_TOP_SIDE,
         1,
         std::vector<int32_t>(13, 7)},
        {"nothing found: the default, from the mean middle and not past it",
         std::vector<int32_t>(13, 0),
         {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 40},
         VY_TOP_SIDE,
         1,
         {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 10}},
        // distances of 200 or more are not counted: the default is guessed
        {"distances beyond the histogram",
         {250, 0, 0, 250, 0, 0, 250, 0, 0, 250, 250, 250, 250},
         level,
         VY_TOP_SIDE,
         1,
         {250, 4, 4, 86, 4, 4, 86, 4, 4, 250, 250, 250, 250}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> d = c.dist;
        EXPECT_EQ(vy_smooth_side(pts, d.data(), c.middles.data(), 30, 4, c.side), c.guessed)
            << c.what;
        EXPECT_EQ(d, c.expected) << c.what;
    }
}

TEST(BandBounds, SmoothEnds) {
    const int pts[7] = {6, 5, 4, 3, 2, 1, 0}; // any order of indices
    struct Case {
        std::vector<int32_t> dist; // by position along the end
        std::vector<int32_t> expected;
    } cases[] = {
        {{6, 8, 0, 10, 9, 8, 6}, {6, 8, 9, 10, 9, 8, 6}}, // a gap between found points
        {{6, 0, 0, 0, 0, 0, 6}, {6, 3, 3, 3, 3, 4, 6}},   // filled left to right with v, the
                                                          // last one between two found
        {{6, 7, 20, 7, 7, 7, 6}, {6, 7, 11, 7, 7, 7, 6}}, // a spike: (g + f) / 3 truncated
        {{0, 0, 5, 5, 5, 0, 0}, {0, 3, 5, 5, 5, 3, 0}},   // missing side points stay missing
    };
    for (const Case& c : cases) {
        int32_t d[7];
        for (int k = 0; k < 7; k++)
            d[pts[k]] = c.dist[(size_t)k];
        vy_smooth_ends(pts, d, 3);
        for (int k = 0; k < 7; k++)
            EXPECT_EQ(d[pts[k]], c.expected[(size_t)k]) << k;
    }
}

namespace {

// on_outline: whether (x, y) lies within one pixel of the edge of the
// region inside: some pixel of its 3 x 3 neighbourhood is inside and some
// is not.
bool on_outline(int x, int y, const std::function<bool(int, int)>& inside) {
    bool in = false, out = false;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            (inside(x + dx, y + dy) ? in : out) = true;
    return in && out;
}

} // namespace

// A flat-topped rectangular band: every section finds the top and bottom
// edge rows exactly, and the end rays meet the ends within a pixel.
TEST(BandBounds, RectangleBand) {
    auto inside = [](int x, int y) { return y >= 26 && y <= 34 && x >= 10 && x <= 50; };
    Scene s(
        61, 100, 200, [&](int x, int y) { return inside(x, y) ? 220 : 20; }, 25);
    s.band->height = 9;
    s.result->left_ext = 20;
    s.result->right_ext = 20;
    ASSERT_NE(s.result, nullptr);
    EXPECT_EQ(vy_2df_bnds(s.band, s.result->own_win, s.result, s.lane, 1), 0);
    const int cols[13] = {30, 32, 35, 38, 41, 44, 47, 28, 25, 22, 19, 16, 13};
    for (int k = 0; k < 13; k++) {
        EXPECT_EQ(s.result->xsec_col[k], cols[k]) << k;
        EXPECT_EQ(s.result->xsec_row[k], 30) << k;
    }
    for (int p = 0; p < 36; p++) {
        const int x = s.result->win_bnd_x[p], y = s.result->win_bnd_y[p];
        if (p <= 6 || p >= 30) {
            EXPECT_EQ(y, 26) << p;
        }
        if (p >= 12 && p <= 24) {
            EXPECT_EQ(y, 34) << p;
        }
        EXPECT_TRUE(on_outline(x, y, inside)) << p << ": " << x << " " << y;
        EXPECT_EQ(s.result->img_bnd_x[p], x + 70) << p;
        EXPECT_EQ(s.result->img_bnd_y[p], y + 170) << p;
    }
    // the right end straight out along the centre row, the left likewise
    EXPECT_EQ(s.result->win_bnd_x[9], 50);
    EXPECT_EQ(s.result->win_bnd_y[9], 30);
    EXPECT_EQ(s.result->win_bnd_x[27], 10);
    EXPECT_EQ(s.result->win_bnd_y[27], 30);
}

// A soft elliptical band (a smooth rise to a plateau): the 36 points lie
// within a pixel of the ellipse.
TEST(BandBounds, EllipseBand) {
    const double a = 22, b = 6;
    auto level = [&](int x, int y) {
        double dx = (x - 40) / a, dy = (y - 40) / b;
        return std::sqrt(dx * dx + dy * dy);
    };
    auto inside = [&](int x, int y) { return level(x, y) <= 1.0; };
    Scene s(
        81, 300, 400, [&](int x, int y) { return inside(x, y) ? 180 : 30; }, 30);
    s.band->height = 13;
    s.result->left_ext = 22;
    s.result->right_ext = 22;
    EXPECT_EQ(vy_2df_bnds(s.band, s.result->own_win, s.result, s.lane, 1), 0);
    for (int p = 0; p < 36; p++) {
        const int x = s.result->win_bnd_x[p], y = s.result->win_bnd_y[p];
        EXPECT_TRUE(on_outline(x, y, inside)) << p << ": " << x << " " << y;
    }
}

// With no crossing anywhere every side point lies at the default distance
// from the window's middle row, the ends at the default from their
// sections, and the side is reported guessed.
TEST(BandBounds, FlatWindowTakesTheDefaults) {
    Scene s(
        41, 50, 60, [](int, int) { return 90; }, 20);
    s.band->height = 9; // v = 4
    s.result->left_ext = 14;
    s.result->right_ext = 14;
    EXPECT_EQ(vy_2df_bnds(s.band, s.result->own_win, s.result, s.lane, 1), 1);
    for (int p = 0; p < 36; p++) {
        const int y = s.result->win_bnd_y[p];
        if (p <= 6 || p >= 30) {
            EXPECT_EQ(y, 16) << p;
        }
        if (p >= 12 && p <= 24) {
            EXPECT_EQ(y, 24) << p;
        }
    }
    // the right end: 4 along 60, 30, 0, 330, 300 degrees from (32, 20)
    const int ex[5] = {34, 35, 36, 35, 34}, ey[5] = {17, 18, 20, 22, 23};
    for (int e = 0; e < 5; e++) {
        EXPECT_EQ(s.result->win_bnd_x[7 + e], ex[e]) << e;
        EXPECT_EQ(s.result->win_bnd_y[7 + e], ey[e]) << e;
    }
}

// Extents that still hold failure codes from an earlier attempt put the
// sections at the window's edge columns, never outside; a window over 255
// pixels (a lane 200 wide) finds its band's top and bottom edges where they
// lie (its square ends keep within a pixel of the band: the rays at 30
// degrees reach the corners, further than their neighbours, and are pulled
// in by the end smoothing).
TEST(BandBounds, ExtentsAndLargeWindows) {
    auto inside = [](int x, int y) { return y >= 26 && y <= 34 && x >= 10 && x <= 50; };
    Scene s(
        61, 100, 200, [&](int x, int y) { return inside(x, y) ? 220 : 20; }, 25);
    s.band->height = 9;
    s.result->left_ext = -82;
    s.result->right_ext = -85;
    EXPECT_GE(vy_2df_bnds(s.band, s.result->own_win, s.result, s.lane, 1), 0);
    for (int k = 0; k < 13; k++) {
        EXPECT_GE(s.result->xsec_col[k], 2) << k;
        EXPECT_LE(s.result->xsec_col[k], 58) << k;
    }

    auto wide = [](int x, int y) { return y >= 140 && y <= 160 && x >= 50 && x <= 250; };
    Scene big(
        301, 1000, 2000, [&](int x, int y) { return wide(x, y) ? 3000 : 400; }, 100);
    big.band->height = 21;
    big.result->left_ext = 100;
    big.result->right_ext = 100;
    EXPECT_EQ(vy_2df_bnds(big.band, big.result->own_win, big.result, big.lane, 1), 0);
    for (int p = 0; p < 36; p++) {
        const int x = big.result->win_bnd_x[p], y = big.result->win_bnd_y[p];
        if (p <= 6 || p >= 30) {
            EXPECT_EQ(y, 140) << p;
        }
        if (p >= 12 && p <= 24) {
            EXPECT_EQ(y, 160) << p;
        }
        EXPECT_TRUE(x >= 49 && x <= 251 && y >= 139 && y <= 161) << p << ": " << x << " " << y;
    }
}

// vy_FdBnds keeps the finder's codes in left_ext; find 0 takes the stored
// points, in window coordinates too.
TEST(BandBounds, FindCodesAndStoredPoints) {
    Scene s(
        21, 100, 200, [](int, int) { return 50; }, 5);
    s.band->height = 5;
    s.band->bnd_x[0] = 95;
    s.band->bnd_y[0] = 197;
    s.band->bnd_x[1] = -1;
    s.band->bnd_y[1] = 203;
    EXPECT_EQ(vy_FdBnds(s.lane, s.band, 0), 1);
    EXPECT_EQ(s.result->win_bnd_x[0], 5);
    EXPECT_EQ(s.result->win_bnd_y[0], 7);
    EXPECT_EQ(s.result->img_bnd_x[0], 95);
    EXPECT_EQ(s.result->win_bnd_x[1], -1);
    EXPECT_EQ(s.result->win_bnd_y[1], 13);
    EXPECT_EQ(s.result->win_bnd_x[2], -1);
    EXPECT_EQ(s.result->win_bnd_y[2], -1);

    // the lane lies elsewhere: the window centre is not in it
    LANE* away = vertical_lane(400, 5, 5);
    for (int find = 0; find <= 1; find++) {
        s.band->left_ext = 3;
        EXPECT_EQ(vy_FdBnds(away, s.band, find), 0);
        EXPECT_EQ(s.band->left_ext, VY_CENTRE_OUTSIDE);
    }
    ln_free_lane(away);

    SPOT* bare = sp_make_spot();
    EXPECT_EQ(vy_FdBnds(s.lane, bare, 1), 0);
    EXPECT_EQ(vy_FdBnds(s.lane, nullptr, 1), 0);
    sp_free_spot(bare);
}

TEST(BandBounds, CheckBounds) {
    struct Case {
        std::vector<int> unset;
        int result;
    } cases[] = {
        {{}, 1},
        {{3, 4, 5, 6}, 1},
        {{3, 4, 5, 6, 7}, VY_BOUNDS_UNSET},
        {{0, 1, 2, 3, 4, 6, 7, 8, 9}, VY_BOUNDS_UNSET},
        {{33, 34, 35, 0, 1}, 1}, // counted from point 0 to 35, not round the end
        {{31, 32, 33, 34, 35}, VY_BOUNDS_UNSET},
    };
    for (const Case& c : cases) {
        SPOT* band = sp_make_spot();
        VY_RESULT* r = vy_alloc_result();
        band->result = r;
        for (int k = 0; k < 36; k++)
            r->win_bnd_x[k] = r->win_bnd_y[k] = 3;
        for (int k : c.unset)
            r->win_bnd_x[k] = r->win_bnd_y[k] = -1;
        EXPECT_EQ(vy_check_bounds(band), c.result) << c.unset.size();
        kx_free(r);
        sp_free_spot(band);
    }
    EXPECT_EQ(vy_check_bounds(nullptr), 1);
}

namespace {

// set_points: the result's window points, the rest unset.
void set_points(VY_RESULT* r, const std::vector<std::pair<int, int>>& points, int from = 0) {
    for (int k = 0; k < 36; k++)
        r->win_bnd_x[k] = r->win_bnd_y[k] = -1;
    for (size_t i = 0; i < points.size() && from + (int)i < 36; i++) {
        r->win_bnd_x[from + (int)i] = points[i].first;
        r->win_bnd_y[from + (int)i] = points[i].second;
    }
}

} // namespace

// The outline becomes the runs of its inside and its own cells, from the
// band's row up and then down; unset points repeat the last set one.
TEST(BandBounds, OutlineToRuns) {
    Scene s(
        21, 100, 200, [](int, int) { return 0; }, 10);
    RUN_TABLE runs{};
    const std::vector<std::pair<int, int>> rect = {{5, 8}, {15, 8}, {15, 12}, {5, 12}};
    for (int from : {0, 3, 32}) {
        set_points(s.result, rect, from);
        ASSERT_EQ(vy_fdarea(s.band, &runs), 1) << from;
        ASSERT_EQ(runs.count, 5) << from;
        const int rows[5] = {10, 9, 8, 11, 12};
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(runs.row[i], rows[i]) << from;
            EXPECT_EQ(runs.first[i], 5) << from;
            EXPECT_EQ(runs.last[i], 15) << from;
        }
    }
    // a band row outside the outline's span in its column: the outline is
    // not the band's
    set_points(s.result, {{5, 2}, {15, 2}, {15, 6}, {5, 6}});
    EXPECT_EQ(vy_fdarea(s.band, &runs), VY_INVALID_BOUNDS);
    // an outline that misses the band's column
    set_points(s.result, {{1, 8}, {6, 8}, {6, 12}, {1, 12}});
    EXPECT_EQ(vy_fdarea(s.band, &runs), VY_INVALID_BOUNDS);
    // a flat outline: no empty cell between top and bottom
    set_points(s.result, {{5, 10}, {15, 10}});
    EXPECT_EQ(vy_fdarea(s.band, &runs), VY_INVALID_BOUNDS);
    // no point set at all
    set_points(s.result, {});
    EXPECT_EQ(vy_fdarea(s.band, &runs), VY_INVALID_BOUNDS);
    SPOT* bare = sp_make_spot();
    EXPECT_EQ(vy_fdarea(bare, &runs), VY_NO_GRID);
    sp_free_spot(bare);
}

// A comb-shaped outline whose teeth give eight runs on each of 159 rows
// fills the run table: the band is refused rather than measured in part.
TEST(BandBounds, OutlineWithTooManyRuns) {
    Scene s(
        201, 500, 500, [](int, int) { return 0; }, 100);
    std::vector<std::pair<int, int>> comb = {{5, 10}, {165, 10}};
    for (int t = 7; t >= 0; t--) {
        const int left = 15 + 20 * t, right = left + 10;
        comb.push_back({right, 180});
        comb.push_back({left, 180});
        if (t > 0) {
            comb.push_back({left, 20});
            comb.push_back({left - 10, 20});
        }
    }
    comb.push_back({5, 20});
    ASSERT_LE(comb.size(), 36u);
    set_points(s.result, comb);
    RUN_TABLE runs{};
    EXPECT_EQ(vy_fdarea(s.band, &runs), VY_TOO_MANY_RUNS);
    EXPECT_EQ(runs.count, RUN_TABLE_MAX);
}

// An outline whose left sections lie mirrored onto the right (as extents
// that wrapped in a byte put them) has no left side: the fill from the
// band's column runs out of it to the window's edge, and the band is
// refused instead of measured over its whole window. The same outline
// whole is filled inside its points.
TEST(BandBounds, AnOutlineWithoutALeftSideIsRefused) {
    Scene s(
        61, 100, 200, [](int, int) { return 0; }, 25);
    // an ellipse round the centre (30, 30), clockwise from the top
    std::vector<std::pair<int, int>> ellipse, mirrored;
    for (int k = 0; k < 36; k++) {
        const double a = (90.0 - 10.0 * k) * 3.14159265358979 / 180.0;
        const int x = 30 + (int)std::lround(20 * std::cos(a));
        const int y = 30 - (int)std::lround(6 * std::sin(a));
        ellipse.push_back({x, y});
        mirrored.push_back({x < 30 ? 60 - x : x, y});
    }
    RUN_TABLE runs{};
    set_points(s.result, ellipse);
    ASSERT_EQ(vy_fdarea(s.band, &runs), 1);
    for (int t = 0; t < runs.count; t++) {
        EXPECT_GE(runs.first[t], 10);
        EXPECT_LE(runs.last[t], 50);
    }
    set_points(s.result, mirrored);
    EXPECT_EQ(vy_fdarea(s.band, &runs), VY_INVALID_BOUNDS);
}
