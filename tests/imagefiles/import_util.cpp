// import_util.cpp - helpers of the import tests (see import_util.h).

#include "tests/imagefiles/import_util.h"

#include "calibration/ih_luval.h"
#include "platform/toolkit/ndres.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_rdinf.h"
#include "tests/support/test_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

// These helpers let a test run a fixture script, load what it produced and check the native image
// an import wrote. The fixture side goes from the manifest to raw samples and then to one expected
// value per pixel. The checking side ends in written_as, which compares those values with the
// file's own bytes, then with what numpy reads, then with the header in the ".tvi". Checks that
// return a string give an empty one for success and otherwise a description of the mismatch, so a
// test can print it directly.
bool make_fixtures(const std::string& script, const std::string& folder, const std::string& args,
                   std::string* cmd) {
    *cmd = "/usr/bin/python3 " TARVEX_TEST_DATA "/" + script + " " + folder + " " + args;
    return std::system(cmd->c_str()) == 0;
}

bool open_resources() {
    test_app();
    return ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat") == 1;
}

// A folder without a readable manifest.txt gives an empty MANIFEST rather than an error, so
// callers should check that the names they expect are there.
MANIFEST read_manifest(const std::string& folder) {
    MANIFEST m;
    std::ifstream f(folder + "/manifest.txt");
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string kind, name;
        in >> kind >> name;
        std::vector<int> numbers;
        // Extraction stops at the first token that is not an integer: "ok a 3 4 x 5" stores {3,
        // 4}.
        for (int v; in >> v;)
            numbers.push_back(v);
        // A name listed twice keeps the numbers of its last line, while bad names are appended,
        // duplicates included. Lines of other kinds are ignored.
        if (kind == "ok") m.ok[name] = numbers;
        if (kind == "bad") m.bad.push_back(name);
    }
    return m;
}

std::vector<uint32_t> channel_values(const SAMPLES& s, int channel, bool invert, uint32_t full) {
    std::vector<uint32_t> out;
    out.reserve((size_t)s.height * s.width);
    for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++) {
            // Channel 0, or fewer than three samples per pixel, takes the first sample. For a, b,
            // c = 200, 100, 50, channel 4 gives (1000 + 200 + 50) >> 3 = 156, and inverting that
            // with full 255 gives 99.
            uint32_t v = s.spp < 3 || channel < 1 ? s.at(y, x, 0)
                         : channel == 4
                             ? (5 * s.at(y, x, 0) + 2 * s.at(y, x, 1) + s.at(y, x, 2)) >> 3
                             : s.at(y, x, channel - 1);
            out.push_back(invert ? full - v : v);
        }
    return out;
}

SAMPLES read_samples(const std::string& path, int height, int width, int spp, int bytes) {
    SAMPLES s;
    s.height = height;
    s.width = width;
    s.spp = spp;
    s.bytes = bytes;
    std::string raw = read_file(path);
    size_t n = (size_t)height * width * spp;
    // On a missing file or a wrong size the shape fields stay set but v is empty, so test v before
    // calling at().
    if (raw.size() != n * bytes) return s;
    s.v.resize(n);
    const auto* p = (const unsigned char*)raw.data();
    for (size_t i = 0; i < n; i++)
        s.v[i] = bytes == 2 ? (uint32_t)(p[2 * i] | p[2 * i + 1] << 8) : p[i];
    return s;
}

TVX read_tvx(const std::string& path) {
    TVX t;
    std::string b = read_file(path);
    if (b.size() < 12) return t;
    const auto* p = (const unsigned char*)b.data();
    auto u16 = [&](size_t o) { return (uint32_t)(p[o] | p[o + 1] << 8); };
    // The shift binds tighter than the |, so the second pair of bytes becomes the high half.
    auto u32 = [&](size_t o) { return u16(o) | u16(o + 2) << 16; };
    t.format = b.substr(0, 2);
    t.depth = (int)u16(2);
    t.width = (int)u32(4);
    t.height = (int)u32(8);
    size_t n = (size_t)t.width * t.height;
    // The length must match exactly: 10 x 4 pixels of depth 2 need 12 + 80 = 92 bytes. On a
    // mismatch ok stays false, though the header fields are already filled in.
    if (b.size() != 12 + n * t.depth) return t;
    t.pixels.resize(n);
    for (size_t i = 0; i < n; i++)
        t.pixels[i] = t.depth == 2 ? u16(12 + 2 * i) : p[12 + i];
    t.ok = true;
    return t;
}

