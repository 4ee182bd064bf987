// io_jpeg.h - JPEG import and export over libjpeg (the IJG interface;
// libjpeg-turbo), and the composite images that JPEG imports build during
// batch runs:
//
// - the strip composite: the strip images of one strip-reading job stacked
//   one below the other, each with 25 white rows above and 40 below
//   (io_jpeg_das_top_pad, io_jpeg_das_bottom_pad), into one tall native
//   image;
// - the NSF composites: the pixel-by-pixel average and maximum of the JPEG
//   images of an NSF folder, as two native images.
//
// Imported values are stored so that 0 is white: 255 - v, except for NSF
// images, which keep v. Colour JPEGs give one channel (1 red, 2 green, 3
// blue) or (5 R + 2 G + B) >> 3 (4). CMYK and YCCK files are refused, and
// so are files whose image data ends before their rows do.
//
// An import is io_jpeg_check, then io_jpeg_convert on the same file. The
// converter state (the composites, the library's error manager) exists
// once for the process; calls come from the GUI thread, one at a time.
#pragma once

#include "imagefiles/io_head.h"
#include "imagefiles/io_impinf.h"

#include <cstddef>
#include <cstdint>

// JPEG_RESULT: the results of io_jpeg_convert.
enum JPEG_RESULT {
    JPEG_OK = 0,
    JPEG_NO_MEMORY = 5,
    JPEG_UNREADABLE = 17,   // the JPEG cannot be read or the native file cannot be opened
    JPEG_WRITE_FAILED = 20, // a write failed, or a strip does not fit its composite
};

// IO_SPECIAL_JPG: the kinds of conversion (iSpecialJPG).
enum IO_SPECIAL_JPG {
    JPG_PLAIN = 0,     // a plain import
    JPG_STRIP = 1,     // a strip image of a strip (DAS) run: padded, added to the strip composite
    JPG_NSF_RUN = 2,   // an NSF image in a batch run: not complemented, added to the NSF composites
    JPG_NSF_ALONE = 3, // an NSF image outside a batch run: not complemented
};

// io_jpeg_check: reads the header of the JPEG at path. 1 with *num_colors
// the colour components (1 grey), the output size and the densities as the
// file stores them; 0 (after an alert for CMYK and YCCK files and sizes
// above 32,767) when the file is missing, unreadable or refused.
int io_jpeg_check(const char* path, int* num_colors, int* width, int* x_density, int* height,
                  int* y_density);

// io_jpeg_convert: converts the JPEG at path into the native image tvx
// (replaced only when the new image and its ".tvi" are whole): one byte per
// pixel; a colour file gives channel (1..4) when is_colour, its luminance
// otherwise. The densities are those io_jpeg_check gave; the file's density
// unit says what they are (1 dots per inch, 2 per centimetre; 0 or a
// density of 0: the default pixel size; an NSF image always gets the
// default pixel size, whatever its density). The ".tvi" holds the header
// (device 23) and the default lookup. For iSpecialJPG see IO_SPECIAL_JPG;
// an image is added to a composite only once it is decoded and written
// whole. JPEG_RESULT.
int io_jpeg_convert(const char* path, const char* tvx, int is_colour, int channel, int x_density,
                    int y_density, int iSpecialJPG);

// io_jpeg_write_info: the ".tvi" of tvx with *info and *lookup. 0, or 20
// after the container's alert naming the file.
int io_jpeg_write_info(const char* tvx, const IMG_INFO* info, const IO_NEW_LOOKUP* lookup);

// io_jpeg_save: writes the native image tvx as a grey JPEG of quality
// (1..100): each value v as 255 - v, 16-bit values by their high byte. 0
// written; 1 the library failed; -1 any other failure (the image cannot
// be read, memory, the JPEG cannot be created or put in place). The JPEG
// is written under a temporary name in jpeg's folder and renamed over jpeg
// only when whole: on any failure a file already at jpeg is as it was and
// no temporary file is left.
int io_jpeg_save(const char* tvx, const char* jpeg, const IMG_INFO* info, int quality);

// A composite is written as its root's ".tvx" and ".tvi" under temporary
// names beside them and put in place together, so an earlier composite of
// the same root stays whole until its replacement is; once the new image
// is in place the earlier one's analysis (".zo", ".cmt") is deleted, for
// the caller to write the new one. A composite that could not be written
// is said in an error alert naming its image (ui_msg 243).

