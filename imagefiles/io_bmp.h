// io_bmp.h - BMP import: a .bmp file (or any file the bitmap utilities read,
// io_dib.h) becomes a native image file (io_tvx.h) with its
// image-information file.
//
// 8-bit files give their palette indices, 24-bit files one stored
// component (1 blue, 2 green, 3 red) or (5 x first + 2 x second + third) /
// 8 (colour 4) as 8-bit values; 16-bit bitmaps are taken as 16-bit grey.
// Values are stored as the bitmap holds them. Compressed bitmaps and 1-,
// 4- and 32-bit ones are refused.
//
// An import is io_bmp_check, then io_bmp_convert on the same file; the check
// keeps the bitmap for the conversion. One import at a time (GUI thread).
#pragma once

#include "imagefiles/io_impinf.h"

#include <cstdint>

// BMP_RESULT: the results of io_bmp_convert other than 0.
enum BMP_RESULT {
    BMP_OK = 0,
    BMP_NO_MEMORY = 5,
    BMP_OPEN_FAILED = 17,  // the native image cannot be created
    BMP_BAD_PIXELS = 19,   // no bitmap checked, or one whose pixels are not read
    BMP_WRITE_FAILED = 20, // the native image or its ".tvi" cannot be written
};

// io_bmp_check: opens the bitmap at path and keeps it for io_bmp_convert.
// 1 with *colours 3 for a colour (24-bit) bitmap, else 1, the size (the
// height counted whatever the row order) and the pixels per metre; 0 when
// the file cannot be opened, its header is not read, or its size is 0 or
// above 32,767 pixels.
int io_bmp_check(const char* path, int* colours, int* width, int* x_ppm, int* height, int* y_ppm);

// io_bmp_convert: converts the bitmap checked last into the native image
// tvx (replaced only when the new image and its ".tvi" are whole): 1 byte
// per pixel for 8- and 24-bit bitmaps, else 2; a colour bitmap (bIsColor)
// gives colour (1..4). The ".tvi" holds the header (device 35, the pixel
// size from the pixels per metre, the default when 0) and the default
// lookup. interp_mode is not used. The bitmap is released. BMP_RESULT.
int io_bmp_convert(const char* path, const char* tvx, int bIsColor, int colour, int x_ppm,
                   int y_ppm, int interp_mode);

// io_bmp_convert_resolution: the pixel size of ppm pixels per metre in the
// form of IMG_INFO (mm = *res x 10^*scale), by io_resolution_pixel_size;
// the default pixel size when ppm is not above 0. 11,811 gives 8466 and -5.
void io_bmp_convert_resolution(int ppm, int32_t* res, int32_t* scale);
