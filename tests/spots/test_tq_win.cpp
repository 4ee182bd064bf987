// Spot windows borrowed from a shared window, the fixed-point cosine and
// sine, and radial cross-sections with their sampling rule; windows loaded
// from the image line cache with their hold on its lines, their sizes and
// the two windows that follow the spots.

#include "core/kx_mem.h"
#include "spots/tq_win.h"
#include "tests/spots/spot_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// linear_window: a window whose pixel at window point (x, y) is
// 10 x + 1000 y, so that the bilinear mean of any four pixels is the same
// plane at the sample point.
QT_WINDOW* linear_window(int size) {
    QT_WINDOW* w = qt_alloc_window(size / 2, size / 2, size);
    for (int r = 0; r < size; r++)
        for (int c = 0; c < size; c++)
            w->rows[r][c] = 10 * c + 1000 * r;
    return w;
}

} // namespace

// The table gives the exact quarter turns, rounds angles down to 5
// degrees, and agrees with the library cosine and sine at every angle.
TEST(SpotTrig, CosSin) {
    struct Case {
        int angle;
        int32_t cosine, minus_sine;
    } cases[] = {
        {0, 65536, 0},       {90, 0, -65536},       {180, -65536, 0},     {270, 0, 65536},
        {7, 65287, -5712},   {359, 65287, 5712},    {360, 65536, 0},      {-90, 0, 65536},
        {45, 46341, -46341}, {135, -46341, -46341}, {225, -46341, 46341}, {315, 46341, 46341},
    };
    for (const Case& c : cases) {
        int32_t cs = 1, s = 1;
        mt_cossin(c.angle, &cs, &s);
        EXPECT_EQ(cs, c.cosine) << c.angle;
        EXPECT_EQ(s, c.minus_sine) << c.angle;
    }
    for (int a = 0; a < 360; a++) {
        const double rad = (a / 5 * 5) * M_PI / 180.0;
        int32_t cs, s;
        mt_cossin(a, &cs, &s);
        EXPECT_EQ(cs, (int32_t)std::lround(65536 * std::cos(rad))) << a;
        EXPECT_EQ(s, (int32_t)std::lround(-65536 * std::sin(rad))) << a;
    }
    mt_cossin(30, nullptr, nullptr); // outputs may be skipped
}

// Samples near a pixel take it (both coordinates rounded half up); others
// take the truncated bilinear mean, which on a linear window is the plane's
// value at the sample point.
TEST(SpotTrig, RadialSampling) {
    QT_WINDOW* w = linear_window(21);
    struct Case {
        int angle, x0, y0;
        int32_t expected[4]; // samples 0..3 (4 samples: no median)
    } cases[] = {
        // along the axes every sample lies on a pixel
        {0, 10, 10, {10100, 10110, 10120, 10130}},
        {90, 10, 10, {10100, 9100, 8100, 7100}},
        {270, 10, 10, {10100, 11100, 12100, 13100}},
        // 5 degrees: sample 1 has fx 0.996 and fy 0.913 (fy > 0.9): the
        // nearest pixel, y rounded half up; samples 2 (fx 0.992, fy 0.826)
        // and 3 (fx 0.989, fy 0.739) are bilinear
        {5, 10, 10, {10100, 10110, 9945, 9868}},
        // 355 degrees: sample 1 has fx > 0.9 and fy < 0.1: the nearest pixel
        {355, 10, 10, {10100, 10110, 10294, 10391}},
        // 85 degrees: sample 1 has fx 0.087 < 0.1: the nearest pixel; fx
        // grows past 0.1 from sample 2
        {85, 10, 10, {10100, 9100, 8109, 7114}},
        // 45 degrees: bilinear, 10 x + 1000 y at (10 + 0.7071 i, 10 - 0.7071 i)
        {45, 10, 10, {10100, 9399, 8699, 7999}},
        // reaching past the window: pixels are read clamped to its edge
        {180, 1, 20, {20010, 20000, 20000, 20000}},
    };
    for (const Case& c : cases) {
        int32_t out[4] = {-1, -1, -1, -1};
        ASSERT_EQ(qt_radial_xsec(out, c.angle, w, c.x0, c.y0, 4), 0);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(out[i], c.expected[i]) << "angle " << c.angle << " sample " << i;
    }
    EXPECT_EQ(qt_radial_xsec(nullptr, 0, w, 1, 1, 4), -1);
    int32_t out[4];
    EXPECT_EQ(qt_radial_xsec(out, 0, nullptr, 1, 1, 4), -1);
    qt_free_window(w);
}

