// Mikrogen band strips: the dark profile of a line, the density and peak
// profiles, the band records of peak runs (4 columns none, 5 one; at most
// 200; profiles cut at 2500 columns), the band the spacing is re-scaled to
// and the re-scaling itself (a band where expected keeps the positions; 20
// right of the base scaled, 21 shifted).

#include "assays/zo_blotspacing.h"
#include "assays/zo_mikrogen.h"
#include "tests/assays/strip_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class Mikrogen : public StripState {
  protected:
    void SetUp() override {
        StripState::SetUp();
        zo_mkg_reset();
    }
};

} // namespace

TEST_F(Mikrogen, TheDarkRunOfALine) {
    // 0 up to column 400, 255 from there: a 30-pixel mean reaches 200 with
    // 24 dark pixels (i = 394); the profile ends at x1 - 202 = 798
    std::vector<int32_t> line(1000, 0);
    for (int x = 400; x < 1000; x++)
        line[(size_t)x] = 255;
    int l = -1, r = -1;
    zo_mkg_dark(line.data(), 1000, 0, 1000, &l, &r);
    EXPECT_EQ(l, 394);
    EXPECT_EQ(r, 799);
    EXPECT_EQ(zo_mkg_dark_profile()[393], 255 * 23 / 30);
    EXPECT_EQ(zo_mkg_dark_profile()[799], 0);
    // nothing dark: both stop at x1
    std::vector<int32_t> light(1000, 20);
    zo_mkg_dark(light.data(), 1000, 100, 900, &l, &r);
    EXPECT_EQ(l, 900);
    EXPECT_EQ(r, 900);
    // a line wider than the profile is profiled over its first 2500 columns
    std::vector<int32_t> wide(2600, 255);
    zo_mkg_dark(wide.data(), 2600, 0, 2600, &l, &r);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, MKG_PROFILE - 202 + 1);
    // an x1 beyond the pixels read is limited to them
    zo_mkg_dark(line.data(), 1000, 0, 5000, &l, &r);
    EXPECT_EQ(l, 394);
}

TEST_F(Mikrogen, DensityAndPeakProfiles) {
    std::vector<int32_t> a(2600, 10), b(2600, 20);
    a[500] = b[500] = 110; // mean 60 in a flat 15
    // one line: the density only, no peaks
    zo_mkg_density_clear();
    zo_mkg_density_add(a.data(), 2600, 0, 2600);
    zo_mkg_density_finish(1);
    EXPECT_EQ(zo_mkg_density()[500], 110);
    EXPECT_EQ(zo_mkg_peaks()[500], 0);
    // two lines: the mean, the 6-column Laplacian, values of 1 or less 0
    zo_mkg_density_clear();
    zo_mkg_density_add(a.data(), 2600, 100, 2600);
    zo_mkg_density_add(b.data(), 2600, 100, 2600);
    zo_mkg_density_finish(2);
    EXPECT_EQ(zo_mkg_density()[99], 0);
    EXPECT_EQ(zo_mkg_density()[500], 110);
    EXPECT_EQ(zo_mkg_density()[2499], 15);
    EXPECT_EQ(zo_mkg_peaks()[500], 2 * 110 - 15 - 15);
    EXPECT_EQ(zo_mkg_peaks()[494], 0); // 2 x 15 - 110 - 15 < 0
    EXPECT_EQ(zo_mkg_peaks()[300], 0);
    EXPECT_EQ(zo_mkg_peaks()[106], 0);  // 2 x 15 - 0 - 15 = 15, but...
    EXPECT_EQ(zo_mkg_peaks()[105], 15); // ... 105 - 6 = 99 is outside the columns
}

TEST_F(Mikrogen, BandsAreRunsOfFiveColumnsOrMore) {
    int32_t* p = zo_mkg_peaks();
    int32_t* d = zo_mkg_density();
    EXPECT_EQ(zo_mkg_find_bands(0, 2500, 25, 61), 0); // nothing non-zero
    for (int k = 100; k < 104; k++)                   // four columns: no band
        p[k] = 50;
    const int run[5] = {10, 20, 30, 20, 10}; // centroid 202, x 203
    for (int k = 0; k < 5; k++)
        p[200 + k] = run[k];
    d[196] = 10;
    d[208] = 13;
    d[203] = 77;
    ASSERT_EQ(zo_mkg_find_bands(0, 2500, 25, 61), 1);
    const MKG_BAND& b = zo_mkg_bands()[0];
    EXPECT_EQ(b.x, 203);
    EXPECT_EQ(b.y, 25 + 31);
    EXPECT_EQ(b.left, 199);
    EXPECT_EQ(b.right, 205);
    EXPECT_EQ(b.width, 7);
    EXPECT_EQ(b.height, 61);
    EXPECT_EQ(b.dv, 77);
    EXPECT_EQ(b.back, 12); // round((13 + 10) / 2)
    // near the right end the background is the left side's only; x1 ends
    // the walk
    EXPECT_EQ(zo_mkg_find_bands(0, 207, 25, 61), 1);
    EXPECT_EQ(zo_mkg_bands()[0].back, 10);
    EXPECT_EQ(zo_mkg_find_bands(0, 204, 25, 61), 0);

    // runs everywhere: at most 200 bands, every one inside the profile
    for (int k = 0; k < MKG_PROFILE; k++)
        p[k] = k % 7 < 5 ? 5 : 0;
    EXPECT_EQ(zo_mkg_find_bands(0, 99999, 0, 10), MKG_MAX_BANDS);
    EXPECT_EQ(zo_mkg_bands()[MKG_MAX_BANDS - 1].x, 7 * 199 + 2 + 1);
}

