// Blot positions along a strip: the worked AlphaDia examples, the Mikrogen
// scale, the walk off the right edge (and what it leaves behind), the
// layouts that would divide by zero, and the table's bounds.

#include "assays/zo_blotspacing.h"
#include "tests/assays/strip_state.h"

#include <gtest/gtest.h>

namespace {

class BlotSpacing_ : public StripState {};

std::vector<int> positions() {
    std::vector<int> v;
    for (int i = 0; i < BLOT_POSITIONS; i++)
        v.push_back(BlotSpacingGet(i));
    return v;
}

} // namespace

TEST_F(BlotSpacing_, AlphaDiaPositionsStretchTheLayoutFromThePositive) {
    // locations 0..130 of a 140 strip, 1400 wide, the positive at 100:
    // the last blot at round(130 / 140 x 1400) = 1300, blot 7 at
    // 100 + round(70 / 130 x 1200) = 746
    strip_layout_current("apddbcrl", tens(14), 140);
    SPOT* pos = dot(100, 60);
    EXPECT_EQ(BlotSpacingSetup(pos, nullptr, nullptr, 1400, 0, ELISA_APD), 14);
    EXPECT_EQ(BlotSpacingGet(0), 100);
    EXPECT_EQ(BlotSpacingGet(7), 746);
    EXPECT_EQ(BlotSpacingGet(13), 1300);
    for (int i = 1; i < 14; i++)
        EXPECT_EQ(BlotSpacingGet(i), 100 + (int)std::floor(i / 13.0 * 1200 + 0.5)) << i;
    EXPECT_EQ(BlotSpacing(0, 7, 0), 646);
    EXPECT_EQ(BlotSpacing(-4, 7, 0), 646); // a negative first is blot 0
    EXPECT_EQ(zo_elisa_last_blot_x(), 1300);

    // the last location at 139: span 1290, blot 12 at 1214, blot 13 at 1390
    // is not below 1380 and stops the walk there
    std::vector<int> locs = tens(13);
    locs.push_back(139);
    strip_layout_current("apddbcrl", locs, 140);
    EXPECT_EQ(BlotSpacingSetup(pos, nullptr, nullptr, 1400, 0, ELISA_APD), 13);
    EXPECT_EQ(BlotSpacingGet(12), 100 + (int)std::floor(120.0 / 139 * 1290 + 0.5));
    EXPECT_EQ(BlotSpacingGet(12), 1214);
    EXPECT_EQ(BlotSpacingGet(13), 1380); // where the walk stopped, the cell keeps a place
}

TEST_F(BlotSpacing_, AShortStripAfterALongOneLeavesNoStalePosition) {
    strip_layout_current("apddbcrl", tens(14), 140);
    SPOT* pos = dot(100, 60);
    ASSERT_EQ(BlotSpacingSetup(pos, nullptr, nullptr, 1400, 0, ELISA_APD), 14);
    // a strip whose positive lies so far right that the walk stops at 12
    SPOT* late = dot(1100, 60);
    std::vector<int> locs = tens(12);
    locs.push_back(135);
    locs.push_back(139);
    strip_layout_current("apddbcrl", locs, 140);
    const int count = BlotSpacingSetup(late, nullptr, nullptr, 1300, 0, ELISA_APD);
    ASSERT_LT(count, 14);
    const std::vector<int> p = positions();
    for (int i = count; i < BLOT_POSITIONS; i++)
        EXPECT_EQ(p[i], 1280) << i;
    for (int i = 1; i < count; i++)
        EXPECT_LT(p[i], 1280) << i;
}

