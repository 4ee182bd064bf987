// Quantifying spots: the statistics of a drawn window worked by hand, the
// Gaussian extents and their cap, the outline fill and its failures, the
// faint spot's ellipse and the gap check, the offset check, size estimates
// of hand-placed spots, marked outlines, and the failures that must leave
// a spot as it was.

#include "spots/tq_quant.h"

#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "platform/toolkit/ndcore.h"
#include "spots/tq_bnds.h"
#include "spots/tq_win.h"
#include "tests/spots/spot_image.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// window_of: a window of size n (centre (50, 50)) with the given rows.
QT_WINDOW* window_of(const std::vector<std::vector<int32_t>>& rows) {
    const int n = (int)rows.size();
    QT_WINDOW* w = tq_alloc_window(50, 50, n);
    for (int r = 0; r < n; r++)
        for (int c = 0; c < n; c++)
            w->rows[r][c] = rows[(size_t)r][(size_t)c];
    return w;
}

RUN_TABLE runs_of(const std::vector<std::array<int, 3>>& runs) {
    RUN_TABLE t{};
    for (const auto& r : runs) {
        t.row[t.count] = r[0];
        t.first[t.count] = r[1];
        t.last[t.count] = r[2];
        t.count++;
    }
    return t;
}

// disc_image: a disc of value inside and radius r centred on (cx, cy) on
// background.
SpotImage disc_image(int w, int h, int cx, int cy, int r, int inside, int background,
                     int bytes = 1) {
    SpotImage img(w, h, bytes, background);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) img.at(x, y) = inside;
    return img;
}

SPOT* spot_at(int x, int y, int width, int height, int sig, int back) {
    SPOT* s = sp_make_spot();
    s->x = x;
    s->y = y;
    s->width = width;
    s->height = height;
    s->sig_dv = sig;
    s->back_dv = back;
    return s;
}

// circle_result: a result on window whose 36 points lie on a circle of
// radius r around (x, y) in window coordinates.
TQ_RESULT* circle_result(SPOT* spot, QT_WINDOW* window, double x, double y, double r) {
    TQ_RESULT* res = tq_attach_result(spot, window);
    for (int i = 0; i < TQ_POINTS; i++) {
        const double a = i * M_PI / 18;
        res->bnd_x[i] = (int)std::lround(x + r * std::cos(a));
        res->bnd_y[i] = (int)std::lround(y - r * std::sin(a));
    }
    return res;
}

struct Released {
    ~Released() { tq_release_windows(nullptr); }
};

} // namespace

