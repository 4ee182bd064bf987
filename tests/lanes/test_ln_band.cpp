// Band finding: bands from the peaks of a lane, replacing a lane's bands,
// the height histogram, the line fit, the split sensitivity and the
// splitting of thick bands, alone and through band finding.

#include "core/mh_alert.h"
#include "lanes/ln_band.h"
#include "lanes/ln_feat.h"
#include "lanes/ln_util.h"
#include "lanes/vy_result.h"
#include "platform/toolkit/ndcore.h"
#include "tests/lanes/lane_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace lane_build;

namespace {

// Bands: a band list head, freed with its bands.
struct Bands {
    SPOT* head = sp_make_spot();
    ~Bands() {
        for (SPOT* s = head->next; s; s = s->next)
            vy_free_result(&s->result);
        sp_free_list(head);
    }
    SPOT* add(int x, int y, int height, int width = 9) {
        SPOT* s = sp_make_spot();
        s->x = x;
        s->y = y;
        s->height = height;
        s->width = width;
        s->area = (double)height * width;
        sp_add_spot(s, head);
        return s;
    }
    std::vector<SPOT*> all() const {
        std::vector<SPOT*> v;
        for (SPOT* s = head->next; s; s = s->next)
            v.push_back(s);
        return v;
    }
    // in_lane: the bands of the lane, top first
    std::vector<SPOT*> in_lane(const LANE* lane) const {
        SPOT** a = nullptr;
        int n = ln_fdinlane(head, &a, lane, nullptr, nullptr);
        std::vector<SPOT*> v(a, a + std::max(n, 0));
        kx_free(a);
        return v;
    }
};

// gel_lane: a vertical lane at x from row top with a profile of n rows,
// thickness t and thresholds that keep clean bands.
LANE* gel_lane(int x, int top, const std::vector<int>& profile, int t = 5) {
    LANE* l = lane({{x, top}, {x, top + (int)profile.size() - 1}}, 4, 4);
    set_profile(l, profile);
    l->min_top_band_thick = l->min_bot_band_thick = t;
    l->band_threshold = 10;
    l->bckgrnd_type = 1;
    l->max_angle = 30;
    return l;
}

} // namespace

TEST(LaneBands, OneBandPerPeakNumberedFromTheTop) {
    std::vector<int> d(200, 100);
    gauss(d, 40, 3, 300);
    gauss(d, 100, 3, 200);
    gauss(d, 160, 3, 250);
    LANE* l = gel_lane(50, 1000, d);
    fill(l->base_ptrs, {{0, 120}, {199, 120}}); // above the profile: sig_dv is raised to it
    Bands bands;
    ASSERT_EQ(ln_lane_bands(l, -1, bands.head), 3);
    std::vector<SPOT*> list = bands.all();
    ASSERT_EQ(list.size(), 3u);
    // each new band goes first: the list runs bottom up
    int rows[] = {1160, 1100, 1040}, numbers[] = {3, 2, 1};
    std::vector<int> infl = positions(l->infl_pt);
    for (int i = 0; i < 3; i++) {
        SPOT* s = list[i];
        EXPECT_EQ(s->y, rows[i]);
        EXPECT_EQ(s->number, numbers[i]);
        EXPECT_EQ(s->x, ln_center_x(s->y, l));
        int p = s->y - 1000;
        auto R = std::lower_bound(infl.begin(), infl.end(), p);
        ASSERT_TRUE(R != infl.end() && R != infl.begin());
        EXPECT_EQ(s->height, *R - *(R - 1) + 1);
        EXPECT_EQ(s->width, 9); // left + right + 1
        EXPECT_EQ(s->area, (double)s->height * 9);
        EXPECT_EQ(s->band_fw, 5);
        EXPECT_EQ(s->back_dv, 120);
        EXPECT_EQ(s->sig_dv, std::max(d[p], 120));
    }
    // a lane without a profile makes nothing
    LANE* empty = lane({{10, 0}, {10, 50}});
    EXPECT_EQ(ln_lane_bands(empty, -1, bands.head), 0);
    ln_free_lane(empty);
    ln_free_lane(l);
}

