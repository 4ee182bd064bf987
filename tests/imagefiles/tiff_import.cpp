// TIFF import: a matrix of files written by libtiff's tools, tifffile and
// ImageMagick (tests/imagefiles/data/tiff_fixtures.py) imports into native
// images equal to what libtiff decodes from them, transformed as the table
// below says; numpy reads the images written; refused files give their
// alert and code; the resolution comes from the file, the resolution
// prompt or the default.

#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_tiff.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/imagefiles/import_util.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// How the native values follow from the decoded samples: the sample taken
// (grey: the first; RGB: channel 1..3, or 4 = (5 R + 2 G + B) >> 3), then
// stored as it is or inverted (max - v: 0 is white in a native image).
struct Expect {
    const char* name;
    int channel; // 0 for grey files (no channel question)
    bool invert;
};

const Expect kMatrix[] = {
    {"g8", 0, true},
    {"g16", 0, true},
    {"ga8", 0, true},
    {"g8_ii_strips", 0, true},
    {"g8_ii_lzw", 0, true},
    {"g8_ii_lzw2", 0, true},
    {"g8_ii_lzw_single", 0, true},
    {"g8_ii_single", 0, true},
    {"g8_mm_strips", 0, true},
    {"g8_mm_lzw", 0, true},
    {"g8_mm_lzw2", 0, true},
    {"g8_mm_lzw_single", 0, true},
    {"g8_mm_single", 0, true},
    {"g16_ii_strips", 0, true},
    {"g16_ii_lzw", 0, true},
    {"g16_ii_lzw2", 0, true},
    {"g16_ii_lzw_single", 0, true},
    {"g16_ii_single", 0, true},
    {"g16_mm_strips", 0, true},
    {"g16_mm_lzw", 0, true},
    {"g16_mm_lzw2", 0, true},
    {"g16_mm_lzw_single", 0, true},
    {"g16_mm_single", 0, true},
    {"g8_ii_lzw_white", 0, false},
    {"g16_mm_strips_white", 0, false},
    {"g8_nophoto", 0, true},
    {"g8_nores", 0, true},
    {"g8_xonly", 0, true},
    {"g8_lzw_rps65536", 0, true},
    {"pal8", 0, true},
    {"g8_photo9", 0, true},
    {"rgb8", 1, true},
    {"rgb8", 2, true},
    {"rgb8", 3, true},
    {"rgb8", 4, true},
    {"rgb16", 2, true},
    {"rgb16", 4, true},
    {"rgba8", 3, true},
    {"rgba8_mm_strips", 3, true},
    {"rgb8_mm_lzw2", 4, true},
    {"rgb16_ii_lzw2", 1, true},
};

std::vector<uint32_t> expected(const SAMPLES& s, const Expect& e) {
    return channel_values(s, e.channel, e.invert, s.bytes == 2 ? 65535 : 255);
}

class TiffImport : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(open_resources());
        ndtest_clear_alerts();
        io_tiff_resolution_preset(-1); // files without resolution: no dialog
    }
    void TearDown() override {
        io_tiff_resolution_preset(0);
        io_tiff_set_prompts(IO_TIFF_PROMPTS{nullptr, nullptr});
    }

    // import: check with the preset channel, then convert into out.
    int import(const std::string& tif, int channel, const std::string& out, int* check = nullptr) {
        int is_colour = -1, colour = -1, res = -1;
        int c = io_tiff_check(tif.c_str(), &is_colour, &colour, channel);
        if (check) *check = c;
        if (!c) return -100;
        return io_tiff_convert(tif.c_str(), out.c_str(), &res, 1);
    }
    TempDir dir;
};

// check_case: imports case e of the fixtures in folder and compares.
// Entry: a manifest line's numbers: height, width, samples, bytes.
struct Entry {
    int height, width, spp, bytes;
    explicit Entry(const std::vector<int>& v) : height(v[0]), width(v[1]), spp(v[2]), bytes(v[3]) {}
};

void check_case(TiffImport* t, const std::string& folder, const Entry& m, const Expect& e);

