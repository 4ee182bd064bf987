// io_tvx.h - the native image file (".tvx"): every image the program works
// on is one such file, a 12-byte header followed by the raw pixel rows.
// Importers, image processing and acquisition write it; everything that
// needs pixels reads it through the four operations here. The working
// image of the display record is always 8 bits per pixel; code that needs
// the 16-bit values reads the file again with io_read_tvximage.
//
// Layout (all values in the byte order named by format; writers write "II"):
//
//   offset  width                       field   meaning
//   0       2 bytes                     format  "II" little-endian, "MM" big-endian
//   2       u16                         depth   bytes per pixel: 1 or 2
//   4       u32                         width   pixels per row, 1..32,767
//   8       u32                         height  rows, 1..32,767
//   12      width x height x depth      pixels  rows top first, no padding
//
// 0 is white (no signal) and the largest value black. The file is exactly
// 12 + width x height x depth bytes.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

struct IH_IMAGE;

// data_header: the header of a native image file, as decoded.
struct data_header {
    char format[2];  // "II" or "MM"
    uint16_t depth;  // bytes per pixel, 1 or 2
    uint32_t width;  // pixels per row
    uint32_t height; // rows
};

enum { IO_TVX_HEADER_SIZE = 12 };

// IO_SIZE: the size of an image, pixels.
struct IO_SIZE {
    int32_t width, height;
};

// io_query_image: reads the 12 header bytes of the native image at path.
// 1 with *bits = 8 or 16 and *size = (width, height); 0 when the file
// cannot be opened or is shorter than a header, its first byte is neither
// 'I' nor 'M', depth is neither 1 nor 2, or width or height is 0 or above
// 32,767. Nothing is reported to the user. Null outputs are skipped.
int io_query_image(const char* path, int* bits, IO_SIZE* size);

// io_read_tvximage: reads the rectangle rect (x0, y0 = first file column and
// row; w, h = size of the result) of the native image at path into image, a
// toolkit image whose depth is the file's (from io_create_image with
// io_query_image's bits). A null rect is the whole image. With decimation
// d, destination row i is file row floor(d x (y0 + i) + 0.5) and column j
// file column floor(d x (x0 + j) + 0.5); 1.0 is a plain copy. On success
// the image's size is (w, h), its buffer holds the pixels packed, 16-bit
// samples little-endian whatever the file's order; its buffer is reused
// when it holds enough bytes, else replaced by a new large block. Returns
// 1, or 0 when: the file is missing or cannot be opened; its header is not
// one io_query_image accepts; the image's depth differs from the file's;
// the file is shorter than its header says; w or h is below 1 or above
// 32,767; a source row or column falls outside the file; a row cannot be
// read whole; memory runs out. The image stays the caller's on every path.
int io_read_tvximage(const char* path, ND_IMAGE image, const ND_RECT* rect, double decimation);

// io_create_image: a new grey toolkit image of size and bits (8: model 3,
// 16: model 4; kind 1) with a zero-filled pixel buffer of size x bits / 8
// bytes from kx_huge_alloc_msg attached. Null when bits is not 8 or 16, a
// side is negative or above 32,767, or the buffer cannot be allocated.
ND_IMAGE io_create_image(IO_SIZE size, int bits);

// io_load_image: makes the native image at path the working image of the
// display record image: res_factor 1.0, view origin 0, view and image size
// the file's; memory_image (any previous one released) the whole file,
// reduced to 8 bits when it holds 16: the high byte for image_device 7 or
// 20, else (v - min) x 256 / (max - min + 1) clamped to 255 (a flat image
// becomes 0); its palette from the current colour map (ih_cmap_load); and
// zoom_image takes memory_image's attributes and palette. 0 on success;
// -1 when the header is refused (the record is then untouched), or when the
// image cannot be made or read or the 8-bit buffer cannot be allocated (the
// record is then left without a working image: memory_image null).
// file_width and file_height are the caller's to set. A replace of the
// image and its ".tvi" that a kill interrupted is settled first, and one
// running in another process waited for (io_pair_ready): an image whose
// change cannot be settled is not read (-1, the record untouched; its
// mark is io_pair_left(path)). The first load in a folder (since the
// program started, or io_load_sweep_again), and one that settled a mark,
// also deletes what writes cut off left in the folder
// (io_temp_sweep_beside).
int io_load_image(IH_IMAGE* image, int image_device, const char* path);

// io_load_sweep_again: the next load in each folder sweeps it again (an
// unattended run calls it as it starts).
void io_load_sweep_again();