// tq_stat on a 7 x 7 window with three runs, every output worked by hand
// (an identity lookup: OD = the value; pixels of 0.5 x 0.25 mm).
TEST(SpotStats, DrawnWindow) {
    std::vector<std::vector<int32_t>> rows(7, std::vector<int32_t>(7, 0));
    rows[3] = {0, 0, 102, 150, 160, 130, 100};
    rows[4] = {0, 0, 99, 140, 145, 120, 104};
    rows[5] = {0, 0, 0, 0, 110, 101, 90};
    QT_WINDOW* w = window_of(rows);
    const RUN_TABLE runs = runs_of({{3, 2, 6}, {4, 2, 6}, {5, 4, 6}});
    SPOT* s = spot_at(50, 50, 0, 0, 160, 100);
    tq_stat(w, &runs, s, nullptr, 0.5, 0.25);
    // d = v - 100: 2 50 60 30 0 | -1 40 45 20 4 | 10 1 -10
    EXPECT_EQ(s->num_pixels, 13);
    EXPECT_EQ(s->num_faint, 3); // 102, 104, 101 lie below (int)(105.5)
    EXPECT_EQ(s->num_back, 3);  // 100, 99, 90
    EXPECT_DOUBLE_EQ(s->ii, 262 * 0.125);
    EXPECT_DOUBLE_EQ(s->area, 13 * 0.125);
    EXPECT_EQ(s->width, 5);     // columns 2..6
    EXPECT_EQ(s->height, 2);    // rows 3 and 4 hold column 3 inside their runs
    EXPECT_EQ(s->left_ext, 1);  // mean column 55 / 13 = 4.23 -> 4, less 3
    EXPECT_EQ(s->right_ext, 1); // mean row 50 / 13 = 3.85 -> 4, less 3
    // across: row 3's ends 102 and 100, 0 above the background: 2.5 x 5;
    // down: the values at column 4 of rows 3 and 4, 60 and 45 above it, of
    // a peak 60 above it
    const double down = 2.5 * 2 / std::sqrt(-2 * std::log(45.0 / 60));
    EXPECT_DOUBLE_EQ(s->ii2, 0.125 * tq_gauss_integral(down, 12.5, 60, 3));

    // a flat spot: the edge at the peak gives 2.5 x width and height
    rows[3] = {0, 0, 150, 150, 150, 150, 150};
    rows[4] = {0, 0, 150, 150, 150, 150, 150};
    rows[5] = {0, 0, 0, 0, 150, 150, 150};
    QT_WINDOW* flat = window_of(rows);
    tq_stat(flat, &runs, s, nullptr, 0.5, 0.25);
    EXPECT_DOUBLE_EQ(s->ii2, 0.125 * tq_gauss_integral(2.5 * 2, 2.5 * 5, 50, 3));
    EXPECT_EQ(s->num_faint, 0);

    // no run holds the centre column inside: the rows of all runs
    const RUN_TABLE thin = runs_of({{2, 3, 3}, {3, 3, 4}, {4, 3, 3}});
    tq_stat(flat, &thin, s, nullptr, 1, 1);
    EXPECT_EQ(s->height, 3);
    EXPECT_EQ(s->width, 2);
    sp_free_spot(s);
    tq_free_window(w, nullptr, nullptr);
    tq_free_window(flat, nullptr, nullptr);
}

// An edge just below the peak would make the Gaussian extents hundreds of
// times the spot: they stop at 2.5 window sizes, and the volume is done at
// once.
TEST(SpotStats, ExtentsCapped) {
    const int n = 101;
    std::vector<std::vector<int32_t>> rows(n, std::vector<int32_t>(n, 65534));
    rows[50][50] = 65535;
    QT_WINDOW* w = window_of(rows);
    RUN_TABLE runs{};
    for (int r = 0; r < n; r++) {
        runs.row[runs.count] = r;
        runs.first[runs.count] = 0;
        runs.last[runs.count] = n - 1;
        runs.count++;
    }
    SPOT* s = spot_at(50, 50, 0, 0, 65535, 0);
    tq_stat(w, &runs, s, nullptr, 1, 1);
    EXPECT_DOUBLE_EQ(s->ii2, tq_gauss_integral(2.5 * n, 2.5 * n, 65535, 3));
    EXPECT_TRUE(std::isfinite(s->ii2));
    sp_free_spot(s);
    tq_free_window(w, nullptr, nullptr);
}