TEST_F(BlotSpacing_, MikrogenScalesTheLayoutToTheCutoffDistance) {
    // locations 0, 40, 80, 120, ...: scale = 200 / loc(2) = 2.5
    strip_layout_current("mkgdbrct", {0, 40, 80, 120, 161, 300, 600}, 1000);
    SPOT* pos = dot(150, 60);
    SPOT* igg = dot(250, 60);
    SPOT* cut = dot(350, 60);
    EXPECT_EQ(BlotSpacingSetup(pos, igg, cut, 1500, 200, ELISA_MKG), 6);
    EXPECT_EQ(positions()[0], 150);
    EXPECT_EQ(positions()[1], 250);
    EXPECT_EQ(positions()[2], 350);
    EXPECT_EQ(positions()[3], 150 + 300);
    EXPECT_EQ(positions()[4], 150 + 403); // 161 x 2.5 = 402.5 rounds up
    EXPECT_EQ(positions()[5], 150 + 750);
    EXPECT_EQ(positions()[6], 1480); // 150 + 1500 is off the right edge
    // both bands are needed
    EXPECT_EQ(BlotSpacingSetup(pos, nullptr, cut, 1500, 200, ELISA_MKG), 0);
    EXPECT_EQ(BlotSpacingSetup(pos, igg, nullptr, 1500, 200, ELISA_MKG), 0);
    EXPECT_EQ(BlotSpacingSetup(nullptr, igg, cut, 1500, 200, ELISA_MKG), 0);
    EXPECT_EQ(BlotSpacingSetup(nullptr, nullptr, nullptr, 1500, 200, ELISA_APD), 0);
}

TEST_F(BlotSpacing_, LayoutsThatWouldDivideByZeroGivePositionZeroOnly) {
    SPOT* pos = dot(100, 60);
    SPOT* igg = dot(200, 60);
    SPOT* cut = dot(300, 60);
    const struct {
        const char* what;
        const char* word;
        std::vector<int> locations;
        int length;
        int algorithm;
    } rows[] = {
        {"strip length 0", "apddbcrl", tens(14), 0, ELISA_APD},
        {"strip length below 0", "apddbcrl", tens(14), -140, ELISA_APD},
        {"last location equal to the first", "apddbcrl", {50, 20, 50}, 140, ELISA_APD},
        {"Mikrogen loc(2) 0", "mkgdbrct", {0, 10, 0, 30, 40}, 140, ELISA_MKG},
    };
    for (const auto& r : rows) {
        strip_layout_current(r.word, r.locations, r.length);
        EXPECT_EQ(BlotSpacingSetup(pos, igg, cut, 1400, 200, r.algorithm), 1) << r.what;
        EXPECT_EQ(BlotSpacingGet(0), 100) << r.what;
        for (int i = 1; i < BLOT_POSITIONS; i++)
            ASSERT_EQ(BlotSpacingGet(i), 1380) << r.what << " " << i;
    }
    // a single blot has nothing to divide
    strip_layout_current("apddbcrl", {50}, 140);
    EXPECT_EQ(BlotSpacingSetup(pos, nullptr, nullptr, 1400, 0, ELISA_APD), 1);
}

TEST_F(BlotSpacing_, IndexesOutsideTheTableAreRefused) {
    for (int i = 0; i < BLOT_POSITIONS; i++)
        BlotSpacingSet(i, 100 + 10 * i);
    BlotSpacingSet(-1, 7);
    BlotSpacingSet(30, 7);
    EXPECT_EQ(BlotSpacingGet(-1), 0);
    EXPECT_EQ(BlotSpacingGet(30), 0);
    EXPECT_EQ(BlotSpacingGet(29), 390);
    EXPECT_EQ(BlotSpacing(0, 30, 0), 0);
    EXPECT_EQ(BlotSpacing(31, 2, 0), 0);
    EXPECT_EQ(BlotSpacing(2, 29, 0), 270);
    // the first of two equal distances; a count beyond the table looks at 30
    BlotSpacingSet(0, 100);
    BlotSpacingSet(1, 120);
    EXPECT_EQ(BlotSpacingClosest(2, 110), 0);
    EXPECT_EQ(BlotSpacingClosest(1000, 5000), 29);
    EXPECT_EQ(BlotSpacingClosest(0, 110), -1);
    EXPECT_EQ(BlotSpacingClosest(-3, 110), -1);
    // without a current layout the last blot lies nowhere
    zo_elisa_unload_current();
    EXPECT_EQ(zo_elisa_last_blot_x(), 0);
}