// Writes expect to a scratch file beside the image and has python compare the two arrays, so the
// verdict does not rest on read_tvx. Both scratch files are removed before returning.
std::string numpy_reads(const std::string& path, int width, int height, int bytes,
                        const std::vector<uint32_t>& expect) {
    std::string want = path + ".want";
    std::string raw(expect.size() * bytes, '\0');
    for (size_t i = 0; i < expect.size(); i++) {
        raw[i * bytes] = (char)(expect[i] & 0xFF);
        if (bytes == 2) raw[i * bytes + 1] = (char)(expect[i] >> 8);
    }
    write_file(want, raw);
    std::string out = path + ".numpy";
    // This text is itself the snprintf format, so %%s and %%d reach python as %s and %d. The
    // python code uses single quotes only, because the shell argument is in double quotes. Errors
    // go to the same output file, so a traceback becomes the returned message.
    std::string cmd = "/usr/bin/python3 -c \"import numpy as np, sys\n"
                      "t = '<u%d'\n"
                      "a = np.fromfile('%s', dtype=t, offset=12).reshape(%d, %d)\n"
                      "b = np.fromfile('%s', dtype=t).reshape(%d, %d)\n"
                      "bad = np.argwhere(a != b)\n"
                      "print('same' if len(bad) == 0 else 'differ at %%s: %%d, not %%d' %% "
                      "(bad[0], a[tuple(bad[0])], b[tuple(bad[0])]))\" > %s 2>&1";
    char line[2048];
    // Height comes before width because numpy shapes are rows first.
    std::snprintf(line, sizeof line, cmd.c_str(), bytes, path.c_str(), height, width, want.c_str(),
                  height, width, out.c_str());
    int r = std::system(line);
    std::string said = read_file(out);
    std::remove(want.c_str());
    std::remove(out.c_str());
    if (r == 0 && said == "same\n") return "";
    return said.empty() ? std::string("numpy failed") : said;
}

TVI read_tvi(const std::string& tvx) {
    TVI t;
    ANALYSIS_ITEM** list = nullptr;
    int n = io_read_inf(tvx.c_str(), &list);
    for (int i = 0; i < n; i++) {
        if (!list[i] || !list[i]->analysis_ptr) continue;
        if (list[i]->analysis_type == AT_IMG_INFO) {
            // The header is copied by value and the lookup arrays element by element, so the
            // result stays valid once the item list is freed below.
            t.info = *(IMG_INFO*)list[i]->analysis_ptr;
            t.has_info = true;
        } else if (list[i]->analysis_type == AT_IMG_LOOKUP) {
            const auto* l = (const IMGINTINFO*)list[i]->analysis_ptr;
            t.has_lookup = true;
            t.interp_type = l->interp_type;
            t.dig_val_range = l->dig_val_range;
            for (int k = 0; k < l->wedge_count; k++) {
                t.dig_values.push_back(l->dig_values[k]);
                t.wedge_values.push_back(l->wedge_values[k]);
            }
        }
    }
    if (n > 0) io_free_item_list(list, n);
    return t;
}

// *out is overwritten even when the result is false; it then holds the zeroed default.
bool read_info(const std::string& tvx, IMG_INFO* out) {
    TVI t = read_tvi(tvx);
    *out = t.info;
    return t.has_info;
}

std::string default_lookup(const TVI& t) {
    if (!t.has_lookup) return "no lookup";
    if (t.interp_type != 0 || t.dig_val_range != 255) return "interpolation or range";
    if (t.dig_values != std::vector<int32_t>{0, 255}) return "digital values";
    // The doubles are compared exactly, without a tolerance.
    if (t.wedge_values != std::vector<double>{0.0, 2.3}) return "optical densities";
    return "";
}

// Checks run from the basic to the derived, so the message names the earliest cause.
std::string written_as(const std::string& tvx, int depth, int width, int height,
                       const std::vector<uint32_t>& want, int device) {
    TVX t = read_tvx(tvx);
    if (!t.ok) return "no native image of the size its header says";
    if (t.format != "II" || t.depth != depth || t.width != width || t.height != height)
        return "header " + t.format + " " + std::to_string(t.depth) + " " +
               std::to_string(t.width) + " x " + std::to_string(t.height);
    if (t.pixels != want) return "pixels differ";
    std::string numpy = numpy_reads(tvx, width, height, depth, want);
    if (!numpy.empty()) return "numpy: " + numpy;
    IMG_INFO info{};
    if (!read_info(tvx, &info)) return "no .tvi header";
    if (info.width != width || info.height != height || info.bytes != depth)
        return ".tvi size or bytes";
    if (info.device != device) return ".tvi device " + std::to_string(info.device);
    // The range must be that of the pixels present, not of the depth: pixels 3, 200, 17 need 3 and
    // 200, not 0 and 255.
    if (info.min_value != (int32_t)*std::min_element(want.begin(), want.end()) ||
        info.max_value != (int32_t)*std::max_element(want.begin(), want.end()))
        return ".tvi value range";
    return "";
}
