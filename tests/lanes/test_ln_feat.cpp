// Profile features: the sorted node lists, the second-derivative filter
// against a plain correlation, and peak, valley and inflection detection on
// small synthetic profiles.

#include "lanes/ln_feat.h"
#include "lanes/ln_util.h"
#include "tests/lanes/lane_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace lane_build;

namespace {

// The kernels written out once more from their table, so the filter is
// checked against a second copy rather than against itself.
const std::vector<std::vector<int>> kKernels = {
    {10, -20, 10},
    {10, -5, -10, -5, 10},
    {5, 5, -5, -10, -5, 5, 5},
    {3, 4, 3, -5, -10, -5, 3, 4, 3},
    {3, 4, 3, -2, -4, -8, -4, -2, 3, 4, 3},
    {2, 3, 3, 2, -2, -4, -8, -4, -2, 2, 3, 3, 2},
    {1, 2, 4, 2, 1, -2, -4, -8, -4, -2, 1, 2, 4, 2, 1},
    {1, 2, 4, 2, 1, -1, -3, -3, -6, -3, -3, -1, 1, 2, 4, 2, 1},
    {1, 2, 2, 2, 2, 1, -1, -3, -3, -6, -3, -3, -1, 1, 2, 2, 2, 2, 1},
};

// correlate: the negated correlation with kernel, edges 0.
std::vector<int> correlate(const std::vector<int>& v, const std::vector<int>& k) {
    int h = (int)k.size() / 2;
    std::vector<int> out(v.size(), 0);
    for (int i = h; i + h < (int)v.size(); i++) {
        long long s = 0;
        for (int j = -h; j <= h; j++)
            s += (long long)k[j + h] * v[i + j];
        out[i] = (int)-s;
    }
    return out;
}

// Features: a lane holding a profile and its thickness and threshold
// settings, detected on demand.
struct Features {
    LANE* lane = ln_make_lane();
    Features(const std::vector<int>& profile, int top, int bottom, int thr = 3, int thr2 = 0) {
        set_profile(lane, profile);
        lane->min_top_band_thick = top;
        lane->min_bot_band_thick = bottom;
        lane->band_threshold = thr;
        lane->band_threshold2 = thr2;
    }
    ~Features() { ln_free_lane(lane); }
    int detect(int cleanup, int split) { return ln_detect_features(lane, cleanup, split); }
    std::vector<int> peaks() const { return positions(lane->peak); }
    std::vector<int> valleys() const { return positions(lane->valley); }
    std::vector<int> infl() const { return positions(lane->infl_pt); }
};

bool strictly_increasing(const std::vector<int>& v) {
    return std::adjacent_find(v.begin(), v.end(), std::greater_equal<int>()) == v.end();
}

} // namespace

TEST(FeatureLists, FindAddDelete) {
    FEATURE* head = ln_make_node();
    for (int y : {30, 10, 20}) {
        FEATURE* f = ln_make_node();
        f->feat.y = y;
        EXPECT_EQ(ln_add_node(head, f, "Peak"), 1);
    }
    EXPECT_EQ(positions(head), (std::vector<int>{10, 20, 30}));
    // a position already present is refused and the list left as it was
    FEATURE* twin = ln_make_node();
    twin->feat.y = 20;
    EXPECT_EQ(ln_add_node(head, twin, "Peak"), 0);
    kx_free(twin);
    EXPECT_EQ(positions(head), (std::vector<int>{10, 20, 30}));

    struct Case {
        int key, found, before, at; // -1: the head resp. none
    } cases[] = {{5, 0, -1, 10},  {10, 1, -1, 10}, {15, 0, 10, 20},
                 {20, 1, 10, 20}, {30, 1, 20, 30}, {31, 0, 30, -1}};
    for (const Case& c : cases) {
        FEATURE *before = nullptr, *at = nullptr;
        EXPECT_EQ(ln_find_node(head, c.key, &before, &at), c.found) << c.key;
        EXPECT_EQ(before->feat.y, c.before) << c.key;
        EXPECT_EQ(at ? at->feat.y : -1, c.at) << c.key;
    }
    FEATURE* gone = ln_del_node(head, 20);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->feat.y, 20);
    EXPECT_EQ(gone->next, nullptr);
    kx_free(gone);
    EXPECT_EQ(ln_del_node(head, 20), nullptr);
    EXPECT_EQ(positions(head), (std::vector<int>{10, 30}));
    ln_free_features(head);
    kx_free(head);
}

