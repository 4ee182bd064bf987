// Lane profiles and baselines: the row rule, profiles read from small
// native images (straight, slanted, clipped and degenerate lanes, specks on
// 16 bits), baseline values and the baseline at a row, the slope rule, the
// adjustment and the automatic baseline.

#include "core/mh_alert.h"
#include "lanes/ln_feat.h"
#include "lanes/ln_prof.h"
#include "platform/toolkit/ndcore.h"
#include "tests/lanes/lane_build.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace lane_build;

namespace {

using Pixel = std::function<int(int, int)>;

// expected_row: the plain value of one row: the pixels of columns x - N/2
// - 1 .. x - N/2 + N inside the image, the mean of all but the first and
// last, rounded (one or two pixels: the pixel, the truncated mean).
int expected_row(const Pixel& px, int W, int x, int y, int N) {
    std::vector<int> g;
    for (int c = x - N / 2 - 1; c <= x - N / 2 + N; c++)
        if (c >= 0 && c < W) g.push_back(px(c, y));
    if (g.empty()) return 0;
    if (g.size() == 1) return g[0];
    if (g.size() == 2) return (g[0] + g[1]) / 2;
    double s = 0;
    for (size_t i = 1; i + 1 < g.size(); i++)
        s += g[i];
    return (int)std::floor(s / (double)(g.size() - 2) + 0.5);
}

// polyline_x: the centre x at row y on the segment whose lower end is the
// first point (from the second) at or below the row.
int polyline_x(const std::vector<LN_POINT>& p, int y) {
    if (p.size() == 1) return p[0].x;
    size_t i = 1;
    while (i + 1 < p.size() && p[i].y < y)
        i++;
    const LN_POINT &a = p[i - 1], &b = p[i];
    if (a.y == b.y) return a.x;
    return (int)std::floor((double)(y - a.y) * (b.x - a.x) / (double)(b.y - a.y) + a.x + 0.5);
}

struct Lanes {
    std::vector<LANE*> all;
    LANE* add(const std::vector<LN_POINT>& points, int left, int right) {
        all.push_back(lane(points, left, right));
        return all.back();
    }
    ~Lanes() {
        for (LANE* l : all)
            ln_free_lane(l);
    }
};

std::vector<int> profile(const LANE* l) {
    return std::vector<int>(l->data_values, l->data_values + l->num_data_values);
}

} // namespace

TEST(ProfileRow, ValueSpeckAndSpeckFreeValue) {
    struct Case {
        std::vector<int> px;
        int value, height, spike_free;
    } cases[] = {
        {{}, 0, 0, 0},
        {{7}, 7, 0, 7},
        {{7, 8}, 7, 0, 7},                                // truncated mean
        {{10, 20, 30}, 20, 0, 0},                         // c = 1: no pixel far from the speck
        {{0, 1, 2, 0}, 2, 2, 0},                          // 1.5 rounds up
        {{0, 9, 3, 9, 0}, 7, 8, 9},                       // the first of equal largest is the speck
        {{0, 10, 10, 100, 10, 10, 0}, 28, 90, 10},        // w 3, c 1
        {{5, 1, 2, 3, 4, 50, 6, 7, 8, 9}, 10, 45, 4},     // w 5, c 2: 1, 2, 8
        {{9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}, 6, 6, 4}, // w 7, c 3: 1..6
    };
    for (const Case& c : cases) {
        int h = -1, f = -1;
        EXPECT_EQ(ln_row_value(c.px.data(), (int)c.px.size(), &h, &f), c.value) << c.px.size();
        EXPECT_EQ(h, c.height) << c.px.size();
        EXPECT_EQ(f, c.spike_free) << c.px.size();
    }
}