TEST_F(TiffImport, MatrixEqualsLibtiffDecoding) {
    std::string cmd;
    ASSERT_TRUE(make_fixtures("tiff_fixtures.py", dir.path(), "", &cmd)) << cmd;
    MANIFEST m = read_manifest(dir.path());
    std::set<std::string> covered;
    ndtest_answer_alert(1); // g8_photo9: the unknown photometric value is reported
    for (const Expect& e : kMatrix) {
        SCOPED_TRACE(std::string(e.name) + " channel " + std::to_string(e.channel));
        ASSERT_TRUE(m.ok.count(e.name));
        covered.insert(e.name);
        check_case(this, dir.path(), Entry(m.ok[e.name]), e);
    }
    EXPECT_EQ(ndtest_alerts().size(), 1u);
    for (const auto& [name, entry] : m.ok)
        EXPECT_TRUE(covered.count(name)) << name << " has no expected transformation";
}

TEST_F(TiffImport, LargeCameraImageAsImageMagickWritesIt) {
    std::string cmd;
    ASSERT_TRUE(make_fixtures("tiff_fixtures.py", dir.path(), "bigonly", &cmd)) << cmd;
    MANIFEST m = read_manifest(dir.path());
    ASSERT_TRUE(m.ok.count("big16_lzw"));
    check_case(this, dir.path(), Entry(m.ok["big16_lzw"]), {"big16_lzw", 0, true});
}

void check_case(TiffImport* t, const std::string& folder, const Entry& m, const Expect& e) {
    SAMPLES s = read_samples(folder + "/" + e.name + ".samples", m.height, m.width, m.spp, m.bytes);
    ASSERT_FALSE(s.v.empty());
    std::string out = folder + "/" + e.name + "_" + std::to_string(e.channel) + ".tvx";
    ASSERT_EQ(t->import(folder + "/" + e.name + ".tif", e.channel, out), 0);
    std::vector<uint32_t> want = expected(s, e);
    EXPECT_EQ(written_as(out, m.bytes, m.width, m.height, want, IDEV_TIFF), "");
    IMG_INFO info{};
    ASSERT_TRUE(read_info(out, &info));
    EXPECT_EQ(info.original_width, m.width);
    // the lookup runs from the smallest to the largest value, OD 0 to 2.3
    TVI tvi = read_tvi(out);
    ASSERT_TRUE(tvi.has_lookup);
    EXPECT_EQ(tvi.interp_type, 1); // the import's interpolation mode
    EXPECT_EQ(tvi.dig_val_range, info.max_value - info.min_value);
    EXPECT_EQ(tvi.dig_values, (std::vector<int32_t>{info.min_value, info.max_value}));
    EXPECT_EQ(tvi.wedge_values, (std::vector<double>{0.0, 2.3}));
}

