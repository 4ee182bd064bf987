// io_tiff.h - TIFF import: the system's own reader of the TIFF 6.0 subset
// that gel scanners, cameras and common programs write, turning a file
// into a native image file (io_tvx.h) with its image-information file.
//
// Read: the first IFD; grey (WhiteIsZero, BlackIsZero), palette (indices
// taken as grey values) and RGB (one channel, or the three combined) with
// 8- or 16-bit unsigned samples, extra samples ignored; strips,
// uncompressed or LZW (io_lzw.h) with or without the horizontal predictor;
// either byte order; the private tags 33445 (GEL file type) and 33446 (GEL
// pixel scale). Refused with an alert: other compressions, other sample
// widths and formats, planar configuration 2, tiles, CMYK and YCbCr, and
// sizes of 0 or above 32,767 pixels.
//
// The native image holds 0 for white: BlackIsZero, palette and RGB values
// v are stored as max - v; WhiteIsZero values as they are.
//
// An import is io_tiff_check, then io_tiff_convert on the same file; the
// check keeps the photometric interpretation, the channel, the sample
// width and the samples per pixel for the conversion. One import at a
// time (GUI thread).
#pragma once

#include <cstddef>
#include <cstdint>

// TIFF_RESULT: the results of io_tiff_convert other than 0.
enum TIFF_RESULT {
    TIFF_OK = 0,
    TIFF_OPEN_FAILED = 17,  // the TIFF or the native image cannot be opened
    TIFF_BAD_FILE = 19,     // the header or the strips cannot be read, or hold too little
    TIFF_WRITE_FAILED = 20, // the native image or its ".tvi" cannot be written
    TIFF_BAD_COMPRESSION = 78,
    TIFF_BAD_LZW = 80, // an LZW strip does not decode to the rows it must hold
};

// io_tiff_check: reads the header and first IFD of the TIFF at path and
// decides whether it can be imported. *colour becomes 4 and *bIsColor 0;
// for an RGB file *bIsColor becomes 1 and *colour the channel: iUseColor
// when it is not 0, else the answer of the channel prompt
// (io_tiff_set_prompts).
// 1 when the file can be imported; 0 when it cannot be opened or is
// refused (an alert says why), or when the user cancelled the channel
// question (then *colour is 0). The file is closed on return.
int io_tiff_check(const char* path, int* bIsColor, int* colour, int iUseColor);

// io_tiff_check_tiff_header: the check of io_tiff_check on the file it
// opened; same outputs and result.
int io_tiff_check_tiff_header(int* bIsColor, int* colour, int iUseColor);

// io_tiff_convert: converts the TIFF checked last into the native image
// data_file_name and its ".tvi" (header with device 6, and the two-point
// lookup from the smallest to the largest value, of interpolation type
// interp_mode unless the file's GEL tag sets it). *res_flag is 1 when the
// file (or the user, asked through the resolution prompt when the file has
// none) gave a resolution in both directions. An existing native image or
// ".tvi" of that name is replaced only when both new files are whole.
// TIFF_OK, or a TIFF_RESULT, or -1 (strip layout refused).
int io_tiff_convert(const char* tiff_file_name, const char* data_file_name, int* res_flag,
                    int interp_mode);

// io_tiff_decompress: decodes one strip of in_len bytes into out (out_len
// bytes) by the compression of the file being converted: 1 copies
// min(in_len, out_len) bytes; 5 decodes LZW. *produced (when given)
// receives the bytes written. 0; 80 when the LZW data is bad; 78 for any
// other compression.
int io_tiff_decompress(size_t in_len, size_t out_len, const uint8_t* in, uint8_t* out,
                       size_t* produced = nullptr);

// io_tiff_pixel_size: the pixel size of resolution r (pixels per unit;
// unit 2 inch, 3 centimetre) in the form of IMG_INFO: millimetres =
// *res x 10^*scale, by io_resolution_pixel_size. 0.1 mm (10000 and -5)
// when r is not above 0 or the unit is neither 2 nor 3. 300 dpi gives 8466
// and -5.
void io_tiff_pixel_size(double r, int unit, int32_t* res, int32_t* scale);

// io_tiff_resolution_preset: what the conversion does with a file that
// carries no resolution: 0 (the start) asks the user through the
// resolution prompt (io_tiff_set_prompts); a dpi above 0 takes that dpi in
// both directions; below 0 keeps the default pixel size. For unattended
// runs and tests. Returns the previous setting.
double io_tiff_resolution_preset(double dpi);

// IO_TIFF_PROMPTS: the two questions an import may have to ask the user.
// The reader has no windows of its own: the import command installs its
// dialogs here.
//   resolution: for a width x height file without a resolution, proposing
//     *def dpi: sets *x_dpi and *y_dpi; a value left at 0 keeps the
//     default pixel size in that direction.
//   channel: which channel of an RGB file to import: 1, 2, 3 the first,
//     second, third colour, 4 the three combined, 0 cancelled.
struct IO_TIFF_PROMPTS {
    void (*resolution)(double* x_dpi, double* y_dpi, int width, int height, int* def);
    int (*channel)();
};
// io_tiff_set_prompts: the questions the next imports ask; returns those
// installed before. With a member null nobody is asked: a file without a
// resolution gets the default pixel size, and an RGB file checked without
// a channel (iUseColor 0) is refused as if the question was cancelled.
IO_TIFF_PROMPTS io_tiff_set_prompts(IO_TIFF_PROMPTS prompts);