// Every angle from the centre, the edges and the corners of a window of
// scattered pixels against a plain sampler that clamps every read: rays
// that stay inside and rays that leave the window by a pixel or more read
// the same pixels either way.
TEST(SpotTrig, RaysFromEveryEdgeMatchAPlainSampler) {
    constexpr int n = 15, count = 12;
    QT_WINDOW* w = qt_alloc_window(n / 2, n / 2, n);
    for (int r = 0; r < n; r++)
        for (int c = 0; c < n; c++)
            w->rows[r][c] = (r * 7919 + c * 104729 + r * c * 31) % 251;
    auto at = [&](int x, int y) {
        return w->rows[std::clamp(y, 0, n - 1)][std::clamp(x, 0, n - 1)];
    };
    int wrong = 0;
    for (int angle = 0; angle < 360; angle += 5)
        for (int x0 : {0, 1, 3, 7, 11, 13, 14})
            for (int y0 : {0, 1, 3, 7, 11, 13, 14}) {
                int32_t out[count], xs[count], ys[count];
                ASSERT_EQ(qt_coordsradxsec(out, xs, ys, angle, w, x0, y0, count, 0), 0);
                int32_t c = 0, s = 0;
                mt_cossin(angle, &c, &s);
                for (int i = 0; i < count; i++) {
                    const double x = i * (c / 65536.0), y = i * (s / 65536.0);
                    const double fx = x - std::floor(x), fy = y - std::floor(y);
                    int32_t v = 0;
                    int px = 0, py = 0;
                    if (fx < 0.1 || fy > 0.9 || (fx > 0.9 && fy < 0.1)) {
                        px = x0 + (int)std::floor(x + 0.5);
                        py = y0 + (int)std::floor(y + 0.5);
                        v = at(px, py);
                    } else {
                        px = x0 + (int)std::floor(x);
                        py = y0 + (int)std::floor(y);
                        v = (int32_t)((1 - fy) * ((1 - fx) * at(px, py) + fx * at(px + 1, py)) +
                                      fy * ((1 - fx) * at(px, py + 1) + fx * at(px + 1, py + 1)));
                    }
                    if (out[i] != v || xs[i] != px || ys[i] != py) wrong++;
                }
            }
    EXPECT_EQ(wrong, 0);
    qt_free_window(w);
}

// Longer sections pass a running median of 5 with the ends filled: a
// one-pixel speck on the ray is gone.
TEST(SpotTrig, RadialMedian) {
    QT_WINDOW* w = qt_alloc_window(5, 5, 11);
    for (int c = 0; c < 11; c++)
        w->rows[5][c] = 100 + c;
    w->rows[5][7] = 5000;
    int32_t out[6];
    ASSERT_EQ(qt_radial_xsec(out, 0, w, 3, 5, 6), 0);
    // raw 103 104 105 106 5000 108: medians at 2..3, ends filled
    const int32_t expected[] = {105, 105, 105, 106, 106, 106};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(out[i], expected[i]) << i;
    qt_free_window(w);
}

