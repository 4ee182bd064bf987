// Colour maps and the display window: the colour of every map rule and of
// display indexes under settings, against a reference computed apart with
// Python floats (tests/display/data/cmap_reference.py prints both tables),
// the settings read back, and the palette given to a toolkit image.

#include "display/ih_cmap.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndvgm.h"

#include <gtest/gtest.h>

namespace {

// One expected colour for a map's bare rule, with no display window applied. The level is an int
// here but is cast to 16 bits at the call, so a row must keep it within 0 to 65535.
struct RuleCase {
    int map;
    int level;
    RGB16 rgb;
};

// Rows sit on the ends and turning points of each rule. Map 2, for example, inverts only green:
// level 1000 gives 65535 - 1000 = 64535 there. Map 4 reaches black exactly at 49152, one step
// after {1, 0, 0}. The rows of map 8 use levels 0 to 255, where the other maps spread over all 16
// bits.
const RuleCase kRules[] = {
    {0, 0, {65535, 65535, 65535}},
    {0, 65535, {0, 0, 0}},
    {1, 12345, {12345, 12345, 12345}},
    {2, 1000, {1000, 64535, 1000}},
    {3, 40000, {25535, 25535, 65535}},
    {4, 0, {65535, 65535, 65535}},
    {4, 16384, {49152, 32768, 0}},
    {4, 32768, {24576, 0, 0}},
    {4, 49151, {1, 0, 0}},
    {4, 49152, {0, 0, 0}},
    {4, 65535, {0, 0, 0}},
    {5, 30000, {65535, 35535, 35535}},
    {6, 30000, {35535, 65535, 35535}},
    {7, 0, {0, 65535, 0}},
    {7, 32768, {65532, 65535, 0}},
    {7, 65535, {65535, 6, 0}},
    {8, 0, {65535, 65535, 65535}},
    {8, 1, {59981, 59981, 65535}},
    {8, 12, {0, 405, 65443}},
    {8, 100, {0, 52928, 20530}},
    {8, 127, {0, 65535, 0}},
    {8, 180, {45378, 65535, 0}},
    {8, 217, {65535, 65056, 0}},
    {8, 254, {65535, 5098, 0}},
    {8, 255, {0, 0, 0}},
    {9, 0, {65535, 65535, 65535}},
    {9, 32768, {51272, 51272, 51272}},
    {9, 65535, {0, 0, 0}},
    {10, 32768, {59018, 59018, 59018}},
    {11, 32768, {63487, 63487, 63487}},
    {12, 0, {0, 0, 0}},
    {12, 32768, {51273, 51273, 51273}},
    {12, 65535, {65535, 65535, 65535}},
    {13, 32768, {59019, 59019, 59019}},
    {14, 32768, {63488, 63488, 63488}},
};

// One expected colour for a display index after a map has been set with a level and a width, both
// in percent.
struct SettingCase {
    int map, level_percent, width_percent, index;
    RGB16 rgb;
};

// For map 1 at 30 and 40 percent the level is 76 (30% of 255, cut) and the width 102, so the ramp
// runs from index 25 to 127: index 26 gives 1/102 of 65535, rounded to 643, and 76 gives half,
// 32768. Ids 15 and -3 have no map and give map 1's colours. Map 8 ignores the window: index 217
// has the same colour here as in kRules.
const SettingCase kSettings[] = {
    {0, 50, 100, 0, {65278, 65278, 65278}},
    {0, 50, 100, 127, {32639, 32639, 32639}},
    {0, 50, 100, 254, {0, 0, 0}},
    {0, 50, 100, 255, {0, 0, 0}},
    {1, 50, 0, 126, {0, 0, 0}},
    {1, 50, 0, 127, {0, 0, 0}},
    {1, 50, 0, 128, {65535, 65535, 65535}},
    {1, 30, 40, 0, {0, 0, 0}},
    {1, 30, 40, 26, {643, 643, 643}},
    {1, 30, 40, 76, {32768, 32768, 32768}},
    {1, 30, 40, 127, {65535, 65535, 65535}},
    {1, 30, 40, 255, {65535, 65535, 65535}},
    {15, 50, 100, 100, {25957, 25957, 25957}},
    {-3, 50, 100, 100, {25957, 25957, 25957}},
    {7, 50, 100, 127, {65535, 65286, 0}},
    {8, 10, 20, 217, {65535, 65056, 0}},
    {8, 10, 20, 0, {65535, 65535, 65535}},
    {8, 10, 20, 255, {0, 0, 0}},
    {4, 80, 60, 150, {58950, 45832, 26128}},
    {11, 50, 50, 140, {60166, 60166, 60166}},
    {14, 20, 100, 60, {64145, 64145, 64145}},
};

// Searches by id, so the tests do not depend on the order of CMAP_TABLE; an id it lacks gives
// null.
CMAP_FUNC rule_of(int id) {
    for (const CMAP_ENTRY& e : CMAP_TABLE)
        if (e.id == id) return e.func;
    return nullptr;
}

TEST(ColourMaps, EveryMapRuleAgainstTheReference) {
    // Every id is looked up first and a missing one ends the test, because the loop below calls
    // the rule without a null check.
    for (int id = 0; id < CMAP_COUNT; id++)
        ASSERT_NE(rule_of(id), nullptr) << id;
    for (const auto& c : kRules) {
        RGB16 got = rule_of(c.map)((uint16_t)c.level);
        EXPECT_EQ(got.red, c.rgb.red) << "map " << c.map << " level " << c.level;
        EXPECT_EQ(got.green, c.rgb.green) << "map " << c.map << " level " << c.level;
        EXPECT_EQ(got.blue, c.rgb.blue) << "map " << c.map << " level " << c.level;
    }
}

TEST(ColourMaps, DisplayIndexesUnderSettings) {
    for (const auto& c : kSettings) {
        // The setting is kept between calls and is shared by all the tests, so each test makes its
        // own before reading colours.
        ih_cmap_set(nullptr, c.map, c.level_percent, c.width_percent);
        // Starts from values that no row expects, so a call that writes nothing is noticed.
        RGB16 got{1, 2, 3};
        EXPECT_EQ(ih_cmap_rgb(&got, c.index), &got);
        EXPECT_EQ(got.red, c.rgb.red)
            << c.map << " " << c.level_percent << " " << c.width_percent << " index " << c.index;
        EXPECT_EQ(got.green, c.rgb.green) << c.map << " index " << c.index;
        EXPECT_EQ(got.blue, c.rgb.blue) << c.map << " index " << c.index;
    }
    EXPECT_EQ(ih_cmap_rgb(nullptr, 0), nullptr);
}

TEST(ColourMaps, WidthZeroIsAHardThresholdAtTheLevel) {
    ih_cmap_set(nullptr, CMAP_GREY, 40, 0); // level 102
    // The level itself falls on the dark side: 102 gives 0 and 103 gives 65535, with no index in
    // between.
    for (int i = 0; i < 256; i++) {
        RGB16 c;
        ih_cmap_rgb(&c, i);
        EXPECT_EQ(c.red, i <= 102 ? 0 : 65535) << i;
    }
}

// Unknown ids read back as 1, while percents come back as given, even 150 and 250.
TEST(ColourMaps, SettingsReadBackAsStored) {
    const struct {
        int id, level, width;             // as set
        int got_id, got_level, got_width; // as read back
    } cases[] = {
        {0, 50, 100, 0, 50, 100},     {4, 0, 0, 4, 0, 0},
        {8, 33, 67, 8, 33, 67}, // the spectrum keeps its window for reading back
        {15, 50, 100, 1, 50, 100},    {-3, 20, 80, 1, 20, 80},
        {12, 150, 250, 12, 150, 250},
    };
    for (const auto& c : cases) {
        ih_cmap_set(nullptr, c.id, c.level, c.width);
        int id = -1, level = -1, width = -1;
        ih_cmap_get(&id, &level, &width);
        EXPECT_EQ(id, c.got_id) << c.id;
        EXPECT_EQ(level, c.got_level) << c.id;
        EXPECT_EQ(width, c.got_width) << c.id;
    }
    // every percent survives being read back and applied again, many times
    for (int p = 0; p <= 100; p++) {
        // A percent worked back from a cut display index would drift: 30 gives index 76, and 7600
        // / 255 cuts to 29.
        ih_cmap_set(nullptr, 2, p, 100 - p);
        for (int round = 0; round < 3; round++) {
            int id, level, width;
            ih_cmap_get(&id, &level, &width);
            ih_cmap_set(nullptr, id, level, width);
        }
        int id, level, width;
        ih_cmap_get(&id, &level, &width);
        EXPECT_EQ(level, p);
        EXPECT_EQ(width, 100 - p);
    }
    ih_cmap_get(nullptr, nullptr, nullptr); // null outputs are skipped
}

// Passes when the calls return and the map id is intact; the colours and the percents read back
// are not compared.
TEST(ColourMaps, ExtremeStoredPercentsStayInRange) {
    // values no panel makes, as a damaged state block could hold them
    ih_cmap_set(nullptr, 1, 2147483647, -2147483647 - 1);
    RGB16 c;
    ih_cmap_rgb(&c, 0);
    ih_cmap_rgb(&c, 255);
    int id, level, width;
    ih_cmap_get(&id, &level, &width);
    EXPECT_EQ(id, 1);
}

TEST(ColourMaps, LoadGivesTheImageTheCurrentPalette) {
    ND_IMAGE image = ndvgm_image_new();
    // Model 3 and kind 1 differ from the 5 and 2 expected later, so the checks show that setting
    // the map changed them.
    ndvgm_image_set_model(image, 3);
    ndvgm_image_set_kind(image, 1);
    void* pixels = ndcore_huge_alloc(4);
    ndvgm_image_set_pixels(image, pixels);
    ih_cmap_set(image, CMAP_HEAT, 60, 70);
    EXPECT_EQ(ndvgm_image_get_kind(image), 2);
    EXPECT_EQ(ndvgm_image_get_model(image), 5);
    EXPECT_EQ(ndvgm_image_palette_size(image), 256);
    EXPECT_EQ(ndvgm_image_pixels(image), pixels);
    for (int i = 0; i < 256; i++) {
        // The expected entry comes from ih_cmap_rgb, so this ties the palette to the current
        // setting; the colours themselves are checked against the tables above.
        RGB16 want;
        ih_cmap_rgb(&want, i);
        ND_RGB16 got{};
        ndvgm_image_get_palette_entry(image, i, &got);
        EXPECT_EQ(got.red, want.red) << i;
        EXPECT_EQ(got.green, want.green) << i;
        EXPECT_EQ(got.blue, want.blue) << i;
        EXPECT_EQ(got.pad, 0) << i;
    }
    // a later setting without an image leaves the image's palette alone
    ND_RGB16 before;
    ndvgm_image_get_palette_entry(image, 10, &before);
    ih_cmap_set(nullptr, CMAP_GREY, 50, 100);
    ND_RGB16 after;
    ndvgm_image_get_palette_entry(image, 10, &after);
    EXPECT_EQ(after.red, before.red);
    ih_cmap_load(nullptr);
    // The pixels are freed through the image, so this has to come before the image itself is
    // freed.
    ndvgm_image_free_pixels(image);
    ndvgm_object_free(image);
}

} // namespace
