// The candidate dots of a strip on hand-built tables: the table's order and
// its 200 places, the bound points fixed and counted, the merge of two
// candidates, roundness (19 or 20 points near the mean), the outline
// variance, the dot size, and the candidates left of the positive.

#include "assays/das_dot.h"
#include "assays/zo_elisa.h"
#include "assays/zo_elisa_cand.h"
#include "spots/sp_bin.h"
#include "tests/assays/strip_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class Candidates : public StripState {
  protected:
    // ring: bound point k of s at radius r from its centre (rounded).
    static void ring(SPOT* s, int k, int r) {
        const double a = 10.0 * k * M_PI / 180.0;
        s->bnd_x[k] = s->x + (int)std::lround(r * std::cos(a));
        s->bnd_y[k] = s->y - (int)std::lround(r * std::sin(a));
    }
};

} // namespace

TEST_F(Candidates, TheTableIsSortedAndKeepsTheTwoHundredLeftmost) {
    SPB_BIN* bin = nullptr;
    ASSERT_EQ(spb_bin_create(&bin, 2000, 200), SPB_DONE);
    // 250 spots, right to left and bottom to top, some sharing a column
    for (int i = 0; i < 250; i++) {
        SPOT* s = sp_make_spot();
        s->x = 1900 - 7 * (i / 2);
        s->y = 150 - 40 * (i % 2);
        ASSERT_EQ(spb_add_spot(bin, s), SPB_DONE);
    }
    EXPECT_EQ(zo_elisa_fill_table(bin), ELISA_MAX_SPOTS);
    EXPECT_EQ(s_iNumElisaSpots, ELISA_MAX_SPOTS);
    for (int i = 1; i < ELISA_MAX_SPOTS; i++)
        ASSERT_TRUE(zo_elisa_candidate_before(s_pElisaSpots[i - 1], s_pElisaSpots[i])) << i;
    EXPECT_EQ(s_pElisaSpots[0]->x, 1900 - 7 * 124);
    EXPECT_EQ(s_pElisaSpots[0]->y, 110);
    EXPECT_EQ(s_pElisaSpots[199]->x, 1900 - 7 * 25);
    // the order is strict: a candidate is not before itself
    EXPECT_FALSE(zo_elisa_candidate_before(s_pElisaSpots[3], s_pElisaSpots[3]));
    EXPECT_EQ(zo_elisa_fill_table(nullptr), 0);
    spb_bin_destroy(&bin);
}

TEST_F(Candidates, BoundsAreFixedCountedAndAveraged) {
    s_iRackType = ELISA_APD;
    SPOT* whole = dot(100, 60, 10);
    SPOT* no0 = dot(200, 60, 10);
    no0->bnd_x[0] = -1; // point 0 made from the width: 200 + 21 / 2 = 210.5 -> 211
    SPOT* no17y = dot(300, 60, 10);
    no17y->bnd_y[17] = -1; // 300 - 10.5 - 0.5 = 289
    SPOT* no17x = dot(400, 60, 10);
    no17x->bnd_x[17] = -1; // only a missing y is made good
    SPOT* few = dot(500, 60, 10);
    for (int k = 1; k <= 7; k++)
        few->bnd_x[k] = -1; // 29 points
    SPOT* mkg = dot(600, 60, 10);
    for (int k = 1; k <= 11; k++)
        mkg->bnd_y[k] = -1; // 25 points
    table({whole, no0, no17y, no17x, few, mkg});
    whole->flags = ELISA_SPACER | 0x7;
    zo_elisa_prepare_candidates();
    EXPECT_EQ(elisa_status(whole), ELISA_DOT);
    EXPECT_FALSE(elisa_spacer(whole));
    // the mean of the points' rounded distances (some pixels of the circle
    // lie at 9)
    double sum = 0.0;
    for (int k = 0; k < 36; k++)
        sum += std::floor(std::hypot(whole->bnd_x[k] - 100, whole->bnd_y[k] - 60) + 0.5);
    EXPECT_NEAR(whole->norm_od, sum / 36, 1e-9);
    EXPECT_LT(std::fabs(whole->norm_od - 10.0), 0.5);
    EXPECT_EQ(elisa_status(no0), ELISA_DOT);
    EXPECT_EQ(no0->bnd_x[0], 211);
    EXPECT_EQ(no0->bnd_y[0], 60);
    EXPECT_EQ(elisa_status(no17y), ELISA_DOT);
    EXPECT_EQ(no17y->bnd_x[17], 289);
    EXPECT_EQ(elisa_status(no17x), ELISA_NO_BOUND_0_17);
    EXPECT_EQ(elisa_status(few), ELISA_FEW_BOUNDS);
    EXPECT_EQ(elisa_status(mkg), ELISA_FEW_BOUNDS);
    // other kits need 25 points
    s_iRackType = ELISA_MKG;
    zo_elisa_prepare_candidates();
    EXPECT_EQ(elisa_status(few), ELISA_DOT);
    EXPECT_EQ(elisa_status(mkg), ELISA_DOT);
    mkg->bnd_y[12] = -1;
    zo_elisa_prepare_candidates();
    EXPECT_EQ(elisa_status(mkg), ELISA_FEW_BOUNDS);
    // no points but the two made at its centre: radius 0
    SPOT* none = sp_make_spot();
    owned.push_back(none);
    none->bnd_x[0] = none->bnd_y[0] = none->bnd_x[17] = none->bnd_y[17] = -1;
    table({none});
    zo_elisa_prepare_candidates();
    EXPECT_EQ(none->norm_od, 0.0);
}

