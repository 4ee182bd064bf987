// The dot test of AlphaDia candidates on small drawn images: the spread of
// a ray's grey levels (50 passes, 51 fails), what the scan leaves out (the
// last two samples, everything after a 0), a failed dot failing again, a
// bound point far beyond the ray buffer, the window's size, and the ray
// geometry's truncation.

#include "assays/das_dot.h"
#include "assays/zo_elisa.h"
#include "tests/assays/strip_state.h"
#include "tests/spots/spot_image.h"

#include <gtest/gtest.h>

namespace {

class DasDot : public StripState {};

// ray_image: a 200 x 60 image of 100 with the spot's centre at (50, 30);
// along ray 0 (to the right) the pixels from x 51 on are row[i - 1].
SpotImage ray_image(const std::vector<int>& row, int width = 200, int height = 60) {
    SpotImage img(width, height, 1, 100);
    for (size_t i = 0; i < row.size(); i++)
        img.at(51 + (int)i, 30) = row[i];
    return img;
}

// right_only: a spot at (50, 30) whose only bound point is point 0 at x.
SPOT* right_only(StripState* t, int x) {
    SPOT* s = sp_make_spot();
    s->x = 50;
    s->y = 30;
    s->bnd_x[0] = x;
    s->bnd_y[0] = 30;
    (void)t;
    return s;
}

struct Freed {
    SPOT* s;
    ~Freed() { sp_free_spot(s); }
};

} // namespace

TEST_F(DasDot, ARaySpanningFiftyGreyLevelsPassesFiftyOneFails) {
    const struct {
        const char* what;
        std::vector<int> row; // pixels right of the centre
        int bound;            // x of bound point 0
        int dot;
    } rows[] = {
        {"a span of 50", {110, 150, 120, 100, 100, 100, 100}, 60, 1},
        {"a span of 51", {110, 151, 120, 100, 100, 100, 100}, 60, 0},
        {"a dip of 51", {100, 49, 100, 100, 100, 100, 100}, 60, 0},
        // sample i lies at x 50 + i; with the bound at 60 (L = 10) the scan
        // stops before sample 8
        {"the last two samples left out", {100, 100, 100, 100, 100, 100, 100, 250, 250}, 60, 1},
        {"the sample before them read", {100, 100, 100, 100, 100, 100, 250, 100, 100}, 60, 0},
        {"a 0 ends the scan", {100, 100, 0, 250, 250, 250}, 60, 1},
        // a bound point outside the image is clamped to its column 198
        {"clamped into the image", {100, 100, 100, 100, 100, 100, 100, 100, 100, 100}, 500, 1},
    };
    for (const auto& r : rows) {
        CachedImage ci(ray_image(r.row));
        ASSERT_EQ(das_init(&ci.info, ci.cache, ci.info.height), 1);
        Freed f{right_only(this, r.bound)};
        EXPECT_EQ(das_isdot(f.s), r.dot) << r.what;
        EXPECT_EQ(elisa_dot_failed(f.s), !r.dot) << r.what;
        das_release(ci.cache);
    }
}

TEST_F(DasDot, AFailedDotFailsAgainAndUnsetRaysAreSkipped) {
    CachedImage ci(ray_image({100, 100, 100}));
    ASSERT_EQ(das_init(&ci.info, ci.cache, ci.info.height), 1);
    Freed f{right_only(this, 60)};
    EXPECT_EQ(das_isdot(f.s), 1);
    f.s->flags |= ELISA_DOT_FAILED;
    EXPECT_EQ(das_isdot(f.s), 0);
    // no bound point at all: nothing fails
    Freed none{sp_make_spot()};
    none.s->x = 50;
    none.s->y = 30;
    EXPECT_EQ(das_isdot(none.s), 1);
    das_release(ci.cache);
    // without das_init there is no window to read
    EXPECT_EQ(das_isdot(none.s), 0);
}

TEST_F(DasDot, ARayIsSampledAtMostSeventyThreePointsFar) {
    // a bound point 100 columns away; a jump 80 columns out lies beyond the
    // buffer and is not seen, one 60 out is
    for (int at : {80, 60}) {
        std::vector<int> row(120, 100);
        row[at - 1] = 250;
        CachedImage ci(ray_image(row, 300, 260));
        ASSERT_EQ(das_init(&ci.info, ci.cache, ci.info.height), 1);
        Freed f{right_only(this, 150)};
        EXPECT_EQ(das_isdot(f.s), at == 80 ? 1 : 0) << at;
        das_release(ci.cache);
    }
}

TEST_F(DasDot, TheWindowIsOddAndKeptWhileTheHeightStays) {
    SpotImage img(50, 20, 1, 0);
    CachedImage ci(img);
    for (int h : {100, 101}) {
        ASSERT_EQ(das_init(&ci.info, ci.cache, h), 1);
        EXPECT_EQ(das_window_size(), 99) << h;
    }
    ASSERT_EQ(das_init(&ci.info, ci.cache, 145), 1);
    EXPECT_EQ(das_window_size(), 143);
    EXPECT_EQ(das_image(), &ci.info);
    EXPECT_EQ(das_cache(), ci.cache);
    das_release(ci.cache);
    EXPECT_EQ(das_window_size(), 0);
    EXPECT_EQ(das_cache(), nullptr);
}

TEST(DasFixRadii, RayEndsAreTruncatedTowardZero) {
    const struct {
        int angle, radius, dx, dy;
    } rows[] = {
        {0, 10, 10, 0},    {90, 10, 0, -10}, {180, 10, -10, 0},
        {270, 10, 0, 10},  {45, 10, 7, -7}, // 46341 / 65536 x 10 = 7.07
        {135, 10, -7, -7}, {7, 10, 9, 0},   // taken as 5 degrees: 9.96 and -0.87, truncated
        {365, 10, 9, 0},                    // modulo 360
        {225, 3, -2, 2},
    };
    for (const auto& r : rows) {
        int dx = -99, dy = -99;
        das_fixradii(r.angle, r.radius, &dx, &dy);
        EXPECT_EQ(dx, r.dx) << r.angle;
        EXPECT_EQ(dy, r.dy) << r.angle;
    }
}