TEST_F(TiffImport, ResolutionFromFileDialogOrDefault) {
    std::string cmd;
    ASSERT_TRUE(make_fixtures("tiff_fixtures.py", dir.path(), "", &cmd)) << cmd;
    struct {
        const char* name;
        double preset;
        int32_t xres, xscale, yres, yscale;
    } cases[] = {
        {"g8_ii_strips", 0, 8466, -5, 8466, -5}, // 300 dpi in the file
        {"g8_xonly", 0, 1693, -4, 1693, -4},     // 150 dpi, X only
        {"g8_nores", -1, 85, -3, 85, -3},        // the default pixel size
        {"g8_nores", 600, 42333, -6, 42333, -6}, // a preset
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        io_tiff_resolution_preset(c.preset);
        std::string out = dir.file(std::string(c.name) + ".tvx");
        ASSERT_EQ(import(dir.file(std::string(c.name) + ".tif"), 0, out), 0);
        IMG_INFO info{};
        ASSERT_TRUE(read_info(out, &info));
        EXPECT_EQ(info.x_resolution, c.xres);
        EXPECT_EQ(info.x_scale, c.xscale);
        EXPECT_EQ(info.y_resolution, c.yres);
        EXPECT_EQ(info.y_scale, c.yscale);
    }
    // no resolution, no preset: the resolution prompt asks, proposing 100 dpi
    // for the file's size; 300 dpi for both
    static int asked_w, asked_h, proposed;
    asked_w = asked_h = proposed = 0;
    io_tiff_set_prompts(IO_TIFF_PROMPTS{
        [](double* x, double* y, int w, int h, int* def) {
            asked_w = w;
            asked_h = h;
            proposed = *def;
            *x = *y = 300;
        },
        nullptr});
    io_tiff_resolution_preset(0);
    std::string out = dir.file("asked.tvx");
    ASSERT_EQ(import(dir.file("g8_nores.tif"), 0, out), 0);
    EXPECT_EQ(proposed, 100);
    EXPECT_GT(asked_w, 0);
    EXPECT_GT(asked_h, 0);
    IMG_INFO info{};
    ASSERT_TRUE(read_info(out, &info));
    EXPECT_EQ(info.x_resolution, 84666);
    EXPECT_EQ(info.x_scale, -6);
    // nobody to ask: the default pixel size
    io_tiff_set_prompts(IO_TIFF_PROMPTS{nullptr, nullptr});
    ASSERT_EQ(import(dir.file("g8_nores.tif"), 0, out), 0);
    ASSERT_TRUE(read_info(out, &info));
    EXPECT_EQ(info.x_resolution, 85);
    EXPECT_EQ(info.x_scale, -3);
}

TEST_F(TiffImport, GelTagsScaleTheLookup) {
    std::string cmd;
    ASSERT_TRUE(make_fixtures("tiff_fixtures.py", dir.path(), "", &cmd)) << cmd;
    int is_colour = 0, colour = 0, res = 0;
    std::string tif = dir.file("g16_gel.tif"), out = dir.file("gel.tvx");
    ASSERT_EQ(io_tiff_check(tif.c_str(), &is_colour, &colour, 0), 1);
    ASSERT_EQ(io_tiff_convert(tif.c_str(), out.c_str(), &res, 0), 0);
    // file type 2: square-root data, linear; pixel scale 1/21025
    TVI t = read_tvi(out);
    ASSERT_TRUE(t.has_lookup);
    EXPECT_EQ(t.interp_type, 1);
    ASSERT_EQ(t.wedge_values.size(), 2u);
    EXPECT_DOUBLE_EQ(t.wedge_values[0], 0.0);
    EXPECT_DOUBLE_EQ(t.wedge_values[1], 2.3 * t.info.max_value / 21025.0);
}

TEST_F(TiffImport, RefusedFiles) {
    std::string cmd;
    ASSERT_TRUE(make_fixtures("tiff_fixtures.py", dir.path(), "", &cmd)) << cmd;
    std::vector<std::string> bad = read_manifest(dir.path()).bad;
    struct {
        const char* name;
        int check;   // io_tiff_check's result
        int convert; // io_tiff_convert's, when the check passed
        const char* alert;
    } cases[] = {
        {"r_packbits", 0, 0, "Illegal Compression (PackBits) in TIFF."},
        {"r_1bit", 0, 0, "Illegal BitsPerSample (1) in TIFF."},
        {"r_32bit", 0, 0, "Illegal BitsPerSample (32) in TIFF."},
        {"r_float", 0, 0, "Illegal BitsPerSample (32) in TIFF."},
        {"r_int16", 0, 0, "Illegal SampleFormat (2) in TIFF."},
        {"r_planar2", 0, 0, "Illegal PlanarConfiguration (2) in TIFF."},
        {"r_tiled", 0, 0, "Tiled TIFF images cannot be read."},
        {"r_cmyk", 0, 0, "CMYK TIFF images cannot be read."},
        {"r_truncated", 0, 0, "Failed to read TIFF directory size."},
        {"r_corrupt_lzw", 1, TIFF_BAD_LZW, nullptr},
        {"r_lzw_nocounts", 1, TIFF_BAD_FILE, nullptr},
    };
    ASSERT_EQ(bad.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ndtest_clear_alerts();
        if (c.alert) ndtest_answer_alert(1);
        std::string out = dir.file(std::string(c.name) + ".tvx");
        write_file(out, "old image"); // what a failed import must leave alone
        int check = -1;
        int r = import(dir.file(std::string(c.name) + ".tif"), 0, out, &check);
        EXPECT_EQ(check, c.check);
        if (check) {
            EXPECT_EQ(r, c.convert);
        }
        if (c.alert) {
            ASSERT_EQ(ndtest_alerts().size(), 1u);
            EXPECT_EQ(ndtest_alerts()[0].text, c.alert);
        } else {
            EXPECT_TRUE(ndtest_alerts().empty());
        }
        EXPECT_EQ(read_file(out), "old image");
    }
}

