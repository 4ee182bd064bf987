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

struct ND_FILE;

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
