// ih_shot.h - the screen capture: what a window (or a rectangle of it, or
// of the whole screen) shows, kept as a toolkit pixmap and written as a BMP
// file. The strip-assay results save the picture of their window this way.
//
// The BMP written is uncompressed 32-bit, rows top-down, with no colour
// table (all numbers little-endian; W x H the capture's size):
//
//   offset  width  content
//   0       2      "BM"
//   2       u32    file size, 54 + 4 W H
//   6       u16    0
//   8       u16    0
//   10      u32    54, offset of the pixels
//   14      u32    40, size of the information header
//   18      i32    W
//   22      i32    -H (rows top-down)
//   26      u16    1 plane
//   28      u16    32 bits per pixel
//   30      u32    0, no compression
//   34      u32    4 W H, size of the pixels
//   38      i32    0, horizontal resolution not given
//   42      i32    0, vertical resolution not given
//   46      u32    0 colours used (none listed)
//   50      u32    0 colours important
//   54      4 W H  pixels: blue, green, red, 0 each; the top row first
//
// A file is replaced only when the new one is whole: it is written under a
// temporary name in its folder and renamed over it.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

// SHOT_RECT: a capture rectangle as its corners; either corner may come
// first: the capture is the rectangle between them, |right - left| x
// |bottom - top| pixels.
struct SHOT_RECT {
    int32_t left, top, right, bottom;
};

// SHOT_DEFAULT_FILE: the file written when no path is given (in the
// current folder).
constexpr const char* SHOT_DEFAULT_FILE = "testBMP.bmp";

// GetScreenshot: captures rect of window (window coordinates; the whole
// window without one) or, with a null window, of the screen (screen
// coordinates; the whole screen without one, where the platform can read
// the screen back), and writes it as a BMP file at path (SHOT_DEFAULT_FILE
// when null). Returns the capture, a pixmap the caller frees with
// ndres_pixmap_free; null when do_not_return is set (the capture is freed
// after writing: the caller owns nothing), and null with a trace when
// nothing could be captured or the file could not be written (a file
// already at path is then as it was).
ND_PIXMAP GetScreenshot(const char* path, int do_not_return, ND_WIDGET window,
                        const SHOT_RECT* rect);

// ih_shot_write_bmp: writes capture as a BMP file at path in the layout
// above. 1, or 0 when the capture is empty or unknown, is too large for the
// format, or the file cannot be written whole (a file already at path is
// then as it was, and no temporary file is left).
int ih_shot_write_bmp(ND_PIXMAP capture, const char* path);
