// ih_cmap.cpp - the fifteen colour maps, the display window and the palette
// they give a toolkit image.
//
// The current setting is one static record (CMAP_STATE), overwritten at
// start-up by the information record's defaults and later by restored
// image and preferences states and by the display enhancement panel. A
// palette is 256 calls of ih_cmap_rgb, so nothing here needs to be fast.
// Percent settings come from stored files; the arithmetic on them is done
// on 64 bits and kept inside 32 bits, so no stored value can overflow it.

#include "display/ih_cmap.h"

#include "core/sl_code.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const int32_t FULL = 65535;

RGB16 grey(int32_t g) {
    return RGB16{(uint16_t)g, (uint16_t)g, (uint16_t)g};
}

int32_t clamp16(int32_t v) {
    return std::clamp(v, 0, FULL);
}

RGB16 map_inverted_grey(uint16_t L) {
    return grey(FULL - L);
}

RGB16 map_grey(uint16_t L) {
    return grey(L);
}

RGB16 map_green_magenta(uint16_t L) {
    return RGB16{L, (uint16_t)(FULL - L), L};
}

RGB16 map_white_blue(uint16_t L) {
    return RGB16{(uint16_t)(FULL - L), (uint16_t)(FULL - L), (uint16_t)FULL};
}

// white through yellow and red to black as the level rises
RGB16 map_heat(uint16_t L) {
    return RGB16{(uint16_t)clamp16(3 * (49152 - L) / 2), (uint16_t)clamp16(2 * (32768 - L)),
                 (uint16_t)clamp16(4 * (16384 - L))};
}

RGB16 map_white_red(uint16_t L) {
    return RGB16{(uint16_t)FULL, (uint16_t)(FULL - L), (uint16_t)(FULL - L)};
}

RGB16 map_white_green(uint16_t L) {
    return RGB16{(uint16_t)(FULL - L), (uint16_t)FULL, (uint16_t)(FULL - L)};
}

// the blend of two colours along the toolkit colour space's first
// component (hue), at full saturation and value
RGB16 map_two_colour(uint16_t L) {
    static const ND_RGB16 colour_a{0, 65535, 0, 0}; // green
    static const ND_RGB16 colour_b{65535, 0, 0, 0}; // red
    ND_HSV16 a, b;
    ndvgm_color_get_rgb(&colour_a, &a);
    ndvgm_color_get_rgb(&colour_b, &b);
    double step = std::trunc(((double)b.hue - a.hue) * L / FULL + 0.5);
    ND_HSV16 mix{(uint16_t)(a.hue + (int32_t)step), (uint16_t)FULL, (uint16_t)FULL};
    ND_RGB16 out;
    ndvgm_color_from_rgb(&mix, &out);
    return RGB16{out.red, out.green, out.blue};
}

// white, blue, green, yellow, red, black as the display index i rises;
// e = 255 - i
RGB16 map_spectrum(uint16_t index) {
    const double e = 255.0 - index;
    double r, g, b;
    if (index >= 255) {
        r = g = b = 0.0;
    } else if (index == 0) {
        r = g = b = 1.0;
    } else if (e <= 38.4) { // red to yellow
        r = 1.0;
        g = std::pow(e / 38.4, 0.7);
        b = 0.0;
    } else if (e <= 128.0) { // yellow to green
        r = std::pow((128.0 - e) / 89.6, 0.7);
        g = 1.0;
        b = 0.0;
    } else if (e <= 243.2) { // green to blue
        r = 0.0;
        g = std::pow((243.2 - e) / 115.2, 0.8);
        b = std::pow((e - 128.0) / 115.2, 0.8);
    } else { // blue towards white
        r = g = (e - 243.2) / 11.8;
        b = 1.0;
    }
    return RGB16{(uint16_t)(r * FULL), (uint16_t)(g * FULL), (uint16_t)(b * FULL)};
}

// the power curves: dark ones bend the level, light ones its complement
uint16_t power_grey(double x, double exponent) {
    return (uint16_t)(FULL - (int32_t)(FULL * std::pow(x, exponent)));
}

RGB16 map_dark_2_2(uint16_t L) {
    return grey(power_grey(L / 65535.0, 2.2));
}
RGB16 map_dark_3_33(uint16_t L) {
    return grey(power_grey(L / 65535.0, 3.33));
}
RGB16 map_dark_5(uint16_t L) {
    return grey(power_grey(L / 65535.0, 5.0));
}
RGB16 map_light_2_2(uint16_t L) {
    return grey(power_grey((FULL - L) / 65535.0, 2.2));
}
RGB16 map_light_3_33(uint16_t L) {
    return grey(power_grey((FULL - L) / 65535.0, 3.33));
}
RGB16 map_light_5(uint16_t L) {
    return grey(power_grey((FULL - L) / 65535.0, 5.0));
}

} // namespace