TEST(SecondDerivativeFilter, KernelChoiceAndShortProfiles) {
    // expected length -> taps: (2v - 3) / 2 truncated, 0 when negative, at most 8
    struct Case {
        int expected, taps;
    } cases[] = {{-7, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 5}, {4, 7}, {9, 17}, {10, 19}, {1000, 19}};
    for (const Case& c : cases) {
        // a single 1 shows the kernel, negated, centred where it fits
        std::vector<int> v(c.taps, 0), out(c.taps, 7);
        v[c.taps / 2] = 1;
        ASSERT_EQ(mt_2df_filter(c.expected, c.taps, v.data(), out.data()), 0) << c.expected;
        int c_index = (c.taps - 3) / 2;
        EXPECT_EQ(out[c.taps / 2], -kKernels[c_index][c.taps / 2]) << c.expected;
        EXPECT_EQ(out[0], 0) << c.expected;
        // one value fewer than the taps fails and leaves out alone
        std::vector<int> keep(c.taps, 7);
        EXPECT_EQ(mt_2df_filter(c.expected, c.taps - 1, v.data(), keep.data()), -2);
        EXPECT_EQ(keep, std::vector<int>(c.taps, 7));
    }
    int two[2] = {1, 2}, out[2];
    EXPECT_EQ(mt_2df_filter(0, 2, two, out), -2);
}

TEST(SecondDerivativeFilter, EqualsPlainCorrelationForEveryKernel) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> value(0, 65535);
    std::vector<int> v(200);
    for (int& x : v)
        x = value(rng);
    for (int c = 0; c < 9; c++) {
        // the expected length c + 2 chooses kernel c
        std::vector<int> out(v.size(), 12345);
        ASSERT_EQ(mt_2df_filter(c + 2, (int)v.size(), v.data(), out.data()), 0);
        EXPECT_EQ(out, correlate(v, kKernels[c])) << "kernel " << c;
        // exactly as many values as taps: only the middle is filtered
        int taps = 2 * c + 3;
        std::vector<int> w(v.begin(), v.begin() + taps), o(taps);
        ASSERT_EQ(mt_2df_filter(c + 2, taps, w.data(), o.data()), 0);
        EXPECT_EQ(o, correlate(w, kKernels[c])) << "kernel " << c;
    }
}

TEST(FeatureDetection, PeaksValleysAndInflections) {
    // one band on a flat background: one peak at its centre, bounded by
    // its inflection points; the flat stretches give a valley each
    std::vector<int> one(100, 100);
    gauss(one, 50, 3, 200);
    Features a(one, 5, 5);
    ASSERT_EQ(a.detect(1, 0), 0);
    EXPECT_EQ(a.peaks(), (std::vector<int>{50}));
    EXPECT_EQ(a.lane->peak->next->band_fw, 5);
    std::vector<int> infl = a.infl();
    auto after = std::lower_bound(infl.begin(), infl.end(), 50);
    ASSERT_TRUE(after != infl.begin() && after != infl.end());
    EXPECT_EQ(50 - *(after - 1), *after - 50); // symmetric about the peak
    EXPECT_EQ(a.valleys().front(), 0);
    EXPECT_EQ(a.valleys().back(), 99);

    // a flat profile has no peak: the clean-up leaves only the ends, without
    // it the middle of the flat run is a valley too
    Features flat(std::vector<int>(100, 100), 3, 3);
    ASSERT_EQ(flat.detect(1, 0), 0);
    EXPECT_EQ(flat.peaks(), std::vector<int>{});
    EXPECT_EQ(flat.valleys(), (std::vector<int>{0, 99}));
    ASSERT_EQ(flat.detect(0, 0), 0);
    EXPECT_EQ(flat.valleys(), (std::vector<int>{0, 49, 99}));
    EXPECT_EQ(flat.infl(), (std::vector<int>{0, 99}));
}

