// Embryo shape analysis: the dark-run scans against drawn ellipses, the
// embryo test's limits and verdicts, the body point and tail direction of
// drawn embryos, the mode count at arm ends, across tubes and at a cross,
// and the maximum lengths the buffers cannot hold.

#include "spots/fish.h"
#include "spots/fish_screen.h"
#include "spots/fish_shape.h"
#include "core/kx_mem.h"
#include "spots/tq_result.h"
#include "tests/spots/embryo_image.h"

#include <cmath>

namespace {

constexpr int kBack = 30; // background: white 55, black 130

// Finder: the image cached and the finder started on it.
struct Finder {
    CachedImage ci;
    explicit Finder(const SpotImage& img, int min_len = 6, int max_len = 50) : ci(img) {
        EXPECT_EQ(fish_initfish(&ci.info, ci.cache, img.width / 2, img.height / 2, img.width / 2,
                                min_len, max_len, kBack, 0, 60),
                  1);
    }
    ~Finder() { EXPECT_TRUE(lines_in_use(ci.cache).empty()) << "image lines left in use"; }
};

// Spot: a colony at (x, y) of level dv, outside any bin.
struct Spot {
    SPOT* s = sp_make_spot();
    Spot(int x, int y, int dv = 200) {
        s->x = x;
        s->y = y;
        s->sig_dv = dv;
    }
    ~Spot() {
        tq_free_result(&s->result, nullptr, nullptr);
        sp_free_spot(s);
    }
};

double angle_diff(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

} // namespace

TEST(FishShape, PercentAndAngle) {
    EXPECT_EQ(fish_percent(100, 80), 80);
    EXPECT_EQ(fish_percent(55, 110), 61); // 60.5 rounds up
    EXPECT_EQ(fish_percent(0, 110), 0);
    struct {
        int ax, ay, bx, by, angle;
    } cases[] = {
        {10, 0, 0, 0, 0},    {0, -10, 0, 0, 90},  {-10, 0, 0, 0, 180}, {0, 10, 0, 0, 270},
        {10, -10, 0, 0, 45}, {10, 10, 0, 0, 315}, {5, 5, 5, 5, 0},     {3, 7, 9, 7, 180},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fish_angle_xy(c.ax, c.ay, c.bx, c.by), c.angle) << c.ax << "," << c.ay;
}

// The one distance of the finder rounds the Euclidean distance to the
// nearest pixel: the cases sit just either side of a half, and a sweep
// checks every offset of a window against the plain rounded root.
TEST(FishShape, DistanceRoundsToTheNearestPixel) {
    struct {
        int ax, ay, bx, by, dist;
    } cases[] = {
        {0, 0, 0, 0, 0},   {3, 4, 0, 0, 5},         {1, 1, 0, 0, 1}, // 1.414
        {2, 2, 0, 0, 3},   {5, 5, 0, 0, 7},         {6, 6, 0, 0, 8}, // 2.83 7.07 8.49
        {-7, 2, 0, 0, 7},  {100, 0, 100, 55, 55},   {0, 0, 65535, 65535, 92680},
        {12, 5, 0, 0, 13}, {-300, -200, 0, 0, 361}, // 360.555
    };
    for (const auto& c : cases)
        EXPECT_EQ(fish_dist(c.ax, c.ay, c.bx, c.by), c.dist) << c.ax << "," << c.ay;
    int wrong = 0;
    for (int dx = -151; dx <= 151; dx++)
        for (int dy = -151; dy <= 151; dy++)
            if (fish_dist(dx, dy, 0, 0) != (int)std::lround(std::hypot(dx, dy))) wrong++;
    EXPECT_EQ(wrong, 0);
}

// On an ellipse of axes a, b each run reaches the edge: its length (samples
// accepted from the centre) is the radius at that direction plus the centre
// sample, within one sample.
TEST(FishShape, MaxBlackFollowsTheEllipse) {
    for (const auto& ab : {std::pair{24.0, 10.0}, std::pair{12.0, 18.0}}) {
        SpotImage img(160, 160, 1, kBack);
        draw_ellipse(img, 80, 80, ab.first, ab.second, 200, kBack);
        Finder f(img);
        ASSERT_EQ(fish_load_at(80, 80), 1);
        int max_idx = -1, ss_idx = -1;
        const int best = fish_max_black(fish_state().win, &max_idx, &ss_idx);
        fish_release();
        const double a = ab.first, b = ab.second;
        for (int k = 0; k < FISH_DIRS; k++) {
            const double t = 10.0 * k * M_PI / 180;
            const double r = a * b / std::hypot(b * std::cos(t), a * std::sin(t));
            EXPECT_LE(std::fabs(fish_xsec_length(k) - (r + 1)), 1.0)
                << "direction " << 10 * k << " axes " << a << " " << b;
        }
        EXPECT_EQ(best, fish_xsec_length(max_idx));
        EXPECT_NE(ss_idx, -1);
    }
}

// The embryo test's rejections, each on the shape that shows it.
TEST(FishShape, EmbryoTestVerdicts) {
    struct Case {
        const char* name;
        int expect;
        void (*draw)(SpotImage&);
    } cases[] = {
        {"disc wider than twice the minimum", 1,
         [](SpotImage& i) { draw_ellipse(i, 80, 80, 15, 15, 200, kBack); }},
        {"small disc", 0, [](SpotImage& i) { draw_ellipse(i, 80, 80, 8, 8, 200, kBack); }},
        {"thin bar", 0, [](SpotImage& i) { i.fill(60, 80, 110, 80, 200); }},
        {"cross", 0,
         [](SpotImage& i) {
             i.fill(50, 77, 110, 83, 200);
             i.fill(77, 50, 83, 110, 200);
         }},
        {"embryo", 1,
         [](SpotImage& i) {
             draw_fish(i, {DrawnFish{80, 80, 30, 45}}, kBack);
         }},
    };
    for (const Case& c : cases) {
        SpotImage img(160, 160, 1, kBack);
        c.draw(img);
        Finder f(img);
        Spot s(80, 80);
        int shorts = -1;
        EXPECT_EQ(fish_isfish(s.s, &shorts), c.expect) << c.name;
        EXPECT_GE(shorts, 0);
        EXPECT_EQ(s.s->result, nullptr) << c.name << ": result record left hanging";
    }
}

// The longest run must exceed twice the minimum length: measured on a disc,
// a minimum of half its longest run rejects it, one less accepts it.
TEST(FishShape, LongestRunLimitIsExclusive) {
    SpotImage img(160, 160, 1, kBack);
    draw_ellipse(img, 80, 80, 15, 15, 200, kBack);
    int longest = 0;
    {
        Finder f(img);
        ASSERT_EQ(fish_load_at(80, 80), 1);
        longest = fish_max_black(fish_state().win, nullptr, nullptr);
        fish_release();
    }
    ASSERT_GE(longest, 14);
    const int limit = longest / 2; // 2 x limit <= longest
    for (int min_len : {limit, limit - 1}) {
        Finder f(img, min_len);
        Spot s(80, 80);
        const bool too_short = longest <= 2 * min_len;
        EXPECT_EQ(fish_isfish(s.s, nullptr), too_short ? 0 : 1) << "minimum " << min_len;
    }
}

// Drawn embryos with tails every 25 degrees round the circle and at 355:
// the body point 19 pixels down the body, the tail direction within 5
// degrees, stored in 5-degree steps above the body x. The body point is the
// window point its sample was read at (the top-left pixel of an
// interpolated sample) on a direction of the 5-degree grid, so it lies up
// to about 2.7 pixels from the drawn body.
TEST(FishShape, BodyPointAndTailOfDrawnEmbryos) {
    std::vector<int> angles;
    for (int a = 0; a < 360; a += 25)
        angles.push_back(a);
    angles.push_back(355);
    for (int a : angles) {
        SpotImage img(200, 200, 1, kBack);
        DrawnFish fish{100, 100, (double)a, 48};
        draw_fish(img, {fish}, kBack);
        Finder f(img);
        Spot s(100, 100);
        ASSERT_EQ(fish_isfish(s.s, nullptr), 1) << "tail at " << a;
        const Pt body = fish.point_at(19);
        EXPECT_LE(std::hypot(fish_body_x(s.s) - body.x, fish_body_y(s.s) - body.y), 3.0)
            << "tail at " << a << ": body (" << fish_body_x(s.s) << ", " << fish_body_y(s.s) << ")";
        const int index = (int)((s.s->embryo_a >> 16) & 0xFF);
        EXPECT_LE(index, 71);
        EXPECT_LE(angle_diff(5.0 * index, a), 5.0) << "tail at " << a << " found " << 5 * index;
        EXPECT_EQ(s.s->embryo_a >> 24, 0u);
        EXPECT_EQ(s.s->embryo_b >> 16, 0u);
    }
}

TEST(FishShape, EmbryoWordsKeepTheirFields) {
    Spot s(0, 0);
    fish_set_words(s.s, 70000, -3, 355);
    EXPECT_EQ(s.s->embryo_a, 0xFFFFu | 71u << 16);
    EXPECT_EQ(s.s->embryo_b, 0u);
    fish_set_words(s.s, 1234, 567, 90);
    EXPECT_EQ(fish_body_x(s.s), 1234);
    EXPECT_EQ(fish_body_y(s.s), 567);
    EXPECT_EQ((s.s->embryo_a >> 16) & 0xFF, 18u);
}

// Modes: one at an arm's end, two across a tube, three or more at a cross.
TEST(FishShape, ModesCountTheArms) {
    SpotImage img(240, 240, 1, kBack);
    img.fill(40, 117, 200, 123, 200); // horizontal arm
    img.fill(117, 40, 123, 200, 200); // vertical arm: a cross at (120, 120)
    Finder f(img);
    struct {
        int x, y, lo, hi;
    } cases[] = {{195, 120, 1, 1}, {60, 120, 2, 2}, {120, 120, 3, 36}};
    for (const auto& c : cases) {
        Spot s(c.x, c.y);
        int num_long = -1;
        const int modes = fish_num_modes(s.s, &num_long);
        EXPECT_GE(modes, c.lo) << c.x << "," << c.y;
        EXPECT_LE(modes, c.hi) << c.x << "," << c.y;
        EXPECT_GE(num_long, 0);
        EXPECT_EQ(s.s->result, nullptr);
    }
}

// Maximum lengths beyond the ray buffers and below the body ray's last
// sample are taken as the nearest length that works: no sanitizer report.
TEST(FishShape, MaximumLengthOutsideTheBuffersIsClamped) {
    SpotImage img(200, 200, 1, kBack);
    draw_fish(img, {DrawnFish{100, 100, 0, 60}}, kBack);
    for (const auto& c : {std::pair{80, 50}, std::pair{2, 3}}) {
        Finder f(img, 6, c.first);
        EXPECT_EQ(fish_state().max_len, c.second);
        Spot s(100, 100);
        fish_isfish(s.s, nullptr);
        int fail = 0;
        fish_follow_spine(s.s, &fail);
        int32_t dx = 0, dy = 0;
        EXPECT_EQ(fish_tailend(1, 0, &dx, &dy), 1);
        EXPECT_EQ(dx, 3 * c.second / 5);
    }
}

TEST(FishShape, SixteenBitImageIsRefused) {
    SpotImage img(100, 100, 2, 1000);
    CachedImage ci(img);
    EXPECT_EQ(fish_initfish(&ci.info, ci.cache, 50, 50, 40, 6, 50, 1000, 0, 60), 0);
}

TEST(FishShape, TailEndFollowsTheIndex) {
    SpotImage img(50, 50, 1, kBack);
    Finder f(img);
    struct {
        int index, dx, dy;
    } cases[] = {{0, 30, 0}, {18, 0, -30}, {36, -30, 0}, {54, 0, 30}, {9, 21, -21}, {71, 29, 2}};
    for (const auto& c : cases) {
        int32_t dx = 0, dy = 0;
        EXPECT_EQ(fish_tailend(1, c.index, &dx, &dy), 1);
        EXPECT_EQ(dx, c.dx) << c.index;
        EXPECT_EQ(dy, c.dy) << c.index;
    }
}
