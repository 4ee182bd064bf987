// zo_equal.h - flat-field equalisation of a native image file: uneven
// illumination is taken out either with an equalising image (a picture of
// the empty light box taken with the same set-up, of the same size and
// depth) or, for strip images, with a fixed ramp across the columns.
//
// Pixels here are as a toolkit image holds them: rows top-down, 1 byte per
// pixel, or 2 bytes per pixel as unsigned 16-bit values little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

// zo_equalize: rewrites the native image at image_path: every pixel v
// becomes v x m / e, e being the equalising image's pixel at the same place
// and m the median of its row medians (CalcLightBoxAverage); with bElisa the
// fixed strip ramp (EqualizeElisaImage) instead, and equal_path is not
// read. The new image and its ".tvi" (with the "Equalized" flag added) are
// written under temporary names beside the image and renamed into place
// together, so the old pair stays whole on any failure. 1 when the image
// was equalised; 0 when not, the image and its ".tvi" untouched: either
// header cannot be read; the equalising image differs in width, height or
// depth (zo_msg 112 shown); the temporary file cannot be made or written
// (ui_msg 131 shown, naming the image); an image cannot be read, memory runs out or the
// ".tvi" cannot be read or written; the pair cannot be renamed into place
// (ui_msg 243 shown).
int zo_equalize(const char* image_path, const char* equal_path, int bElisa);

// CalcLightBoxAverage: one factor per pixel of an equalising image of rows
// x cols pixels of bytes (1 or 2), row after row: m / e, e the pixel's
// value and m element rows / 2 of the sorted row medians (each row's
// element cols / 2 once sorted; values compared unsigned); 0 where e is 0.
// A new block of rows x cols doubles (freed with kx_huge_free_msg), or null
// when memory runs out or a size is 0.
double* CalcLightBoxAverage(size_t rows, size_t cols, int bytes, const uint8_t* pixels);

// zo_equalize_apply: every pixel v of rows x cols becomes v x its factor,
// limited to 0 .. 2^(8 x bytes) - 1 and truncated towards zero.
void zo_equalize_apply(size_t rows, size_t cols, int bytes, uint8_t* pixels, const double* factors);

// EqualizeElisaImage: the strip correction: in every row the pixels of
// columns 330 to min(900, cols - 1) change, v - 30 (1 - (x - 330) / 270)
// below column 600 and v + 30 (1 - (900 - x) / 300) from it on, computed in
// floating point, limited to 0 .. 2^(8 x bytes) - 1 and truncated towards
// zero; the other columns stay.
void EqualizeElisaImage(size_t rows, size_t cols, int bytes, uint8_t* pixels);
