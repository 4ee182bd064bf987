// twain_util.h - what the TWAIN wrapper's tests share: an independent
// reader of the bitmaps it hands out (written from the bitmap layout, not
// from the wrapper), the scanimage oracle with its PNM reader, and device
// options set by name through the scanner library itself.
#pragma once

#include "platform/twain/eztw_sane.h"
#include "platform/win/win_global.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// IMAGE: pixels as samples, rows top first; colour samples in red, green,
// blue order.
struct IMAGE {
    int width = 0, height = 0, channels = 0, maxval = 0;
    std::vector<uint16_t> samples; // width x height x channels
    bool operator==(const IMAGE&) const = default;
};

// BITMAP: what a bitmap holds, as its layout says.
struct BITMAP {
    int32_t width, height; // height as stored (negative: top-down)
    int bits, palette;     // bits per pixel, colour table entries
    int32_t x_ppm, y_ppm;
    IMAGE image;
};

// read_bitmap: the bitmap in dib, or false when its block does not hold
// what its header says.
bool read_bitmap(WIN_HGLOBAL dib, BITMAP* out);

// read_pnm: a P5 or P6 file of scanimage: 16-bit samples big-endian. The
// data may hold longer lines than the header's width (scanimage writes
// whole device lines when pixels are lost at their ends): the line length
// is then taken from the data and the first width pixels of each kept.
bool read_pnm(const std::string& bytes, IMAGE* out);

// scanimage: the PNM image scanimage gives for args (the test
// configuration's test:0), or "" when it failed.
std::string scanimage(const std::string& args);

// flipped: the image upside down; swapped: red and blue exchanged.
IMAGE flipped(const IMAGE& im);
IMAGE swapped(const IMAGE& im);

// set_device_option: sets option name of the device behind handle to
// value (text for a text option, else a number, "yes"/"no" for a switch),
// through the scanner library's own calls. SANE_STATUS_GOOD when set.
SANE_Status set_device_option(SANE_Handle handle, const std::string& name,
                              const std::string& value);
