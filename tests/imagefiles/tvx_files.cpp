// Native image files: numpy-made fixtures of both byte orders and depths
// read whole and by decimated rectangles and loaded with their 16-to-8-bit
// reductions (tests/imagefiles/data/tvx_fixtures.py), then small hand-made
// files for the header checks, the reductions' edge cases, the refused
// reads and the reuse of an image's buffer.

#include "display/ih_cmap.h"
#include "display/ih_image.h"
#include "imagefiles/io_tvx.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// tvx: a native image file's bytes: header in the byte order ("II" or
// "MM" or any other mark), then the samples in that order.
std::string tvx(const char* mark, int depth, uint32_t w, uint32_t h,
                const std::vector<uint32_t>& samples) {
    const bool big = mark[0] == 'M';
    std::string b(mark, 2);
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; i++) {
            int shift = big ? 8 * (n - 1 - i) : 8 * i;
            b.push_back((char)((v >> shift) & 0xFF));
        }
    };
    put((uint32_t)depth, 2);
    put(w, 4);
    put(h, 4);
    for (uint32_t s : samples)
        put(s, depth == 2 ? 2 : 1);
    return b;
}

// ramp: n samples 0, step, 2 x step, ...
std::vector<uint32_t> ramp(size_t n, uint32_t step) {
    std::vector<uint32_t> s(n);
    for (size_t i = 0; i < n; i++)
        s[i] = (uint32_t)i * step;
    return s;
}

std::string pixels_of(ND_IMAGE image) {
    int32_t w = 0, h = 0;
    ndvgm_image_get_size(image, &w, &h);
    size_t n = (size_t)w * h * (ndvgm_image_get_depth(image) / 8);
    return std::string((const char*)ndvgm_image_pixels(image), n);
}

void free_image(ND_IMAGE image) {
    ndvgm_image_free_pixels(image);
    ndvgm_object_free(image);
}

// A display record as the information record keeps it between images.
struct Record {
    IH_IMAGE rec{};
    Record() { ih_image_reset(&rec); }
    ~Record() {
        ih_image_reset(&rec);
        ndvgm_object_free(rec.zoom_image);
    }
};

TEST(NativeImages, NumpyFixturesReadAndLoad) {
    TempDir dir;
    std::string cmd =
        std::string("/usr/bin/python3 ") + TARVEX_TEST_DATA + "/tvx_fixtures.py " + dir.path();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::istringstream manifest(read_file(dir.file("manifest.txt")));
    ih_cmap_set(nullptr, 0, 50, 100);
    std::string line;
    int reads = 0, loads = 0;
    while (std::getline(manifest, line)) {
        std::istringstream in(line);
        std::string what, name, expected;
        in >> what >> name;
        const std::string path = dir.file(name);
        if (what == "read") {
            ND_RECT r;
            double d;
            in >> r.x >> r.y >> r.w >> r.h >> d >> expected;
            int bits = 0;
            IO_SIZE size{};
            ASSERT_EQ(io_query_image(path.c_str(), &bits, &size), 1) << line;
            EXPECT_EQ(size.width, 37);
            EXPECT_EQ(size.height, 23);
            ND_IMAGE image = io_create_image(IO_SIZE{1, 1}, bits);
            ASSERT_NE(image, nullptr);
            ASSERT_EQ(io_read_tvximage(path.c_str(), image, r.w < 0 ? nullptr : &r, d), 1) << line;
            int32_t w, h;
            ndvgm_image_get_size(image, &w, &h);
            EXPECT_EQ(w, r.w < 0 ? 37 : r.w) << line;
            EXPECT_EQ(h, r.h < 0 ? 23 : r.h) << line;
            EXPECT_TRUE(pixels_of(image) == read_file(dir.file(expected))) << line;
            free_image(image);
            reads++;
        } else {
            int device;
            in >> device >> expected;
            Record r;
            ASSERT_EQ(io_load_image(&r.rec, device, path.c_str()), 0) << line;
            EXPECT_EQ(ndvgm_image_get_depth(r.rec.memory_image), 8);
            EXPECT_TRUE(pixels_of(r.rec.memory_image) == read_file(dir.file(expected))) << line;
            loads++;
        }
    }
    EXPECT_EQ(reads, 42);
    EXPECT_EQ(loads, 24);
}

