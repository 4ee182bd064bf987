// io_impinf.h - the image-information file of a newly imported image: its
// header record, the pixel size every importer derives from the resolution
// its file carries, and the two-point intensity lookup every importer gives
// a new image, written as the ".tvi" beside the native image.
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

// Millimetres in each unit the image files give their resolution in.
constexpr double IO_MM_PER_INCH = 25.4;
constexpr double IO_MM_PER_CM = 10.0;
constexpr double IO_MM_PER_METRE = 1000.0;

// io_resolution_pixel_size: the pixel size of a resolution of per_unit
// pixels per unit of unit_mm millimetres, in the form of IMG_INFO: with
// p = unit_mm / per_unit millimetres and c = log10(p) truncated toward zero,
// *res = p x 10^(4 - c) truncated and *scale = c - 4 (millimetres = *res x
// 10^*scale). 300 per inch gives 8466 and -5, so does 11,811 per metre. A
// step whose result lies within rounding noise (parts in 10^12) of a whole
// number takes that number, so that an exact size keeps its digits: 127 dpi
// is 0.2 mm, 2000 and -4. 1; 0 with *res and *scale untouched when either
// number is not above 0 or not finite: the importer then stores the pixel
// size it gives a file without one. The TIFF, BMP and JPEG importers all
// convert through here.
int io_resolution_pixel_size(double per_unit, double unit_mm, int32_t* res, int32_t* scale);

// io_default_lookup: interpolation 0, range 255, 0 -> 0.0 and 255 -> 2.3:
// the lookup of images that carry no calibration of their own.
IO_NEW_LOOKUP io_default_lookup();

// io_write_new_inf: writes root(path) + ".tvi" with two items, type 1
// *info and type 2 the lookup made from *lookup. 0; 5 when the lookup
// cannot be made; 20 when the file cannot be written (after the container's
// alert naming it; the old file, if any, is kept).
int io_write_new_inf(const char* path, const IMG_INFO* info, const IO_NEW_LOOKUP* lookup);