// io_jpeg_dasinit: starts a strip composite of n strips under root (a path
// without extension). 1, or 0 when n < 1 or memory runs out.
int io_jpeg_dasinit(int n, const char* root);
// io_jpeg_dasfini: writes the strip composite (root + ".tvx" and ".tvi")
// and ends it. A composite whose write failed is held (in memory, until
// the next io_jpeg_dasinit) and written by the next call, so that a run
// can write it once the disk is freed. 1, or 0 when no strip composite is
// being built or held (also after it was written) or it holds no strip,
// or the write failed (alert).
int io_jpeg_dasfini();
// io_jpeg_das_unwritten: 1 while a finished strip composite that could not
// be written is held for io_jpeg_dasfini to write.
int io_jpeg_das_unwritten();
// io_jpeg_daspath: the image path (in path, of size bytes) of the strip
// composite that io_jpeg_dasfini wrote since the last io_jpeg_dasinit. 1,
// or 0 when it was not written (not yet, or the write failed) or the path
// does not fit.
int io_jpeg_daspath(char* path, size_t size);
// io_jpeg_das_target: the image path (in path, of size bytes) that the next
// io_jpeg_dasfini writes: the strip composite being built, or held since
// its write failed. 1, or 0 when that call writes nothing or the path does
// not fit; nothing is written here.
int io_jpeg_das_target(char* path, size_t size);

// io_jpeg_nsfinit: starts the NSF composites of width x height images under
// folder + name + "Avg" and "Max" (a "/" between them unless folder ends
// with one). 1, or 0 for a size out of 1..32,767 or no memory.
int io_jpeg_nsfinit(int width, int height, const char* name, const char* folder);
// io_jpeg_nsffini: writes the average (average 1) or the maximum (0) NSF
// composite with its value range, the default pixel size as it stands
// then (tik_get_default_res) and the default lookup; the composites end
// once both are written. A composite whose write failed is held (until the
// next io_jpeg_nsfinit) and written by the next call, so that a run can
// write it once the disk is freed. 1, or 0 when that composite is not being
// built (or was written already) or the write failed (alert).
int io_jpeg_nsffini(int average);
// io_jpeg_nsf_unwritten: 1 while an NSF composite that could not be
// written is held for io_jpeg_nsffini to write.
int io_jpeg_nsf_unwritten();
// io_jpeg_nsf_serial: the number of io_jpeg_nsfinit calls so far, which
// tells one run's NSF composites from the next one's.
int io_jpeg_nsf_serial();
// io_jpeg_nsfpath: the image path (in path, of size bytes) of the average
// (average 1) or the maximum (0) NSF composite that io_jpeg_nsffini wrote
// since the last io_jpeg_nsfinit. 1, or 0 when it was not written (not
// yet, or the write failed) or the path does not fit.
int io_jpeg_nsfpath(int average, char* path, size_t size);
// io_jpeg_nsf_target: the image path (in path, of size bytes) that the next
// io_jpeg_nsffini(average) writes: that composite being built, or held
// since its write failed. 1, or 0 when that call writes nothing or the path
// does not fit; nothing is written here.
int io_jpeg_nsf_target(int average, char* path, size_t size);

// io_jpeg_nocomposite: no composite is being built any more.
void io_jpeg_nocomposite();
// io_jpeg_composites_aside: with aside non-zero, no conversion adds to a
// composite (a picture of the user's own, imported while a run's
// composites wait to be written); the composites being built or held stay
// as they are, for io_jpeg_dasfini and io_jpeg_nsffini to write. With
// aside 0 conversions add again. Returns the setting before (0 or 1).
int io_jpeg_composites_aside(int aside);

// The white rows above and below each strip of a strip composite.
int io_jpeg_das_top_pad();    // 25
int io_jpeg_das_bottom_pad(); // 40

// io_jpeg_pixel_size: the pixel size of density d dots per inch in the form
// of IMG_INFO (mm = *mantissa x 10^*exponent), by io_resolution_pixel_size;
// the default pixel size when d is not above 0. 300 gives 8466 and -5.
void io_jpeg_pixel_size(double d, int32_t* mantissa, int32_t* exponent);
