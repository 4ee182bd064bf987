// kx_scale.cpp - linear and logarithmic axis scales.
//
// A chart's y scale of a flat profile has equal values, and a logarithmic
// scale may be handed a value at or below 0: both would divide by zero or
// take the logarithm of a non-positive number. Such values go to the pixel
// minimum, such pixels to the value minimum, so no infinite or NaN value is
// ever converted to an integer.

#include "lanes/kx_scale.h"

#include <cmath>
#include <cstdint>

namespace {

bool is_log(const AXIS_SCALE* s) {
    return s->type == AXIS_SCALE_LOG;
}

// ends: f(value_min) and f(value_max); false when the scale's transform
// cannot take its own values.
bool ends(const AXIS_SCALE* s, double* a, double* b) {
    if (is_log(s)) {
        if (!(s->value_min > 0) || !(s->value_max > 0)) return false;
        *a = std::log(s->value_min);
        *b = std::log(s->value_max);
    } else {
        *a = s->value_min;
        *b = s->value_max;
    }
    return std::isfinite(*a) && std::isfinite(*b);
}

} // namespace

AXIS_SCALE* kx_scale_init(AXIS_SCALE* scale, int type, double value_min, double value_max,
                          int16_t pixel_min, int16_t pixel_max) {
    scale->type = type;
    scale->value_min = value_min;
    scale->value_max = value_max;
    scale->pixel_min = pixel_min;
    scale->pixel_max = pixel_max;
    return scale;
}

int kx_scale_to_pixel(const AXIS_SCALE* scale, double v) {
    double a, b;
    if (!ends(scale, &a, &b) || a == b || !std::isfinite(v)) return scale->pixel_min;
    if (is_log(scale)) {
        if (!(v > 0)) return scale->pixel_min;
        v = std::log(v);
    }
    double p =
        (double)(scale->pixel_max - scale->pixel_min) * (v - a) / (b - a) + scale->pixel_min + 0.5;
    if (std::isnan(p)) return scale->pixel_min;
    // clamp before the conversion (an overflow to infinity too): beyond the
    // int16 range is beyond any port
    if (p >= (double)INT16_MAX) return INT16_MAX;
    if (p <= (double)INT16_MIN) return INT16_MIN;
    return (int)std::trunc(p);
}

double kx_scale_to_value(const AXIS_SCALE* scale, int16_t p) {
    double a, b;
    if (!ends(scale, &a, &b) || scale->pixel_max == scale->pixel_min) return scale->value_min;
    double f = a + (double)(p - scale->pixel_min) * (b - a) /
                       (double)(scale->pixel_max - scale->pixel_min);
    return is_log(scale) ? std::exp(f) : f;
}
