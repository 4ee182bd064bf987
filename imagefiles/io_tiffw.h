// io_tiffw.h - exporting a native image as a TIFF (or, through the JPEG
// writer, as a JPEG) file for other programs.
//
// The TIFF written is little-endian, uncompressed, one IFD, one row per
// strip: 8-bit or 16-bit grey with PhotometricInterpretation 0 (WhiteIsZero,
// so native values go out as they are stored), or 8-bit palette colour
// carrying the display colour map. The export replaces the destination only
// once the new file is whole: it is written under a temporary name in the
// destination's folder and renamed over it, so a failed export leaves the
// old file, and nothing partial, behind.
//
// File layout (all numbers little-endian). N is 12 entries, 13 with a colour
// map; D, the offset of the pixels, is 14 + 12N + 16 (174 or 186). R is the
// row length in bytes (width x 2 for 16-bit, else width); n the rows.
//
//   offset            width    content
//   0                 2        "II"
//   2                 u16      42
//   4                 u32      8, offset of the IFD
//   8                 u16      N
//   10                12 x N   entries, in the order of the table below
//   10 + 12N          u32      0 (no next IFD)
//   14 + 12N          8        XResolution: u32 numerator, u32 denominator
//   22 + 12N          8        YResolution: u32 numerator, u32 denominator
//   D                 n x R    pixel rows, top first
//   D + nR            4n       StripOffsets array (also when n is 1)
//   D + nR + 4n       4n       StripByteCounts array
//   D + nR + 8n       1536     ColorMap, 768 u16 (red, green, blue), if any
//
// Entry: u16 tag, u16 type, u32 count, u32 value or offset; a SHORT value
// sits in the low half (the first two bytes).
//
//   tag  name                       type      count  value
//   254  NewSubfileType             LONG      1      0
//   256  ImageWidth                 LONG      1      width
//   257  ImageLength                LONG      1      n
//   258  BitsPerSample              SHORT     1      8 or 16
//   259  Compression                SHORT     1      1
//   262  PhotometricInterpretation  SHORT     1      0 grey, 3 palette
//   273  StripOffsets               LONG      n      array offset; D when n is 1
//   278  RowsPerStrip               LONG      1      1
//   279  StripByteCounts            LONG      n      array offset; R when n is 1
//   282  XResolution                RATIONAL  1      14 + 12N
//   283  YResolution                RATIONAL  1      22 + 12N
//   296  ResolutionUnit             SHORT     1      3 (cm), 1 without a pixel size
//   320  ColorMap (palette only)    SHORT     768    D + nR + 8n
//
// One export at a time: the writer keeps its state in the module.
#pragma once

#include "imagefiles/io_head.h"
#include "platform/toolkit/ndtypes.h"

#include <cstdint>

struct ND_FILE;

// IO_EXPORT_RESULT: the results of io_export_save.
enum {
    IO_EXPORT_TIFF = 0,        // TIFF written
    IO_EXPORT_JPEG = 1,        // JPEG written
    IO_EXPORT_CANCELLED = 2,   // the user cancelled the format dialog
    IO_EXPORT_NO_IMAGE = 3,    // the native image cannot be opened, or no format
    IO_EXPORT_TIFF_FAILED = 4, // the TIFF could not be written (old file kept)
    IO_EXPORT_JPEG_FAILED = 5  // the JPEG could not be written
};

// IO_EXPORT_CODE: the save-as codes. Any other non-zero code writes 8-bit
// grey.
enum {
    IO_EXPORT_NONE = 0,
    IO_EXPORT_PALETTE = 1, // 8-bit palette colour TIFF, the display colours
    IO_EXPORT_GREY8 = 2,   // 8-bit grey TIFF
    IO_EXPORT_GREY16 = 3,  // 16-bit grey TIFF (8-bit grey for an 8-bit image)
    IO_EXPORT_JPEG_Q = 4,  // JPEG at the given quality
    IO_EXPORT_AUTO = 5     // grey TIFF of the image's own depth
};

// IO_EXPORT_PROMPT: the format question: type 2 for an 8-bit image, 3 for a
// 16-bit one; sets *code and *quality; 1 confirmed, 0 cancelled. The
// export has no window of its own: the command that exports installs the
// export dialog here.
typedef int (*IO_EXPORT_PROMPT)(int type, int* code, int* quality);
// io_export_set_prompt: the question the next exports ask; returns the one
// installed before. With none, an export that must ask counts as cancelled.
IO_EXPORT_PROMPT io_export_set_prompt(IO_EXPORT_PROMPT prompt);

// io_export_save: exports the native image img_path, described by *info,
// to tiff_name. Without bNoPrompt the code and quality come from the
// prompt; with it from the arguments. IO_EXPORT_RESULT. The image's size
// must be the one in its header (else IO_EXPORT_NO_IMAGE). Code 4 hands
// the image to io_jpeg_save. 16-bit values written as 8 bits are clamped
// to [min, max] and mapped ((v - min) x 65,536 / (max - min + 1)) >> 8, with
// the stored range unless the image's processing flags (median, equalized,
// cropped, histogram-equalized, decimated) make it stale, or it is not a
// range (max below min, outside 0..65,535): the image is then scanned. A
// 16-bit export writes 65,535 as 65,534. On any failure tiff_name is as
// it was and no temporary file is left.
int io_export_save(const char* img_path, const char* tiff_name, const IMG_INFO* info, int bNoPrompt,
                   int code, int quality);

// io_tiff_write_header: writes the header, the IFD, both resolutions, the
// strip arrays and the colour map of the export in progress into file and
// leaves it positioned at D. 1, or 0 when a write or a seek failed.
int io_tiff_write_header(ND_FILE* file);

// io_tiff_write_entry: writes one 12-byte IFD entry; a SHORT (type 3)
// value of count 1 goes in the low half. 1 when all 12 bytes were written.
int io_tiff_write_entry(int type, uint32_t count, ND_FILE* file, int tag, uint32_t value);

// io_tiff_rational: pixels per centimetre of a pixel res x 10^scale mm long,
// as *numerator / 1000, truncated: 10,000 x 10^-scale / res, computed
// exactly. 1 then; 0 with 1/1 when the size is not positive or the
// numerator would be 0 or not fit 32 bits (no meaningful resolution).
int io_tiff_rational(int32_t res, int32_t scale, uint32_t* numerator, uint32_t* denominator);

// io_tiff_get_tiff_cmap: the ColorMap of image's palette (as ih_cmap_load
// gives it): 768 u16, red then green then blue, entry v from palette entry
// v, each 8-bit component c as c x 257; entries past the palette are 0. A
// kx_alloc_msg block the caller frees with kx_free; null without memory.
uint16_t* io_tiff_get_tiff_cmap(ND_IMAGE image);

// io_export_minmax: the smallest and largest value of the native image
// img_path (*info gives its size), read 1,024 rows at a time. 1, or 0 when
// the image cannot be read (the outputs are then untouched).
int io_export_minmax(const IMG_INFO* info, const char* img_path, int32_t* min, int32_t* max);