TEST(FeatureDetection, FlatTopAndSplit) {
    // a saturated band, steep above and gentle below: with the split flag
    // a peak that is not split stays in the middle of its flat top (30..34)
    std::vector<int> top(80, 100);
    for (int i = 24; i < 30; i++)
        top[i] = 100 + (i - 23) * 60;
    for (int i = 30; i <= 34; i++)
        top[i] = 500;
    for (int i = 35; i < 75; i++)
        top[i] = 500 - (i - 34) * 10;
    Features sat(top, 6, 6);
    ASSERT_EQ(sat.detect(1, 1), 0);
    EXPECT_EQ(sat.peaks(), (std::vector<int>{32}));

    // a band much thicker than expected: split into two peaks a third of
    // the inflection width apart, a valley and an inflection point between
    std::vector<int> wide(100, 100);
    gauss(wide, 50, 8, 200);
    Features split(wide, 3, 3);
    ASSERT_EQ(split.detect(1, 0), 0);
    ASSERT_EQ(split.peaks(), (std::vector<int>{50})); // without the flag: one, centred
    std::vector<int> infl = split.infl();
    auto R = std::lower_bound(infl.begin(), infl.end(), 50);
    int L = *(R - 1), W = *R - L + 1;
    ASSERT_GE(W, 8); // 2.5 x 3 + 0.5
    ASSERT_EQ(split.detect(1, 1), 0);
    EXPECT_EQ(split.peaks(), (std::vector<int>{L + W / 3, L + 2 * (W / 3)}));
    std::vector<int> v = split.valleys(), i2 = split.infl();
    EXPECT_TRUE(std::find(v.begin(), v.end(), L + W / 2) != v.end());
    EXPECT_TRUE(std::find(i2.begin(), i2.end(), L + W / 2) != i2.end());
    // the split rule at its edge, 2.5 x 3 + 0.5 = 8: a band centred between
    // rows 49 and 50 has its inflection points 6 (sigma 2.3) or 8 (sigma
    // 2.4) apart. Unsplit, the peak stays on the first of its two top rows;
    // split, the new peak falls on the new valley (W / 2 = 2 x (W / 3))
    struct Case {
        double sigma;
        std::vector<int> infl, peaks, valleys;
    } cases[] = {
        {2.3, {0, 47, 52, 99}, {49}, {0, 20, 78, 99}},
        {2.4, {0, 46, 50, 53, 99}, {48, 50}, {0, 20, 50, 78, 99}},
    };
    for (const Case& c : cases) {
        std::vector<int> v(100, 100);
        gauss(v, 49.5, c.sigma, 200);
        Features f(v, 3, 3);
        ASSERT_EQ(f.detect(1, 1), 0);
        EXPECT_EQ(f.infl(), c.infl) << c.sigma;
        EXPECT_EQ(f.peaks(), c.peaks) << c.sigma;
        EXPECT_EQ(f.valleys(), c.valleys) << c.sigma;
    }
}

TEST(FeatureDetection, HeightTest) {
    // A (top 162) leans on B (top 250): its valleys hold 100 (left, at 15)
    // and 145 (right, at 44), so h1 = 17 and h2 = 62; B's are 145 and 100
    std::vector<int> w(100, 100);
    gauss(w, 40, 3, 60);
    gauss(w, 52, 4, 150);
    ASSERT_EQ(w[40], 162);
    ASSERT_EQ(w[44], 145);
    ASSERT_EQ(w[52], 250);
    struct Case {
        int thr, thr2;
        bool keep_a;
    } cases[] = {
        {0, 62, true},   {0, 63, false},  // lower threshold 0: only h2 counts
        {62, 0, true},   {63, 0, false},  // either field may hold either
        {17, 62, true},  {18, 62, false}, // h1 against the smaller
        {17, 63, false}, {-5, 62, true},  // a negative threshold is 0
    };
    for (const Case& c : cases) {
        Features f(w, 3, 3, c.thr, c.thr2);
        ASSERT_EQ(f.detect(1, 0), 0);
        if (c.keep_a) {
            EXPECT_EQ(f.peaks(), (std::vector<int>{40, 53})) << c.thr << "/" << c.thr2;
            EXPECT_EQ(f.valleys(), (std::vector<int>{0, 15, 44, 82, 99}));
        } else {
            // A goes and with it its higher valley (the right one), so B
            // reaches down to 15
            EXPECT_EQ(f.peaks(), (std::vector<int>{53})) << c.thr << "/" << c.thr2;
            EXPECT_EQ(f.valleys(), (std::vector<int>{0, 15, 82, 99}));
        }
    }
}

