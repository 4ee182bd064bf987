// import_util.h - what the import tests share: fixtures made by the
// scripts in tests/imagefiles/data, the samples an independent reader
// decoded from them, and the native images the imports write.
#pragma once

#include "imagefiles/io_head.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// make_fixtures: runs data/<script> into folder with its extra arguments;
// false (with the command in *cmd) when it fails.
bool make_fixtures(const std::string& script, const std::string& folder, const std::string& args,
                   std::string* cmd);

// open_resources: the test application and the program's resource file;
// false when the file cannot be opened.
bool open_resources();

// MANIFEST: a fixture script's manifest: the numbers on each "ok NAME ..."
// line by name, and the names of the "bad NAME ..." lines in order.
struct MANIFEST {
    std::map<std::string, std::vector<int>> ok;
    std::vector<std::string> bad;
};
MANIFEST read_manifest(const std::string& folder);

// SAMPLES: an independent reader's decoding of a file: height x width
// pixels of spp samples of bytes bytes each (little-endian in the file).
struct SAMPLES {
    int height = 0, width = 0, spp = 0, bytes = 0;
    std::vector<uint32_t> v; // height x width x spp, rows top-down
    uint32_t at(int y, int x, int s) const { return v[((size_t)y * width + x) * spp + s]; }
};
// read_samples: the raw samples file path of that shape.
SAMPLES read_samples(const std::string& path, int height, int width, int spp, int bytes);

// channel_values: the value of every pixel of s taken as the importers
// take it: the first sample of a grey pixel; of a colour pixel (samples a,
// b, c in the order the file stores them) channel 1..3 the sample a, b or
// c, channel 4 (5 a + 2 b + c) >> 3. With invert, each value v becomes
// full - v.
std::vector<uint32_t> channel_values(const SAMPLES& s, int channel, bool invert, uint32_t full);

// TVX: a native image file as written: its header fields and pixels.
struct TVX {
    bool ok = false; // the file exists and is exactly 12 + w x h x depth bytes
    std::string format;
    int depth = 0, width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
TVX read_tvx(const std::string& path);

// numpy_reads: an independent reader (numpy, at offset 12) finds in the
// native image at path width x height samples of bytes bytes equal to
// expect. Empty when it does, else what it says.
std::string numpy_reads(const std::string& path, int width, int height, int bytes,
                        const std::vector<uint32_t>& expect);

// TVI: what the ".tvi" beside a native image holds: its header and lookup.
struct TVI {
    bool has_info = false, has_lookup = false;
    IMG_INFO info{};
    int interp_type = -1, dig_val_range = -1;
    std::vector<int32_t> dig_values;
    std::vector<double> wedge_values;
};
// read_tvi: the ".tvi" of the native image tvx, read by the program's reader.
TVI read_tvi(const std::string& tvx);
// read_info: the header of that ".tvi" into *out; false when it has none.
bool read_info(const std::string& tvx, IMG_INFO* out);
// default_lookup: the ".tvi" holds the lookup of images without a
// calibration: interpolation 0, range 255, 0 -> 0.0 and 255 -> 2.3. Empty
// when it does, else what differs.
std::string default_lookup(const TVI& t);
// written_as: the native image tvx is width x height pixels of depth bytes
// equal to want (by its bytes, and read by numpy), and its ".tvi" header
// says so: size, bytes, device and value range. Empty when all holds, else
// the first thing that differs.
std::string written_as(const std::string& tvx, int depth, int width, int height,
                       const std::vector<uint32_t>& want, int device);
