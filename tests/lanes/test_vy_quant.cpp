// Band quantification: window sizes, the shared windows, the width
// estimate, lane strips read from native images, the failure codes, and
// the integrated intensity and area of synthetic bands against sums over
// their pixels.

#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "lanes/vy_bnds.h"
#include "lanes/vy_quant.h"
#include "platform/toolkit/ndcore.h"
#include "tests/lanes/lane_build.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gel: an in-memory image and the strip of all of it.
struct Gel {
    int width, height, depth;
    std::vector<int32_t> v;
    std::vector<uint8_t> bytes;
    LN_STRIP strip{};
    Gel(int w, int h, int d, const std::function<int32_t(int, int)>& pixel)
        : width(w), height(h), depth(d), v((size_t)(w * h)) {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const int32_t p = pixel(x, y);
                v[(size_t)(y * w + x)] = p;
                bytes.push_back((uint8_t)(p & 0xFF));
                if (d == 2) bytes.push_back((uint8_t)(p >> 8));
            }
        strip.pixels = bytes.data();
        strip.x_first = 0;
        strip.x_last = w - 1;
        strip.y_first = 0;
        strip.y_last = h - 1;
        strip.bytes = d;
        strip.pw_value = 5; // 0.05 mm
        strip.pw_exp = -2;
        strip.ph_value = 25; // 0.025 mm
        strip.ph_exp = -3;
    }
    int32_t at(int x, int y) const { return v[(size_t)(y * width + x)]; }
    // sum: the sum over the rectangle of the pixels above base, as digital
    // values (the identity lookup).
    double sum(int x0, int x1, int y0, int y1, int base) const {
        double s = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                s += std::max(0, at(x, y) - base);
        return s;
    }
};

constexpr double PIXEL_AREA = 0.05 * 0.025;

// gel_lane: a vertical lane down column x over rows 0..rows - 1 with a flat
// baseline at base (no background when base is negative).
LANE* gel_lane(int x, int left, int right, int rows, int base) {
    LANE* lane = lane_build::lane({{x, 0}, {x, rows - 1}}, left, right);
    if (base >= 0) {
        lane->bckgrnd_type = 1;
        lane_build::fill(lane->base_ptrs, {{0, base}});
    }
    return lane;
}

// found_band: a band at (x, y) as band finding leaves it.
SPOT* found_band(int x, int y, int height, int band_fw) {
    SPOT* band = sp_make_spot();
    band->x = x;
    band->y = y;
    band->height = height;
    band->band_fw = (uint8_t)band_fw;
    return band;
}

void release(SPOT* band) {
    vy_free_result(&band->result);
    sp_free_spot(band);
}

// noise: a fixed small pattern, -3..3.
int noise(int x, int y) {
    return (int)((x * 7 + y * 13 + x * y) % 7) - 3;
}

// write_tvx: a little-endian native image file of the pixels.
void write_tvx(const std::string& path, const Gel& gel) {
    std::string b = "II";
    auto put16 = [&](uint32_t v) {
        b += (char)(v & 0xFF);
        b += (char)(v >> 8);
    };
    put16((uint32_t)gel.depth);
    put16((uint32_t)gel.width);
    put16(0);
    put16((uint32_t)gel.height);
    put16(0);
    b.append(gel.bytes.begin(), gel.bytes.end());
    write_file(path, b);
}

class BandQuant : public ::testing::Test {
  protected:
    void SetUp() override { vy_release_windows(); }
    void TearDown() override { vy_release_windows(); }
};

} // namespace