TEST(ProfileLoad, LanesOfEveryShapeOnAn8BitImage) {
    TempDir dir;
    const int W = 60, H = 600;
    Pixel px = [](int x, int y) { return (x * 37 + y * 11 + (x * y) % 7) % 256; };
    std::string path = dir.file("gel.tvx");
    write_tvx(path, W, H, 8, px);

    Lanes lanes;
    std::vector<LN_POINT> straight = {{20, 10}, {20, 590}};            // over three strips
    std::vector<LN_POINT> slanted = {{30, -20}, {45, 300}, {38, 650}}; // past both ends
    std::vector<LN_POINT> edge = {{1, 0}, {1, 40}};                    // half outside on the left
    std::vector<LN_POINT> thin = {{50, 5}, {52, 25}};                  // width 1
    std::vector<LN_POINT> one = {{12, 33}};                            // a single point
    LANE* a = lanes.add(straight, 4, 4);
    LANE* b = lanes.add(slanted, 3, 4);
    LANE* c = lanes.add(edge, 3, 3);
    LANE* d = lanes.add(thin, 0, 0);
    LANE* e = lanes.add(one, 2, 2);
    LANE* none = lanes.add({}, 4, 4);
    LANE* upside = lanes.add({{20, 100}, {20, 50}}, 4, 4);
    none->data_values = ints({1, 2, 3});
    none->num_data_values = 3;
    // a stale baseline of another length goes; one of the same length stays
    a->baseline_values = ints(std::vector<int>(3, 0));
    e->data_values = ints({4});
    e->num_data_values = 1;
    e->baseline_values = ints({9});
    ASSERT_EQ(ln_load_data_values(path.c_str(), lanes.all.data(), (int)lanes.all.size(), 50), 1);

    struct Expect {
        LANE* lane;
        const std::vector<LN_POINT>* points;
        int N;
    } expect[] = {{a, &straight, 5}, {b, &slanted, 4}, {c, &edge, 4}, {d, &thin, 1}, {e, &one, 3}};
    for (const Expect& x : expect) {
        int top = x.points->front().y, bottom = x.points->back().y;
        ASSERT_EQ(x.lane->num_data_values, bottom - top + 1);
        std::vector<int> want;
        for (int y = top; y <= bottom; y++)
            want.push_back(y < 0 || y >= H ? 0
                                           : expected_row(px, W, polyline_x(*x.points, y), y, x.N));
        EXPECT_EQ(profile(x.lane), want) << "lane from " << top;
    }
    // width 1 at 50%: the centre pixel itself
    EXPECT_EQ(d->data_values[0], px(50, 5));
    EXPECT_EQ(a->baseline_values, nullptr);
    ASSERT_NE(e->baseline_values, nullptr);
    EXPECT_EQ(e->baseline_values[0], 9);
    // no centre line, or upside down: an empty profile
    EXPECT_EQ(none->num_data_values, 0);
    EXPECT_EQ(none->data_values, nullptr);
    EXPECT_EQ(upside->num_data_values, 0);

    // a lane wholly outside the image reads nothing and does not fail
    Lanes outside;
    LANE* below = outside.add({{20, 700}, {20, 720}}, 2, 2);
    LANE* right = outside.add({{200, 10}, {200, 20}}, 2, 2);
    ASSERT_EQ(ln_load_data_values(path.c_str(), outside.all.data(), 2, 50), 1);
    EXPECT_EQ(profile(below), std::vector<int>(21, 0));
    EXPECT_EQ(profile(right), std::vector<int>(11, 0));

    // no image: nothing changes
    EXPECT_EQ(ln_load_data_values(dir.file("missing.tvx").c_str(), lanes.all.data(), 1, 50), 0);
    EXPECT_EQ(a->num_data_values, 581);
}

// A lane width read from a damaged file (a billion pixels each side, the
// whole of an int32 across) on an image 30 pixels wide: each row gathers
// the image's own columns only, and the gathering buffer is no larger than
// a row of the image.
TEST(ProfileLoad, AHugeWidthGathersAtMostTheImage) {
    TempDir dir;
    const int W = 30, H = 20;
    Pixel px = [](int x, int y) { return (x * 13 + y * 7) % 200; };
    const std::string path = dir.file("gel.tvx");
    write_tvx(path, W, H, 8, px);
    Lanes lanes;
    LANE* wide = lanes.add({{15, -5}, {15, 24}}, 1073741823, 1073741823);
    ASSERT_EQ(ln_load_data_values(path.c_str(), lanes.all.data(), 1, 100), 1);
    ASSERT_EQ(wide->num_data_values, 30);
    for (int y = 0; y < H; y++) {
        std::vector<int32_t> row;
        for (int x = 0; x < W; x++)
            row.push_back(px(x, y));
        EXPECT_EQ(wide->data_values[y + 5], ln_row_value(row.data(), W, nullptr, nullptr)) << y;
    }
    // the rows outside the image are known as such
    EXPECT_EQ(wide->rows_above, 5);
    EXPECT_EQ(wide->rows_below, 5);
}