TEST(FeatureDetection, SegmentsFollowTheExpectedThickness) {
    // ten segments from 2 at the top to 9 at the bottom, and the reverse
    for (auto [t, u] : {std::pair{2, 9}, std::pair{9, 2}}) {
        std::vector<int> v(400, 50);
        for (int c = 20; c < 400; c += 40)
            gauss(v, c, 2, 300);
        Features f(v, t, u);
        ASSERT_EQ(f.detect(1, 0), 0);
        std::vector<int> fw;
        for (FEATURE* p = f.lane->peak->next; p; p = p->next)
            fw.push_back(p->band_fw);
        ASSERT_EQ(fw.size(), 10u) << t << "->" << u;
        EXPECT_EQ(fw.front(), t);
        EXPECT_EQ(fw.back(), u);
        if (t < u)
            EXPECT_TRUE(std::is_sorted(fw.begin(), fw.end()));
        else
            EXPECT_TRUE(std::is_sorted(fw.rbegin(), fw.rend()));
    }
    // too short for ten segments of overlap 22: one filter, u ignored
    std::vector<int> v(241, 50);
    gauss(v, 120, 2, 300);
    Features f(v, 2, 9);
    ASSERT_EQ(f.detect(1, 0), 0);
    ASSERT_EQ(f.peaks(), (std::vector<int>{120}));
    EXPECT_EQ(f.lane->peak->next->band_fw, 2);
}

TEST(FeatureDetection, SegmentEndsStayInsideTheProfile) {
    struct Case {
        int n, t, u, peak;
    } cases[] = {
        {115, 1, 2, 105}, // the last segment rounds to one past the profile
        {14, 4, 4, 7},    // one segment exactly as long as its overlap
        {110, 1, 2, 100}, // eleven overlaps exactly: ten segments
        {3, 1, 1, 1},     // as short as the kernel
    };
    for (const Case& c : cases) {
        std::vector<int> v(c.n, 10);
        v[c.peak] = 90;
        Features f(v, c.t, c.u);
        ASSERT_EQ(f.detect(1, 0), 0) << c.n;
        EXPECT_EQ(f.peaks(), (std::vector<int>{c.peak})) << c.n;
        EXPECT_EQ(f.valleys().back(), c.n - 1);
    }
}

TEST(FeatureDetection, ThicknessesFromADamagedFileDoNotOverflow) {
    // the difference of the two thicknesses and the thickness of each
    // segment are taken on 64 bits: a peak is found whatever they hold
    const int32_t far = 2000000000;
    struct Case {
        int32_t t, u;
        int n;
    } cases[] = {{-far, far, 40}, {far, -far, 40}, {1, INT32_MAX, 300}, {INT32_MAX, 1, 300}};
    for (const Case& c : cases) {
        std::vector<int> v(c.n, 10);
        v[c.n / 2] = 90;
        Features f(v, c.t, c.u);
        ASSERT_EQ(f.detect(1, 0), 0) << c.t << " " << c.u;
        EXPECT_EQ(f.valleys().back(), c.n - 1) << c.t << " " << c.u;
    }
}

// Only the profile's positions that hold image rows are read: the rows
// above and below the image (zeros) make no valley, peak or inflection,
// and the ends of the image's part are the end valleys.
TEST(FeatureDetection, RowsOutsideTheImageTakeNoPart) {
    std::vector<int> inside(60, 300);
    gauss(inside, 30, 3, 200);
    std::vector<int> whole(10, 0);
    whole.insert(whole.end(), inside.begin(), inside.end());
    whole.insert(whole.end(), 7, 0);
    Features part(inside, 5, 5), all(whole, 5, 5);
    all.lane->rows_above = 10;
    all.lane->rows_below = 7;
    ASSERT_EQ(part.detect(1, 0), 0);
    ASSERT_EQ(all.detect(1, 0), 0);
    auto shifted = [](std::vector<int> v) {
        for (int& p : v)
            p += 10;
        return v;
    };
    EXPECT_EQ(all.peaks(), shifted(part.peaks()));
    EXPECT_EQ(all.valleys(), shifted(part.valleys()));
    EXPECT_EQ(all.infl(), shifted(part.infl()));
    EXPECT_EQ(all.valleys().front(), 10);
    EXPECT_EQ(all.valleys().back(), 69);
}

TEST(FeatureDetection, TooShortOrEmptyLeavesEmptyLists) {
    Features f(std::vector<int>{5, 9}, 1, 1);
    fill(f.lane->peak, {{1, 0}});
    fill(f.lane->valley, {{0, 0}});
    EXPECT_EQ(f.detect(1, 1), -1);
    EXPECT_TRUE(f.peaks().empty() && f.valleys().empty() && f.infl().empty());
    set_profile(f.lane, {});
    EXPECT_EQ(f.detect(1, 1), -1);
    EXPECT_EQ(ln_detect_features(nullptr, 1, 1), -1);
}