TEST_F(Candidates, AMergeReversesAnOpposedOutlineAndMeansTheFields) {
    SPOT* cur = dot(100, 50, 10, 5.0);
    SPOT* next = dot(103, 58, 10, 7.0);
    cur->height = 11;
    next->height = 15;
    cur->width = 20;
    next->width = 23;
    cur->back_dv = 30;
    next->back_dv = 33;
    // next runs the other way round: its point 5 lies below its point 0
    std::vector<int> nx(next->bnd_x, next->bnd_x + 36), ny(next->bnd_y, next->bnd_y + 36);
    for (int k = 0; k < 36; k++) {
        next->bnd_x[k] = nx[(36 - k) % 36];
        next->bnd_y[k] = ny[(36 - k) % 36];
    }
    ASSERT_TRUE(zo_elisa_clockwise(next));
    ASSERT_FALSE(zo_elisa_clockwise(cur));
    std::vector<int> rx(36), ry(36);
    for (int k = 0; k < 36; k++) {
        rx[k] = next->bnd_x[35 - k];
        ry[k] = next->bnd_y[35 - k];
    }
    const int c0x = cur->bnd_x[0], c17y = cur->bnd_y[17];
    zo_elisa_merge(cur, next);
    EXPECT_EQ(cur->ii, 12.0);
    EXPECT_EQ(cur->height, 8 + 6 + 58 - 50); // round(15 / 2) + round(11 / 2) + 8
    EXPECT_EQ(cur->width, 22);               // 21.5 -> 22
    EXPECT_EQ(cur->back_dv, 32);             // 31.5 -> 32
    EXPECT_EQ(cur->x, 102);                  // 101.5 -> 102
    EXPECT_EQ(cur->y, 54);
    EXPECT_EQ(cur->bnd_x[0], (int)((c0x + rx[0]) / 2.0 + 0.5));
    EXPECT_EQ(cur->bnd_y[17], (int)((c17y + ry[17]) / 2.0 + 0.5));
    for (int k = 18; k < 36; k++) {
        EXPECT_EQ(cur->bnd_x[k], rx[k]) << k;
        EXPECT_EQ(cur->bnd_y[k], ry[k]) << k;
    }
    // a point missing in either keeps the current one's
    SPOT* a = dot(100, 50);
    SPOT* b = dot(101, 50);
    a->bnd_x[20] = -1;
    b->bnd_y[21] = -1;
    const int a21 = a->bnd_y[21];
    zo_elisa_merge(a, b);
    EXPECT_EQ(a->bnd_x[20], -1);
    EXPECT_EQ(a->bnd_y[21], a21);
}

