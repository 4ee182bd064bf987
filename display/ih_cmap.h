// ih_cmap.h - colour maps and contrast: how the 256 display indexes of the
// 8-bit working image become colours. Every index goes through the display
// window (a centre level and a width on the 0..255 scale) onto a 16-bit
// level, and the level through one of fifteen colour maps. One setting is
// current for the whole program; the information record keeps the user's
// choice as map id, level percent and width percent and restores it with
// ih_cmap_set. GUI thread only (the setting is one static record).
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

// RGB16: one colour, 0..65535 each component. A palette entry handed to the
// toolkit carries a fourth word, always 0.
struct RGB16 {
    uint16_t red, green, blue;
};

// CMAP_ID: the colour maps.
enum CMAP_ID {
    CMAP_INVERTED_GREY = 0, // grey 65535 - L
    CMAP_GREY = 1,          // grey L
    CMAP_GREEN_MAGENTA = 2,
    CMAP_WHITE_BLUE = 3,
    CMAP_HEAT = 4, // white, yellow, red, black
    CMAP_WHITE_RED = 5,
    CMAP_WHITE_GREEN = 6,
    CMAP_TWO_COLOUR = 7, // green through yellow to red
    CMAP_SPECTRUM = 8,   // on the raw display index: white, blue, green, yellow, red, black
    CMAP_DARK_2_2 = 9,   // dark power curves, exponents 2.2, 3.33, 5
    CMAP_DARK_3_33 = 10,
    CMAP_DARK_5 = 11,
    CMAP_LIGHT_2_2 = 12, // light power curves, exponents 2.2, 3.33, 5
    CMAP_LIGHT_3_33 = 13,
    CMAP_LIGHT_5 = 14,
};
enum { CMAP_COUNT = 15 };

// CMAP_FUNC: a map's rule, from a 16-bit level (0..65535; the spectrum map
// gets the display index 0..255) to a colour.
using CMAP_FUNC = RGB16 (*)(uint16_t level);

struct CMAP_ENTRY {
    int32_t id;     // CMAP_ID
    CMAP_FUNC func; // its rule
};

// CMAP_TABLE: every map with its rule, searched by id (the row order has no
// meaning).
extern const CMAP_ENTRY CMAP_TABLE[CMAP_COUNT];

// CMAP_STATE: the current setting.
struct CMAP_STATE {
    CMAP_FUNC func; // the current map's rule
    int32_t level;  // centre of the display window, 0..255 scale
    int32_t width;  // width of the display window, 0..255 scale
    int32_t offset; // display index that maps to level 0
    double scale;   // 16-bit levels per display index
};

// ih_cmap_set: makes map id with the display window (level percent, width
// percent) current; when image is not null its palette is reloaded with
// ih_cmap_load. percent to level is percent x 255 / 100, truncated (50 gives
// 127, 100 gives 255); a width of 0 % is a hard threshold at the level. An
// id outside 0..14 selects the grey map (1). The spectrum map (8) keeps
// level and width for ih_cmap_get but colours the raw display index.
void ih_cmap_set(ND_IMAGE image, int id, int level_percent, int width_percent);
// ih_cmap_get: the current map id (0 when the current rule is none of the
// table's) and the level and width in percent, rounded to the nearest
// percent: (level x 100 + 127) / 255, so that what ih_cmap_set stored reads
// back unchanged (50 and 100 read back as 50 and 100). Null outputs are
// skipped.
void ih_cmap_get(int* id, int* level_percent, int* width_percent);
// ih_cmap_rgb: out filled with the colour of display index (0..255) under
// the current setting; returns out (null when out is null).
RGB16* ih_cmap_rgb(RGB16* out, int index);
// ih_cmap_load: gives image a 256-entry, 24-bit palette holding
// ih_cmap_rgb(i) for i = 0..255, and makes it an image with a palette
// (kind 2, layout 0, model 5). Its pixels are not touched. Null is ignored.
void ih_cmap_load(ND_IMAGE image);