TEST_F(BandQuant, WindowSize) {
    struct Case {
        int width, height, band_fw, size;
    } cases[] = {
        {0, 10, 5, -1},   // no lane width yet
        {514, 10, 5, -1}, // width / 2 reaches 257
        // e 9 (f 5), t 5, R 2, not below 20 / 20: 20 + 8 + 18 + 2 = 48, odd 49
        {20, 10, 5, 49},
        // e 5 (f 3), t 400 / 14 = 28, R 6 < 400 / 20: 400 + 10 + 2 x 40 + 2 = 492, odd 493
        {400, 10, 3, 493},
        // e 15 (f 10), t 600 beyond the table: R 600 / 7 + 2 = 87: 50 + 348 + 30 + 2 = 430, 431
        {50, 1200, 10, 431},
        // e 3 (f 0), t 513 / 14 = 36, R 7 < 25: 513 + 6 + 2 x 51 + 2 = 623
        {513, 10, 0, 623},
    };
    for (const Case& c : cases) {
        SPOT* band = found_band(0, 0, c.height, c.band_fw);
        band->width = c.width;
        EXPECT_EQ(vy_band_window_size(band), c.size) << c.width << " " << c.height;
        sp_free_spot(band);
    }
    EXPECT_EQ(vy_band_window_size(nullptr), -1);
}

// Marked points set the band's width and height; 127 pixels from the
// band give a window of 255, 128 one too large for the limit.
TEST_F(BandQuant, MarkedWindowSize) {
    struct Case {
        std::vector<LN_POINT> points;
        int limit, width, height, size;
    } cases[] = {
        {{{90, 200}, {110, 203}, {104, 190}}, 1, 21, 21, 21},
        {{{105, 200}, {112, 230}}, 1, 25, 61, 61},
        {{{100 + 127, 200}, {100, 200}}, 1, 255, 1, 255},
        {{{100 - 128, 200}, {100, 200}}, 1, 257, 1, -1},
        {{{100, 200 + 128}}, 1, 1, 257, -1},
        {{{100 - 128, 200}}, 0, 257, 1, 257},
        {{{102, 204}}, 1, 5, 9, 9},
        {{}, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SPOT* band = found_band(100, 200, 3, 3);
        EXPECT_EQ(vy_mb_windowsize(band, (int)c.points.size(), c.points.data(), c.limit), c.size)
            << c.points.size();
        EXPECT_EQ(band->width, c.width);
        EXPECT_EQ(band->height, c.height);
        sp_free_spot(band);
    }
}

// The shared window is made at the band's size, moved (not made again) for
// a band of the same size, made again for a larger band, and with reuse kept
// where it is when it is large enough.
TEST_F(BandQuant, SharedWindowReuse) {
    Gel gel(300, 300, 1, [](int x, int y) { return (x + y) % 200; });
    QT_WINDOW* shared = nullptr;
    SPOT* band = found_band(100, 100, 6, 3);
    band->width = 30; // e 5, t 3, R 2: 30 + 8 + 10 + 2 = 50, odd 51
    ASSERT_EQ(vy_quantwin(&shared, band, &gel.strip, 0), 0);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->size, 51);
    EXPECT_EQ(shared->rows[25][25], gel.at(100, 100));
    QT_WINDOW* first = shared;
    int32_t** first_rows = shared->rows;

    band->x = 150;
    band->y = 170;
    ASSERT_EQ(vy_quantwin(&shared, band, &gel.strip, 0), 0);
    EXPECT_EQ(shared, first); // moved
    EXPECT_EQ(shared->rows, first_rows);
    EXPECT_EQ(shared->cx, 150);
    EXPECT_EQ(shared->rows[25][25], gel.at(150, 170));

    band->width = 60; // twice as wide: R 2 < 3, 60 + 10 + 2 x 6 + 2 = 84, odd 85
    ASSERT_EQ(vy_quantwin(&shared, band, &gel.strip, 0), 0);
    EXPECT_EQ(shared->size, 85);
    EXPECT_EQ(shared->rows[42][42], gel.at(150, 170));
    QT_WINDOW* second = shared;

    // reuse: a smaller band keeps the window as it stands
    band->width = 30;
    band->x = 20;
    ASSERT_EQ(vy_quantwin(&shared, band, &gel.strip, 1), 0);
    EXPECT_EQ(shared, second);
    EXPECT_EQ(shared->cx, 150);
    // without reuse a size other than the remembered one makes a new window
    ASSERT_EQ(vy_quantwin(&shared, band, &gel.strip, 0), 0);
    EXPECT_EQ(shared->size, 51);
    EXPECT_EQ(shared->cx, 20);

    band->width = 0;
    EXPECT_EQ(vy_quantwin(&shared, band, &gel.strip, 0), QT_NO_WINDOW_SIZE);
    qt_free_window(shared);
    sp_free_spot(band);
}

