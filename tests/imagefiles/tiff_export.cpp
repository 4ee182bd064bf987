// TIFF export: native images written byte by byte here are exported, and
// the files are read back by tifffile (tests/imagefiles/tiff_readback.py)
// and checked by libtiff's tiffinfo: entries, offsets, rationals, the
// samples against a plain computation of the mapping, the colour map
// against the display palette. A failed export keeps the file it was to
// replace and leaves no temporary file.

#include "display/ih_cmap.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_tiffw.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace {

// write_tvx: a little-endian native image of w x h values (bytes 1 or 2),
// v repeated over the rows
void write_tvx(const std::string& path, int w, int h, int bytes, const std::vector<uint32_t>& v) {
    std::string b = {'I', 'I', (char)bytes, 0};
    for (uint32_t n : {(uint32_t)w, (uint32_t)h})
        for (int i = 0; i < 4; i++)
            b += (char)((n >> (8 * i)) & 0xFF);
    for (size_t i = 0; i < (size_t)w * (size_t)h; i++) {
        uint32_t x = v[i % v.size()];
        b += (char)(x & 0xFF);
        if (bytes == 2) b += (char)(x >> 8);
    }
    write_file(path, b);
}

IMG_INFO info_of(int w, int h, int bytes, int32_t min, int32_t max) {
    IMG_INFO i{};
    i.width = w;
    i.height = h;
    i.bytes = bytes;
    i.x_resolution = i.y_resolution = 2; // 2 mm pixels
    i.min_value = min;
    i.max_value = max;
    return i;
}

// the file as tifffile sees it
struct Readback {
    std::map<int, std::vector<uint32_t>> tag; // code -> type, count, value/offset
    uint32_t xres[2] = {}, yres[2] = {};
    int height = 0, width = 0, bits = 0, pages = 0;
    std::vector<uint32_t> pixels;
    std::vector<uint16_t> cmap;
};

bool read_back(const std::string& tif, Readback* r, std::string* why) {
    std::string root = tif + ".rb";
    std::string cmd = "/usr/bin/python3 " TARVEX_SOURCE_DIR "/tests/imagefiles/tiff_readback.py '" +
                      tif + "' '" + root + "'";
    if (std::system(cmd.c_str()) != 0) {
        *why = "tifffile refused " + tif;
        return false;
    }
    std::ifstream f(root + ".tags");
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string k;
        in >> k;
        if (k == "xres")
            in >> r->xres[0] >> r->xres[1];
        else if (k == "yres")
            in >> r->yres[0] >> r->yres[1];
        else if (k == "shape")
            in >> r->height >> r->width >> r->bits;
        else if (k == "pages")
            in >> r->pages;
        else {
            std::vector<uint32_t> e(3);
            in >> e[0] >> e[1] >> e[2];
            r->tag[std::stoi(k)] = e;
        }
    }
    std::string px = read_file(root + ".pixels");
    int step = r->bits == 16 ? 2 : 1;
    for (size_t i = 0; i + step <= px.size(); i += step)
        r->pixels.push_back((unsigned char)px[i] | (step == 2 ? (unsigned char)px[i + 1] << 8 : 0));
    if (std::filesystem::exists(root + ".cmap")) {
        std::string m = read_file(root + ".cmap");
        for (size_t i = 0; i + 1 < m.size(); i += 2)
            r->cmap.push_back((uint16_t)((unsigned char)m[i] | (unsigned char)m[i + 1] << 8));
    }
    return true;
}

// tiffinfo_complaints: what libtiff says on stderr while reading every strip
std::string tiffinfo_complaints(const std::string& tif) {
    std::string cmd = "tiffinfo -D '" + tif + "' 2>&1 >/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    if (p) pclose(p);
    return out;
}

std::vector<std::string> folder_names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// a case of the export table: the image, the code, and what the file holds
struct Case {
    const char* name;
    int w, h, bytes;
    std::vector<uint32_t> values; // repeated over the image
    int32_t min, max, flags;
    int code;
    int bits; // BitsPerSample written
    std::vector<uint32_t> (*expect)(const Case&, const std::vector<uint32_t>&);
};

