// zo_dib_bits.h - the display bitmap of the current image: an 8-bit copy of
// the working image, rows bottom-up, with the colour map's colours, kept in
// the information record (dib_info, dib_palette, dib_bits). Made once per
// image from the working image and the colour map, freed with the image;
// the image area (display/ui/zo_dib.h) paints it.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

struct ZO_INFO;

// ZO_DIB_HEADER and ZO_DIB_INFO: the display bitmap's description, kept in
// the information record's dib_info: a 40-byte header followed by a colour
// table of 256 entries (1064 bytes). The header says: size 40, width and
// height of the image, height positive (rows bottom-up), 1 plane, 8 bits
// per pixel, no compression, image size, colours used and important 0.
struct ZO_DIB_HEADER {
    uint32_t size;          // 40
    int32_t width;          // pixels per row
    int32_t height;         // rows; positive: the first stored row is the image's last
    uint16_t planes;        // 1
    uint16_t bit_count;     // 8
    uint32_t compression;   // 0 (plain)
    uint32_t size_image;    // 0
    int32_t x_per_metre;    // not read by the display
    int32_t y_per_metre;    // not read by the display
    uint32_t clr_used;      // 0
    uint32_t clr_important; // 0
};
struct ZO_DIB_QUAD {
    uint8_t blue, green, red, reserved; // reserved 0
};
enum { ZO_DIB_COLORS = 256 };
struct ZO_DIB_INFO {
    ZO_DIB_HEADER header;
    ZO_DIB_QUAD colors[ZO_DIB_COLORS]; // entries beyond the image's palette are 0
};
// ZO_DIB_PALETTE: the palette made from the same colours (dib_palette):
// count entries of 0x00RRGGBB.
struct ZO_DIB_PALETTE {
    int32_t count; // 0..256
    ND_COLOR colors[ZO_DIB_COLORS];
};

// zo_dib_row_bytes: bytes of one row of the pixel copy: width rounded up to
// a multiple of 4 (64-bit, so no size can overflow).
int64_t zo_dib_row_bytes(int32_t width);

// zo_dib_create: builds the display bitmap of the newly loaded working
// image of info->img_ptr: the header (dib_info), the pixel copy dib_bits
// (rows bottom-up, each zo_dib_row_bytes long) and the palette. When the
// header or the pixel copy cannot be allocated, or there is no 8-bit
// working image, the display bitmap is left absent (dib_info null) and the
// image area paints through the pixmap route.
void zo_dib_create(ZO_INFO* info);
// zo_dib_make_palette: rebuilds the colour table of dib_info and the
// palette dib_palette from the current colour map (ih_cmap_rgb), for the
// first n entries, n being the working image's palette size, at most 256.
void zo_dib_make_palette(ZO_INFO* info);
// zo_dib_free: frees dib_info, dib_palette and dib_bits and sets them null.
// Null accepted.
void zo_dib_free(ZO_INFO* info);