// The width follows the band's edges in a wider lane when both sides agree,
// and stays the lane width with extents of half of it when they do not.
TEST_F(BandQuant, BandWidth) {
    struct Case {
        int left, right; // band columns either side of the centre 100
        int width, left_ext, right_ext;
    } cases[] = {
        {25, 25, 51, 25, 25},
        {20, 12, 33, 20, 12},
        {2, 25, 61, 30, 30}, // one side more than three times the other
    };
    for (const Case& c : cases) {
        Gel gel(300, 300, 1, [&](int x, int y) {
            return (x >= 100 - c.left && x <= 100 + c.right && y >= 95 && y <= 104) ? 200 : 30;
        });
        SPOT* band = found_band(100, 100, 10, 10);
        band->width = 61;
        QT_WINDOW* w = qt_alloc_window(100, 100, 105);
        vy_load_window(w, &gel.strip);
        ASSERT_EQ(vy_band_width(band, w), 1);
        EXPECT_EQ(band->width, c.width) << c.left << " " << c.right;
        EXPECT_EQ(band->left_ext, c.left_ext) << c.left << " " << c.right;
        EXPECT_EQ(band->right_ext, c.right_ext) << c.left << " " << c.right;
        qt_free_window(w);
        sp_free_spot(band);
    }
}

// A flat-topped band with sharp edges on a slightly noisy background at
// the baseline: its ii lies between the sums over its rectangle shrunk and
// grown by two pixels, its area is its pixel count, both in calibrated
// units; 8- and 16-bit alike.
TEST_F(BandQuant, FlatToppedBand) {
    for (int depth : {1, 2}) {
        const int scale = depth == 2 ? 257 : 1;
        auto inside = [](int x, int y) { return x >= 75 && x <= 125 && y >= 95 && y <= 104; };
        Gel gel(200, 200, depth,
                [&](int x, int y) { return (inside(x, y) ? 200 : 30 + noise(x, y)) * scale; });
        LANE* lane = gel_lane(100, 30, 30, 200, 30 * scale);
        SPOT* band = found_band(100, 100, 10, 10);
        ASSERT_EQ(vy_doquant(band, lane, &gel.strip, nullptr, 1), 1) << depth;
        EXPECT_EQ(band->flags & SPOT_QT_FAILED, 0u);
        const double lo = gel.sum(77, 123, 97, 102, 30 * scale) * PIXEL_AREA;
        const double hi = gel.sum(73, 127, 93, 106, 30 * scale) * PIXEL_AREA;
        EXPECT_GE(band->ii, lo) << depth;
        EXPECT_LE(band->ii, hi) << depth;
        EXPECT_GE(band->area, 47 * 6 * PIXEL_AREA) << depth;
        EXPECT_LE(band->area, 55 * 14 * PIXEL_AREA) << depth;
        // the width estimate found the band's edges, and every bound point is set
        EXPECT_EQ(band->width, 51);
        const VY_RESULT* r = (const VY_RESULT*)band->result;
        ASSERT_NE(r, nullptr);
        for (int k = 0; k < 36; k++) {
            EXPECT_GE(r->img_bnd_x[k], 73) << k;
            EXPECT_LE(r->img_bnd_x[k], 127) << k;
            EXPECT_GE(r->img_bnd_y[k], 93) << k;
            EXPECT_LE(r->img_bnd_y[k], 106) << k;
        }
        release(band);
        ln_free_lane(lane);
        vy_release_windows();
    }
}

