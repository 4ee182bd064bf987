// nd_color.cpp - the toolkit's colour space and its conversion pair.
//
// The space is hexcone HSV with every component on 16 bits. The hue circle
// is split into six sectors of 65535 / 6 units, so red, green and blue fall
// on whole numbers (0, 21845, 43690) and a blend of hues between two
// colours turns through the colours that lie between them on the circle.
// Conversions round to the nearest unit; nothing here keeps state.

#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <cmath>

namespace {

const double FULL = 65535.0;

uint16_t round16(double v) {
    return (uint16_t)std::clamp(std::floor(v + 0.5), 0.0, FULL);
}

} // namespace

void ndvgm_color_get_rgb(const ND_RGB16* rgb, ND_HSV16* out) {
    if (!out) return;
    *out = ND_HSV16{0, 0, 0};
    if (!rgb) return;
    const int r = rgb->red, g = rgb->green, b = rgb->blue;
    const int max = std::max({r, g, b}), min = std::min({r, g, b});
    const int delta = max - min;
    out->value = (uint16_t)max;
    if (max == 0 || delta == 0) return; // black or grey: no hue, no saturation
    out->saturation = round16(FULL * delta / max);
    // position on the circle in sectors (0..6), from the largest component
    double h;
    if (max == r)
        h = (double)(g - b) / delta;
    else if (max == g)
        h = 2.0 + (double)(b - r) / delta;
    else
        h = 4.0 + (double)(r - g) / delta;
    if (h < 0) h += 6.0;
    out->hue = round16(h * FULL / 6.0);
}

void ndvgm_color_from_rgb(const ND_HSV16* hsv, ND_RGB16* out) {
    if (!out) return;
    *out = ND_RGB16{0, 0, 0, 0};
    if (!hsv) return;
    const double v = hsv->value, s = hsv->saturation / FULL;
    if (hsv->saturation == 0) {
        out->red = out->green = out->blue = hsv->value;
        return;
    }
    double h = hsv->hue * 6.0 / FULL; // 0..6; 6 is red again
    if (h >= 6.0) h = 0.0;
    const int sector = (int)h;
    const double f = h - sector;
    const uint16_t p = round16(v * (1.0 - s));
    const uint16_t q = round16(v * (1.0 - s * f));
    const uint16_t t = round16(v * (1.0 - s * (1.0 - f)));
    const uint16_t m = hsv->value;
    switch (sector) {
    case 0:
        *out = ND_RGB16{m, t, p, 0};
        break;
    case 1:
        *out = ND_RGB16{q, m, p, 0};
        break;
    case 2:
        *out = ND_RGB16{p, m, t, 0};
        break;
    case 3:
        *out = ND_RGB16{p, q, m, 0};
        break;
    case 4:
        *out = ND_RGB16{t, p, m, 0};
        break;
    default:
        *out = ND_RGB16{m, p, q, 0};
        break;
    }
}