TEST(LaneBands, FindingReplacesTheBandsOfEachLane) {
    std::vector<int> one(200, 100), flat(200, 100);
    gauss(one, 80, 3, 300);
    LANE* a = gel_lane(50, 0, one);
    LANE* b = gel_lane(150, 0, flat); // no peak
    LANE* lanes[] = {a, b};
    Bands bands;
    SPOT* quantified = bands.add(150, 30, 5); // in b, with a result to release
    quantified->result = vy_alloc_result();
    bands.add(150, 120, 5);
    bands.add(300, 40, 5); // in no lane: stays
    ASSERT_EQ(ln_find_bands(lanes, 2, -1, -1, bands.head, 1), 1);
    EXPECT_TRUE(bands.in_lane(b).empty()); // b lost its bands and got none
    ASSERT_EQ(bands.in_lane(a).size(), 1u);
    EXPECT_EQ(bands.in_lane(a)[0]->y, 80);
    EXPECT_EQ(bands.all().size(), 2u);
    // the feature lists are not kept
    EXPECT_TRUE(positions(a->peak).empty() && positions(a->valley).empty() &&
                positions(a->infl_pt).empty());
    // a row range deletes only the bands in it; detect 0 only deletes
    bands.add(150, 30, 5);
    bands.add(150, 120, 5);
    ASSERT_EQ(ln_find_bands(lanes, 2, 100, 150, bands.head, 0), 0);
    ASSERT_EQ(bands.in_lane(b).size(), 1u);
    EXPECT_EQ(bands.in_lane(b)[0]->y, 30);
    EXPECT_EQ(bands.in_lane(a).size(), 1u); // 80 lies outside the range
    ln_free_lane(a);
    ln_free_lane(b);
}