// Pixels below the baseline add nothing to ii but count in area; a lane
// without background subtracts the density of digital value 0.
TEST_F(BandQuant, BaselineSubtraction) {
    IMGINTINFO* lookup = (IMGINTINFO*)kx_alloc_msg((long)sizeof(IMGINTINFO));
    ASSERT_EQ(lookup_init(lookup), 1);
    lookup->interp_type = 1;
    lookup->dig_values[0] = 0;
    lookup->dig_values[1] = 200;
    lookup->wedge_values[0] = 0.5; // OD 0.5 at 0 ..
    lookup->wedge_values[1] = 2.5; // .. 2.5 at 200: OD = 0.5 + v / 100
    QT_WINDOW* w = qt_alloc_window(50, 60, 5);
    const int32_t px[3] = {40, 20, 100};
    for (int c = 0; c < 3; c++)
        w->rows[2][c] = px[c];
    RUN_TABLE runs{};
    runs.count = 1;
    runs.row[0] = 2;
    runs.first[0] = 0;
    runs.last[0] = 2;
    struct Case {
        int base; // baseline digital value; -1 no background
        double ii;
    } cases[] = {
        {30, (0.1 + 0.0 + 0.7)}, // 20 lies below the baseline: 0, not -0.1
        {0, (0.4 + 0.2 + 1.0)},
        {-1, (0.4 + 0.2 + 1.0)}, // no background: OD(0) = 0.5 is subtracted
        {150, 0.0},
    };
    for (const Case& c : cases) {
        LANE* lane = gel_lane(50, 5, 5, 200, c.base);
        SPOT* band = found_band(50, 60, 3, 3);
        vy_spotstats(w, &runs, band, lane, lookup, 2.0, 0.5);
        EXPECT_NEAR(band->ii, c.ii, 1e-12) << c.base;
        EXPECT_DOUBLE_EQ(band->area, 3.0) << c.base;
        sp_free_spot(band);
        ln_free_lane(lane);
    }
    qt_free_window(w);
    lookup_free(lookup);
}

// Failure codes: a band without a width cannot have a window (-85, found
// or kept bounds alike); bounds that leave five consecutive points unset
// fail when searched (-82) and are measured when kept; marked points 128
// pixels out need a window above 256 (85), 127 pixels one of 255.
TEST_F(BandQuant, FailureCodes) {
    Gel gel(200, 200, 1, [](int x, int y) {
        // a band with a dark block above its right half: no top edge there
        if (y >= 95 && y <= 104 && x >= 75 && x <= 125) return 200;
        if (y < 95 && x >= 104 && x <= 140) return 200;
        return 30;
    });
    LANE* lane = gel_lane(100, 30, 30, 200, 30);
    for (int find = 0; find <= 1; find++) {
        SPOT* band = found_band(100, 100, 10, 10);
        band->flags = SPOT_STATE_MARKED;
        band->width = 0;
        EXPECT_EQ(vy_doquant(band, lane, &gel.strip, nullptr, find), 0) << find;
        EXPECT_EQ(band->qt_status, QT_NO_WINDOW_SIZE) << find;
        EXPECT_NE(band->flags & SPOT_QT_FAILED, 0u) << find;
        release(band);
    }

    SPOT* band = found_band(100, 100, 10, 10);
    band->ii = 77.0;
    EXPECT_EQ(vy_doquant(band, lane, &gel.strip, nullptr, 1), 0);
    EXPECT_EQ(band->left_ext, VY_BOUNDS_UNSET);
    EXPECT_NE(band->flags & SPOT_QT_FAILED, 0u);
    EXPECT_EQ(band->ii, 77.0); // kept
    release(band);

    // the same band with stored points: the four corners, the rest unset
    band = found_band(100, 100, 10, 10);
    const int cx[4] = {75, 125, 125, 75}, cy[4] = {95, 95, 104, 104};
    for (int k = 0; k < 4; k++) {
        band->bnd_x[k] = cx[k];
        band->bnd_y[k] = cy[k];
    }
    EXPECT_EQ(vy_doquant(band, lane, &gel.strip, nullptr, 0), 1);
    EXPECT_DOUBLE_EQ(band->ii, gel.sum(75, 125, 95, 104, 30) * PIXEL_AREA);
    EXPECT_DOUBLE_EQ(band->area, 51 * 10 * PIXEL_AREA);
    release(band);

    for (int reach : {127, 128}) {
        band = found_band(100, 100, 10, 10);
        const std::vector<LN_POINT> pts = {{100 - reach, 95}, {100, 90}, {125, 104}, {100, 110}};
        const int ok = vy_mb_doquant(band, lane, 4, pts.data(), &gel.strip, nullptr);
        EXPECT_EQ(ok, reach == 127 ? 1 : 0) << reach;
        if (reach == 128) {
            EXPECT_EQ(band->qt_status, QT_MARKED_WINDOW_TOO_LARGE);
            EXPECT_NE(band->flags & SPOT_QT_FAILED, 0u);
        } else {
            EXPECT_EQ(vy_shared_window(1)->size, 255);
        }
        release(band);
    }
    ln_free_lane(lane);
}

