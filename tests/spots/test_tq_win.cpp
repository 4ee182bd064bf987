// Spot windows borrowed from a shared window, the fixed-point cosine and
// sine, and radial cross-sections with their sampling rule.

#include "core/kx_mem.h"
#include "spots/tq_win.h"

#include <gtest/gtest.h>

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