// The end values of a row's runs, with and without the limit column.
TEST(SpotStats, RunEndValues) {
    std::vector<std::vector<int32_t>> rows(7, std::vector<int32_t>(7, 0));
    rows[2] = {0, 10, 20, 0, 30, 5, 0};
    QT_WINDOW* w = window_of(rows);
    const RUN_TABLE runs = runs_of({{2, 4, 5}, {2, 1, 2}});
    struct Case {
        int row, limit, use, value;
    } cases[] = {{2, 3, 1, 20}, {2, 4, 1, 30}, {2, 9, 1, 5}, {2, 0, 1, 5},
                 {2, 3, 0, 5},  {3, 3, 1, 0},  {9, 3, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(tq_run_end_value(w, &runs, c.row, c.limit, c.use), c.value)
            << c.row << " " << c.limit << " " << c.use;
    tq_free_window(w, nullptr, nullptr);
}

// The Gaussian volume: nothing without a first extent; linear in the peak;
// four times as large for twice the extents (the 0.25-pixel grid is fine
// enough). Its agreement with the exact integral of its integrand is
// checked against scipy in the pipeline test.
TEST(SpotStats, GaussianVolume) {
    EXPECT_EQ(tq_gauss_integral(0, 10, 5, 3), 0);
    EXPECT_EQ(tq_gauss_integral(-4, 10, 5, 3), 0);
    EXPECT_GT(tq_gauss_integral(10, 0.2, 5, 3), 0);
    const double v = tq_gauss_integral(60, 40, 7, 3);
    EXPECT_DOUBLE_EQ(tq_gauss_integral(60, 40, 14, 3), 2 * v);
    EXPECT_NEAR(tq_gauss_integral(120, 80, 7, 3), 4 * v, 0.01 * 4 * v);
}

// The volume as the plain walk over the grid gives it, one exponential per
// point: spots that share their extents (kept grids used again, evicted,
// made anew) and a grid too large to keep agree with it to the last bit.
TEST(SpotStats, GaussianVolumeOfSharedExtents) {
    auto plain = [](double a, double b, double p, int k) {
        const double A = a / 2, B = b / 2;
        if (!(A > 0)) return 0.0;
        double sum = 0;
        for (long i = 0; i * 0.25 < A; i++) {
            const double u = i * 0.25, t = u / (A / k);
            const double e = p * std::exp(-0.5 * (t * t));
            const double L = B * std::sqrt(1 - (u * u) / (A * A));
            for (long j = 0; L > 0 && j * 0.25 < L; j++) {
                const double q = (j * 0.25 + 0.125) / (L / k);
                sum += e * std::exp(-0.5 * (q * q)) * 0.0625;
            }
        }
        return 4 * sum;
    };
    struct Case {
        double a, b, p;
        int k;
    } cases[] = {
        {62.5, 62.5, 2, 3},   {62.5, 62.5, 1.8, 3},   {67.04, 67.04, 0.8, 3},
        {62.5, 62.5, 2.2, 3}, {72.18, 72.18, 0.6, 3}, {67.04, 67.04, 0.3, 3},
        {62.5, 62.5, 1.2, 3}, {62.5, 62.5, 1.2, 2},   {62.5, 40, 1.2, 3},
        {40, 62.5, 1.2, 3},   {10, 0.2, 5, 3},        {0.1, 0.1, 9, 3},
        {300000, 0.3, 1, 3}, // a grid of over a million points is walked directly
        {300000, 0.3, 2, 3},  {62.5, 62.5, 65535, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tq_gauss_integral(c.a, c.b, c.p, c.k), plain(c.a, c.b, c.p, c.k))
            << c.a << " x " << c.b << ", peak " << c.p << ", k " << c.k;
}

// The offset check: a centroid more than 2 off in either direction makes
// the second offset minus the rounded distance, never wrapped.
TEST(SpotStats, OffsetCheck) {
    struct Case {
        int x, y, y_after;
    } cases[] = {{2, 2, 2},   {-2, 1, 1},       {3, 0, -3},       {-3, 4, -5},
                 {0, -3, -3}, {127, 100, -128}, {127, 127, -128}, {-90, -90, -127}};
    for (const Case& c : cases) {
        SPOT* s = sp_make_spot();
        s->left_ext = (int8_t)c.x;
        s->right_ext = (int8_t)c.y;
        tq_check(s, 2);
        EXPECT_EQ(s->left_ext, c.x);
        EXPECT_EQ(s->right_ext, c.y_after) << c.x << " " << c.y;
        sp_free_spot(s);
    }
}

// The fill: gaps of up to four points take the previous point, five give
// the ellipse; an outline that misses the centre, or no point at all,
// fails with -81 and leaves every measure of the spot as it was.
TEST(SpotOutline, FillAndItsFailures) {
    Released released;
    QT_WINDOW* w = tq_alloc_window(50, 50, 41);
    for (int r = 0; r < 41; r++)
        for (int c = 0; c < 41; c++)
            w->rows[r][c] = 100;
    SPOT* s = spot_at(50, 50, 16, 12, 200, 50);

    // four missing: filled from the point before, no ellipse
    TQ_RESULT* r = circle_result(s, w, 20, 20, 10);
    for (int i = 3; i < 7; i++)
        r->bnd_x[i] = r->bnd_y[i] = -1;
    EXPECT_EQ(tq_ckbnd(s), 0);
    RUN_TABLE runs{};
    ASSERT_EQ(tq_area(s, w, &runs, nullptr, nullptr), 1);
    EXPECT_EQ(runs.row[0], 20); // the fill starts at the centre row
    // five missing: the ellipse of 16 x 12
    r->bnd_x[7] = r->bnd_y[7] = -1;
    EXPECT_EQ(tq_ckbnd(s), 1);
    EXPECT_EQ(r->bnd_x[0], 28);
    EXPECT_EQ(r->bnd_y[9], 26); // the ellipse's y grows with the sine
    EXPECT_EQ(r->img_bnd_x[18], 50 - 20 + 12);

    // the outline lies below the centre
    s->ii = 1.5;
    s->area = 2.5;
    s->num_pixels = 7;
    s->left_ext = 3;
    r = circle_result(s, w, 20, 31, 6);
    const SPOT before = *s;
    EXPECT_EQ(tq_quant_spot(s, 0, nullptr, 1, 1, nullptr, nullptr), 0);
    EXPECT_EQ(s->left_ext, TQ_INVALID_BOUNDS);
    EXPECT_EQ(s->ii, before.ii);
    EXPECT_EQ(s->area, before.area);
    EXPECT_EQ(s->num_pixels, before.num_pixels);
    EXPECT_EQ(s->width, before.width);

    // no point at all
    for (int i = 0; i < TQ_POINTS; i++)
        r->bnd_x[i] = r->bnd_y[i] = -1;
    EXPECT_EQ(tq_area(s, w, &runs, nullptr, nullptr), TQ_INVALID_BOUNDS);
    // the centre on the outline: filled from the middle of the crossing
    r = circle_result(s, w, 20, 26, 6);
    ASSERT_EQ(tq_area(s, w, &runs, nullptr, nullptr), 1);
    EXPECT_EQ(runs.row[0], 26);
    tq_free_result(&s->result, nullptr, nullptr);
    EXPECT_EQ(tq_area(s, w, &runs, nullptr, nullptr), TQ_NO_GRID);
    EXPECT_EQ(tq_quant_spot(s, 0, nullptr, 1, 1, nullptr, nullptr), 0);
    EXPECT_EQ(s->left_ext, TQ_NO_GRID);
    sp_free_spot(s);
    tq_free_window(w, nullptr, nullptr);
}

// Through the cache: a disc's outline and measures; a faint spot's
// ellipse; a spot too wide for a window and one of height 0; a spot 600
// pixels across; and a spot at the image's corner.
TEST(SpotQuantify, ThroughTheCache) {
    Released released;
    CachedImage c(disc_image(160, 120, 60, 50, 8, 180, 40));
    SPOT* s = spot_at(60, 50, 17, 17, 180, 40);
    ASSERT_EQ(tq_quantify_spot(s, &c.info, c.cache, nullptr, 0), 1);
    const TQ_RESULT* r = (const TQ_RESULT*)s->result;
    for (int i = 0; i < TQ_POINTS; i++)
        EXPECT_TRUE(on_ray(r->img_bnd_x[i] - 60, r->img_bnd_y[i] - 50, 10 * i, 8)) << i;
    EXPECT_EQ(s->flags & SPOT_QT_FAILED, 0u);
    EXPECT_GE(s->num_pixels, 149); // the discs of radius 7 and 9 hold 149 and 253 pixels
    EXPECT_LE(s->num_pixels, 253);
    EXPECT_DOUBLE_EQ(s->area, s->num_pixels * 0.1 * 0.2);
    EXPECT_EQ(s->left_ext, 0);
    EXPECT_EQ(s->right_ext, 0);
    EXPECT_NE(tq_free_result(&s->result, &c.info, c.cache) & TQ_RESULT_FREED, 0);
    EXPECT_EQ(s->result, nullptr);

    // faint: S / B = 44 / 40 < 1.15, the ellipse of 20 x 10
    s->sig_dv = 44;
    s->width = 20;
    s->height = 10;
    ASSERT_EQ(tq_quantify_spot(s, &c.info, c.cache, nullptr, 0), 1);
    r = (const TQ_RESULT*)s->result;
    EXPECT_EQ(r->img_bnd_x[0], 70);
    EXPECT_EQ(r->img_bnd_y[0], 50);
    EXPECT_EQ(r->img_bnd_x[9], 60);
    EXPECT_EQ(r->img_bnd_y[9], 55);
    tq_free_result(&s->result, &c.info, c.cache);

    // no width: no window, qt_status -85
    s->width = 0;
    EXPECT_EQ(tq_quantify_spot(s, &c.info, c.cache, nullptr, 0), 0);
    EXPECT_EQ(s->qt_status, TQ_NO_WINDOW_SIZE);
    EXPECT_NE(s->flags & SPOT_QT_FAILED, 0u);
    EXPECT_EQ(s->result, nullptr);
    // height 0: the expected radii fall back to 2, nothing undefined
    s->flags = 0;
    s->width = 17;
    s->height = 0;
    s->sig_dv = 180;
    tq_quantify_spot(s, &c.info, c.cache, nullptr, 0);
    tq_free_result(&s->result, &c.info, c.cache);
    // at the corner: the window's part outside the image reads 0
    SPOT* corner = spot_at(0, 0, 9, 9, 40, 40);
    tq_quantify_spot(corner, &c.info, c.cache, nullptr, 0);
    tq_free_result(&corner->result, &c.info, c.cache);
    sp_free_spot(corner);
    sp_free_spot(s);

    // 600 pixels across: a window of 801, rays of 400 samples
    CachedImage big(disc_image(700, 660, 350, 330, 300, 200, 30));
    SPOT* b = spot_at(350, 330, 601, 601, 200, 30);
    ASSERT_EQ(tq_quantify_spot(b, &big.info, big.cache, nullptr, 0), 1);
    r = (const TQ_RESULT*)b->result;
    EXPECT_EQ(r->spot_win->size, 801);
    for (int i = 0; i < TQ_POINTS; i++)
        EXPECT_TRUE(on_ray(r->img_bnd_x[i] - 350, r->img_bnd_y[i] - 330, 10 * i, 300)) << i;
    EXPECT_EQ(b->width, 601);
    tq_free_result(&b->result, &big.info, big.cache);
    sp_free_spot(b);
    tq_release_windows(big.cache);
}

// Memory running out anywhere in a quantification fails the spot (flag
// bit 2) with a window or result code, or an outline code, never a
// success with a missing result; the result of a failure is never left
// half made.
TEST(SpotQuantify, FailedAllocations) {
    Released released;
    mh_set_suppress(1, 0);
    CachedImage c(disc_image(100, 100, 50, 50, 6, 200, 30));
    int results = 0;
    for (int n = 0; n < 200; n++) {
        tq_release_windows(c.cache);
        SPOT* s = spot_at(50, 50, 13, 13, 200, 30);
        ndcore_fail_alloc_after(n);
        const int ok = tq_quantify_spot(s, &c.info, c.cache, nullptr, 0);
        ndcore_fail_alloc_after(-1);
        if (ok) {
            EXPECT_NE(s->result, nullptr) << n;
            EXPECT_EQ(s->flags & SPOT_QT_FAILED, 0u) << n;
        } else {
            EXPECT_NE(s->flags & SPOT_QT_FAILED, 0u) << n;
            const bool window = s->qt_status == TQ_NO_WINDOW && !s->result;
            const bool outline = s->left_ext == TQ_NO_GRID && s->result;
            EXPECT_TRUE(window || outline) << n << ": status " << (int)s->qt_status;
            results += window && n > 0;
        }
        tq_free_result(&s->result, &c.info, c.cache);
        sp_free_spot(s);
    }
    EXPECT_GE(results, 2); // the window and the result itself
}

// A spot placed by hand takes one millimetre when it is faint, the radii
// of its estimate otherwise; a pixel size of 0, negative or tiny stays
// within the image.
TEST(SpotQuantify, SizeEstimate) {
    Released released;
    SpotImage img = disc_image(160, 120, 60, 50, 6, 180, 40);
    CachedImage c(img);
    SPOT* s = spot_at(60, 50, 0, 0, 44, 40); // 44 / 40 < 1.2
    EXPECT_EQ(tq_estimate_size(s, &c.info, c.cache, nullptr), 0);
    EXPECT_EQ(s->width, 10); // 1 / 0.1 mm
    EXPECT_EQ(s->height, 5); // 1 / 0.2 mm
    EXPECT_DOUBLE_EQ(s->area, 5.0 * 10 * M_PI / 4 * 0.1 * 0.2);
    s->sig_dv = 180;
    tq_estimate_size(s, &c.info, c.cache, nullptr);
    EXPECT_NEAR(s->width, 12, 2);
    EXPECT_NEAR(s->height, 12, 2);
    EXPECT_EQ(s->result, nullptr);
    EXPECT_DOUBLE_EQ(s->area, (double)s->height * s->width * M_PI / 4 * 0.1 * 0.2);

    struct Case {
        int resolution, scale, width, height;
    } cases[] = {{0, 0, 160, 120}, {-1, -1, 1, 1}, {1, -12, 160, 120}, {5, 3, 1, 1}};
    for (const Case& k : cases) {
        IMG_INFO info = c.info;
        info.x_resolution = info.y_resolution = k.resolution;
        info.x_scale = info.y_scale = k.scale;
        s->sig_dv = 44;
        tq_estimate_size(s, &info, c.cache, nullptr);
        EXPECT_EQ(s->width, k.width) << k.resolution << "e" << k.scale;
        EXPECT_EQ(s->height, k.height) << k.resolution << "e" << k.scale;
        EXPECT_TRUE(std::isfinite(s->area));
    }
    sp_free_spot(s);
}

// Marked outlines: measured inside the points in a window of their own;
// points reaching 300 pixels fail with 85 and change nothing else.
TEST(SpotQuantify, MarkedOutline) {
    Released released;
    CachedImage c(disc_image(400, 300, 100, 100, 10, 200, 20));
    SPOT* s = spot_at(100, 100, 0, 0, 200, 20);
    int32_t pts[36][2];
    for (int i = 0; i < 36; i++) {
        pts[i][0] = 100 + (int)std::lround(10 * std::cos(i * M_PI / 18));
        pts[i][1] = 100 - (int)std::lround(10 * std::sin(i * M_PI / 18));
    }
    s->flags = TQ_MARKED_CLEAR_BIT;
    ASSERT_EQ(tq_mbqnt(s, 36, pts, &c.info, c.cache, nullptr), 1);
    EXPECT_EQ(s->marked_word, 65535);
    EXPECT_EQ(s->flags & TQ_MARKED_CLEAR_BIT, 0u);
    EXPECT_EQ(s->width, 21);
    EXPECT_EQ(tq_persisting_window(1)->size, 21);
    const TQ_RESULT* r = (const TQ_RESULT*)s->result;
    EXPECT_EQ(r->img_bnd_x[0], 110);
    EXPECT_EQ(r->bnd_x[0], 20);
    EXPECT_EQ(r->cx, 10);
    EXPECT_GE(s->num_pixels, 253);
    EXPECT_LE(s->num_pixels, 373);
    tq_free_result(&s->result, &c.info, c.cache);

    // three points, the rest -1
    TQ_RESULT* t = tq_attach_result(s, tq_persisting_window(1));
    EXPECT_EQ(tq_mbbnd(s, t, 3, pts), 3);
    EXPECT_EQ(t->bnd_x[2], pts[2][0] - 90);
    EXPECT_EQ(t->bnd_x[3], -1);
    EXPECT_EQ(t->img_bnd_y[35], -1);
    tq_free_result(&s->result, &c.info, c.cache);

    const SPOT before = *s;
    pts[5][0] = 400; // 300 to the right
    EXPECT_EQ(tq_mbqnt(s, 36, pts, &c.info, c.cache, nullptr), 0);
    EXPECT_EQ(s->qt_status, TQ_MARKED_TOO_LARGE);
    EXPECT_NE(s->flags & SPOT_QT_FAILED, 0u);
    EXPECT_EQ(s->width, before.width);
    EXPECT_EQ(s->result, nullptr);
    EXPECT_EQ(tq_size_from_points(s, 0, pts), -1);
    sp_free_spot(s);
}