// Marked bounds: the polygon of the user's points with its border is
// measured; a band outside its lane is refused with 63.
TEST_F(BandQuant, MarkedBounds) {
    Gel gel(200, 200, 2, [](int x, int y) { return 1000 + 10 * x + y; });
    LANE* lane = gel_lane(100, 30, 30, 200, 1000);
    SPOT* band = found_band(100, 100, 10, 10);
    const std::vector<LN_POINT> pts = {{90, 95}, {110, 95}, {110, 104}, {90, 104}};
    ASSERT_EQ(vy_mb_doquant(band, lane, 4, pts.data(), &gel.strip, nullptr), 1);
    EXPECT_DOUBLE_EQ(band->ii, gel.sum(90, 110, 95, 104, 1000) * PIXEL_AREA);
    EXPECT_DOUBLE_EQ(band->area, 21 * 10 * PIXEL_AREA);
    EXPECT_EQ(band->width, 21);
    EXPECT_EQ(band->height, 11);
    const VY_RESULT* r = (const VY_RESULT*)band->result;
    EXPECT_EQ(r->img_bnd_x[2], 110);
    EXPECT_EQ(r->win_bnd_x[2], 110 - 100 + 21 / 2);
    EXPECT_EQ(r->win_bnd_y[2], 104 - 100 + 21 / 2);
    EXPECT_EQ(r->img_bnd_x[4], -1);
    EXPECT_EQ(r->xsec_col[0], 10);
    EXPECT_EQ(r->xsec_row[0], 10);
    release(band);

    LANE* away = gel_lane(160, 5, 5, 200, 0);
    band = found_band(100, 100, 10, 10);
    EXPECT_EQ(vy_mb_doquant(band, away, 4, pts.data(), &gel.strip, nullptr), 0);
    EXPECT_EQ(band->left_ext, VY_BAND_NOT_IN_LANE);
    release(band);
    band = found_band(100, 100, 10, 10);
    EXPECT_EQ(vy_mb_doquant(band, lane, 0, nullptr, &gel.strip, nullptr), 0);
    release(band);
    ln_free_lane(away);
    ln_free_lane(lane);
}

