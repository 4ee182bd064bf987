// kx_scale.h - axis scales: the mapping between data values and pixel
// positions along one axis of a chart or strip, linear or logarithmic. The
// densitometry tool sets up four of them (chart x and y, strip x and y)
// before every paint and uses them to draw, and to turn a click back into a
// profile position. A scale holds no resources.
#pragma once

#include <cstdint>

// AXIS_SCALE_LOG: the type of a logarithmic (natural logarithm) scale; any
// other type is linear.
enum { AXIS_SCALE_LOG = 1 };

// AXIS_SCALE: one axis. The value minimum may lie above the value maximum
// (a chart's y axis maps its largest value to the top pixel): the mapping
// is the same straight line either way.
struct AXIS_SCALE {
    int32_t type;      // AXIS_SCALE_LOG, else linear
    double value_min;  // data value at pixel_min
    double value_max;  // data value at pixel_max
    int16_t pixel_min; // pixel of value_min
    int16_t pixel_max; // pixel of value_max
};

// kx_scale_init: stores the five fields into scale; returns scale.
AXIS_SCALE* kx_scale_init(AXIS_SCALE* scale, int type, double value_min, double value_max,
                          int16_t pixel_min, int16_t pixel_max);

// kx_scale_to_pixel: the pixel of value v: with f = ln for a logarithmic
// scale (else the identity), a = f(value_min), b = f(value_max),
// trunc((pixel_max - pixel_min) x (f(v) - a) / (b - a) + pixel_min + 0.5)
// in double. A scale that cannot map v (equal values, a logarithmic scale
// with a value at or below 0, a value that is not finite) gives pixel_min.
// The result is clamped into the int16 range, never wrapped.
int kx_scale_to_pixel(const AXIS_SCALE* scale, double v);

// kx_scale_to_value: the value at pixel p, the inverse of the line above:
// f^-1(a + (p - pixel_min) x (b - a) / (pixel_max - pixel_min)). A scale
// that cannot map p (equal pixels, a logarithmic scale with a value at or
// below 0) gives value_min.
double kx_scale_to_value(const AXIS_SCALE* scale, int16_t p);
