// hist_bins.h - the binning behind the histogram window: the grey levels
// of a box of a native image file, or the 256-level histogram of the
// histology image, gathered into at most 64 bins whose width doubles until
// they fit. Pixels and counts in, bins, tick labels and the title out.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstddef>
#include <cstdint>

enum { UI_HIST_MAX_BINS = 64 };

// UI_HIST_BOX: the histogram of a box.
struct UI_HIST_BOX {
    long min, max;                  // smallest and largest pixel value
    long total;                     // pixels counted
    int width;                      // values per bin, a power of 2
    int count;                      // bins used, 1 .. 64
    int32_t bins[UI_HIST_MAX_BINS]; // pixels per bin; unused bins 0
};

// UI_HIST_LEVELS: the histogram of the histology image's 256 levels.
struct UI_HIST_LEVELS {
    int lo, hi;                         // first and last level with a count
    int width;                          // levels per bin, a power of 2
    int count;                          // bins used, 1 .. 64
    int cutoff_bin;                     // (cutoff - lo) / width; may lie outside 0 .. count - 1
    int32_t pairs[UI_HIST_MAX_BINS][2]; // (count, 0), or (0, count) in the cutoff bin
};

// ui_hist_bins: bins the npix pixels (bits 8 or 16, 16-bit ones
// little-endian) into *h: min and max of the values, count = max - min + 1
// halved (and width doubled) until at most 64, pixel v into bin (v - min) /
// width, held at the last bin. Returns 0, or -1 when npix < 1 or bits is
// neither 8 nor 16 (*h zeroed).
int ui_hist_bins(const void* pixels, int bits, long npix, UI_HIST_BOX* h);

// ui_hist_of_box_bins: clamps p1 and p2 in place into 0 .. size - 2 of the
// native image at path (high limit first), reads the box between them and
// bins it (ui_hist_bins). Returns 0, or -1 when the file cannot be queried
// or read or memory runs out (*h zeroed: the chart stays empty).
int ui_hist_of_box_bins(const char* path, ND_POINT* p1, ND_POINT* p2, UI_HIST_BOX* h);

// ui_hist_ticks: the five tick labels of count bins of width values from
// base: for k = 0 .. 4, t = trunc(k x 0.25 x (count - 1) + 0.5); tick[k] =
// t + 1 (the chart's 1-based tick) and label[k] = width x t + base.
void ui_hist_ticks(int count, int width, long base, int32_t tick[5], long label[5]);

// ui_hist_levels_bins: bins the 256-level histogram hist with the red
// cutoff level: from lo, the first level with a count, to hi, the last;
// when lo is below 160 every level above 160 falls into the last bin. The
// bin holding the cutoff keeps its count in the second value of its pair.
// Returns 0; -1 when every level is 0 (*h zeroed: nothing to chart).
int ui_hist_levels_bins(const uint32_t hist[256], int cutoff, UI_HIST_LEVELS* h);

// ui_hist_levels_title: the histology chart's title into buf (size bytes,
// cut short when it does not fit): the cell pixels and area, the white
// ones with their share of the total (0.0 % when total is 0), the cutoff
// and the bin width. The areas have 3 decimals, or as many as one pixel's
// area (total_area / total) needs to show a digit, so that an area of a
// few pixels never reads 0.
void ui_hist_levels_title(char* buf, size_t size, long total, double total_area, long white,
                          double white_area, int cutoff, int width);