TEST(ProfileLoad, SpecksOn16BitsAndNotOn8) {
    // a ramp across the lane: without a speck, a row's spike-free value (the
    // pixels of columns 16..20, away from the largest at 24) is 1180 against
    // the row value 1200
    TempDir dir;
    const int W = 40, H = 300;
    auto ramp = [](int x, int) { return 1000 + 10 * x; };
    struct Speck {
        std::vector<int> rows;
        int first, last; // profile rows replaced
    } specks[] = {
        {{100}, 90, 110},
        {{100, 101}, 91, 111}, // equal heights: the lower row fires
        {{3}, 0, 13},          // near the top: clipped to the profile
        {{0}, -1, -1},         // position 0 never fires
    };
    for (const Speck& s : specks) {
        std::string path = dir.file("speck.tvx");
        write_tvx(path, W, H, 16, [&](int x, int y) {
            bool on = x == 20 && std::find(s.rows.begin(), s.rows.end(), y) != s.rows.end();
            return ramp(x, y) + (on ? 5000 : 0);
        });
        Lanes lanes;
        LANE* l = lanes.add({{20, 0}, {20, H - 1}}, 4, 4);
        ASSERT_EQ(ln_load_data_values(path.c_str(), lanes.all.data(), 1, 100), 1);
        for (int y = 0; y < H; y++) {
            bool speck_row = std::find(s.rows.begin(), s.rows.end(), y) != s.rows.end();
            int want;
            if (y >= s.first && y <= s.last)
                want = speck_row ? 1200 : 1180; // without the speck: columns 16 and 24
            else
                want = speck_row ? 1756 : 1200; // (9 x 1200 + 5000) / 9 rounded
            ASSERT_EQ(l->data_values[y], want) << "speck " << s.rows[0] << ", row " << y;
        }
    }
    // 8 bits: no speck can rise 400 above its neighbours
    std::string path = dir.file("speck8.tvx");
    write_tvx(path, W, H, 8, [](int x, int y) { return x == 20 && y == 100 ? 255 : 0; });
    Lanes lanes;
    LANE* l = lanes.add({{20, 0}, {20, H - 1}}, 4, 4);
    ASSERT_EQ(ln_load_data_values(path.c_str(), lanes.all.data(), 1, 100), 1);
    EXPECT_EQ(l->data_values[100], 28); // 255 / 9 rounded
    EXPECT_EQ(l->data_values[99], 0);

    ln_free_data_values(l);
    EXPECT_EQ(l->data_values, nullptr);
    EXPECT_EQ(l->num_data_values, 0);
}

TEST(Baseline, ValuesFromPoints) {
    struct Case {
        std::vector<std::pair<int, int>> points; // (position, value)
        std::vector<int> values;                 // of a 7-value profile
    } cases[] = {
        {{}, {0, 0, 0, 0, 0, 0, 0}},
        {{{3, 40}}, {40, 40, 40, 40, 40, 40, 40}},
        {{{1, 10}, {5, 20}}, {10, 10, 13, 15, 18, 20, 20}}, // 12.5 and 17.5 round up
        {{{1, 20}, {5, 10}}, {20, 20, 18, 15, 13, 10, 10}}, // 17.5 up, 12.5 up
        {{{0, -5}, {6, 7}}, {-5, -3, -1, 1, 3, 5, 7}},
        {{{-4, 0}, {4, 80}, {30, 80}}, {40, 50, 60, 70, 80, 80, 80}}, // points outside
    };
    for (const auto& c : cases) {
        LANE* l = lane({{0, 0}, {0, 6}});
        set_profile(l, std::vector<int>(7, 100));
        fill(l->base_ptrs, c.points);
        ln_baseline_values(l);
        ASSERT_NE(l->baseline_values, nullptr);
        EXPECT_EQ(std::vector<int>(l->baseline_values, l->baseline_values + 7), c.values)
            << c.points.size();
        ln_free_lane(l);
    }
    // an empty profile has no baseline values
    LANE* l = lane({{0, 0}, {0, 6}});
    l->baseline_values = ints({1, 2});
    fill(l->base_ptrs, {{1, 10}});
    ln_baseline_values(l);
    EXPECT_EQ(l->baseline_values, nullptr);
    ln_free_lane(l);
}