TEST_F(TiffImport, ChannelQuestion) {
    std::string cmd;
    ASSERT_TRUE(make_fixtures("tiff_fixtures.py", dir.path(), "", &cmd)) << cmd;
    std::string tif = dir.file("rgb8.tif");
    int is_colour = -1, colour = -1;
    // nobody to ask, cancelled: 0 with colour 0
    static int answer;
    for (auto prompts : {IO_TIFF_PROMPTS{nullptr, nullptr},
                         IO_TIFF_PROMPTS{nullptr, [] { return answer; }}}) {
        io_tiff_set_prompts(prompts);
        answer = 0;
        EXPECT_EQ(io_tiff_check(tif.c_str(), &is_colour, &colour, 0), 0);
        EXPECT_EQ(colour, 0);
    }
    // the third colour chosen
    answer = 3;
    EXPECT_EQ(io_tiff_check(tif.c_str(), &is_colour, &colour, 0), 1);
    EXPECT_EQ(is_colour, 1);
    EXPECT_EQ(colour, 3);
    // a grey file after a WhiteIsZero one is inverted again
    EXPECT_EQ(io_tiff_check(dir.file("g8_ii_lzw_white.tif").c_str(), &is_colour, &colour, 0), 1);
    EXPECT_EQ(io_tiff_check(dir.file("g8_nophoto.tif").c_str(), &is_colour, &colour, 0), 1);
    int res = 0;
    std::string out = dir.file("nophoto.tvx");
    ASSERT_EQ(io_tiff_convert(dir.file("g8_nophoto.tif").c_str(), out.c_str(), &res, 0), 0);
    SAMPLES s = read_samples(dir.file("g8_nophoto.samples"), 61, 97, 1, 1);
    EXPECT_TRUE(read_tvx(out).pixels == expected(s, {"g8_nophoto", 0, true}));
    // a conversion without a check is refused
    ndtest_answer_alert(1);
    EXPECT_EQ(io_tiff_check(dir.file("missing.tif").c_str(), &is_colour, &colour, 0), 0);
    EXPECT_EQ(io_tiff_convert(tif.c_str(), out.c_str(), &res, 0), TIFF_BAD_FILE);
    ASSERT_FALSE(ndtest_alerts().empty());
    EXPECT_EQ(ndtest_alerts().back().text, "Failed to call 'io_tiff_check_tiff_header'.");
}

TEST(TiffPixelSize, FromResolutionAndUnit) {
    struct {
        double r;
        int unit;
        int32_t res, scale;
    } cases[] = {{300, 2, 8466, -5},    {72, 2, 3527, -4}, {600, 2, 4233, -5},
                 {118.11, 3, 8466, -5}, {0, 2, 10000, -5}, {300, 1, 10000, -5}};
    for (const auto& c : cases) {
        int32_t res = 0, scale = 0;
        io_tiff_pixel_size(c.r, c.unit, &res, &scale);
        // 0.1 mm may come out as 10000e-5 or 1000e-4
        EXPECT_DOUBLE_EQ(res * std::pow(10.0, scale), c.res * std::pow(10.0, c.scale))
            << c.r << " " << c.unit;
        if (c.r > 0 && c.unit != 1) {
            EXPECT_EQ(res, c.res);
            EXPECT_EQ(scale, c.scale);
        }
    }
}

} // namespace