// Strips read from a native image reach its last row and column, so a band
// touching them measures its own pixels there.
TEST_F(BandQuant, StripFromImage) {
    TempDir dir;
    const std::string path = dir.file("gel.tvx");
    auto inside = [](int x, int y) { return x >= 30 && y >= 24; };
    Gel gel(40, 30, 2, [&](int x, int y) { return inside(x, y) ? 1500 + x + 7 * y : 10; });
    write_tvx(path, gel);
    IMG_INFO info{};
    info.width = 40;
    info.height = 30;
    info.bytes = 2;
    info.x_resolution = 5;
    info.x_scale = -2;
    info.y_resolution = 25;
    info.y_scale = -3;
    LANE* lane = lane_build::lane({{35, 2}, {35, 29}}, 5, 4); // w = 10

    struct Case {
        int row, x0, x1, y0, y1;
    } cases[] = {
        {-1, 20, 39, 0, 29}, // the whole lane: columns 30 - 10 .. 39 + 10, rows 2 - 10 .. 29 + 10
        {10, 20, 39, 0, 29}, // row 10 +- 20
        {27, 20, 39, 7, 29},
        {0, 20, 39, 0, 20},
    };
    for (const Case& c : cases) {
        LN_STRIP strip{};
        ASSERT_EQ(ln_rd_img(lane, &strip, &info, path.c_str(), c.row), 0) << c.row;
        EXPECT_EQ(strip.x_first, c.x0);
        EXPECT_EQ(strip.x_last, c.x1);
        EXPECT_EQ(strip.y_first, c.y0);
        EXPECT_EQ(strip.y_last, c.y1);
        EXPECT_EQ(strip.bytes, 2);
        EXPECT_EQ(strip.pw_value, 5);
        EXPECT_EQ(strip.ph_exp, -3);
        const int sw = strip.x_last - strip.x_first + 1;
        for (int y = strip.y_first; y <= strip.y_last; y++)
            for (int x = strip.x_first; x <= strip.x_last; x++) {
                const uint8_t* p =
                    strip.pixels + 2 * ((y - strip.y_first) * sw + x - strip.x_first);
                ASSERT_EQ(p[0] | p[1] << 8, gel.at(x, y)) << x << " " << y;
            }
        ln_free_strip(&strip);
        EXPECT_EQ(strip.pixels, nullptr);
    }

    // the band in the corner, measured inside its stored corners
    LN_STRIP strip{};
    ASSERT_EQ(ln_rd_img(lane, &strip, &info, path.c_str(), -1), 0);
    SPOT* band = found_band(34, 27, 6, 3);
    const int cx[4] = {30, 39, 39, 30}, cy[4] = {24, 24, 29, 29};
    for (int k = 0; k < 4; k++) {
        band->bnd_x[k] = cx[k];
        band->bnd_y[k] = cy[k];
    }
    ASSERT_EQ(vy_doquant(band, lane, &strip, nullptr, 0), 1);
    EXPECT_DOUBLE_EQ(band->ii, gel.sum(30, 39, 24, 29, 0) * PIXEL_AREA);
    EXPECT_DOUBLE_EQ(band->area, 10 * 6 * PIXEL_AREA);
    release(band);
    ln_free_strip(&strip);

    // failures: a lane beside the image, no file, no centre line
    LANE* beside = lane_build::lane({{80, 2}, {80, 29}}, 5, 4);
    EXPECT_EQ(ln_rd_img(beside, &strip, &info, path.c_str(), -1), -1);
    EXPECT_EQ(strip.pixels, nullptr);
    EXPECT_EQ(ln_rd_img(lane, &strip, &info, dir.file("none.tvx").c_str(), -1), -1);
    LANE* empty = lane_build::lane({}, 5, 4);
    EXPECT_EQ(ln_rd_img(empty, &strip, &info, path.c_str(), -1), -1);
    EXPECT_EQ(ln_rd_img(lane, &strip, nullptr, path.c_str(), -1), -1);
    ln_free_lane(empty);
    ln_free_lane(beside);
    ln_free_lane(lane);
}

// A thin line at the wells reaching far to one side of its lane (as at Rf
// 0.02 with darkness 1): the width estimate is lopsided, 135 columns left
// of the centre and 48 right, more than a byte holds. The cross-sections
// still lie on both sides of the centre, and the band measures the pixels
// of its outline: as many as Pillow's fill of the polygon of its 36 bound
// points, within the outline's own cells.
TEST_F(BandQuant, ALopsidedWellLineMeasuresItsOutline) {
    Gel gel(600, 420, 1, [](int x, int y) {
        return y >= 60 && y <= 64 && x >= 300 - 135 && x <= 300 + 48 ? 150 : 10;
    });
    LANE* lane = lane_build::lane({{300, 40}, {300, 380}}, 114, 114);
    lane->bckgrnd_type = 1;
    lane_build::fill(lane->base_ptrs, {{0, 10}});
    SPOT* band = found_band(300, 62, 5, 5);
    ASSERT_EQ(vy_doquant(band, lane, &gel.strip, nullptr, 1), 1);
    const VY_RESULT* r = (const VY_RESULT*)band->result;
    EXPECT_EQ(r->left_ext, 135);
    EXPECT_EQ(r->right_ext, 48);
    EXPECT_EQ(band->left_ext, 127); // the record's byte keeps it clamped
    int leftmost = 300;
    std::string points;
    for (int k = 0; k < 36; k++) {
        if (r->img_bnd_x[k] == -1) continue;
        leftmost = std::min(leftmost, r->img_bnd_x[k]);
        points += std::to_string(r->img_bnd_x[k]) + " " + std::to_string(r->img_bnd_y[k]) + " ";
    }
    EXPECT_LT(leftmost, 300 - 100);

    TempDir dir;
    write_file(dir.file("fill.py"), R"(
import sys
from PIL import Image, ImageDraw
v = [int(t) for t in sys.argv[1].split()]
pts = list(zip(v[0::2], v[1::2]))
filled, line = Image.new("L", (600, 420)), Image.new("L", (600, 420))
ImageDraw.Draw(filled).polygon(pts, fill=1, outline=1)
ImageDraw.Draw(line).polygon(pts, outline=1)
print(sum(filled.getdata()), sum(line.getdata()))
)");
    const std::string out = dir.file("fill.txt");
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + dir.file("fill.py") + "' '" + points + "' > '" +
                           out + "'")
                              .c_str()),
              0);
    std::istringstream in(read_file(out));
    long filled = 0, outline = 0;
    in >> filled >> outline;
    ASSERT_GT(filled, 0);
    const double pixels = band->area / PIXEL_AREA;
    EXPECT_NEAR(pixels, (double)filled, (double)outline) << "outline " << outline;
    release(band);
    ln_free_lane(lane);
}