TEST(Baseline, AtARow) {
    LANE* l = lane({{0, 100}, {0, 50000}});
    l->bckgrnd_type = 1;
    fill(l->base_ptrs, {{10, 50}, {20, 70}, {30, -30}, {40040, 65535}});
    struct Case {
        int row, value;
    } cases[] = {
        {0, 50},        {105, 50},      {110, 50}, // before and at the first point
        {115, 60},      {119, 68},                 // 18 x 9 / 10 truncated
        {120, 70},      {121, 60},                 // falling: -100 x 1 / 10
        {127, 0},       {130, 0},                  // negative gives 0
        {131, 0},                                  // -30 + 65565 x 1 / 40010 = -29
        {40139, 65533},                            // the product needs 64 bits
        {40140, 65535}, {50000, 65535},            // the last point and after it
    };
    for (const Case& c : cases)
        EXPECT_EQ(ln_baseline_at(c.row, l), c.value) << c.row;
    l->bckgrnd_type = 0;
    EXPECT_EQ(ln_baseline_at(115, l), 0);
    l->bckgrnd_type = 1;
    ln_free_features(l->base_ptrs);
    EXPECT_EQ(ln_baseline_at(115, l), 0);
    ln_free_lane(l);
    EXPECT_EQ(ln_baseline_at(0, nullptr), 0);
}

TEST(Baseline, SlopeRule) {
    // valleys at 0, 10 and 40; candidates in increasing value
    struct Case {
        int value0, value10, value40, angle;
        std::vector<int> kept;
    } cases[] = {
        {0, 5, 35, 45, {0, 10}},      // 30 / 30 = tan 45 exactly is not below it
        {0, 5, 34, 45, {0, 10, 40}},  // 29 / 30 is
        {0, 10, 29, 45, {0, 40}},     // 10 / 10 not taken, 29 / 40 is
        {0, 5, 29, 20, {0}},          // tan 20 = 0.364: 0.5 and 0.725 are not
        {0, 0, 0, 0, {0}},            // tan 0: nothing but the lowest
        {20, 15, 0, 45, {0, 10, 40}}, // 10 and 0 against the point after them
        {20, 15, 0, 25, {40}},        // 15 / 30 and 20 / 40 above tan 25
    };
    // the same in a 16-bit profile (values 257 times as large): a slope is
    // in grey levels a row on every depth
    for (const int scale : {1, 257})
        for (const Case& c : cases) {
            LANE* l = lane({{0, 0}, {0, 59}});
            std::vector<int> d(60, 200 * scale);
            d[0] = c.value0 * scale;
            d[10] = c.value10 * scale;
            d[40] = c.value40 * scale;
            set_profile(l, d);
            l->max_angle = c.angle;
            FEATURE* valleys = ln_make_node();
            fill(valleys, {{0, 0}, {10, 0}, {40, 0}, {70, 0}}); // 70 lies outside the profile
            EXPECT_EQ(ln_slope_baseline(l, valleys), (int)c.kept.size());
            EXPECT_EQ(positions(l->base_ptrs), c.kept)
                << c.value10 << "/" << c.value40 << " x " << scale;
            std::vector<int> v;
            for (int p : c.kept)
                v.push_back(d[p]);
            EXPECT_EQ(values(l->base_ptrs), v);
            ln_free_features(valleys);
            kx_free(valleys);
            ln_free_lane(l);
        }
}

TEST(Baseline, AdjustmentAddsTheDeepestDipOfEachSpan) {
    // flat at 100 with dips; points at 0 and 20 (value 100)
    std::vector<int> d(31, 100);
    d[5] = 90;
    d[6] = 80;
    d[7] = 80; // the first of equal dips is taken
    d[15] = 85;
    d[25] = 99;
    LANE* l = lane({{0, 0}, {0, 30}});
    set_profile(l, d);
    fill(l->base_ptrs, {{0, 100}, {20, 100}});
    FEATURE* out = ln_make_node();
    EXPECT_EQ(ln_adjust_baseline(l, out), 1);
    // pass 1: 6 (of 1..19) and 25 (of 21..30); pass 2: 15 (93 there on
    // the line 80 -> 100); pass 3: 7 (81 on the line 80 -> 85); pass 4:
    // nothing
    EXPECT_EQ(positions(l->base_ptrs), (std::vector<int>{0, 6, 7, 15, 20, 25}));
    EXPECT_EQ(values(l->base_ptrs), (std::vector<int>{100, 80, 80, 85, 100, 99}));
    EXPECT_EQ(positions(out), positions(l->base_ptrs));
    // nothing below the baseline: nothing added, the list of positions stays
    EXPECT_EQ(ln_adjust_baseline(l, out), 0);
    EXPECT_EQ(positions(out), (std::vector<int>{0, 6, 7, 15, 20, 25}));
    ln_free_features(out);
    kx_free(out);
    ln_free_lane(l);
}