TEST_F(Mikrogen, TheSpacingIsRescaledToTheBandFound) {
    strip_layout_current("mkgdbrct", {0, 60, 150, 200, 210, 300}, 400);
    s_iRackType = ELISA_MKG;
    SPOT* pos = dot(100, 60, 10, 50.0, 1.0);
    SPOT* cut = dot(150, 60, 10, 30.0, 1.0); // beyond the dark distance of the base
    s_pPositive = pos;
    s_pMKGCutoff = cut;
    struct Case {
        int found;                  // the band's x
        std::vector<int> positions; // of blots 3, 4, 5 before
        int result;                 //
        std::vector<int> after;     // of blots 3, 4, 5
    } cases[] = {
        // where expected: nothing moves
        {300, {320, 400, 700}, 1, {320, 400, 700}},
        // 10 % further: 20 right of the base scaled, 21 shifted
        {330, {320, 321, 700}, 1, {352, 351, 730}},
        // no band near the base: nothing re-scaled
        {500, {320, 321, 700}, 0, {320, 321, 700}},
    };
    for (const Case& c : cases) {
        SPOT* band = dot(c.found, 60, 10, 40.0, 1.0);
        table({pos, cut, band});
        BlotSpacingSet(2, 300);
        for (int i = 0; i < 3; i++)
            BlotSpacingSet(3 + i, c.positions[(size_t)i]);
        EXPECT_EQ(zo_elisa_adjustMKGadjust(6, 2, 40, band), c.result) << c.found;
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(BlotSpacingGet(3 + i), c.after[(size_t)i]) << c.found << " " << i;
        EXPECT_EQ(BlotSpacingGet(2), 300);
    }
    EXPECT_EQ(zo_elisa_adjustMKGadjust(6, 30, 40, cut), 0);
    EXPECT_EQ(zo_elisa_adjustMKGadjust(6, 2, 40, nullptr), 0);
}

TEST_F(Mikrogen, TheAdjustingBandIsTheSteadiestDarkOne) {
    strip_layout_current("mkgdbrct", {0, 60, 150, 200}, 300);
    BlotSpacingSet(3, 800); // candidates end at 850
    SPOT* cut = dot(250, 60, 10, 30.0, 1.0);
    SPOT* left = dot(390, 60, 10, 90.0, 0.5);    // at start x: not right of it
    SPOT* faint = dot(420, 60, 10, 20.0, 0.1);   // lighter than the cut-off
    SPOT* ragged = dot(450, 60, 10, 40.0, 50.0); // ii / variance below 1
    SPOT* steady = dot(500, 60, 10, 35.0, 2.0);  //
    SPOT* flat = dot(600, 60, 10, 60.0, 0.0);    // variance 0: a ratio of +inf
    SPOT* beyond = dot(850, 60, 10, 99.0, 0.01); // ends the walk
    table({cut, left, faint, ragged, steady, flat, beyond});
    EXPECT_EQ(zo_elisa_MKGadjust(390, cut), flat);
    flat->ii2 = 3.0;
    EXPECT_EQ(zo_elisa_MKGadjust(390, cut), steady);
    // no possible: the darkest only when its status is 3
    table({cut, faint, ragged});
    EXPECT_EQ(zo_elisa_MKGadjust(390, cut), nullptr);
    elisa_set_status(ragged, ELISA_MIN_II);
    EXPECT_EQ(zo_elisa_MKGadjust(390, cut), ragged);
    EXPECT_EQ(zo_elisa_MKGadjust(390, nullptr), nullptr);
}

TEST_F(Mikrogen, AntigenCellsNeedTheControlsAndStayOnTheStrip) {
    strip_layout_current("mkgdbrct", {0, 60, 150, 200, 250}, 300);
    s_iRackType = ELISA_MKG;
    s_iImgWid = 1000;
    SPOT* pos = dot(100, 60, 10, 50.0, 1.0);
    SPOT* cut = dot(250, 60, 10, 30.0, 1.0);
    SPOT* band = dot(402, 60, 10, 40.0, 1.0);
    table({pos, cut, band});
    BlotSpacingSet(3, 400);
    BlotSpacingSet(4, 1000);
    // without the positive, the cut-off or a cut-off distance: nothing placed
    EXPECT_EQ(zo_elisa_cell_adjustMKG(5), 0);
    s_pPositive = pos;
    s_pMKGCutoff = cut;
    EXPECT_EQ(zo_elisa_cell_adjustMKG(5), 0);
    s_iMKGCutoffDist = 150;
    // blot 3 finds its band 2 columns off and takes it; blot 4 lies at the
    // strip's right edge: the walk stops there
    EXPECT_EQ(zo_elisa_cell_adjustMKG(5), 0);
    EXPECT_EQ(s_sDasSpot[3].spot, band);
    EXPECT_TRUE(elisa_assigned(band));
    EXPECT_EQ(s_sDasSpot[4].x, 1000);
    BlotSpacingSet(4, 700);
    elisa_set_assigned(band, 0);
    EXPECT_EQ(zo_elisa_cell_adjustMKG(5), 1);
    EXPECT_EQ(s_sDasSpot[4].spot, nullptr); // nothing near: the expected place
    EXPECT_EQ(s_sDasSpot[4].y, band->y);
}
