// io_impinf.h - the image-information file of a newly imported image: its
// header record and the two-point intensity lookup every importer gives a
// new image, written as the ".tvi" beside the native image.
#pragma once

#include "imagefiles/io_head.h"

#include <cstdint>

// IO_NEW_LOOKUP: the lookup of a new image: its interpolation type, its
// largest digital value and two points, digital value -> optical density.
struct IO_NEW_LOOKUP {
    int32_t interp_type;    // interp_type of the lookup
    int32_t dig_val_range;  // dig_val_range of the lookup
    int32_t dig_values[2];  // ascending digital values
    double wedge_values[2]; // their optical densities
};

// io_default_lookup: interpolation 0, range 255, 0 -> 0.0 and 255 -> 2.3:
// the lookup of images that carry no calibration of their own.
IO_NEW_LOOKUP io_default_lookup();

// io_write_new_inf: writes root(path) + ".tvi" with two items, type 1
// *info and type 2 the lookup made from *lookup. 0; 5 when the lookup
// cannot be made; 20 when the file cannot be written (after an error alert
// with ui_msg text 243; the old file, if any, is kept).
int io_write_new_inf(const char* path, const IMG_INFO* info, const IO_NEW_LOOKUP* lookup);