TEST_F(Candidates, TwentyPointsNearTheMeanMakeADotRoundNineteenDoNot) {
    s_iRackType = ELISA_APD;
    for (int near : {19, 20}) {
        // near points at radius 10, the others at 20 and 2 in turn, so
        // that the mean stays near 10 and they lie far outside its 20 %
        SPOT* s = dot(200, 80, 10);
        for (int k = near; k < 36; k++)
            ring(s, k, k % 2 ? 20 : 2);
        double total = 0.0, fill = 0.0;
        for (int k = 0; k < 36; k++) {
            const int d = mt_distance(200, 80, s->bnd_x[k], s->bnd_y[k]);
            total += d;
            if (k < near) fill += d;
        }
        const int round = zo_elisa_round(s);
        EXPECT_EQ(round, near == 20) << near;
        EXPECT_NEAR(s->norm_od, total / 36, 1e-9) << near;
        // the outlying points moved onto the circle of the kept points
        const int radius = (int)(fill / near + 0.5);
        for (int k = near; k < 36 && round; k++) {
            int dx, dy;
            das_fixradii(10 * k, radius, &dx, &dy);
            EXPECT_EQ(s->bnd_x[k], 200 + dx) << k;
            EXPECT_EQ(s->bnd_y[k], 80 + dy) << k;
        }
        if (!round) {
            EXPECT_EQ(mt_distance(200, 80, s->bnd_x[21], s->bnd_y[21]), 20);
        }
        // the variance is computed either way
        EXPECT_NE(s->ii2, 1.0) << near;
    }
    // no points at all
    SPOT* none = sp_make_spot();
    owned.push_back(none);
    EXPECT_EQ(zo_elisa_round(none), 0);
}

TEST_F(Candidates, VarianceIsTheSpreadOfTheOutlinesWidths) {
    // AlphaDia: the pairs k, k + 17 (170 degrees apart) at their rounded
    // distances against W = x(0) - x(17) + 1
    SPOT* circle = dot(100, 50, 10);
    {
        const double w = circle->bnd_x[0] - circle->bnd_x[17] + 1;
        double sum = 0.0;
        for (int k = 0; k < 17; k++) {
            const double d = std::floor(std::hypot(circle->bnd_x[k] - circle->bnd_x[k + 17],
                                                   circle->bnd_y[k] - circle->bnd_y[k + 17]) +
                                        0.5);
            sum += (d - w) * (d - w);
        }
        EXPECT_NEAR(zo_elisa_variance(circle, ELISA_APD), sum / 16, 1e-9);
    }
    // pairs 0/17 and 1/18 spanning 25 and 19 against W: points 0 at +14
    SPOT* s = dot(100, 50, 10);
    for (int k = 0; k < 36; k++)
        s->bnd_x[k] = s->bnd_y[k] = -1;
    s->bnd_x[0] = 110, s->bnd_y[0] = 50, s->bnd_x[17] = 90, s->bnd_y[17] = 52;
    s->bnd_x[1] = 105, s->bnd_y[1] = 40, s->bnd_x[18] = 92, s->bnd_y[18] = 56;
    // W = 110 - 90 + 1 = 21; d0 = round(sqrt(400 + 4)) = 20; d1 = round(sqrt(169 + 256)) = 21
    EXPECT_NEAR(zo_elisa_variance(s, ELISA_APDA), (1.0 + 0.0) / 1, 1e-9);
    EXPECT_NEAR(s->ii2, 1.0, 1e-9);
    // Mikrogen: x spans of the near-horizontal pairs
    SPOT* band = dot(300, 50, 10);
    for (int k = 0; k < 36; k++)
        band->bnd_x[k] = band->bnd_y[k] = -1;
    const int left[] = {290, 291, 290, 289, 290, 290};
    for (int k = 0; k <= 5; k++) {
        band->bnd_x[k] = 310, band->bnd_y[k] = 50 - k;
        band->bnd_x[17 - k] = left[k], band->bnd_y[17 - k] = 50 - k;
    }
    // W = 21; d = 21, 20, 21, 22, 21, 21: sum 2, 5 pairs
    EXPECT_NEAR(zo_elisa_variance(band, ELISA_MKG), 2.0 / 5, 1e-9);
    // IMMCO leaves pair 5 out: d = 21, 20, 21, 22, 21
    EXPECT_NEAR(zo_elisa_variance(band, ELISA_IMC), 2.0 / 4, 1e-9);
    // fewer than two pairs
    for (int k = 1; k <= 5; k++)
        band->bnd_x[k] = -1;
    EXPECT_EQ(zo_elisa_variance(band, ELISA_MKG), 99999.0);
    // ii / variance: a variance of 0 is infinitely dark, or nothing
    SPOT* flat = dot(10, 10, 3, 5.0, 0.0);
    EXPECT_EQ(elisa_ratio(flat), std::numeric_limits<double>::infinity());
    flat->ii = 0.0;
    EXPECT_EQ(elisa_ratio(flat), 0.0);
    flat->ii = -1.0;
    EXPECT_EQ(elisa_ratio(flat), 0.0);
}