TEST(Baseline, AutomaticUnderASlopedBackground) {
    // background rising from 20 to 95 grey levels along the lane (below
    // max_angle), three bands; then the same with a dark notch below the
    // background; both at 8 bits and at 16 (every value 257 times), where
    // the baseline is the same, 257 times
    auto background = [](int i) { return 20 + i / 4; };
    for (const int scale : {1, 257})
        for (bool notch : {false, true}) {
            SCOPED_TRACE(scale);
            std::vector<int> d(300);
            for (int i = 0; i < 300; i++)
                d[i] = background(i);
            gauss(d, 60, 3, 100);
            gauss(d, 150, 4, 75);
            gauss(d, 230, 3, 125);
            if (notch) d[200] -= 30;
            for (int& v : d)
                v *= scale;
            LANE* l = lane({{10, 0}, {10, 299}});
            set_profile(l, d);
            l->min_top_band_thick = l->min_bot_band_thick = 5;
            l->max_angle = 30;
            l->band_threshold = 17;
            l->band_threshold2 = 40;
            LANE* set[] = {l};
            ln_auto_baselines(set, 1);
            // the thresholds are the lane's again
            EXPECT_EQ(l->band_threshold, 17);
            EXPECT_EQ(l->band_threshold2, 40);
            ASSERT_NE(l->baseline_values, nullptr);
            std::vector<int> pts = positions(l->base_ptrs);
            EXPECT_EQ(pts.front(), 0);
            EXPECT_EQ(pts.back(), 299);
            for (int i = 0; i < 300; i++)
                EXPECT_LE(l->baseline_values[i], d[i]) << i; // never above the profile
            if (!notch) {
                // off the bands the baseline follows the background closely
                for (int i = 0; i < 300; i++) {
                    bool band =
                        std::abs(i - 60) < 12 || std::abs(i - 150) < 16 || std::abs(i - 230) < 12;
                    if (!band) {
                        EXPECT_NEAR(l->baseline_values[i], background(i) * scale, 2 * scale) << i;
                    }
                }
            } else {
                // the notch is a baseline point and pulls the baseline down to it
                EXPECT_TRUE(std::find(pts.begin(), pts.end(), 200) != pts.end());
                EXPECT_EQ(l->baseline_values[200], d[200]);
            }
            ln_free_lane(l);
        }
    // a lane without a profile is left as it is
    LANE* empty = lane({});
    fill(empty->base_ptrs, {{3, 7}});
    LANE* set2[] = {empty};
    ln_auto_baselines(set2, 1);
    EXPECT_EQ(positions(empty->base_ptrs), (std::vector<int>{3}));
    ln_free_lane(empty);
}

TEST(ProfileLoad, NoMemoryAtAnyStepFailsCleanly) {
    // every allocation of a load fails in turn: the load says so, and
    // nothing leaks or is left half made beyond the lanes' profiles
    TempDir dir;
    std::string path = dir.file("gel.tvx");
    write_tvx(path, 30, 300, 16, [](int x, int y) { return 1000 + x * 7 + y; });
    mh_set_suppress(1, 0);
    int failures = 0;
    for (int after = 0; after < 40; after++) {
        Lanes lanes;
        lanes.add({{10, 0}, {12, 299}}, 3, 3);
        lanes.add({{20, 5}, {20, 250}}, 2, 2);
        ndcore_fail_alloc_after(after);
        int r = ln_load_data_values(path.c_str(), lanes.all.data(), 2, 50);
        ndcore_fail_alloc_after(-1);
        if (r == 1) break;
        failures++;
        for (LANE* l : lanes.all)
            EXPECT_TRUE(l->data_values || l->num_data_values == 0) << after;
    }
    mh_set_suppress(0, 0);
    EXPECT_GE(failures, 4); // two profiles, two speck arrays, the strip
}