// A spot's window borrows the shared window's rows when it fits: on the
// shared window's own centre only, since it has the shared window's size.
TEST(SpotWindow, Borrowed) {
    QT_WINDOW* shared = qt_alloc_window(40, 60, 9);
    for (int r = 0; r < 9; r++)
        for (int c = 0; c < 9; c++)
            shared->rows[r][c] = 100 * r + c;
    SPOT* spot = sp_make_spot();
    spot->x = 40;
    spot->y = 60;
    QT_WINDOW* own = tq_spot_window(spot, shared);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->row_mode, QT_BORROWED_ROWS);
    EXPECT_EQ(own->size, 9);
    EXPECT_EQ(own->rows[0], shared->rows[0]);
    EXPECT_EQ(own->rows[8][8], 808);
    qt_free_window(own);
    EXPECT_EQ(shared->rows[8][8], 808);

    spot->x = 41; // one pixel off
    EXPECT_EQ(tq_spot_window(spot, shared), nullptr);
    spot->x = 40;
    spot->y = 59;
    EXPECT_EQ(tq_spot_window(spot, shared), nullptr);
    EXPECT_EQ(tq_spot_window(nullptr, shared), nullptr);
    EXPECT_EQ(tq_spot_window(spot, nullptr), nullptr);
    sp_free_spot(spot);
    qt_free_window(shared);
}

// Angles a quarter and a sixth of a turn either side, within 0..359.
TEST(SpotTrig, QuarterAndSixthTurns) {
    struct Case {
        int angle, m90, p90, m60, p60;
    } cases[] = {{30, 300, 120, 330, 90},
                 {350, 260, 80, 290, 50},
                 {0, 270, 90, 300, 60},
                 {90, 0, 180, 30, 150},
                 {359, 269, 89, 299, 59}};
    for (const Case& c : cases) {
        int a = -1, b = -1;
        mt_angle90(c.angle, &a, &b);
        EXPECT_EQ(a, c.m90) << c.angle;
        EXPECT_EQ(b, c.p90) << c.angle;
        mt_angle60(c.angle, &a, &b);
        EXPECT_EQ(a, c.m60) << c.angle;
        EXPECT_EQ(b, c.p60) << c.angle;
    }
    mt_angle90(10, nullptr, nullptr);
}

// The sampled points: the rounded pixel where the nearest pixel is taken,
// the top-left one of the four where they are interpolated; the median
// only when asked for.
TEST(SpotTrig, SampleCoordinates) {
    QT_WINDOW* w = qt_alloc_window(10, 10, 21);
    for (int r = 0; r < 21; r++)
        for (int c = 0; c < 21; c++)
            w->rows[r][c] = 10 * c + 1000 * r;
    w->rows[10][12] = 7; // a speck the median would remove
    int32_t v[4], x[4], y[4];
    ASSERT_EQ(qt_coordsradxsec(v, x, y, 0, w, 10, 10, 4, 0), 0);
    EXPECT_EQ(v[2], 7);
    EXPECT_EQ(x[3], 13);
    EXPECT_EQ(y[3], 10);
    ASSERT_EQ(qt_coordsradxsec(v, x, y, 45, w, 10, 10, 3, 0), 0);
    // (10.707, 9.293): bilinear from the pixel (10, 9)
    EXPECT_EQ(x[1], 10);
    EXPECT_EQ(y[1], 9);
    EXPECT_EQ(v[1], 9399);
    int32_t m[7];
    ASSERT_EQ(qt_coordsradxsec(m, nullptr, nullptr, 0, w, 10, 10, 7, 1), 0);
    EXPECT_EQ(m[2], 10110); // the speck's sample takes the median of its five
    EXPECT_EQ(qt_coordsradxsec(v, x, y, 0, nullptr, 0, 0, 4, 0), -1);
    qt_free_window(w);
}

