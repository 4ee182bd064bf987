// The reference dots and the cells of a strip on hand-built candidate
// tables: the positive control of each kit, the Mikrogen bands, the dot
// searches at their limits, and the cell boxes, interpolation and final
// passes.

#include "assays/bl_coord.h"
#include "assays/zo_blotspacing.h"
#include "assays/zo_elisa.h"
#include "assays/zo_elisa_cell.h"
#include "assays/zo_elisa_ref.h"
#include "tests/assays/strip_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

class Refs : public StripState {
  protected:
    void SetUp() override {
        StripState::SetUp();
        s_iImgWid = 1400;
        s_iImgHgt = 80;
    }
    // cells: n cells tied to the Das-to-Spot table.
    std::vector<BLOT_CELL>& cells(int n) {
        grid.assign(n, BLOT_CELL{});
        for (int i = 0; i < n && i < DAS_SPOTS; i++)
            s_sDasSpot[i].cell = &grid[i];
        return grid;
    }
    std::vector<BLOT_CELL> grid;
};

} // namespace

TEST_F(Refs, TheAlphaDiaPositiveIsTheFirstDarkOrLargeUsableDot) {
    s_iRackType = ELISA_APD;
    const struct {
        double ii, area;
        int status;
        bool positive;
    } rows[] = {{19.9, 25.0, 0, true},
                {19.9, 24.9, 0, false},
                {20.0, 1.0, 0, true},
                {50.0, 50.0, 5, false}};
    for (const auto& r : rows) {
        SPOT* a = dot(120, 60, 10, r.ii);
        a->area = r.area;
        elisa_set_status(a, r.status);
        SPOT* b = dot(300, 60, 10, 30.0);
        table({a, b});
        ASSERT_EQ(zo_elisa_find_positive(1), 1);
        EXPECT_EQ(s_pPositive, r.positive ? a : b) << r.ii << " " << r.area;
        EXPECT_TRUE(elisa_assigned(s_pPositive));
        EXPECT_EQ(s_iRightAdjustX, s_pPositive->x + 20);
        a->flags = b->flags = 0;
    }
    // no qualifying dot, no layout, no candidates
    SPOT* faint = dot(120, 60, 10, 5.0);
    table({faint});
    EXPECT_EQ(zo_elisa_find_positive(1), 0);
    EXPECT_EQ(s_pPositive, nullptr);
    EXPECT_EQ(zo_elisa_find_positive(0), 0);
    table({});
    EXPECT_EQ(zo_elisa_find_positive(1), 0);
    s_iRackType = ELISA_IMC;
    table({faint});
    EXPECT_EQ(zo_elisa_find_positive(1), 1);
}

TEST_F(Refs, TheMikrogenPositiveIsAPairsLeftDotOrTheDarkestMovedLeft) {
    s_iRackType = ELISA_MKG;
    // 61 apart: a pair (6^2 = 36); 62 apart: none, the darkest
    for (int gap : {61, 62}) {
        SPOT* a = dot(100, 60, 10, 30.0, 1.0);
        SPOT* b = dot(100 + gap, 60, 10, 80.0, 1.0);
        table({a, b});
        ASSERT_EQ(zo_elisa_find_positive(1), 1);
        EXPECT_EQ(s_pPositive, gap == 61 ? a : b) << gap;
        EXPECT_EQ(s_pPositive->flags & (ELISA_MKG_POSITIVE | ELISA_MKG_NOT_POSITIVE),
                  (uint32_t)ELISA_MKG_POSITIVE);
    }
    // darkest 140, second 100 to its left: 140 < 150, the second
    SPOT* left = dot(100, 60, 10, 100.0, 1.0);
    SPOT* dark = dot(200, 60, 10, 140.0, 1.0);
    table({left, dark});
    ASSERT_EQ(zo_elisa_find_positive(1), 1);
    EXPECT_EQ(s_pPositive, left);
    dark->ii = 150.0;
    left->flags = dark->flags = 0;
    ASSERT_EQ(zo_elisa_find_positive(1), 1);
    EXPECT_EQ(s_pPositive, dark);
    // more than 30 possibles: the first 30 from the left; the last ones,
    // though darker, are not looked at
    std::vector<SPOT*> many;
    for (int i = 0; i < 32; i++)
        many.push_back(dot(10 + 10 * i, 60, 3, i < 30 ? 10.0 + i : 500.0, 1.0));
    table(many);
    ASSERT_EQ(zo_elisa_find_positive(1), 1);
    EXPECT_EQ(s_pPositive, many[28]); // 39 < 1.5 x 38: the second darkest, left of it
    // none possible (all ragged): the darkest of the left quarter, unmarked
    SPOT* r1 = dot(100, 60, 10, 30.0, 9.0);
    SPOT* r2 = dot(200, 60, 10, 40.0, 9.0);
    SPOT* far = dot(400, 60, 10, 90.0, 9.0); // beyond 1400 / 4
    table({r1, r2, far});
    ASSERT_EQ(zo_elisa_find_positive(1), 1);
    EXPECT_EQ(s_pPositive, r2);
    EXPECT_FALSE(elisa_assigned(r2));
}