const CMAP_ENTRY CMAP_TABLE[CMAP_COUNT] = {
    {CMAP_INVERTED_GREY, map_inverted_grey},
    {CMAP_GREY, map_grey},
    {CMAP_GREEN_MAGENTA, map_green_magenta},
    {CMAP_WHITE_BLUE, map_white_blue},
    {CMAP_WHITE_GREEN, map_white_green},
    {CMAP_HEAT, map_heat},
    {CMAP_WHITE_RED, map_white_red},
    {CMAP_TWO_COLOUR, map_two_colour},
    {CMAP_SPECTRUM, map_spectrum},
    {CMAP_DARK_2_2, map_dark_2_2},
    {CMAP_DARK_3_33, map_dark_3_33},
    {CMAP_DARK_5, map_dark_5},
    {CMAP_LIGHT_2_2, map_light_2_2},
    {CMAP_LIGHT_3_33, map_light_3_33},
    {CMAP_LIGHT_5, map_light_5},
};

namespace {

CMAP_STATE s_cmap = {map_inverted_grey, 127, 255, 0, 1.0};

int32_t clamp32(long long v) {
    return (int32_t)std::clamp<long long>(v, INT_MIN, INT_MAX);
}

int32_t percent_to_level(int percent) {
    return clamp32((long long)percent * 255 / 100);
}

int level_to_percent(int32_t level) {
    return clamp32(((long long)level * 100 + 127) / 255);
}

} // namespace

void ih_cmap_set(ND_IMAGE image, int id, int level_percent, int width_percent) {
    SLOG("ih_cmap_set", SLOG_ENTRY, "image %p, id %d, level %d%%, width %d%%", (void*)image, id,
         level_percent, width_percent);
    s_cmap.level = percent_to_level(level_percent);
    s_cmap.width = percent_to_level(width_percent);
    if (id == CMAP_SPECTRUM) {
        s_cmap.offset = 0;
        s_cmap.scale = 1.0;
    } else {
        s_cmap.offset =
            clamp32((long long)s_cmap.level - (long long)std::trunc(s_cmap.width * 0.5 + 0.5));
        s_cmap.scale = 65535.0 / (s_cmap.width == 0 ? 1 : s_cmap.width);
    }
    s_cmap.func = map_grey;
    for (const CMAP_ENTRY& e : CMAP_TABLE)
        if (e.id == id) s_cmap.func = e.func;
    if (image) ih_cmap_load(image);
    SLOG("ih_cmap_set", SLOG_EXIT, "level %d, width %d, offset %d, scale %g", s_cmap.level,
         s_cmap.width, s_cmap.offset, s_cmap.scale);
}

void ih_cmap_get(int* id, int* level_percent, int* width_percent) {
    SLOG("ih_cmap_get", SLOG_ENTRY, "level %d, width %d", s_cmap.level, s_cmap.width);
    int found = 0;
    for (const CMAP_ENTRY& e : CMAP_TABLE)
        if (e.func == s_cmap.func) found = e.id;
    if (id) *id = found;
    if (level_percent) *level_percent = level_to_percent(s_cmap.level);
    if (width_percent) *width_percent = level_to_percent(s_cmap.width);
    SLOG("ih_cmap_get", SLOG_EXIT, "id %d, level %d%%, width %d%%", found,
         level_to_percent(s_cmap.level), level_to_percent(s_cmap.width));
}

RGB16* ih_cmap_rgb(RGB16* out, int index) {
    if (!out) return nullptr;
    // through the display window onto the 16-bit level range, saturating
    double L = std::trunc(((double)index - s_cmap.offset) * s_cmap.scale + 0.5);
    *out = s_cmap.func((uint16_t)std::clamp(L, 0.0, 65535.0));
    return out;
}

void ih_cmap_load(ND_IMAGE image) {
    SLOG("ih_cmap_load", SLOG_ENTRY, "image %p", (void*)image);
    if (!image) return;
    ndvgm_image_set_kind(image, 2);
    ndvgm_image_set_layout(image, 0);
    ndvgm_image_set_model(image, 5);
    ndvgm_image_set_palette_bits(image, 24);
    ndvgm_image_set_palette_size(image, 256);
    for (int i = 0; i < 256; i++) {
        RGB16 c;
        ih_cmap_rgb(&c, i);
        ND_RGB16 entry{c.red, c.green, c.blue, 0};
        ndvgm_image_set_palette_entry(image, i, &entry);
    }
    SLOG("ih_cmap_load", SLOG_EXIT, "256 entries");
}
