// The toolkit's colour space (hue first, HSV-like, 16-bit components) and
// its conversion pair. Expected values come from Python's colorsys with the
// hue circle scaled to 0..65535 and rounded to the nearest unit.

#include "platform/toolkit/ndvgm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

struct ColorCase {
    ND_RGB16 rgb;
    ND_HSV16 hsv;
};

const ColorCase kCases[] = {
    {{0, 0, 0, 0}, {0, 0, 0}},
    {{65535, 65535, 65535, 0}, {0, 0, 65535}},
    {{30000, 30000, 30000, 0}, {0, 0, 30000}},
    {{65535, 0, 0, 0}, {0, 65535, 65535}},
    {{65535, 65535, 0, 0}, {10923, 65535, 65535}},
    {{0, 65535, 0, 0}, {21845, 65535, 65535}},
    {{0, 65535, 65535, 0}, {32768, 65535, 65535}},
    {{0, 0, 65535, 0}, {43690, 65535, 65535}},
    {{65535, 0, 65535, 0}, {54613, 65535, 65535}},
    {{65535, 32768, 0, 0}, {5461, 65535, 65535}},
    {{1000, 2000, 3000, 0}, {38229, 43690, 3000}},
    {{40000, 10000, 20000, 0}, {61894, 49151, 40000}},
    {{0, 0, 1, 0}, {43690, 65535, 1}},
};

TEST(Colors, RgbToToolkitSpace) {
    for (const auto& c : kCases) {
        ND_HSV16 got;
        ndvgm_color_get_rgb(&c.rgb, &got);
        EXPECT_EQ(got.hue, c.hsv.hue) << c.rgb.red << "," << c.rgb.green << "," << c.rgb.blue;
        EXPECT_EQ(got.saturation, c.hsv.saturation) << c.rgb.red << "," << c.rgb.green;
        EXPECT_EQ(got.value, c.hsv.value) << c.rgb.red << "," << c.rgb.green;
    }
}

TEST(Colors, BackToRgb) {
    // the exact ones: black, white, grey and the primaries
    for (int i = 0; i < 8; i++) {
        if (i == 4 || i == 6) continue; // yellow and cyan lie half a unit off their hue
        ND_RGB16 back;
        ndvgm_color_from_rgb(&kCases[i].hsv, &back);
        EXPECT_EQ(back.red, kCases[i].rgb.red) << i;
        EXPECT_EQ(back.green, kCases[i].rgb.green) << i;
        EXPECT_EQ(back.blue, kCases[i].rgb.blue) << i;
        EXPECT_EQ(back.pad, 0) << i;
    }
    // colorsys.hsv_to_rgb, within a unit of its floating-point result
    const struct {
        ND_HSV16 hsv;
        ND_RGB16 rgb;
    } from[] = {
        {{5461, 65535, 65535}, {65535, 32766, 0, 0}},
        {{32768, 32768, 40000}, {20000, 39999, 40000, 0}},
        {{65535, 65535, 65535}, {65535, 0, 0, 0}}, // the end of the circle is red
    };
    for (const auto& f : from) {
        ND_RGB16 got;
        ndvgm_color_from_rgb(&f.hsv, &got);
        EXPECT_NEAR(got.red, f.rgb.red, 1) << f.hsv.hue;
        EXPECT_NEAR(got.green, f.rgb.green, 1) << f.hsv.hue;
        EXPECT_NEAR(got.blue, f.rgb.blue, 1) << f.hsv.hue;
    }
}

TEST(Colors, RoundTripStaysWithinFourUnits) {
    int worst = 0;
    for (int r = 0; r <= 65535; r += 4369)
        for (int g = 0; g <= 65535; g += 1285)
            for (int b = 0; b <= 65535; b += 3855) {
                ND_RGB16 c{(uint16_t)r, (uint16_t)g, (uint16_t)b, 7}, back;
                ND_HSV16 hsv;
                ndvgm_color_get_rgb(&c, &hsv);
                ndvgm_color_from_rgb(&hsv, &back);
                worst = std::max({worst, std::abs(back.red - r), std::abs(back.green - g),
                                  std::abs(back.blue - b)});
            }
    EXPECT_LE(worst, 4);
}

TEST(Colors, HueWalkFromGreenToRedPassesYellow) {
    ND_RGB16 green{0, 65535, 0, 0}, red{65535, 0, 0, 0};
    ND_HSV16 a, b;
    ndvgm_color_get_rgb(&green, &a);
    ndvgm_color_get_rgb(&red, &b);
    // halfway in hue, at full saturation and value, is yellow
    ND_HSV16 mid{(uint16_t)((a.hue + b.hue + 1) / 2), 65535, 65535};
    ND_RGB16 got;
    ndvgm_color_from_rgb(&mid, &got);
    EXPECT_GE(got.red, 65530);
    EXPECT_GE(got.green, 65530);
    EXPECT_EQ(got.blue, 0);
    // and every step of the walk has no blue, red rising, green falling
    int last_red = -1, last_green = 65536;
    for (int h = a.hue; h >= b.hue; h -= 7) {
        ND_HSV16 s{(uint16_t)h, 65535, 65535};
        ndvgm_color_from_rgb(&s, &got);
        EXPECT_EQ(got.blue, 0) << h;
        EXPECT_GE(got.red, last_red) << h;
        EXPECT_LE(got.green, last_green) << h;
        last_red = got.red;
        last_green = got.green;
    }
    EXPECT_EQ(last_red, 65535);
}

TEST(Colors, NullRecordsAreHarmless) {
    ND_HSV16 hsv{1, 2, 3};
    ndvgm_color_get_rgb(nullptr, &hsv);
    EXPECT_EQ(hsv.value, 0);
    ND_RGB16 rgb{1, 2, 3, 4};
    ndvgm_color_from_rgb(nullptr, &rgb);
    EXPECT_EQ(rgb.red, 0);
    ndvgm_color_get_rgb(&rgb, nullptr);
    ndvgm_color_from_rgb(&hsv, nullptr);
}

} // namespace