TEST_F(Refs, TheMikrogenBandsAreTheDarkestInTheirWindows) {
    s_iRackType = ELISA_MKG;
    strip_layout_current("mkgdbrct", {0, 60, 150, 200}, 300);
    s_iRackType = ELISA_MKG;
    SPOT* pos = dot(100, 60, 10, 50.0, 1.0);
    SPOT* near_igg = dot(139, 60, 10, 90.0, 1.0); // 39 right: too near
    SPOT* igg = dot(150, 60, 10, 40.0, 1.0);
    SPOT* ragged = dot(160, 60, 10, 80.0, 19.0);
    SPOT* beyond = dot(171, 60, 10, 99.0, 1.0); // 71 right: ends the walk
    // the cut-off expected at 100 + 50 / 60 x 150 = 225 (+ 0.5 truncated)
    SPOT* c1 = dot(254, 60, 10, 30.0, 1.0);
    SPOT* c2 = dot(256, 60, 10, 60.0, 1.0); // beyond 225 + 30
    table({pos, near_igg, igg, ragged, beyond, c1, c2});
    s_pPositive = pos;
    ASSERT_EQ(zo_elisa_MKGIgG(), 1);
    EXPECT_EQ(s_pMKGIgG, igg);
    EXPECT_EQ(s_iMKGUnitDist, 50);
    ASSERT_EQ(zo_elisa_MKGcutoff(), 1);
    EXPECT_EQ(s_pMKGCutoff, c1);
    EXPECT_EQ(s_iMKGCutoffDist, 154);
    // a layout whose IgG location is 0 cannot place the cut-off
    strip_layout_current("mkgdbrct", {0, 0, 150, 200}, 300);
    s_iRackType = ELISA_MKG;
    s_pPositive = pos;
    EXPECT_EQ(zo_elisa_MKGcutoff(), 0);
    // other kits need no bands
    s_iRackType = ELISA_APD;
    EXPECT_EQ(zo_elisa_MKGIgG(), 1);
    EXPECT_EQ(zo_elisa_MKGcutoff(), 1);
}

