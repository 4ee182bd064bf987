// Profile sampling and surface-plot arithmetic: profiles and views of
// numpy-written 8- and 16-bit native images against plot_oracle.py's
// samples and numpy.rot90, and the canvas placement at its limits.

#include "display/plot_calc.h"

#include "core/kx_mem.h"
#include "imagefiles/io_tvx.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/display/plot_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// read_all: the pixels of a whole native image, packed; its size and bits.
std::vector<uint8_t> read_all(const std::string& path, int32_t* w, int32_t* h, int* bits) {
    // Starting from a zeroed size, the query fills in dimensions and depth, which set both the
    // image to allocate and the byte count copied out. A failed query or read is reported by the
    // expectations or by an empty result, not by an exception.
    IO_SIZE size{};
    EXPECT_EQ(io_query_image(path.c_str(), bits, &size), 1) << path;
    *w = size.width;
    *h = size.height;
    ND_IMAGE im = io_create_image(size, *bits);
    EXPECT_NE(im, nullptr);
    std::vector<uint8_t> px;
    if (im && io_read_tvximage(path.c_str(), im, nullptr, 1.0)) {
        auto* p = (const uint8_t*)ndvgm_image_pixels(im);
        // Takes the rows as lying end to end with bits / 8 bytes a pixel, so a 3 x 2 image gives 6
        // bytes at 8 bits and 12 at 16. The copy has to come before the pixels are freed below.
        px.assign(p, p + (size_t)size.width * size.height * (*bits / 8));
    }
    ndvgm_image_free_pixels(im);
    ndvgm_object_free(im);
    return px;
}

TEST(ProfileSample, MatchesNumpyAlongEveryLine) {
    const auto& o = PlotOracle::get();
    ASSERT_EQ(o.status, 0);
    const auto cases = o.of("profile");
    // Without a lower bound on the count, an oracle that printed no profile lines would let the
    // loop, and so the test, pass without checking anything.
    ASSERT_GE(cases.size(), 15u);
    for (const auto& c : cases) {
        // Words of a profile line: 1 is the file, 2 to 5 the points asked for, 6 to 9 the points
        // after clamping, 10 the sample count, and the samples from 11 on. The checked at() throws
        // on a line cut short.
        auto at = [&](size_t k) { return std::stoi(c.at(k)); };
        SCOPED_TRACE(c[1] + " " + c[2] + "," + c[3] + " - " + c[4] + "," + c[5]);
        ND_POINT p1{at(2), at(3)}, p2{at(4), at(5)};
        int32_t* data = nullptr;
        // Starts at a value no count can have, so the 0 expected for a short profile must have
        // been written by the call.
        int n = -1;
        int rc = ui_profile_sample(o.dir.file(c[1]).c_str(), &p1, &p2, &data, &n);
        // The points come back clamped, as the chart's title shows them.
        EXPECT_EQ(p1.x, at(6));
        EXPECT_EQ(p1.y, at(7));
        EXPECT_EQ(p2.x, at(8));
        EXPECT_EQ(p2.y, at(9));
        const int want = at(10);
        // A line too short to plot has its own return code and hands back no buffer, so skipping
        // the kx_free below leaks nothing.
        if (want == 0) {
            EXPECT_EQ(rc, UI_PROF_SHORT);
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(n, 0);
            continue;
        }
        ASSERT_EQ(rc, 0);
        // Stops the test on a wrong count, because the loop uses n to index both the buffer and
        // the oracle's words.
        ASSERT_EQ(n, want);
        for (int j = 0; j < n; j++) {
            // The buffer holds n pairs of index and value, 2 * n numbers in all: sample 3 is
            // data[6] = 3 with its value in data[7].
            EXPECT_EQ(data[2 * j], j);
            EXPECT_EQ(data[2 * j + 1], std::stol(c.at(11 + j))) << "sample " << j;
        }
        // The sample buffer belongs to the caller once the call succeeds.
        kx_free(data);
    }
}

TEST(ProfileSample, RefusesWhatItCannotRead) {
    TempDir dir;
    ND_POINT p1{0, 0}, p2{10, 10};
    int32_t* data = nullptr;
    int n = -1;
    EXPECT_EQ(ui_profile_sample(dir.file("none.tvx").c_str(), &p1, &p2, &data, &n), -1);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(n, 0);
    // A header promising more rows than the file holds.
    write_file(dir.file("short.tvx"), std::string("II\1\0\x20\0\0\0\x20\0\0\0", 12) + "abc");
    EXPECT_EQ(ui_profile_sample(dir.file("short.tvx").c_str(), &p1, &p2, &data, &n), -1);
    EXPECT_EQ(data, nullptr);
}

