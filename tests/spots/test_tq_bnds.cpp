// The radial bounds of a spot: the expected radius of its ellipse, the
// bounds of flat discs of known radius, rays without a bound, and the
// estimate mode's radii.

#include "spots/tq_bnds.h"

#include "spots/tq_win.h"
#include "tests/spots/spot_image.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// disc_window: a window of size n whose pixels within radius r of its
// centre (dx^2 + dy^2 <= r^2) are inside, the others outside.
QT_WINDOW* disc_window(int n, int r, int inside, int outside) {
    QT_WINDOW* w = tq_alloc_window(500, 400, n);
    const int c = n / 2;
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++)
            w->rows[y][x] = (x - c) * (x - c) + (y - c) * (y - c) <= r * r ? inside : outside;
    return w;
}

SPOT* spot_of(int width, int height) {
    SPOT* s = sp_make_spot();
    s->x = 500;
    s->y = 400;
    s->width = width;
    s->height = height;
    return s;
}

} // namespace

// The radius of the spot's ellipse along a ray: at least 2, and 2 when the
// spot has no width or height.
TEST(SpotBounds, ExpectedRadius) {
    struct Case {
        int width, height, angle, radius;
    } cases[] = {
        {10, 6, 0, 5},    {10, 6, 180, 5}, {10, 6, 90, 3},      {10, 6, 270, 3},
        {20, 20, 40, 10}, {3, 3, 0, 2},    {0, 10, 0, 2},       {10, 0, 0, 2},
        {10, 0, 90, 2},   {0, 0, 30, 2},   {600, 600, 10, 300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tq_expected_radius(c.width, c.height, c.angle), c.radius)
            << c.width << " x " << c.height << " at " << c.angle;
}

// A flat disc has every bound within a pixel of its radius along its ray,
// on 8- and 16-bit levels alike, and at sizes the table did not foresee.
TEST(SpotBounds, FlatDiscs) {
    struct Case {
        int r, n, inside, outside;
    } cases[] = {
        {3, 33, 200, 20},     {6, 41, 200, 20},  {10, 63, 120, 40},
        {15, 83, 60000, 900}, {40, 181, 255, 0}, {300, 801, 200, 30},
    };
    for (const Case& c : cases) {
        QT_WINDOW* w = disc_window(c.n, c.r, c.inside, c.outside);
        SPOT* s = spot_of(2 * c.r + 1, 2 * c.r + 1);
        TQ_RESULT r{};
        EXPECT_EQ(tq_2df_bnds(s, w, &r, 0), 0) << c.r;
        for (int i = 0; i < TQ_POINTS; i++) {
            EXPECT_TRUE(on_ray(r.bnd_x[i] - c.n / 2, r.bnd_y[i] - c.n / 2, 10 * i, c.r))
                << "radius " << c.r << " point " << i << ": " << r.bnd_x[i] << " " << r.bnd_y[i];
            EXPECT_EQ(r.img_bnd_x[i], r.bnd_x[i] + 500 - c.n / 2);
            EXPECT_EQ(r.img_bnd_y[i], r.bnd_y[i] + 400 - c.n / 2);
        }
        // point 9 lies above the centre, point 27 below (rows grow down)
        EXPECT_LT(r.bnd_y[9], c.n / 2);
        EXPECT_GT(r.bnd_y[27], c.n / 2);
        // estimate mode: the radii themselves
        TQ_RESULT e{};
        tq_2df_bnds(s, w, &e, 1);
        for (int i = 0; i < TQ_POINTS; i++) {
            EXPECT_NEAR(e.bnd_x[i], c.r, 1) << i;
            EXPECT_EQ(e.bnd_y[i], -1);
            EXPECT_EQ(e.img_bnd_x[i], -1);
        }
        sp_free_spot(s);
        tq_free_window(w, nullptr, nullptr);
    }
}

// Rays that find no crossing give no point: a flat window gives 36 of
// them; a window too small for the filter too; missing input is refused.
TEST(SpotBounds, RaysWithoutBound) {
    for (int n : {41, 3, 1}) {
        QT_WINDOW* w = disc_window(n, 0, 50, 50);
        SPOT* s = spot_of(10, 10);
        TQ_RESULT r{};
        EXPECT_EQ(tq_2df_bnds(s, w, &r, 0), TQ_POINTS) << n;
        for (int i = 0; i < TQ_POINTS; i++) {
            EXPECT_EQ(r.bnd_x[i], -1);
            EXPECT_EQ(r.bnd_y[i], -1);
            EXPECT_EQ(r.img_bnd_x[i], -1);
            EXPECT_EQ(r.img_bnd_y[i], -1);
        }
        sp_free_spot(s);
        tq_free_window(w, nullptr, nullptr);
    }
    TQ_RESULT r{};
    EXPECT_EQ(tq_2df_bnds(nullptr, nullptr, &r, 0), TQ_POINTS);
    SPOT* s = spot_of(10, 10);
    EXPECT_EQ(tq_FdBnds(s, 0), 0); // no result attached
    sp_free_spot(s);
}