TEST_F(Refs, DotSearchesStopAtTheirLimits) {
    s_iRackType = ELISA_APD;
    s_iElisaDots = 3;
    SPOT* a = dot(100, 60, 10, 10.0, 1.0);
    SPOT* b = dot(200, 60, 10, 10.0, 1.0);
    table({a, b});
    // the nearest free cell 51 away: none; 50 away: taken
    s_sDasSpot[0] = DAS_SPOT{100, 9, nullptr, nullptr};
    s_sDasSpot[1] = DAS_SPOT{151, 60, nullptr, nullptr};
    s_sDasSpot[2] = DAS_SPOT{400, 60, nullptr, nullptr};
    EXPECT_EQ(zo_elisa_cell_nearest(a), -1);
    s_sDasSpot[1].x = 150;
    EXPECT_EQ(zo_elisa_cell_nearest(b), 1);
    EXPECT_EQ(s_sDasSpot[1].spot, b);
    EXPECT_EQ(s_sDasSpot[1].x, 200);
    EXPECT_TRUE(elisa_assigned(b));
    // exactly at the tolerance is accepted; assigned dots only when allowed
    EXPECT_EQ(zo_elisa_spot_nearest(100, 70, 10, 10, nullptr, nullptr, 0, 0), a);
    EXPECT_EQ(zo_elisa_spot_nearest(100, 71, 10, 10, nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(zo_elisa_spot_nearest(200, 60, 5, 5, nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(zo_elisa_spot_nearest(200, 60, 5, 5, nullptr, nullptr, 1, 0), b);
    // a ratio above 0.02 widens the tolerance to the dark distance; a
    // variance of 0 reads as infinitely dark, never as NaN
    a->ii2 = 0.0;
    EXPECT_EQ(elisa_ratio(a), std::numeric_limits<double>::infinity());
    EXPECT_EQ(zo_elisa_spot_nearest(100, 90, 10, 30, nullptr, nullptr, 0, 0), a);
    a->ii = 0.0;
    EXPECT_EQ(elisa_ratio(a), 0.0);
    EXPECT_EQ(zo_elisa_spot_nearest(100, 90, 10, 30, nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(zo_elisa_spot_nearest(100, 65, 10, 30, nullptr, nullptr, 0, 1), nullptr);
    // the darkest free dot right of the search start, then 20 right of it
    a->ii = 10.0;
    s_iRightAdjustX = 90;
    b->flags = 0;
    b->ii = 20.0;
    EXPECT_EQ(zo_elisa_next_darkest(), b);
    EXPECT_EQ(s_iRightAdjustX, 220);
    EXPECT_EQ(zo_elisa_next_darkest(), nullptr);
}

TEST_F(Refs, BoxesStayInsideTheStripAndNeverInvert) {
    s_iRackType = ELISA_APD;
    s_iSpotWid = s_iSpotHgt = 20; // half sizes round(12) = 12
    BLOT_CELL c{};
    const struct {
        int x, y, left, top, right, bottom;
    } rows[] = {
        {500, 60, 488, 48, 512, 72},      {3, 60, 2, 48, 15, 72}, // 3 from the left edge: left 2
        {1395, 100, 1383, 88, 1398, 103}, // the right edge and the strip's bottom
        {1600, 200, 1386, 91, 1398, 103}, // a centre past both: clamped first
        {-40, -10, 2, 2, 14, 14},         // before both
    };
    for (const auto& r : rows) {
        zo_elisa_cell_corners(&c, r.x, r.y);
        EXPECT_EQ(c.uleft_x, r.left) << r.x;
        EXPECT_EQ(c.lleft_x, r.left) << r.x;
        EXPECT_EQ(c.uleft_y, r.top) << r.x;
        EXPECT_EQ(c.uright_y, r.top) << r.x;
        EXPECT_EQ(c.lright_x, r.right) << r.x;
        EXPECT_EQ(c.uright_x, r.right) << r.x;
        EXPECT_EQ(c.lright_y, r.bottom) << r.x;
        EXPECT_EQ(c.lleft_y, r.bottom) << r.x;
    }
    // Mikrogen: the box spans the strip whatever the dot's y; its width
    // from the widest darker band of the left half, once per strip
    s_iRackType = ELISA_MKG;
    SPOT* pos = dot(100, 60, 10, 50.0, 2.0);
    pos->width = 20;
    SPOT* wide = dot(300, 60, 10, 60.0, 3.0);
    wide->width = 30;
    SPOT* right_half = dot(800, 60, 10, 99.0, 1.0);
    right_half->width = 60;
    table({pos, wide, right_half});
    s_pPositive = pos;
    zo_elisa_cell_corners(&c, 500, 30);
    EXPECT_EQ(s_iSpotWid, 23); // 30 x 1.5 / 2 = 22.5 -> 23
    EXPECT_EQ(s_iSpotHgt, 10);
    EXPECT_EQ(c.uleft_x, 477);
    EXPECT_EQ(c.uleft_y, 27);
    EXPECT_EQ(c.lright_y, 103);
    wide->width = 50; // taken once only
    zo_elisa_cell_corners(&c, 500, 90);
    EXPECT_EQ(c.uleft_x, 477);
    EXPECT_EQ(c.uleft_y, 27);
}

TEST_F(Refs, CellsAreInterpolatedBetweenAnchorsAndCarriedRight) {
    s_iRackType = ELISA_APD;
    strip_layout_current("apddbcrl", tens(6), 60);
    s_iSpotWid = s_iSpotHgt = 20;
    cells(6);
    SPOT* p = dot(100, 60, 10, 40.0, 1.0);
    SPOT* d3 = dot(400, 66, 10, 40.0, 1.0);
    table({p, d3});
    s_pPositive = p;
    ASSERT_EQ(BlotSpacingSetup(p, nullptr, nullptr, 1400, 0, ELISA_APD), 6);
    ASSERT_EQ(zo_elisa_dasspot_setup(0, p), 1);
    zo_elisa_cell_adjust(0);
    // cells right of the positive at the layout's spacing
    for (int i = 1; i < 6; i++) {
        EXPECT_EQ(s_sDasSpot[i].x, 100 + BlotSpacing(0, i, 1400)) << i;
        EXPECT_EQ(s_sDasSpot[i].y, 60) << i;
    }
    // anchored on cell 3: cells 1 and 2 at a third and two thirds
    ASSERT_EQ(zo_elisa_dasspot_setup(3, d3), 1);
    zo_elisa_cell_adjust(3);
    EXPECT_EQ(s_sDasSpot[1].x, 200);
    EXPECT_EQ(s_sDasSpot[1].y, 62);
    EXPECT_EQ(s_sDasSpot[2].x, 300);
    EXPECT_EQ(s_sDasSpot[2].y, 64);
    EXPECT_EQ(s_sDasSpot[4].x, 400 + BlotSpacing(3, 4, 1400));
    EXPECT_EQ(s_sDasSpot[4].y, 66);
    EXPECT_EQ(s_iLastAssignedIdx, 3);
    // anchors outside the table do nothing
    zo_elisa_cell_adjust(30);
    EXPECT_EQ(s_iLastAssignedIdx, 3);
}

TEST_F(Refs, TheFinalPassesUseAnyUsableDotWithoutABrightOne) {
    s_iRackType = ELISA_APD;
    s_iElisaDots = 5;
    s_iSpotWid = s_iSpotHgt = 20;
    cells(5);
    SPOT* p = dot(100, 60, 10, 40.0, 1.0);
    SPOT* faint = dot(500, 64, 10, 5.0, 1.0); // below a quarter of the positive
    s_pPositive = p;
    s_sDasSpot[0] = DAS_SPOT{100, 60, &grid[0], p};
    for (int i = 1; i < 5; i++)
        s_sDasSpot[i] = DAS_SPOT{100 + 90 * i, 60, &grid[i], nullptr};
    s_sDasSpot[4].spot = faint;
    grid[2].flags = CELL_DELETED;
    zo_elisa_cell_final();
    // the first pass found no bright bracket; the second used the faint dot
    EXPECT_EQ(s_sDasSpot[1].x, 200);
    EXPECT_EQ(s_sDasSpot[1].y, 61);
    EXPECT_EQ(s_sDasSpot[2].x, 300);
    EXPECT_EQ(s_sDasSpot[2].y, 62);
    EXPECT_EQ(grid[2].flags & CELL_DELETED, 0u);
    EXPECT_EQ(grid[2].uleft_x, 288);
    // a last dot before the end: the cells after it carried at its height
    s_sDasSpot[4].spot = nullptr;
    s_sDasSpot[2].spot = faint;
    faint->x = 300;
    zo_elisa_cell_corners(&grid[4], 490, 60);
    zo_elisa_cell_final();
    EXPECT_EQ(s_sDasSpot[3].y, 64);
    EXPECT_EQ(s_sDasSpot[4].y, 64);
    EXPECT_EQ(s_sDasSpot[4].x, 490); // the middle of its box
    EXPECT_EQ(grid[4].uleft_y, 52);
}
