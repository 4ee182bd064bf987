// io_jpeg.h - JPEG import and export, and the strip images they make: each
// strip image carries white rows above and below the strip.
#pragma once

// io_jpeg_das_top_pad: the white rows above each strip in strip images and
// in the strip composite (25).
int io_jpeg_das_top_pad();
