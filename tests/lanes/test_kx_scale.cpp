// Axis scales: values to pixels and back on linear and logarithmic axes,
// and the scales that cannot map (equal ends, logarithms of values at or
// below 0, values that are not finite, pixels beyond 16 bits).

#include "lanes/kx_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct ToPixel {
    int type;
    double vmin, vmax;
    int16_t pmin, pmax;
    double v;
    int pixel;
};

TEST(KxScale, ValuesToPixels) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ToPixel cases[] = {{0, 0, 100, 10, 110, 50, 60},       // linear
                             {0, 0, 100, 10, 110, 0, 10},        //
                             {0, 0, 100, 10, 110, 100, 110},     //
                             {0, 0, 100, 10, 110, 0.4, 10},      // rounds to nearest
                             {0, 0, 100, 10, 110, 0.5, 11},      //
                             {0, 100, 0, 10, 110, 100, 10},      // reversed: the maximum at the top
                             {0, 100, 0, 10, 110, 25, 85},       //
                             {1, 1, 100, 0, 200, 10, 100},       // logarithmic
                             {1, 1, 100, 0, 200, 100, 200},      //
                             {7, 0, 100, 10, 110, 50, 60},       // any type but 1 is linear
                             {0, 5, 5, 10, 110, 5, 10},          // equal values: the pixel minimum
                             {0, 5, 5, 10, 110, 80, 10},         //
                             {1, 1, 100, 0, 200, 0, 0},          // log of 0 and below
                             {1, 1, 100, 0, 200, -3, 0},         //
                             {1, 0, 100, 0, 200, 10, 0},         // log scale from 0
                             {1, -1, 100, 0, 200, 10, 0},        //
                             {0, 0, 100, 10, 110, nan, 10},      // not finite
                             {0, 0, 100, 10, 110, inf, 10},      //
                             {0, 0, 100, 10, 110, 1e9, 32767},   // clamped, not wrapped
                             {0, 0, 100, 10, 110, -1e9, -32768}, //
                             {0, 0, 1, -32768, 32767, 2, 32767}, //
                             {0, 0, 1e-300, 0, 100, 1e300, 32767}, // overflows to infinity
                             {0, 0, 1e-300, 0, 100, -1e300, -32768}};
    for (const ToPixel& c : cases) {
        AXIS_SCALE s;
        ASSERT_EQ(kx_scale_init(&s, c.type, c.vmin, c.vmax, c.pmin, c.pmax), &s);
        EXPECT_EQ(kx_scale_to_pixel(&s, c.v), c.pixel)
            << c.type << " " << c.vmin << ".." << c.vmax << " on " << c.pmin << ".." << c.pmax
            << " value " << c.v;
    }
}

struct ToValue {
    int type;
    double vmin, vmax;
    int16_t pmin, pmax;
    int16_t p;
    double value;
};

TEST(KxScale, PixelsToValues) {
    const ToValue cases[] = {
        {0, 0, 100, 10, 110, 60, 50},  {0, 0, 100, 10, 110, 10, 0},  {0, 0, 100, 10, 110, 0, -10},
        {0, 100, 0, 10, 110, 10, 100}, {0, 100, 0, 10, 110, 85, 25}, {1, 1, 100, 0, 200, 100, 10},
        {1, 1, 100, 0, 200, 0, 1},     {0, 0, 100, 50, 50, 50, 0},  // equal pixels
        {0, 7, 100, 50, 50, 80, 7},    {1, 0, 100, 0, 200, 100, 0}, // log of 0
        {1, -2, 100, 0, 200, 100, -2}, {0, 4, 4, 0, 200, 100, 4},   // equal values
    };
    for (const ToValue& c : cases) {
        AXIS_SCALE s;
        kx_scale_init(&s, c.type, c.vmin, c.vmax, c.pmin, c.pmax);
        double v = kx_scale_to_value(&s, c.p);
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_NEAR(v, c.value, 1e-9) << c.type << " " << c.vmin << ".." << c.vmax << " on "
                                      << c.pmin << ".." << c.pmax << " pixel " << c.p;
    }
}

// Every pixel of a scale maps to a value that maps back to the same pixel
// (pixels from 0: below it the rounding goes towards 0).
TEST(KxScale, PixelsRoundTrip) {
    for (int type : {0, 1}) {
        AXIS_SCALE s;
        kx_scale_init(&s, type, type ? 0.5 : -20, 3000, 300, 2);
        for (int p = 2; p <= 300; p++)
            ASSERT_EQ(kx_scale_to_pixel(&s, kx_scale_to_value(&s, (int16_t)p)), p) << type;
    }
}

} // namespace