TEST_F(Candidates, TheTestsGiveStatusesAndTheDotSize) {
    s_iRackType = ELISA_APD;
    SPOT* good = dot(100, 50, 10, 5.0);
    SPOT* faint = dot(200, 50, 30, 0.5); // status 3: not tested, not sized
    SPOT* bounds = dot(300, 50, 25, 5.0);
    bounds->bnd_x[17] = -1; // status 2: not tested, not sized
    SPOT* squashed = dot(400, 50, 10, 5.0);
    for (int k = 0; k < 36; k++)
        ring(squashed, k, k % 2 ? 20 : 6); // mean 13: no point within 20 %
    table({good, faint, bounds, squashed});
    for (SPOT* s : {good, faint, bounds, squashed})
        elisa_set_assigned(s, 1);
    zo_elisa_prepare_candidates();
    // no image for the dot test: a round dot fails it
    zo_elisa_test_candidates();
    EXPECT_EQ(elisa_status(good), ELISA_FAIL_ISDOT);
    EXPECT_EQ(elisa_status(faint), ELISA_MIN_II);
    EXPECT_EQ(faint->ii2, 1.0); // never measured for roundness
    EXPECT_EQ(elisa_status(bounds), ELISA_NO_BOUND_0_17);
    EXPECT_EQ(elisa_status(squashed), ELISA_NOT_ROUND);
    // the largest rounded radius of the considered: the squashed dot's
    const int r = (int)(squashed->norm_od + 0.5);
    EXPECT_GT(r, 10);
    EXPECT_EQ(s_iSpotWid, 2 * r);
    EXPECT_EQ(s_iSpotHgt, 2 * r);
    EXPECT_FALSE(elisa_assigned(good));
    EXPECT_FALSE(elisa_assigned(squashed));
    EXPECT_TRUE(elisa_assigned(faint));
    EXPECT_TRUE(elisa_assigned(bounds));
}

TEST_F(Candidates, ARectangleWithTooFewPairsIsNoRectangle) {
    // fewer than two valid opposite pairs: variance 99999 and status 6
    s_iRackType = ELISA_MKG;
    SPOT* band = dot(100, 50, 10, 5.0);
    // 25 points left, of the pairs only 0 and 17
    for (int k : {12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23})
        band->bnd_x[k] = band->bnd_y[k] = -1;
    table({band});
    zo_elisa_prepare_candidates();
    ASSERT_EQ(elisa_status(band), ELISA_DOT);
    int rect = -1;
    EXPECT_EQ(zo_elisa_rectangle(ELISA_MKG, band, &rect), 0);
    EXPECT_EQ(rect, 0);
    EXPECT_EQ(band->ii2, 99999.0);
    zo_elisa_test_candidates();
    EXPECT_EQ(elisa_status(band), ELISA_NOT_RECT);
}

TEST_F(Candidates, CandidatesLeftOfThePositiveAreSetAside) {
    SPOT* a = dot(100, 50);
    SPOT* b = dot(200, 50);
    SPOT* p = dot(300, 50);
    SPOT* c = dot(400, 50);
    table({a, b, p, c});
    s_iRackType = ELISA_APD;
    s_iIdxPositive = 2;
    zo_elisa_delete_left();
    EXPECT_EQ(elisa_status(a), ELISA_NOT_RECT);
    EXPECT_EQ(elisa_status(b), ELISA_NOT_RECT);
    EXPECT_EQ(elisa_status(p), ELISA_DOT);
    EXPECT_EQ(elisa_status(c), ELISA_DOT);
    // IMMCO: up to the first spacer
    for (SPOT* s : {a, b, p, c})
        elisa_set_status(s, ELISA_DOT);
    b->flags |= ELISA_SPACER;
    s_iRackType = ELISA_IMC;
    zo_elisa_delete_left();
    EXPECT_EQ(elisa_status(a), ELISA_NOT_RECT);
    EXPECT_EQ(elisa_status(b), ELISA_DOT);
    EXPECT_EQ(elisa_status(p), ELISA_DOT);
}