// The failure of a band whose own window cannot be made (memory runs out
// after the shared window was made) sets the failure bit and no code: the
// code fields keep what they held.
TEST_F(BandQuant, AnOwnWindowThatCannotBeMadeLeavesNoCode) {
    Gel gel(120, 120, 1,
            [](int x, int y) { return std::abs(y - 60) < 4 && std::abs(x - 60) < 20 ? 200 : 20; });
    LANE* lane = gel_lane(60, 25, 25, 120, 20);
    int attach_failures = 0;
    mh_set_suppress(1, 0);
    for (int after = 0; after < 400; after++) {
        vy_release_windows();
        SPOT* band = found_band(60, 60, 8, 5);
        band->flags = SPOT_STATE_MARKED;
        band->width = 51;
        band->qt_status = 5;
        ndcore_fail_alloc_after(after);
        const int ok = vy_doquant(band, lane, &gel.strip, nullptr, 1);
        ndcore_fail_alloc_after(-1);
        const QT_WINDOW* shared = vy_shared_window(0);
        if (!ok && shared && shared->cx == 60 && shared->cy == 60 && !band->result) {
            attach_failures++;
            EXPECT_EQ(band->qt_status, 5) << after;
            EXPECT_NE(band->flags & SPOT_QT_FAILED, 0u) << after;
        }
        release(band);
        if (ok) break;
    }
    mh_set_suppress(0, 0);
    EXPECT_GE(attach_failures, 1);
    ln_free_lane(lane);
}

// A band whose bounds were marked keeps its stored extents; where the
// record's byte holds the clamp (127) or a failure code, its
// cross-sections lie at half its width, as wide as the band really is.
TEST_F(BandQuant, AMarkedBandTakesItsExtentsOrHalfItsWidth) {
    Gel gel(700, 200, 1, [](int x, int y) {
        return y >= 95 && y <= 104 && x >= 350 - 150 && x <= 350 + 150 ? 200 : 30;
    });
    LANE* lane = gel_lane(350, 160, 160, 200, 30);
    struct Case {
        int8_t left, right;
        int width, want_left, want_right;
    } cases[] = {
        {40, 60, 301, 40, 60},     // kept as stored
        {127, 127, 301, 150, 150}, // clamped: half the width
        {-81, 127, 301, 150, 150}, // an old failure code: half the width
    };
    for (const Case& c : cases) {
        SPOT* band = found_band(350, 100, 10, 5);
        band->flags = SPOT_STATE_MARKED;
        band->width = c.width;
        band->left_ext = c.left;
        band->right_ext = c.right;
        ASSERT_EQ(vy_doquant(band, lane, &gel.strip, nullptr, 1), 1) << (int)c.left;
        const VY_RESULT* r = (const VY_RESULT*)band->result;
        EXPECT_EQ(r->left_ext, c.want_left) << (int)c.left;
        EXPECT_EQ(r->right_ext, c.want_right) << (int)c.left;
        release(band);
    }
    ln_free_lane(lane);
}