TEST(BandHeight, MostFrequentInTheRows) {
    Bands bands;
    // rows 10..19 hold heights 5, 5, 7, 7, 9, 300 and one more 300
    int heights[] = {5, 5, 7, 7, 9, 300, 300};
    for (int i = 0; i < 7; i++)
        bands.add(0, 10 + i, heights[i]);
    bands.add(0, 50, 9);
    struct Case {
        int a, b, min, previous, height;
    } cases[] = {
        {10, 19, 3, 0, 5},  // 5 and 7 tie: the smallest without a previous height
        {19, 10, 3, 6, 5},  // the largest not above 6
        {10, 19, 3, 7, 7},  //
        {10, 19, 3, 4, 5},  // all above 4: the smallest
        {10, 19, 8, 0, -1}, // 7 bands, 8 wanted
        {20, 40, 3, 0, 0},  // no band
        {15, 16, 1, 0, 0},  // only heights above 255, which are not counted
        {10, 50, 3, 0, 5},  {13, 50, 1, 0, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sp_band_height(bands.head, c.a, c.b, c.min, c.previous), c.height)
            << c.a << ".." << c.b << " " << c.previous;
}

TEST(BandHeight, LineFitAndSensitivity) {
    double x[] = {0, 10, 20, 30}, y[] = {5, 7, 9, 11}, a = -1, b = -1;
    mt_line_fit(x, y, 4, &a, &b);
    EXPECT_DOUBLE_EQ(b, 0.2);
    EXPECT_DOUBLE_EQ(a, 5);
    double same[] = {3, 3}, ys[] = {4, 8};
    mt_line_fit(same, ys, 2, &a, &b);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(a, 6);
    mt_line_fit(x, y, 0, &a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);

    struct Case {
        int index;
        double e;
    } cases[] = {{-2, 1.55}, {0, 1.45}, {1, 1.4},   {2, 1.1},   {3, 0.9},   {10, 0.55},
                 {11, 0.5},  {19, 0.1}, {20, 0.05}, {21, 0.05}, {500, 0.05}};
    for (const Case& c : cases)
        EXPECT_NEAR(sp_split_sensitivity(c.index), c.e, 1e-12) << c.index;
}

TEST(SplitBands, PartsOfTheExpectedHeight) {
    // a lane over rows 0..99; a band 20 rows thick at row 50 against an
    // expected height of 10 (slope 0, intercept 10)
    struct Case {
        int y, height, index;
        double intercept;
        int parts, part_height, first_y;
    } cases[] = {
        {50, 20, 3, 10, 2, 10, 45},  // 20 / (0.9 x 10) = 2.2
        {50, 20, 2, 10, 1, 20, 50},  // 20 / 11: not split
        {50, 20, 1, 10, 1, 20, 50},  // 20 / 14
        {50, 30, 3, 10, 3, 10, 40},  // 30 / 9 = 3.3
        {50, 20, 21, 0, 20, 1, 40},  // e 0.05, H 2: 200 parts, no more than 20 rows
        {50, 20, 12, 0, 20, 1, 40},  // e 0.45, H 2: e x H below 1
        {50, 7, 30, -100, 7, 1, 47}, // H never below 2
        {50, 21, 3, 10, 2, 10, 45},  // hm / 2 - height / 2 = 5 - 10
    };
    for (const Case& c : cases) {
        std::vector<int> d(100);
        for (int i = 0; i < 100; i++)
            d[i] = 1000 + i;
        LANE* l = gel_lane(50, 0, d);
        LANE* lanes[] = {l};
        Bands bands;
        SPOT* s = bands.add(50, c.y, c.height);
        s->band_fw = 6;
        s->number = 4;
        EXPECT_EQ(sp_split_bands(bands.head, 0, 99, c.index, 0, c.intercept, lanes, 1),
                  c.parts - 1);
        std::vector<SPOT*> parts = bands.in_lane(l);
        ASSERT_EQ(parts.size(), (size_t)c.parts) << c.height << " " << c.index;
        for (int k = 0; k < c.parts; k++) {
            SPOT* p = parts[k];
            EXPECT_EQ(p->y, c.first_y + k * c.part_height) << k;
            EXPECT_EQ(p->height, c.part_height);
            EXPECT_EQ(p->area, (double)c.part_height * 9);
            EXPECT_EQ(p->x, 50);
            EXPECT_EQ(p->band_fw, 6);
            EXPECT_EQ(p->number, p == s ? 4 : 0);
            if (c.parts > 1) {
                EXPECT_EQ(p->sig_dv, 1000 + p->y); // read again at its row
            }
        }
        ln_free_lane(l);
    }
}

TEST(SplitBands, RowsOutsideTheProfileAndBandsOutsideLanes) {
    std::vector<int> d(100);
    for (int i = 0; i < 100; i++)
        d[i] = 1000 + i;
    LANE* l = gel_lane(50, 0, d);
    LANE* lanes[] = {l};
    Bands bands;
    SPOT* low = bands.add(50, 95, 20);  // parts at 90 and 100: the second lies past the profile
    SPOT* high = bands.add(50, 2, 30);  // moved up to -8: keeps its values
    SPOT* out = bands.add(200, 50, 40); // in no lane
    high->sig_dv = 77;
    high->back_dv = 7;
    low->sig_dv = low->back_dv = 0;
    EXPECT_EQ(sp_split_bands(bands.head, -50, 150, 3, 0, 10, lanes, 1), 1 + 2);
    EXPECT_EQ(low->y, 90);
    EXPECT_EQ(low->sig_dv, 1090);
    EXPECT_EQ(high->y, -8);
    EXPECT_EQ(high->sig_dv, 77);
    EXPECT_EQ(high->back_dv, 7);
    EXPECT_EQ(out->height, 40);
    EXPECT_EQ(out->y, 50);
    int at100 = 0;
    for (SPOT* s : bands.all()) {
        if (s->y == 100) {
            at100++;
            EXPECT_EQ(s->sig_dv, 0);
            EXPECT_EQ(s->back_dv, 0);
        }
    }
    EXPECT_EQ(at100, 1);
    ln_free_lane(l);
}

TEST(SplitBands, ThroughBandFinding) {
    // eight lanes of ten bands each, one band three times as thick: with
    // the split flag it becomes bands of the common height, without it, or
    // with too few bands for a window, it stays whole
    auto make = [](int n_lanes, bool split, std::vector<LANE*>& out) {
        for (int k = 0; k < n_lanes; k++) {
            std::vector<int> d(260, 100);
            for (int j = 0; j < 10; j++)
                gauss(d, 15 + 25 * j, k == 3 && j == 5 ? 6 : 2, 400);
            LANE* l = gel_lane(20 + 30 * k, 0, d, 9);
            if (split) l->f |= LANE_SPLIT_BANDS;
            out.push_back(l);
        }
    };
    struct Case {
        int lanes;
        bool split;
        int extra;
    } cases[] = {{8, false, 0}, {8, true, -1}, {2, true, 0}};
    for (const Case& c : cases) {
        std::vector<LANE*> lanes;
        make(c.lanes, c.split, lanes);
        Bands bands;
        int n = ln_find_bands(lanes.data(), c.lanes, -1, -1, bands.head, 1);
        std::vector<SPOT*> thick = bands.in_lane(lanes[3 % c.lanes]);
        if (c.extra == 0) {
            EXPECT_EQ(n, 10 * c.lanes) << c.lanes << " " << c.split;
        } else {
            // the common height is that of the thin bands; the thick one
            // gives height / (e x common) parts, e = 0.6 for index 9
            Bands plain;
            std::vector<LANE*> again;
            make(8, false, again);
            ln_find_bands(again.data(), 8, -1, -1, plain.head, 1);
            int common = sp_band_height(plain.head, 0, 259, 30, 0);
            int height = 0;
            for (SPOT* s : plain.in_lane(again[3]))
                if (s->y == 140) height = s->height;
            ASSERT_GT(common, 0);
            int m = (int)(height / (0.6 * common));
            ASSERT_GT(m, 1) << height << " " << common;
            EXPECT_EQ(n, 80 + m - 1);
            EXPECT_EQ(thick.size(), (size_t)(10 + m - 1));
            for (LANE* l : again)
                ln_free_lane(l);
        }
        for (LANE* l : lanes)
            ln_free_lane(l);
    }
}

TEST(SplitBands, LaneSetsOfOneOrTwoRowsFinish) {
    // the window steps move at least a row, so these end; the bands outside
    // every lane stay and fill the windows
    for (int rows : {1, 2, 3}) {
        std::vector<int> d(rows, 100);
        LANE* l = gel_lane(20, 50, d);
        l->f |= LANE_SPLIT_BANDS;
        LANE* lanes[] = {l};
        Bands bands;
        for (int i = 0; i < 40; i++)
            bands.add(500, 50 + i % rows, 3 + 3 * (i % rows));
        EXPECT_EQ(ln_find_bands(lanes, 1, -1, -1, bands.head, 1), 0) << rows;
        EXPECT_EQ(ln_find_bands(lanes, 1, 50, 50 + rows - 1, bands.head, 0), 0) << rows;
        EXPECT_EQ(bands.all().size(), 40u);
        ln_free_lane(l);
    }
}

TEST(SplitBands, RowsFarApartDoNotOverflow) {
    // lanes from a damaged file, more than 2^31 rows apart: the rows'
    // range is taken on 64 bits and the splitting ends with nothing split
    std::vector<int> d(51, 100);
    gauss(d, 25, 2, 400);
    LANE* lanes[] = {gel_lane(20, -1100000000, d), gel_lane(40, 1100000000 - 50, d)};
    lanes[0]->f |= LANE_SPLIT_BANDS;
    Bands bands;
    EXPECT_EQ(ln_find_bands(lanes, 2, -1, -1, bands.head, 1), 2);
    for (LANE* l : lanes)
        ln_free_lane(l);
}

TEST(SplitBands, HeightsFallingDownTheGel) {
    // bands thick at the top (13 rows) and thinner down the gel (11, then
    // 9): the fitted line falls, so the windows are made again without
    // overlap and, going up, none may be taller than the one below it. The
    // top bands are therefore split in two; the others match their part of
    // the gel, except one band two and a half times as thick near the
    // bottom.
    std::vector<LANE*> lanes;
    for (int k = 0; k < 10; k++) {
        std::vector<int> d(1000, 100);
        for (int j = 0; j < 25; j++) {
            double sigma = 4.5 - 3.0 * j / 24;
            if (k == 4 && j == 21) sigma *= 2.5;
            gauss(d, 20 + 40 * j, sigma, 400);
        }
        LANE* l = gel_lane(20 + 30 * k, 0, d, 10);
        l->f |= LANE_SPLIT_BANDS;
        lanes.push_back(l);
    }
    Bands bands;
    int n = ln_find_bands(lanes.data(), 10, -1, -1, bands.head, 1);
    EXPECT_EQ(n, (int)bands.all().size());
    for (int k = 0; k < 10; k++) {
        int top = 0, rest = 0, near_odd = 0;
        for (SPOT* s : bands.in_lane(lanes[k])) {
            if (s->y < 250) {
                top++;
                EXPECT_LE(s->height, 7) << k << " at " << s->y;
            } else {
                rest++;
                if (std::abs(s->y - 860) < 15) near_odd++;
            }
        }
        EXPECT_EQ(top, 12) << k; // six bands, two parts each
        EXPECT_EQ(rest, k == 4 ? 20 : 19) << k;
        EXPECT_EQ(near_odd, k == 4 ? 2 : 1) << k;
    }
    for (LANE* l : lanes)
        ln_free_lane(l);
}

TEST(BandFinding, NoMemoryAtAnyStepFailsCleanly) {
    // every allocation of a band finding with splitting fails in turn: no
    // crash and no leak; the window table's failure gives -1
    mh_set_suppress(1, 0);
    bool saw_failure = false;
    for (int after = 0; after < 300; after++) {
        std::vector<LANE*> lanes;
        for (int k = 0; k < 4; k++) {
            std::vector<int> d(120, 100);
            for (int j = 0; j < 10; j++)
                gauss(d, 6 + 12 * j, 1.5, 300);
            LANE* l = gel_lane(20 + 30 * k, 0, d, 3);
            l->f |= LANE_SPLIT_BANDS;
            lanes.push_back(l);
        }
        Bands bands;
        ndcore_fail_alloc_after(after);
        int r = ln_find_bands(lanes.data(), 4, -1, -1, bands.head, 1);
        ndcore_fail_alloc_after(-1);
        for (LANE* l : lanes)
            ln_free_lane(l);
        if (r == -1) saw_failure = true;
        EXPECT_GE(r, -1);
    }
    mh_set_suppress(0, 0);
    EXPECT_TRUE(saw_failure);
}