TEST(NativeImages, QueryReadsAndChecksTheHeaderOnly) {
    TempDir dir;
    const struct {
        std::string bytes;
        int ok, bits, w, h;
    } cases[] = {
        {tvx("II", 1, 1, 1, {7}), 1, 8, 1, 1},                 // 13 bytes
        {tvx("MM", 2, 1, 1, {700}), 1, 16, 1, 1},              // 14 bytes
        {tvx("MM", 1, 3, 2, {}), 1, 8, 3, 2},                  // pixels are not looked at
        {tvx("II", 2, 32767, 32767, {}), 1, 16, 32767, 32767}, // the largest sides
        {tvx("XX", 1, 1, 1, {0}), 0, 0, 0, 0},                 // neither I nor M
        {tvx("iI", 2, 2, 1, {1, 2}), 0, 0, 0, 0},              // not even a lower-case i
        {tvx("II", 3, 1, 1, {0, 0, 0}), 0, 0, 0, 0},           // depth 3
        {tvx("II", 0, 1, 1, {}), 0, 0, 0, 0},                  // depth 0
        {tvx("II", 1, 0, 5, {}), 0, 0, 0, 0},                  // width 0
        {tvx("MM", 1, 5, 0, {}), 0, 0, 0, 0},                  // height 0
        {tvx("II", 1, 32768, 1, {}), 0, 0, 0, 0},              // beyond the toolkit's sides
        {tvx("MM", 2, 1, 70000, {}), 0, 0, 0, 0},
        {tvx("II", 1, 0xFFFFFFFFu, 0xFFFFFFFFu, {}), 0, 0, 0, 0},
        {tvx("II", 1, 4, 4, {}).substr(0, 11), 0, 0, 0, 0}, // shorter than a header
    };
    for (const auto& c : cases) {
        std::string path = dir.file("q.tvx");
        write_file(path, c.bytes);
        int bits = -1;
        IO_SIZE size{-1, -1};
        EXPECT_EQ(io_query_image(path.c_str(), &bits, &size), c.ok) << c.bytes.size();
        if (c.ok) {
            EXPECT_EQ(bits, c.bits);
            EXPECT_EQ(size.width, c.w);
            EXPECT_EQ(size.height, c.h);
            continue;
        }
        // the pixel reader and the loader refuse every header the query
        // refuses, whatever the image they are given
        for (int depth : {8, 16}) {
            ND_IMAGE image = io_create_image(IO_SIZE{1, 1}, depth);
            EXPECT_EQ(io_read_tvximage(path.c_str(), image, nullptr, 1.0), 0)
                << c.bytes.size() << " bytes, " << depth << " bits";
            free_image(image);
        }
        Record r;
        EXPECT_EQ(io_load_image(&r.rec, 0, path.c_str()), -1) << c.bytes.size();
    }
    // the smallest images load: 13 and 14 bytes
    for (const std::string& one : {tvx("II", 1, 1, 1, {7}), tvx("MM", 2, 1, 1, {700})}) {
        std::string path = dir.file("one.tvx");
        write_file(path, one);
        Record r;
        ASSERT_EQ(io_load_image(&r.rec, 0, path.c_str()), 0) << one.size();
        EXPECT_EQ(pixels_of(r.rec.memory_image), std::string(1, one.size() == 13 ? 7 : 0));
    }
    EXPECT_EQ(io_query_image(dir.file("missing.tvx").c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(io_query_image(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(io_query_image(dir.path().c_str(), nullptr, nullptr), 0); // a folder
}

TEST(NativeImages, SixteenBitReductions) {
    TempDir dir;
    const struct {
        int device;
        std::vector<uint32_t> samples; // 4 x 1
        std::vector<uint8_t> want;
    } cases[] = {
        {0, {100, 355, 227, 101}, {0, 255, 127, 1}},     // factor 1.0
        {0, {0, 65535, 32768, 256}, {0, 255, 128, 1}},   // factor 1/256
        {0, {600, 600, 600, 600}, {0, 0, 0, 0}},         // flat: all 0
        {0, {1000, 1001, 1001, 1000}, {0, 128, 128, 0}}, // factor 128
        {7, {600, 65535, 0, 255}, {2, 255, 0, 0}},       // high byte
        {20, {600, 600, 600, 600}, {2, 2, 2, 2}},        // whatever the range
        {5, {600, 700, 600, 600}, {0, 253, 0, 0}},       // other devices scale
    };
    for (const char* order : {"II", "MM"})
        for (const auto& c : cases) {
            std::string path = dir.file("r.tvx");
            write_file(path, tvx(order, 2, 4, 1, c.samples));
            Record r;
            ASSERT_EQ(io_load_image(&r.rec, c.device, path.c_str()), 0);
            std::string got = pixels_of(r.rec.memory_image);
            EXPECT_EQ(got, std::string(c.want.begin(), c.want.end()))
                << order << " device " << c.device << " first " << c.samples[0];
        }
}

TEST(NativeImages, LoadFillsTheDisplayRecord) {
    TempDir dir;
    std::string path = dir.file("l.tvx");
    std::vector<uint32_t> s = ramp(5 * 3, 17);
    write_file(path, tvx("II", 1, 5, 3, s));
    ih_cmap_set(nullptr, CMAP_HEAT, 40, 70);
    Record r;
    r.rec.view_x = r.rec.view_y = 9;
    r.rec.res_factor = 3.0;
    ASSERT_EQ(io_load_image(&r.rec, 0, path.c_str()), 0);
    EXPECT_EQ(r.rec.width, 5);
    EXPECT_EQ(r.rec.height, 3);
    EXPECT_EQ(r.rec.view_w, 5);
    EXPECT_EQ(r.rec.view_h, 3);
    EXPECT_EQ(r.rec.view_x, 0);
    EXPECT_EQ(r.rec.view_y, 0);
    EXPECT_EQ(r.rec.res_factor, 1.0);
    ND_IMAGE mem = r.rec.memory_image, zoom = r.rec.zoom_image;
    EXPECT_EQ(ndvgm_image_get_depth(mem), 8);
    EXPECT_EQ(ndvgm_image_get_kind(mem), 2);
    EXPECT_EQ(ndvgm_image_get_model(mem), 5);
    EXPECT_EQ(ndvgm_image_get_depth(zoom), 8);
    EXPECT_EQ(ndvgm_image_get_kind(zoom), 2);
    EXPECT_EQ(ndvgm_image_get_model(zoom), 5);
    EXPECT_EQ(ndvgm_image_pixels(zoom), nullptr);
    for (int i = 0; i < 256; i += 51) {
        RGB16 want;
        ih_cmap_rgb(&want, i);
        ND_RGB16 a, b;
        ndvgm_image_get_palette_entry(mem, i, &a);
        ndvgm_image_get_palette_entry(zoom, i, &b);
        EXPECT_EQ(a.red, want.red);
        EXPECT_EQ(a.green, want.green);
        EXPECT_EQ(b.blue, want.blue);
    }
    EXPECT_EQ(pixels_of(mem), std::string(s.begin(), s.end()));

    // a second load replaces the working image (the first is released)
    write_file(path, tvx("MM", 2, 2, 2, {10, 20, 30, 40}));
    ASSERT_EQ(io_load_image(&r.rec, 0, path.c_str()), 0);
    EXPECT_EQ(r.rec.width, 2);
    EXPECT_EQ(pixels_of(r.rec.memory_image), std::string("\x00\x52\xA5\xF7", 4)); // x 256 / 31
}

TEST(NativeImages, AFolderIsSweptAtItsFirstLoadAndWhereAMarkWasSettled) {
    // listing a folder of 10,000 images at every load costs more than the
    // load: what writes cut off left goes at the first load in the folder
    // (of the program, or of a run: io_load_sweep_again), and at a load that
    // settled a mark there, not at every load
    TempDir dir;
    const std::string a = dir.file("a.tvx"), b = dir.file("b.tvx");
    write_file(a, tvx("II", 1, 2, 2, {1, 2, 3, 4}));
    write_file(b, tvx("II", 1, 2, 2, {1, 2, 3, 4}));
    // cut_off: a temporary file of a write cut off an hour ago
    auto cut_off = [&](const char* name) {
        const std::string f = dir.file(name);
        write_file(f, "cut off");
        std::filesystem::last_write_time(f, std::filesystem::file_time_type::clock::now() -
                                                std::chrono::hours(1));
        return f;
    };
    auto exists = [](const std::string& f) { return std::filesystem::exists(f); };
    Record r;
    io_load_sweep_again();
    std::string left = cut_off("tvw00001.tmp");
    ASSERT_EQ(io_load_image(&r.rec, 0, a.c_str()), 0);
    EXPECT_FALSE(exists(left));
    left = cut_off("tvw00002.tmp");
    ASSERT_EQ(io_load_image(&r.rec, 0, b.c_str()), 0);
    EXPECT_TRUE(exists(left)) << "swept again at the second load";
    // a mark that is no mark, left beside b: removed, and the folder swept
    write_file(dir.file("b.tvr"), "cut off too");
    ASSERT_EQ(io_load_image(&r.rec, 0, b.c_str()), 0);
    EXPECT_FALSE(exists(dir.file("b.tvr")));
    EXPECT_FALSE(exists(left));
    left = cut_off("tvw00003.tmp");
    io_load_sweep_again();
    ASSERT_EQ(io_load_image(&r.rec, 0, a.c_str()), 0);
    EXPECT_FALSE(exists(left));
}

TEST(NativeImages, ShortAndDamagedFilesFail) {
    TempDir dir;
    std::string path = dir.file("t.tvx");
    std::string whole = tvx("II", 2, 4, 3, std::vector<uint32_t>(12, 1234));
    for (size_t cut : {whole.size() - 1, whole.size() - 8, (size_t)13}) {
        write_file(path, whole.substr(0, cut));
        Record r;
        r.rec.memory_image = io_create_image(IO_SIZE{2, 2}, 8); // an image of before
        EXPECT_EQ(io_load_image(&r.rec, 0, path.c_str()), -1) << cut;
        EXPECT_EQ(r.rec.memory_image, nullptr) << cut;
        ND_IMAGE image = io_create_image(IO_SIZE{4, 3}, 16);
        void* before = ndvgm_image_pixels(image);
        ND_RECT first_row{0, 0, 4, 1}; // even the rows that are there
        EXPECT_EQ(io_read_tvximage(path.c_str(), image, &first_row, 1.0), 0) << cut;
        EXPECT_EQ(ndvgm_image_pixels(image), before);
        free_image(image);
    }
    // a header refused by the query leaves the record as it was
    write_file(path, tvx("II", 3, 1, 1, {1, 2, 3}));
    Record r;
    r.rec.width = 77;
    EXPECT_EQ(io_load_image(&r.rec, 0, path.c_str()), -1);
    EXPECT_EQ(r.rec.width, 77);
    EXPECT_EQ(io_load_image(nullptr, 0, path.c_str()), -1);
    // trailing bytes after the last row are not read
    write_file(path, tvx("II", 1, 2, 1, {5, 6}) + "junk");
    ASSERT_EQ(io_load_image(&r.rec, 0, path.c_str()), 0);
    EXPECT_EQ(pixels_of(r.rec.memory_image), std::string("\x05\x06", 2));
}

TEST(NativeImages, RefusedRectanglesLeaveTheImageAlone) {
    TempDir dir;
    std::string path = dir.file("x.tvx");
    std::vector<uint32_t> s = ramp(10 * 6, 1);
    write_file(path, tvx("II", 1, 10, 6, s));
    const struct {
        ND_RECT r;
        double d;
    } refused[] = {
        {{0, 0, 11, 6}, 1.0}, // one column beyond
        {{0, 0, 10, 7}, 1.0}, // one row beyond
        {{9, 5, 2, 1}, 1.0},  // from the last column on
        {{-1, 0, 3, 3}, 1.0}, // before the first column
        {{0, -1, 3, 3}, 1.0}, // before the first row
        {{0, 0, 6, 4}, 2.0},  // decimated: column 10 and row 6 come into reach
        {{0, 0, 0, 3}, 1.0},  // empty
        {{0, 0, 3, -2}, 1.0},
        {{0, 0, 40000, 1}, 0.0001}, // more columns than an image can hold
        {{0, 0, 3, 3}, std::nan("")},
        {{0, 0, 3, 3}, INFINITY},
        {{2, 2, 3, 3}, -1.0}, // rows and columns before the first
        {{2147483647, 0, 2, 1}, 1.0},
    };
    ND_IMAGE image = io_create_image(IO_SIZE{10, 6}, 8);
    void* before = ndvgm_image_pixels(image);
    std::memset(before, 0xEE, 60);
    for (const auto& c : refused) {
        EXPECT_EQ(io_read_tvximage(path.c_str(), image, &c.r, c.d), 0)
            << c.r.x << " " << c.r.y << " " << c.r.w << " " << c.r.h << " d " << c.d;
        int32_t w, h;
        ndvgm_image_get_size(image, &w, &h);
        EXPECT_EQ(w, 10);
        EXPECT_EQ(h, 6);
        EXPECT_EQ(ndvgm_image_pixels(image), before);
    }
    EXPECT_EQ(pixels_of(image), std::string(60, '\xEE'));
    // the largest decimated rectangle that fits is read
    ND_RECT fits{0, 0, 5, 3}; // columns 0, 2, 4, 6, 8 of rows 0, 2, 4
    ASSERT_EQ(io_read_tvximage(path.c_str(), image, &fits, 2.0), 1);
    EXPECT_EQ(pixels_of(image), std::string("\x00\x02\x04\x06\x08"
                                            "\x14\x16\x18\x1A\x1C"
                                            "\x28\x2A\x2C\x2E\x30",
                                            15));
    // an 8-bit image cannot take a 16-bit file, nor the reverse
    ND_IMAGE wide = io_create_image(IO_SIZE{10, 6}, 16);
    EXPECT_EQ(io_read_tvximage(path.c_str(), wide, nullptr, 1.0), 0);
    EXPECT_EQ(io_read_tvximage(dir.file("none.tvx").c_str(), image, nullptr, 1.0), 0);
    EXPECT_EQ(io_read_tvximage(path.c_str(), nullptr, nullptr, 1.0), 0);
    EXPECT_EQ(io_read_tvximage(nullptr, image, nullptr, 1.0), 0);
    free_image(wide);
    free_image(image);
}

TEST(NativeImages, BufferIsReusedWhenItHoldsTheRectangle) {
    TempDir dir;
    std::string path = dir.file("b.tvx");
    std::vector<uint32_t> s = ramp(8 * 8, 1000);
    write_file(path, tvx("MM", 2, 8, 8, s));
    ND_IMAGE image = io_create_image(IO_SIZE{4, 4}, 16);
    void* first = ndvgm_image_pixels(image);
    // smaller: same buffer, the image takes the rectangle's size
    ND_RECT small{2, 3, 3, 2};
    ASSERT_EQ(io_read_tvximage(path.c_str(), image, &small, 1.0), 1);
    EXPECT_EQ(ndvgm_image_pixels(image), first);
    int32_t w, h;
    ndvgm_image_get_size(image, &w, &h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    const uint16_t want[] = {26000, 27000, 28000, 34000, 35000, 36000};
    EXPECT_EQ(std::memcmp(ndvgm_image_pixels(image), want, sizeof want), 0); // little-endian host
    // larger than what the image now holds: a new buffer
    ASSERT_EQ(io_read_tvximage(path.c_str(), image, nullptr, 1.0), 1);
    ndvgm_image_get_size(image, &w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    const uint8_t* p = (const uint8_t*)ndvgm_image_pixels(image);
    EXPECT_EQ(p[2 * 63] | p[2 * 63 + 1] << 8, 63000);
    // repeated rows and columns (decimation below 1)
    ND_RECT up{0, 0, 4, 4};
    ASSERT_EQ(io_read_tvximage(path.c_str(), image, &up, 0.5), 1);
    p = (const uint8_t*)ndvgm_image_pixels(image);
    const int rows[] = {0, 1, 1, 2}, cols[] = {0, 1, 1, 2}; // floor(0.5 k + 0.5)
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_EQ(p[2 * (4 * i + j)] | p[2 * (4 * i + j) + 1] << 8,
                      (8 * rows[i] + cols[j]) * 1000);
    free_image(image);
}

TEST(NativeImages, CreateImage) {
    ND_IMAGE a = io_create_image(IO_SIZE{3, 2}, 8);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ndvgm_image_get_depth(a), 8);
    EXPECT_EQ(ndvgm_image_get_model(a), 3);
    EXPECT_EQ(ndvgm_image_get_kind(a), 1);
    EXPECT_EQ(pixels_of(a), std::string(6, '\0'));
    ND_IMAGE b = io_create_image(IO_SIZE{3, 2}, 16);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ndvgm_image_get_depth(b), 16);
    EXPECT_EQ(ndvgm_image_get_model(b), 4);
    EXPECT_EQ(pixels_of(b), std::string(12, '\0'));
    EXPECT_EQ(io_create_image(IO_SIZE{3, 2}, 12), nullptr);
    EXPECT_EQ(io_create_image(IO_SIZE{32768, 1}, 8), nullptr);
    EXPECT_EQ(io_create_image(IO_SIZE{-1, 4}, 8), nullptr);
    free_image(a);
    free_image(b);
}

} // namespace