TEST(PlotRotate, MatchesNumpyRot90) {
    const auto& o = PlotOracle::get();
    ASSERT_EQ(o.status, 0);
    const auto cases = o.of("rotate");
    ASSERT_EQ(cases.size(), 6u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c[1] + " view " + c[2]);
        int32_t w, h, rw, rh;
        int bits, rbits;
        auto px = read_all(o.dir.file(c[1]), &w, &h, &bits);
        auto want = read_all(o.dir.file(c[3]), &rw, &rh, &rbits);
        // Turns the pixels in place and updates w and h through the pointers. The byte count stays
        // the same, so the vector can then be compared whole with the image numpy wrote.
        ASSERT_EQ(ui_plot_rotate(px.data(), std::stoi(c[2]), bits, &w, &h), 0);
        EXPECT_EQ(w, rw);
        EXPECT_EQ(h, rh);
        EXPECT_EQ(px, want);
    }
}

TEST(PlotRotate, ViewZeroKeepsAndBadViewRefuses) {
    uint8_t px[6] = {1, 2, 3, 4, 5, 6};
    int32_t w = 3, h = 2;
    // The three calls share one buffer, so the single comparison at the end covers the accepted
    // view 0, the refused view 4 and the refused depth 12. Unequal sides make an unwanted swap of
    // w and h visible.
    EXPECT_EQ(ui_plot_rotate(px, 0, 8, &w, &h), 0);
    EXPECT_EQ(ui_plot_rotate(px, 4, 8, &w, &h), -1);
    EXPECT_EQ(ui_plot_rotate(px, 1, 12, &w, &h), -1);
    const uint8_t same[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(std::memcmp(px, same, 6), 0);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
}

TEST(PlotFrame, BoxTurnedRangedAndScaledLikeNumpy) {
    const auto& o = PlotOracle::get();
    ASSERT_EQ(o.status, 0);
    const auto cases = o.of("frame");
    ASSERT_EQ(cases.size(), 28u);
    struct Canvas {
        int32_t W, height;
    };
    // A roomy canvas, one too narrow for the rows and one too low.
    const Canvas canvases[] = {{600, 400}, {60, 400}, {600, 112}};
    for (const auto& c : cases) {
        auto at = [&](size_t k) { return std::stol(c.at(k)); };
        for (const auto& cv : canvases) {
            SCOPED_TRACE(c[1] + " " + c[2] + "," + c[3] + " - " + c[4] + "," + c[5] + " view " +
                         c[6] + " on " + std::to_string(cv.W) + " x " + std::to_string(cv.height));
            // Built afresh for each canvas because the call writes the corrected corners back into
            // it; words 7 to 10 hold those corners.
            int32_t box[4] = {(int32_t)at(2), (int32_t)at(3), (int32_t)at(4), (int32_t)at(5)};
            UI_PLOT_FRAME f;
            ASSERT_EQ(ui_plot_frame(o.dir.file(c[1]).c_str(), box, (int)at(6), cv.W, cv.height, &f),
                      0);
            for (int k = 0; k < 4; k++)
                EXPECT_EQ(box[k], at(7 + k)) << "corner value " << k;
            EXPECT_EQ(f.nx, at(11));
            EXPECT_EQ(f.ny, at(12));
            EXPECT_EQ(f.vmin, at(13));
            EXPECT_EQ(f.vmax, at(14));
            EXPECT_EQ(f.hmax, f.bits == 8 ? f.vmax : f.vmax - f.vmin);
            // At both depths top equals hmax + vmin + ny. With vmin 10, vmax 200 and ny 40, 8 bits
            // give hmax 200 and top 250, while 16 bits give 190 and 240.
            EXPECT_EQ(f.top, f.bits == 8 ? f.vmax + f.vmin + f.ny : f.vmax + f.ny);
            EXPECT_EQ(f.base, cv.height - 32);
            // Width 60 fails the first test, and height 112 leaves a base of 80, which is not
            // above 80. A 1 x 1 box has nx + ny = 2 and no extent to scale. The call still returns
            // 0 in these cases, with drawable 0.
            const bool room = cv.W > 80 && cv.height - 32 > 80 && f.nx + f.ny > 2;
            EXPECT_EQ(f.drawable, room ? 1 : 0);
            if (room) {
                EXPECT_DOUBLE_EQ(f.sx, (double)(f.nx + f.ny - 2) / (cv.W - 80));
                EXPECT_DOUBLE_EQ(f.sy, (double)(f.hmax + f.ny) / (cv.height - 32 - 80));
            } else {
                EXPECT_EQ(f.sx, 0.0);
                EXPECT_EQ(f.sy, 0.0);
            }
            // The frame owns its image, so each successful call needs this release, which also
            // clears the pointer.
            ui_plot_frame_free(&f);
            EXPECT_EQ(f.image, nullptr);
        }
    }
}

TEST(PlotFrame, NothingToDrawFromAMissingFileOrABadView) {
    const auto& o = PlotOracle::get();
    ASSERT_EQ(o.status, 0);
    int32_t box[4] = {0, 0, 9, 9};
    // Left uninitialised on purpose: the null image expected after each failure has to come from
    // the call itself.
    UI_PLOT_FRAME f;
    EXPECT_EQ(ui_plot_frame(o.dir.file("none.tvx").c_str(), box, 0, 600, 400, &f), -1);
    EXPECT_EQ(f.image, nullptr);
    EXPECT_EQ(ui_plot_frame(o.dir.file("prof8.tvx").c_str(), box, 4, 600, 400, &f), -1);
    EXPECT_EQ(f.image, nullptr);
    EXPECT_EQ(f.drawable, 0);
}

TEST(PlotRange, LeavesOutTheLastRowAndColumnButNeverComesUpEmpty) {
    struct Case {
        int32_t nx, ny;
        std::vector<uint16_t> px;
        long vmin, vmax;
    };
    const Case cases[] = {
        {3, 3, {5, 9, 200, 7, 6, 200, 0, 255, 255}, 5, 9}, // last row and column left out
        {4, 1, {40, 10, 90, 3}, 40, 40},                   // one row: its first pixel
        {1, 3, {1000, 7, 2000}, 1000, 1000},               // one column: its first pixel
        {2, 2, {60000, 1, 2, 3}, 60000, 60000},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> le;
        // Splits each value low byte first, as the 16-bit pixels are expected: 1000 becomes 232,
        // then 3.
        for (uint16_t v : c.px) {
            le.push_back((uint8_t)(v & 0xFF));
            le.push_back((uint8_t)(v >> 8));
        }
        long lo = -1, hi = -1;
        ui_plot_range(le.data(), 16, c.nx, c.ny, &lo, &hi);
        EXPECT_EQ(lo, c.vmin) << c.nx << " x " << c.ny;
        EXPECT_EQ(hi, c.vmax) << c.nx << " x " << c.ny;
    }
    const uint8_t eight[] = {9, 3, 250, 4, 8, 1};
    long lo, hi;
    // Of 3 x 2 pixels only 9 and 3 count: 250 is in the last column, and 4, 8 and 1 form the last
    // row.
    ui_plot_range(eight, 8, 3, 2, &lo, &hi);
    EXPECT_EQ(lo, 3);
    EXPECT_EQ(hi, 9);
}

TEST(PlotScales, DrawOnlyWithPositiveFiniteScales) {
    struct Case {
        int32_t W, B, nx, ny;
        long hmax;
        int rc;
        double sx, sy;
    };
    const Case cases[] = {
        {600, 368, 60, 40, 255, 0, 98.0 / 520, 295.0 / 288},
        {600, 368, 60, 1, 255, 0, 59.0 / 520, 256.0 / 288}, // one row still plots
        {80, 368, 60, 40, 255, -1, 0, 0},                   // no width left
        {60, 368, 60, 40, 255, -1, 0, 0},
        {600, 80, 60, 40, 255, -1, 0, 0}, // no height left
        {600, 368, 1, 1, 0, -1, 0, 0},    // a single pixel has no extent
    };
    for (const auto& c : cases) {
        double sx = -1, sy = -1;
        EXPECT_EQ(ui_plot_scales(c.W, c.B, c.nx, c.ny, c.hmax, &sx, &sy), c.rc)
            << c.W << " " << c.nx;
        // A scale is data units per canvas pixel. The first case gives (60 + 40 - 2) / (600 - 80)
        // = 98 / 520 across and (255 + 40) / (368 - 80) = 295 / 288 up. Refused cases check the
        // return code alone.
        if (c.rc == 0) {
            EXPECT_DOUBLE_EQ(sx, c.sx);
            EXPECT_DOUBLE_EQ(sy, c.sy);
        }
    }
}

TEST(PlotPlace, CanvasCoordinatesAndTheirLimits) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        long a, m;
        double s;
        long x, y; // y with base line 300
    };
    const Case cases[] = {
        {0, 0, 1.0, 40, 240},
        {10, 0, 2.0, 45, 235},
        {-41, 0, 1.0, -1, 281}, // trunc toward zero
        {7, 10, 0.5, 34, 246},  // below the minimum
        {5, 0, 0.0, 40 + 2147483647L, 300 - 2147483647L - 60},
        {-5, 0, 0.0, 40 - 2147483647L - 1, 300 + 2147483647L + 1 - 60},
        {5, 0, inf, 40, 240},
        {0, 0, 0.0, 40, 240}, // 0 / 0
        {5, 0, nan, 40, 240},
    };
    for (const auto& c : cases) {
        // x is 40 plus the truncated (a - m) / s, so 7, 10 and 0.5 give 40 - 6 = 34. An infinite
        // quotient is held at the 32-bit limits and a NaN counts as 0. Adding the margin then
        // passes 32 bits, hence the long values.
        EXPECT_EQ(ui_plot_to_x(c.a, c.m, c.s), c.x) << c.a << " " << c.s;
        // y runs upward from the base line, less a margin of 60: 10 / 2.0 gives 300 - 5 - 60 =
        // 235.
        EXPECT_EQ(ui_plot_to_y(c.a, c.m, c.s, 300), c.y) << c.a << " " << c.s;
    }
}

} // namespace