// The window size of a spot from the table, and beyond it floor(v / 7) + 2.
TEST(SpotWindow, Size) {
    struct Case {
        int width, height, size;
    } cases[] = {
        {20, 20, 57},    // t = 3 at 10: 20 + 12 + 22 + 2 = 56, made odd
        {0, 20, -1},     // no width
        {-4, 20, -1},    //
        {1, 1, 33},      // t = 2 at 6
        {40, 20, 81},    // t = 4 at 20
        {10, 600, 211},  // t = 44 at 300, past the table
        {600, 600, 801}, // t = 44: 600 + 176 + 24
        {513, 10, 689},  // t = 38 at 256 (either way)
    };
    for (const Case& c : cases) {
        SPOT* s = sp_make_spot();
        s->width = c.width;
        s->height = c.height;
        EXPECT_EQ(tq_window_size(s), c.size) << c.width << " x " << c.height;
        sp_free_spot(s);
    }
    EXPECT_EQ(tq_window_size(nullptr), -1);
    const int table[][2] = {{-3, 1},   {0, 1},    {1, 2},    {6, 2},    {7, 3},
                            {96, 15},  {97, 16},  {110, 16}, {111, 17}, {249, 37},
                            {250, 38}, {256, 38}, {257, 38}, {263, 39}, {300, 44}};
    for (const auto& t : table)
        EXPECT_EQ(tq_window_table(t[0]), t[1]) << t[0];
}

// A loaded window holds one use of each line it covers, zeros outside the
// image; loaded again it gives the old lines back first; freed it gives
// back its own; a copy, a borrowed window or a window of another cache
// gives back nothing.
TEST(SpotWindow, LoadedFromTheCache) {
    SpotImage img(30, 20, 2);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 30; x++)
            img.at(x, y) = 1000 * y + x + 300;
    CachedImage c(img);
    QT_WINDOW* w = tq_alloc_window(2, 18, 7);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(lines_in_use(c.cache).empty());
    ASSERT_EQ(tq_load_window(w, &c.info, c.cache), 1);
    EXPECT_EQ(lines_in_use(c.cache), (std::vector<int>{15, 16, 17, 18, 19}));
    EXPECT_EQ(w->x_left, 0);
    EXPECT_EQ(w->x_right, 5);
    EXPECT_EQ(w->y_top, 15);
    EXPECT_EQ(w->y_bottom, 19);
    EXPECT_EQ(w->rows[0][0], 0);     // column -1, line 15: outside
    EXPECT_EQ(w->rows[0][1], 15300); // column 0
    EXPECT_EQ(w->rows[3][3], 18302); // the centre
    EXPECT_EQ(w->rows[6][6], 0);     // line 21: outside
    QT_WINDOW* copy = tq_copy_window(w);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->rows[3][3], 0);
    EXPECT_EQ(copy->y_top, 15);
    tq_free_window(copy, &c.info, c.cache);
    EXPECT_EQ(lines_in_use(c.cache).size(), 5u);

    w->cx = 10;
    w->cy = 5;
    ASSERT_EQ(tq_load_window(w, &c.info, c.cache), 1);
    EXPECT_EQ(lines_in_use(c.cache), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(w->rows[0][0], 2307);
    ASSERT_EQ(tq_load_window(w, &c.info, c.cache), 1); // the same place again
    EXPECT_EQ(lines_in_use(c.cache).size(), 7u);

    SPOT* spot = sp_make_spot();
    spot->x = 10;
    spot->y = 5;
    QT_WINDOW* own = tq_spot_window(spot, w);
    tq_free_window(own, &c.info, c.cache);
    EXPECT_EQ(lines_in_use(c.cache).size(), 7u);
    sp_free_spot(spot);

    CachedImage other(img);
    tq_free_window(w, &other.info, other.cache); // not the cache it was loaded from
    EXPECT_EQ(lines_in_use(c.cache).size(), 7u);
    EXPECT_TRUE(lines_in_use(other.cache).empty());

    QT_WINDOW* away = tq_alloc_window(100, 100, 5);
    ASSERT_EQ(tq_load_window(away, &c.info, c.cache), 1); // misses the image: all 0
    EXPECT_GT(away->x_left, away->x_right);
    EXPECT_EQ(away->rows[2][2], 0);
    tq_free_window(away, &c.info, c.cache);
    QT_WINDOW* fresh = tq_alloc_window(5, 5, 5);
    tq_free_window(fresh, &c.info, c.cache); // never loaded
    EXPECT_EQ(tq_load_window(nullptr, &c.info, c.cache), 0);
    EXPECT_EQ(tq_alloc_window(1, 1, 0), nullptr);
}

