// io_ip.h - image processing into new native images: operations that read
// a native image file (io_tvx.h), write the result under a temporary name
// in the destination's folder and then rename it into place, keeping the
// image-information file ".tvi" in step (size, value range, lookup,
// processing flags).
//
// Results of every operation: 0 success; -1 the image header cannot be
// read, or a read or write of pixels failed (the temporary file is
// deleted); 5 the working buffer cannot be allocated; 17 the temporary file
// cannot be created; 22 the result cannot be put in place or its ".tvi"
// cannot be written.
#pragma once

#include "imagefiles/io_tvx.h"

#include <cstdint>

struct ND_FILE;

// The in-place operations below replace the image at path and its ".tvi"
// together: both new files are written under temporary names beside the
// image and renamed into place as a pair (io_tvx_replace_pair), so that a
// failure leaves the old image and its ".tvi" as they were. A ".tvi"
// without an image header refuses the operation with 22 before anything is
// written. Nothing else beside the image (comments, analyses, lock) is
// touched. The processing flags of the ".tvi" header are added to, never
// cleared. B below is the full scale: 255 (8 bits) or 65535 (16 bits).

// io_imgproc_invert: each value v becomes B - v. ".tvi": min_value and
// max_value B - old max_value and B - old min_value; lookup digital value i
// becomes B - old digital value (n - 1 - i), densities kept; "Inverted".
int io_imgproc_invert(const char* path);

// io_imgproc_flip_side: each row reversed (left to right); "Flipped".
int io_imgproc_flip_side(const char* path);

// io_imgproc_flip_top: the rows in reverse order (top to bottom); "Flipped".
int io_imgproc_flip_top(const char* path);

// io_imgproc_rotate: turns the image a quarter turn, clockwise when
// direction is 1, counter-clockwise when 0; the result is H wide and W
// high. ".tvi": width and height, the pixel sizes (x_resolution with
// y_resolution, x_scale with y_scale) swapped; "Rotated".
int io_imgproc_rotate(const char* path, int direction);
// io_imgproc_rotate_right, io_imgproc_rotate_left: clockwise and
// counter-clockwise.
int io_imgproc_rotate_right(const char* path);
int io_imgproc_rotate_left(const char* path);

// io_imgproc_binary: a value above cut becomes B (black), any other 0.
// ".tvi": min_value 0, max_value B; "Binary Filtered".
int io_imgproc_binary(const char* path, uint16_t cut);

// io_imgproc_combine: each block of c x c pixels (c = 2 when two_by_two is
// non-zero, else 4) becomes one pixel: with average non-zero its sum
// shifted right by 2 (2x2) or 4 (4x4), limited to B, in the image's depth;
// else the sum limited to 65535, always 16 bits. Rows and columns that do
// not fill a block are dropped. ".tvi": width, height, bytes, min_value and
// max_value of the result, both pixel sizes times c, and one of "2x2/4x4
// Pixels Averaged/Summed". -1 also when the image is smaller than a block.
int io_imgproc_combine(int average, int two_by_two, const char* path);

// io_imgproc_filter: 3 x 3 median: every pixel but those of the first and
// last rows and columns becomes the median of its neighbourhood (values
// compared unsigned); the others are kept. "Median Filtered".
int io_imgproc_filter(const char* path);

// io_imgproc_median_row: one filtered row of width pixels of bytes (1 or 2)
// from the rows above, row and below (16-bit samples little-endian, as
// read): out's first and last pixel are row's, every other the median of
// the 3 x 3 neighbourhood. A row narrower than 3 is copied.
void io_imgproc_median_row(const uint8_t* above, const uint8_t* row, const uint8_t* below,
                           uint8_t* out, int32_t width, int bytes);

// io_imgproc_cmp_uchar, io_imgproc_cmp_ushort: the order of the median,
// as for qsort: negative, 0 or positive as the unsigned 8- or 16-bit value
// at a is below, equal to or above the one at b.
int io_imgproc_cmp_uchar(const void* a, const void* b);
int io_imgproc_cmp_ushort(const void* a, const void* b);

// io_imgproc_border: adds a border n pixels wide on each chosen edge (left,
// top, right, bottom: non-zero to choose), filled with the smallest value
// of the image. ".tvi": width and height; "Bordered". -1 also when
// io_imgproc_border_size refuses the border.
int io_imgproc_border(const char* path, int n, int left, int top, int right, int bottom);

// IP_MAX_SIDE: the most pixels a bordered image may have on a side.
enum { IP_MAX_SIDE = 32767 };
// Why io_imgproc_border_size refuses a border.
enum { IP_BORDER_OK = 0, IP_BORDER_EMPTY = 1, IP_BORDER_TOO_LARGE = 2 };
// io_imgproc_border_size: the size *w by *h (either may be null) of an
// image of width by height with a border n pixels wide on the chosen edges,
// and whether io_imgproc_border adds it: IP_BORDER_OK; IP_BORDER_EMPTY when
// n is below 1 or no edge is chosen (the size is the image's); or
// IP_BORDER_TOO_LARGE when the result would exceed IP_MAX_SIDE in either
// direction (the size, cut to INT32_MAX, says by how much).
int io_imgproc_border_size(int32_t width, int32_t height, int n, int left, int top, int right,
                           int bottom, int32_t* w, int32_t* h);

// io_imgproc_equalize_info_file: adds "Equalized" to the ".tvi" header of
// path (the pixels are not touched). 0, or 22 when the ".tvi" cannot be
// read, holds no header or cannot be written (it is then as it was).
int io_imgproc_equalize_info_file(const char* path);

// io_imgproc_write_hdr: writes the 12-byte native image header ("II",
// bytes per pixel, width, height, little-endian, field by field) at the
// file's position. 0, or 20 when a write failed.
int io_imgproc_write_hdr(ND_FILE* file, IO_SIZE size, int bytes);

// io_imgproc_crop: writes the rectangle (origin = its first column and row;
// size = its width and height) of the native image
// at path into a new native image at destination (replacing a file of
// that name only when the whole new image and its ".tvi" were written)
// with the ".tvi" of the source: its header with the new width and height
// and the "Cropped" flag, and its lookup. The source is not changed.
// 0; 2 when the rectangle does not lie wholly inside the image (or is
// empty); and the results above.
int io_imgproc_crop(const char* path, ND_POINT origin, IO_SIZE size, const char* destination);