TEST(FeatureDetection, ListsKeepTheirShapeOnNoise) {
    // whatever the profile: sorted, inside it, ends are valleys, a valley
    // between any two peaks found unsplit; with the clean-up at most one
    // valley on the outer side of the first and last peak and two between
    // peaks
    std::mt19937 rng(11);
    for (int round = 0; round < 40; round++) {
        int n = 60 + (int)(rng() % 600);
        int t = (int)(rng() % 12), u = (int)(rng() % 12);
        std::normal_distribution<double> noise(0, 1 + rng() % 40);
        std::vector<int> v(n);
        for (int i = 0; i < n; i++)
            v[i] = 1000 + (int)noise(rng) + (i % 97 < 8 ? 300 : 0);
        for (int cleanup : {0, 1}) {
            for (int split : {0, 1}) {
                Features f(v, t, u, (int)(rng() % 20), (int)(rng() % 40));
                ASSERT_EQ(f.detect(cleanup, split), 0);
                std::vector<int> p = f.peaks(), va = f.valleys(), in = f.infl();
                SCOPED_TRACE(testing::Message() << "round " << round << " n " << n << " t " << t
                                                << " u " << u << " " << cleanup << split);
                EXPECT_TRUE(strictly_increasing(p) && strictly_increasing(va) &&
                            strictly_increasing(in));
                ASSERT_GE(va.size(), 2u);
                EXPECT_EQ(va.front(), 0);
                EXPECT_EQ(va.back(), n - 1);
                EXPECT_TRUE(in.empty() || (in.front() >= 0 && in.back() < n));
                EXPECT_TRUE(p.empty() || (p.front() >= 0 && p.back() < n));
                for (size_t k = 0; k + 1 < p.size(); k++) {
                    // (a split may put its valley on the second peak's row,
                    // or, with thin expected bands, nowhere between)
                    auto lo = std::upper_bound(va.begin(), va.end(), p[k]);
                    auto hi = std::lower_bound(va.begin(), va.end(), p[k + 1]);
                    if (!split) {
                        EXPECT_GE(hi - lo, 1) << p[k];
                    }
                    if (cleanup) {
                        EXPECT_LE(hi - lo, 2) << p[k];
                    }
                }
                if (cleanup && !p.empty()) {
                    EXPECT_LE(std::lower_bound(va.begin(), va.end(), p.front()) - va.begin(), 2);
                    EXPECT_LE(va.end() - std::upper_bound(va.begin(), va.end(), p.back()), 2);
                }
            }
        }
    }
}

TEST(PeakSelection, StrongestAboveTheThreshold) {
    // heights above the baseline: 50, 80, 80, 20, 5 at 10, 20, 30, 40, 50
    std::vector<int> d(60, 0), b(60, 0);
    int pos[] = {10, 20, 30, 40, 50}, h[] = {50, 80, 80, 20, 5};
    for (int k = 0; k < 5; k++) {
        b[pos[k]] = 100 + k;
        d[pos[k]] = b[pos[k]] + h[k];
    }
    struct Case {
        int max_detect, pct;
        std::vector<int> kept;
    } cases[] = {
        {3, 0, {10, 20, 30}},
        {2, 0, {20, 30}},
        {1, 0, {20}},              // equal heights rank by position
        {0, 20, {10, 20, 30, 40}}, // T = 16
        {0, 30, {10, 20, 30}},     // T = 24
        {10, 100, {20, 30}},
        {0, 0, {10, 20, 30, 40, 50}},
    };
    for (const Case& c : cases) {
        LANE* lane = ln_make_lane();
        set_profile(lane, d);
        lane->baseline_values = ints(b);
        lane->max_detect = c.max_detect;
        lane->pct_threshold = c.pct;
        fill(lane->peak, {{10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}});
        EXPECT_EQ(ln_select_peaks(lane), (int)c.kept.size());
        EXPECT_EQ(positions(lane->peak), c.kept) << c.max_detect << " " << c.pct;
        ln_free_lane(lane);
    }
    // no baseline at all: the heights are the profile values
    LANE* lane = ln_make_lane();
    set_profile(lane, d);
    lane->pct_threshold = 100;
    fill(lane->peak, {{10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}});
    EXPECT_EQ(ln_select_peaks(lane), 1);
    EXPECT_EQ(positions(lane->peak), (std::vector<int>{30})); // 182 against 181
    ln_free_lane(lane);
    EXPECT_EQ(ln_select_peaks(nullptr), -1);
}