// A window moved about, over the corners, across the edges and off the
// image, holds the image where it covers it and 0 everywhere else: nothing
// of the place it was loaded at before.
TEST(SpotWindow, MovedWindowKeepsNothingOfItsLastPlace) {
    SpotImage img(30, 20, 2);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 30; x++)
            img.at(x, y) = 1000 * y + x + 300;
    CachedImage c(img);
    QT_WINDOW* w = tq_alloc_window(15, 10, 9);
    ASSERT_NE(w, nullptr);
    const int centres[][2] = {{15, 10}, {0, 0},   {29, 19}, {15, 10}, {29, 0},
                              {0, 19},  {15, -3}, {40, 10}, {15, 10}};
    for (const auto& at : centres) {
        w->cx = at[0];
        w->cy = at[1];
        ASSERT_EQ(tq_load_window(w, &c.info, c.cache), 1);
        for (int r = 0; r < 9; r++)
            for (int k = 0; k < 9; k++) {
                const int x = at[0] - 4 + k, y = at[1] - 4 + r;
                const bool inside = x >= 0 && x < 30 && y >= 0 && y < 20;
                ASSERT_EQ(w->rows[r][k], inside ? img.at(x, y) : 0)
                    << "centre " << at[0] << "," << at[1] << ", pixel " << x << "," << y;
            }
    }
    tq_free_window(w, &c.info, c.cache);
    EXPECT_TRUE(lines_in_use(c.cache).empty());
}

// The shared window follows the spots: a new size is remembered and the
// window made again (its lines given back), the same size is only moved;
// a spot without a width is refused; the marked-bounds window keeps its
// own size and refuses sizes below 5.
TEST(SpotWindow, PersistingWindows) {
    CachedImage c(SpotImage(200, 150));
    SPOT* spot = sp_make_spot();
    spot->x = 100;
    spot->y = 70;
    spot->width = spot->height = 20;
    QT_WINDOW* shared = nullptr;
    ASSERT_EQ(tq_spot_load(c.cache, &shared, spot, &c.info), 0);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->size, 57);
    EXPECT_EQ(tq_persisting_window(0), shared);
    EXPECT_EQ(lines_in_use(c.cache).size(), 57u);
    spot->x = 30; // the same size moves
    ASSERT_EQ(tq_spot_load(c.cache, &shared, spot, &c.info), 0);
    EXPECT_EQ(shared->cx, 30);
    EXPECT_EQ(lines_in_use(c.cache).size(), 57u);
    spot->width = 40; // another size: made again
    ASSERT_EQ(tq_spot_load(c.cache, &shared, spot, &c.info), 0);
    EXPECT_EQ(shared->size, 81);
    EXPECT_EQ(lines_in_use(c.cache).size(), 81u);
    spot->width = 0;
    EXPECT_EQ(tq_spot_load(c.cache, &shared, spot, &c.info), TQ_NO_WINDOW_SIZE);

    QT_WINDOW* marked = nullptr;
    ASSERT_EQ(tq_mark_load(c.cache, &marked, spot, 3, &c.info), 0);
    EXPECT_EQ(marked->size, TQ_START_WINDOW_SIZE); // 3 is not remembered
    ASSERT_EQ(tq_mark_load(c.cache, &marked, spot, 31, &c.info), 0);
    EXPECT_EQ(marked->size, 31);
    EXPECT_EQ(tq_persisting_window(1), marked);
    tq_release_windows(c.cache);
    EXPECT_EQ(tq_persisting_window(0), nullptr);
    EXPECT_EQ(tq_persisting_window(1), nullptr);
    EXPECT_TRUE(lines_in_use(c.cache).empty());
    sp_free_spot(spot);
}