std::vector<uint32_t> same(const Case&, const std::vector<uint32_t>& v) {
    return v;
}
std::vector<uint32_t> no_65535(const Case&, const std::vector<uint32_t>& v) {
    std::vector<uint32_t> o(v);
    for (uint32_t& x : o)
        x = x == 65535 ? 65534 : x;
    return o;
}
// 16 to 8 bits over [lo, hi], values clamped into the range first
std::vector<uint32_t> to8(uint32_t lo, uint32_t hi, const std::vector<uint32_t>& v) {
    std::vector<uint32_t> o;
    for (uint32_t x : v) {
        uint32_t c = std::clamp(x, lo, hi);
        o.push_back((uint32_t)(((uint64_t)(c - lo) * 65536 / (hi - lo + 1)) >> 8));
    }
    return o;
}
std::vector<uint32_t> stored_range(const Case& c, const std::vector<uint32_t>& v) {
    return to8((uint32_t)c.min, (uint32_t)c.max, v);
}
std::vector<uint32_t> scanned_range(const Case&, const std::vector<uint32_t>& v) {
    return to8(*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()), v);
}

const Case kCases[] = {
    {"g8", 5, 3, 1, {0, 1, 127, 128, 254, 255, 77}, 0, 255, 0, IO_EXPORT_GREY8, 8, same},
    {"g8_code3_stays_8", 5, 3, 1, {0, 9, 200, 255}, 0, 255, 0, IO_EXPORT_GREY16, 8, same},
    {"g8_auto", 3, 2, 1, {3, 250}, 0, 255, 0, IO_EXPORT_AUTO, 8, same},
    {"g16",
     3,
     3,
     2,
     {0, 1, 32767, 32768, 65534, 65535, 40000},
     0,
     65535,
     0,
     IO_EXPORT_GREY16,
     16,
     no_65535},
    {"g16_auto", 3, 2, 2, {65535, 7, 300}, 0, 65535, 0, IO_EXPORT_AUTO, 16, no_65535},
    // stored range 1,000..1,999 with values outside it (a stale range)
    {"g16_to8_stored",
     7,
     2,
     2,
     {1000, 1999, 1500, 500, 2500, 1003, 1996},
     1000,
     1999,
     0,
     IO_EXPORT_GREY8,
     8,
     stored_range},
    // a cropped image's stored range is not trusted; a reversed one neither
    {"g16_to8_cropped",
     4,
     3,
     2,
     {300, 40000, 65535, 1234, 9999},
     0,
     10,
     IMG_CROPPED,
     IO_EXPORT_GREY8,
     8,
     scanned_range},
    {"g16_to8_reversed",
     4,
     3,
     2,
     {300, 40000, 1234, 9999},
     5000,
     10,
     0,
     IO_EXPORT_GREY8,
     8,
     scanned_range},
    // more rows than one reading chunk
    {"g16_to8_chunks",
     3,
     1030,
     2,
     {100, 200, 50000, 7, 65535},
     0,
     0,
     IMG_MEDIAN_FILTERED,
     9,
     8,
     scanned_range},
    {"one_row", 5, 1, 2, {10, 20, 30}, 10, 30, 0, IO_EXPORT_GREY8, 8, stored_range},
    {"palette8", 4, 3, 1, {0, 1, 2, 3, 4, 100, 255}, 0, 255, 0, IO_EXPORT_PALETTE, 8, same},
    {"palette16", 4, 3, 2, {100, 900, 60000}, 100, 60000, 0, IO_EXPORT_PALETTE, 8, stored_range},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class TiffExport : public ::testing::TestWithParam<Case> {
  public:
    TempDir dir;
};

TEST_P(TiffExport, ReadsBackAsWritten) {
    const Case& c = GetParam();
    std::vector<uint32_t> v;
    for (int i = 0; i < c.w * c.h; i++)
        v.push_back(c.values[(size_t)i % c.values.size()]);
    std::string tvx = dir.file("img.tvx"), tif = dir.file("out.tif");
    write_tvx(tvx, c.w, c.h, c.bytes, v);
    IMG_INFO info = info_of(c.w, c.h, c.bytes, c.min, c.max);
    info.flags = c.flags;
    ih_cmap_set(nullptr, CMAP_HEAT, 50, 100); // a colourful map
    ASSERT_EQ(io_export_save(tvx.c_str(), tif.c_str(), &info, 1, c.code, 100), IO_EXPORT_TIFF);
    ih_cmap_set(nullptr, CMAP_GREY, 50, 100);

    Readback r;
    std::string why;
    ASSERT_TRUE(read_back(tif, &r, &why)) << why;
    EXPECT_EQ(tiffinfo_complaints(tif), "");
    const bool palette = c.code == IO_EXPORT_PALETTE;
    const uint32_t N = palette ? 13 : 12, D = palette ? 186 : 174;
    const uint32_t R = (uint32_t)c.w * (c.bits / 8), n = (uint32_t)c.h;
    EXPECT_EQ(r.pages, 1);
    EXPECT_EQ(r.width, c.w);
    EXPECT_EQ(r.height, c.h);
    EXPECT_EQ(r.bits, c.bits);
    // code -> type, count, value or offset, in the order written
    std::map<int, std::vector<uint32_t>> want = {
        {254, {4, 1, 0}},
        {256, {4, 1, (uint32_t)c.w}},
        {257, {4, 1, n}},
        {258, {3, 1, (uint32_t)c.bits}},
        {259, {3, 1, 1}},
        {262, {3, 1, palette ? 3u : 0u}},
        {273, {4, n, n == 1 ? D : D + n * R}},
        {278, {4, 1, 1}},
        {279, {4, n, n == 1 ? R : D + n * R + 4 * n}},
        {282, {5, 1, 14 + 12 * N}},
        {283, {5, 1, 22 + 12 * N}},
        {296, {3, 1, 3}},
    };
    if (palette) want[320] = {3, 768, D + n * R + 8 * n};
    EXPECT_EQ(r.tag, want);
    EXPECT_EQ(r.xres[0], 5000u);
    EXPECT_EQ(r.xres[1], 1000u);
    EXPECT_EQ(r.yres[0], 5000u);
    EXPECT_EQ(r.pixels, c.expect(c, v));

    // the strip arrays sit where the entries say, one strip per row
    std::string bytes = read_file(tif);
    ASSERT_EQ(bytes.size(), D + n * R + 8 * n + (palette ? 1536u : 0u));
    auto u32 = [&](size_t at) {
        uint32_t x = 0;
        for (int i = 3; i >= 0; i--)
            x = (x << 8) | (unsigned char)bytes[at + (size_t)i];
        return x;
    };
    for (uint32_t i = 0; i < n; i++) {
        EXPECT_EQ(u32(D + n * R + 4 * i), D + i * R);
        EXPECT_EQ(u32(D + n * R + 4 * n + 4 * i), R);
    }

    if (palette) {
        // entry v is the display's colour of index v at 8 bits a component
        ih_cmap_set(nullptr, CMAP_HEAT, 50, 100);
        ASSERT_EQ(r.cmap.size(), 768u);
        for (int k = 0; k < 256; k++) {
            RGB16 col;
            ih_cmap_rgb(&col, k);
            EXPECT_EQ(r.cmap[k], (col.red >> 8) * 257) << k;
            EXPECT_EQ(r.cmap[256 + k], (col.green >> 8) * 257) << k;
            EXPECT_EQ(r.cmap[512 + k], (col.blue >> 8) * 257) << k;
        }
        ih_cmap_set(nullptr, CMAP_GREY, 50, 100);
        // not one colour spread over four entries
        std::set<std::vector<uint16_t>> first4;
        for (int k = 0; k < 4; k++)
            first4.insert({r.cmap[k], r.cmap[256 + k], r.cmap[512 + k]});
        EXPECT_EQ(first4.size(), 4u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TiffExport, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(TiffExportResolution, RationalsAndUnit) {
    struct {
        int32_t xres, xscale, yres, yscale;
        uint32_t xnum, xden, ynum, yden, unit;
    } const cases[] = {
        {2, 0, 2, 0, 5000, 1000, 5000, 1000, 3},
        {847, -4, 1, -1, 118063, 1000, 100000, 1000, 3}, // 0.0847 mm, 0.1 mm
        {3, -3, 7, 0, 3333333, 1000, 1428, 1000, 3},
        {0, 0, 2, 0, 1, 1, 1, 1, 1},   // no pixel size
        {2, 0, -5, 0, 1, 1, 1, 1, 1},  // a negative one
        {1, -10, 2, 0, 1, 1, 1, 1, 1}, // beyond 32 bits
        {2, 5, 2, 0, 1, 1, 1, 1, 1},   // below one pixel a centimetre
    };
    TempDir dir;
    std::string tvx = dir.file("img.tvx"), tif = dir.file("out.tif");
    write_tvx(tvx, 2, 2, 1, {1, 2, 3, 4});
    for (const auto& c : cases) {
        IMG_INFO info = info_of(2, 2, 1, 0, 255);
        info.x_resolution = c.xres;
        info.x_scale = c.xscale;
        info.y_resolution = c.yres;
        info.y_scale = c.yscale;
        ASSERT_EQ(io_export_save(tvx.c_str(), tif.c_str(), &info, 1, IO_EXPORT_GREY8, 100), 0);
        Readback r;
        std::string why;
        ASSERT_TRUE(read_back(tif, &r, &why)) << why;
        SCOPED_TRACE(std::to_string(c.xres) + "e" + std::to_string(c.xscale));
        EXPECT_EQ(r.xres[0], c.xnum);
        EXPECT_EQ(r.xres[1], c.xden);
        EXPECT_EQ(r.yres[0], c.ynum);
        EXPECT_EQ(r.yres[1], c.yden);
        EXPECT_EQ(r.tag[296][2], c.unit);
        EXPECT_EQ(tiffinfo_complaints(tif), "");
    }
}

int s_prompt_code = 0, s_prompt_answer = 0, s_prompt_type = 0;
int prompt(int type, int* code, int* quality) {
    s_prompt_type = type;
    *code = s_prompt_code;
    *quality = 90;
    return s_prompt_answer;
}

// the results that write nothing, and the question's answers
TEST(TiffExportResults, RefusalsWriteNothing) {
    TempDir dir;
    std::string tvx = dir.file("img.tvx"), tif = dir.file("out.tif");
    write_tvx(tvx, 3, 2, 2, {1, 2, 3, 4, 5, 6});
    IMG_INFO info = info_of(3, 2, 2, 1, 6);
    IMG_INFO wrong = info_of(4, 2, 2, 1, 6);
    EXPECT_EQ(io_export_save(dir.file("none.tvx").c_str(), tif.c_str(), &info, 1, 2, 100),
              IO_EXPORT_NO_IMAGE);
    EXPECT_EQ(io_export_save(tvx.c_str(), tif.c_str(), &wrong, 1, 2, 100), IO_EXPORT_NO_IMAGE);
    EXPECT_EQ(io_export_save(tvx.c_str(), tif.c_str(), &info, 1, IO_EXPORT_NONE, 100),
              IO_EXPORT_NO_IMAGE);
    // asking without a question installed counts as cancelled
    EXPECT_EQ(io_export_save(tvx.c_str(), tif.c_str(), &info, 0, 2, 100), IO_EXPORT_CANCELLED);
    IO_EXPORT_PROMPT old = io_export_set_prompt(prompt);
    s_prompt_answer = 0;
    EXPECT_EQ(io_export_save(tvx.c_str(), tif.c_str(), &info, 0, 2, 100), IO_EXPORT_CANCELLED);
    EXPECT_EQ(s_prompt_type, 3);
    s_prompt_answer = 1;
    s_prompt_code = IO_EXPORT_NONE;
    EXPECT_EQ(io_export_save(tvx.c_str(), tif.c_str(), &info, 0, 2, 100), IO_EXPORT_NO_IMAGE);
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"img.tvx"});
    // the question's code wins over the argument's
    s_prompt_code = IO_EXPORT_GREY16;
    EXPECT_EQ(io_export_save(tvx.c_str(), tif.c_str(), &info, 0, IO_EXPORT_GREY8, 100),
              IO_EXPORT_TIFF);
    io_export_set_prompt(old);
    Readback r;
    std::string why;
    ASSERT_TRUE(read_back(tif, &r, &why)) << why;
    EXPECT_EQ(r.bits, 16);
}

// a failed export keeps what was at the destination and leaves no
// temporary file
TEST(TiffExportResults, FailureKeepsTheOldFile) {
    TempDir dir;
    std::string tvx = dir.file("img.tvx"), tif = dir.file("out.tif");
    write_file(tif, "the user's old file");
    // a header promising more rows than the file holds: the rows run out
    // after the header and some rows were written
    write_tvx(tvx, 3, 2000, 2, {1, 2, 3});
    std::string whole = read_file(tvx);
    write_file(tvx, whole.substr(0, whole.size() - 100));
    IMG_INFO info = info_of(3, 2000, 2, 1, 3);
    for (int code : {IO_EXPORT_GREY8, IO_EXPORT_GREY16, IO_EXPORT_PALETTE}) {
        EXPECT_EQ(io_export_save(tvx.c_str(), tif.c_str(), &info, 1, code, 100),
                  IO_EXPORT_TIFF_FAILED)
            << code;
        EXPECT_EQ(read_file(tif), "the user's old file");
        EXPECT_EQ(folder_names(dir.path()), (std::vector<std::string>{"img.tvx", "out.tif"}));
    }
    // a stale range needs a scan, which fails the same way
    info.flags = IMG_EQUALIZED;
    EXPECT_EQ(io_export_save(tvx.c_str(), tif.c_str(), &info, 1, IO_EXPORT_GREY8, 100),
              IO_EXPORT_TIFF_FAILED);
    EXPECT_EQ(read_file(tif), "the user's old file");

    // a folder that does not exist, and a folder in the file's place
    write_tvx(tvx, 3, 2, 1, {1, 2, 3});
    info = info_of(3, 2, 1, 0, 255);
    EXPECT_EQ(io_export_save(tvx.c_str(), dir.file("none/out.tif").c_str(), &info, 1, 2, 100),
              IO_EXPORT_TIFF_FAILED);
    std::filesystem::create_directory(dir.file("taken"));
    write_file(dir.file("taken/inside"), "x");
    EXPECT_EQ(io_export_save(tvx.c_str(), dir.file("taken").c_str(), &info, 1, 2, 100),
              IO_EXPORT_TIFF_FAILED);
    EXPECT_EQ(read_file(dir.file("taken/inside")), "x");
    // the same image exports where it may
    EXPECT_EQ(io_export_save(tvx.c_str(), tif.c_str(), &info, 1, 2, 100), IO_EXPORT_TIFF);
    EXPECT_NE(read_file(tif), "the user's old file");
    EXPECT_EQ(folder_names(dir.path()), (std::vector<std::string>{"img.tvx", "out.tif", "taken"}));
}

} // namespace

// code 4 hands the image to the JPEG writer and reports its outcome
TEST(TiffExportResults, JpegThroughTheJpegWriter) {
    TempDir dir;
    std::string tvx = dir.file("img.tvx"), jpg = dir.file("out.jpg");
    write_tvx(tvx, 9, 5, 1, {0, 60, 120, 180, 240});
    IMG_INFO info = info_of(9, 5, 1, 0, 255);
    ASSERT_EQ(io_export_save(tvx.c_str(), jpg.c_str(), &info, 1, IO_EXPORT_JPEG_Q, 90),
              IO_EXPORT_JPEG);
    EXPECT_EQ(read_file(jpg).substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(io_export_save(tvx.c_str(), dir.file("none/out.jpg").c_str(), &info, 1,
                             IO_EXPORT_JPEG_Q, 90),
              IO_EXPORT_JPEG_FAILED);
}
