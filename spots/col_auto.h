// col_auto.h - the geometry of the automatic colony plate: a circular
// plate of a preset size (pixels or millimetres), centred on the image and
// moved by the offsets file of a batch run, and the offsets file itself.
//
// The offsets file is text, one plate move a line:
//
//     image, dx, dy        e.g. "3, 10, -5": on image 3 the plate moves 10
//                          pixels right and 5 up
//
// Leading blanks are skipped; a line whose first character is then not a
// digit (a comment, a blank line) is ignored; a line is taken only when it
// gives all three numbers, each within 32 bits, and an image number from 1
// to 99. Text after the third number is ignored. A later line for the same
// image replaces an earlier one.
//
// Headless: numbers in, numbers out; the module knows no window and no
// information record. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// COL_OFFSETS_SIZE: entries of the offsets table; 1 to 99 are used.
enum { COL_OFFSETS_SIZE = 100 };

// COL_OFFSET: the move of the plate on one image; set when image is not 0.
struct COL_OFFSET {
    int32_t image; // 1..99, 0 not set
    int32_t dx;    // pixels, to the right
    int32_t dy;    // pixels, downwards
};

// COL_OFFSETS: the offsets table, indexed by image number.
struct COL_OFFSETS {
    COL_OFFSET entry[COL_OFFSETS_SIZE];
};

// col_offsets_clear: every entry not set.
void col_offsets_clear(COL_OFFSETS* table);

// col_offsets_parse_line: takes one line of the offsets file (NUL-ended,
// without its line end) into the table; 1 when it set an entry, 0 when it
// was ignored. Null arguments give 0.
int col_offsets_parse_line(const char* line, COL_OFFSETS* table);

// col_offsets_read: clears the table and reads the offsets file at path
// into it. 1 when the file was read, 0 when it cannot be opened (the table
// stays empty). Lines longer than 255 bytes are cut there.
int col_offsets_read(const char* path, COL_OFFSETS* table);

// col_offset_lookup: the move of the plate on image index: 1 with *dx,
// *dy set when 1 <= index <= 99 and that entry is set; else 0 and both 0.
int col_offset_lookup(const COL_OFFSETS* table, int64_t index, int32_t* dx, int32_t* dy);

// col_mm_per_pixel: the size of a pixel in millimetres from an image
// header's resolution value and its power-of-ten exponent.
double col_mm_per_pixel(int32_t resolution, int32_t exponent);

// col_plate_pixels: length (a diameter or a radius) in pixels: length
// itself, or with in_mm the millimetres over the mean pixel size. 1 with
// *pixels set when that is a finite number above 0 that rounds within 32
// bits; 0 otherwise (a zero, negative or unknown resolution, a zero size).
int col_plate_pixels(double length, int in_mm, double mmpp_x, double mmpp_y, double* pixels);

// COL_PLATE_FIT: whether a plate of a diameter fits the image.
enum COL_PLATE_FIT {
    COL_PLATE_OK = 0,
    COL_PLATE_BAD_SIZE = 1,  // no size in pixels can be had (col_plate_pixels)
    COL_PLATE_TOO_SMALL = 2, // a radius of 4 pixels or less
    COL_PLATE_TOO_BIG = 3,   // not smaller than both sides of the image
};

// col_plate_fit: a plate of diameter size (pixels, or millimetres with
// in_mm) on an image of width x height pixels of mmpp_x x mmpp_y mm: the
// diameter rounded to pixels must be below both sides and its half
// (integer) above 4.
int col_plate_fit(uint32_t size, int in_mm, double mmpp_x, double mmpp_y, int32_t width,
                  int32_t height);

// col_plate_radius: the radius in pixels, rounded, of a plate of diameter
// size (pixels, or millimetres with in_mm): 1 with *radius set, 0 when
// col_plate_pixels refuses it.
int col_plate_radius(uint32_t size, int in_mm, double mmpp_x, double mmpp_y, int32_t* radius);

// col_plate_centre: the centre of a width x height image, moved by dx, dy;
// kept within 32 bits.
void col_plate_centre(int32_t width, int32_t height, int32_t dx, int32_t dy, int32_t* x,
                      int32_t* y);

// col_plate_area: the area in mm^2 of a plate of radius pixels of
// mmpp_x x mmpp_y mm; 0 when that is not a finite number (an unknown
// resolution).
double col_plate_area(int32_t radius, double mmpp_x, double mmpp_y);
