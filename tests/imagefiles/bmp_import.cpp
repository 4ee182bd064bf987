// BMP import and the bitmap utilities: bitmaps written by ImageMagick
// (tests/imagefiles/data/bmp_fixtures.py) import into native images equal
// to what Pillow decodes, as the table says; refused bitmaps give their
// codes; the utilities rotate, clip and write bitmaps that read back and
// that Pillow reads.

#include "imagefiles/io_bmp.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_dib.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_rdinf.h"
#include "platform/toolkit/ndres.h"
#include "tests/imagefiles/import_util.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <map>
#include <vector>

namespace {

// Imports BMP files into native images and exercises the in-memory bitmap routines underneath. The
// fixture generates its bitmaps with a Python script before each of its tests and loads a manifest
// of their true dimensions; import() then runs the check and the conversion in the order they
// need, passing the colour count and resolution from the first to the second. The utility tests
// use no generated files: ramp() builds bitmaps with predictable values and pixels() reads them
// back without row padding, top row first. Each handle a utility test obtains is freed by that
// test.
class BmpImport : public ::testing::Test {
  protected:
    void SetUp() override {
        // The manifest is read last because the script writes it. An ASSERT here ends SetUp early,
        // and the test body is then skipped.
        ASSERT_TRUE(open_resources());
        std::string cmd;
        ASSERT_TRUE(make_fixtures("bmp_fixtures.py", dir.path(), "", &cmd)) << cmd;
        m = read_manifest(dir.path());
    }
    std::string bmp(const std::string& n) { return dir.file(n + ".bmp"); }
    int import(const std::string& n, int colour, const std::string& out, int* check = nullptr) {
        int colours = 0, w = 0, h = 0, xp = 0, yp = 0;
        int c = io_bmp_check(bmp(n).c_str(), &colours, &w, &xp, &h, &yp);
        if (check) *check = c;
        // -100 stands for a conversion that was never tried. Callers that need to know why pass
        // check, which receives the raw result of io_bmp_check.
        if (!c) return -100;
        return io_bmp_convert(bmp(n).c_str(), out.c_str(), colours > 1, colour, xp, yp, 1);
    }
    TempDir dir;
    MANIFEST m; // ok: height, width, components, bits, header size
};

TEST_F(BmpImport, MatrixEqualsPillowDecoding) {
    // colour: 0 for a palette bitmap (its indices), else the stored
    // component 1 blue, 2 green, 3 red, or 4 (5 x blue + 2 x green + red) / 8
    struct {
        const char* name;
        int colour;
        int bits, header; // what the file must be
        int32_t res, scale;
    } cases[] = {
        {"pal8", 0, 8, 40, 8466, -5},     {"rgb24", 1, 24, 40, 85, -3},
        {"rgb24", 2, 24, 40, 85, -3},     {"rgb24", 3, 24, 40, 85, -3},
        {"rgb24", 4, 24, 40, 85, -3},     {"pal8_core", 0, 8, 12, 85, -3},
        {"rgb24_v5", 4, 24, 124, 85, -3}, {"rgb24_topdown", 3, 24, 40, 85, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.colour));
        ASSERT_TRUE(m.ok.count(c.name));
        const std::vector<int>& e = m.ok[c.name]; // height, width, components, bits, header
        // The bitmap itself is checked first, so that a pass really covers the header size (12, 40
        // or 124 bytes) and the depth named in the case.
        EXPECT_EQ(e[3], c.bits);
        EXPECT_EQ(e[4], c.header);
        SAMPLES s = read_samples(dir.file(std::string(c.name) + ".samples"), e[0], e[1], e[2], 1);
        ASSERT_FALSE(s.v.empty());
        std::vector<uint32_t> want = channel_values(s, c.colour, false, 255);
        // The colour is part of the name because rgb24 is imported four times into the same
        // directory.
        std::string out = dir.file(std::string(c.name) + std::to_string(c.colour) + ".tvx");
        ASSERT_EQ(import(c.name, c.colour, out), 0);
        EXPECT_EQ(written_as(out, 1, s.width, s.height, want, IDEV_BMP), "");
        IMG_INFO info{};
        ASSERT_TRUE(read_info(out, &info));
        // Resolution is a value and a power of ten: 8466 with -5 is 0.08466, and 85 with -3 is
        // 0.085. The second pair is also what a stored resolution of 0 gives.
        EXPECT_EQ(info.x_resolution, c.res);
        EXPECT_EQ(info.x_scale, c.scale);
        EXPECT_EQ(default_lookup(read_tvi(out)), "");
    }
}

TEST_F(BmpImport, RefusedBitmaps) {
    struct {
        const char* name;
        int check, convert;
    } cases[] = {
        {"r_rle8", 0, 0},
        {"r_1bit", 1, BMP_BAD_PIXELS},
        {"r_4bit", 1, BMP_BAD_PIXELS},
        {"r_32bit", 1, BMP_BAD_PIXELS},
        {"r_truncated", 0, 0},
        {"r_notbmp", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = dir.file(std::string(c.name) + ".tvx");
        // A file already standing at the output path shows whether a refused import touches it;
        // its text must be unchanged afterwards.
        write_file(out, "old image");
        int check = -1;
        int r = import(c.name, 4, out, &check);
        EXPECT_EQ(check, c.check);
        // When the check refuses the bitmap, import() returns -100 without converting, so the
        // convert column counts only for a check of 1.
        if (check) {
            EXPECT_EQ(r, c.convert);
        }
        EXPECT_EQ(read_file(out), "old image");
    }
    // The handle starts null and must still be null after three failed opens, so there is nothing
    // to free.
    HDIB d = nullptr;
    EXPECT_EQ(OpenDIBFile(bmp("r_rle8").c_str(), &d), DIB_COMPRESSED);
    EXPECT_EQ(OpenDIBFile(dir.file("missing.bmp").c_str(), &d), DIB_NO_FILE);
    EXPECT_EQ(OpenDIBFile(bmp("r_notbmp").c_str(), &d), DIB_BAD_HEADER);
    EXPECT_EQ(d, nullptr);
    // a conversion without a check
    EXPECT_EQ(io_bmp_convert(bmp("rgb24").c_str(), dir.file("x.tvx").c_str(), 1, 4, 0, 0, 0),
              BMP_BAD_PIXELS);
}

// A small 8- or 16-bit DIB whose pixel (x, y) holds x + 10 y.
HDIB ramp(int rows, int cols, int bits) {
    // Negative rows ask for a top-down bitmap, hence the std::abs wherever a row count is needed.
    HDIB d = MakeDIB("ramp", rows, cols, bits);
    std::vector<uint8_t> px((size_t)cols * std::abs(rows) * (bits / 8));
    BITMAPINFOHEADER h;
    DibInfo(d, &h);
    // The pixels follow the header and the colour table, which takes 4 bytes for each of its
    // biClrUsed entries.
    auto* base = (uint8_t*)win_global_lock(d) + DIB_HEADER_SIZE + 4 * h.biClrUsed;
    size_t row = dib_row_bytes(cols, bits);
    for (int y = 0; y < std::abs(rows); y++) {
        // A bottom-up bitmap stores its last row first: with 5 rows, y = 0 goes to stored row 4. A
        // top-down one keeps y as it is.
        uint8_t* r = base + (size_t)(rows < 0 ? y : std::abs(rows) - 1 - y) * row;
        for (int x = 0; x < cols; x++) {
            // The values stay below 256 in these tests (at most 6 + 40 = 46), so in a 16-bit pixel
            // the low byte is v and the high byte is just the 0x40 marker.
            int v = x + 10 * y;
            if (bits == 8)
                r[x] = (uint8_t)v;
            else
                r[2 * x] = (uint8_t)v, r[2 * x + 1] = (uint8_t)(v >> 8 | 0x40);
        }
    }
    return d;
}

// Copies the pixels out without the padding that fills stored rows to 4 bytes. The result does not
// depend on whether the bitmap is stored bottom-up or top-down, so vectors from both kinds can be
// compared directly.
std::vector<uint8_t> pixels(HDIB d) {
    BITMAPINFOHEADER h;
    EXPECT_EQ(DibInfo(d, &h), 1);
    std::vector<uint8_t> out((size_t)h.biWidth * std::abs(h.biHeight) * (h.biBitCount / 8));
    EXPECT_EQ(GetPixelsFromDIB(d, "test", out.data()), 1);
    return out;
}

TEST(BitmapUtilities, RotateClipAndShow) {
    for (int bits : {8, 16}) {
        HDIB d = ramp(5, 7, bits);
        // Direction 1 turns counter-clockwise and 0 turns back, so lr must equal d.
        HDIB l = MakeRotatedDib(d, 1), lr = MakeRotatedDib(l, 0);
        BITMAPINFOHEADER h;
        DibInfo(l, &h);
        EXPECT_EQ(h.biWidth, 5);
        EXPECT_EQ(h.biHeight, 7);
        // counter-clockwise: the top row is the old right column
        std::vector<uint8_t> lp = pixels(l);
        // The old right column starts with x = 6, y = 0, which is 6. At 16 bits this is the low
        // byte of the first pixel, so the number is the same.
        EXPECT_EQ(lp[0], bits == 8 ? 6 : 6); // old (6, 0)
        EXPECT_EQ(pixels(lr), pixels(d));
        HDIB r = d;
        for (int i = 0; i < 4; i++) {
            HDIB next = MakeRotatedDib(r, 1);
            // Each intermediate turn is freed once the next exists, but the first r is d itself,
            // which is still needed for the comparison below.
            if (r != d) win_global_free(r);
            r = next;
        }
        EXPECT_EQ(pixels(r), pixels(d));
        for (HDIB x : {l, lr, r})
            win_global_free(x);
        win_global_free(d);
    }
    // an 8-bit DIB of width 6 clipped to columns 1..3: rows of 3 pixels in 4 bytes
    HDIB d = ramp(4, 6, 8);
    // The box is given as top, left, bottom, right, with the last two exclusive: 1, 1, 3, 4 takes
    // rows 1 and 2 and columns 1 to 3.
    HDIB c = ClipDib(d, "clip", 0, 1, 1, 3, 4);
    BITMAPINFOHEADER h;
    DibInfo(c, &h);
    EXPECT_EQ(h.biWidth, 3);
    EXPECT_EQ(h.biHeight, 2);
    // Two rows of 3 pixels, each padded to 4 bytes.
    EXPECT_EQ(h.biSizeImage, 8u);
    EXPECT_EQ(pixels(c), (std::vector<uint8_t>{11, 12, 13, 21, 22, 23}));
    // a box reaching out of the image keeps the outside 0
    HDIB o = ClipDib(d, "clip", 0, 2, 4, 6, 8);
    EXPECT_EQ(pixels(o),
              (std::vector<uint8_t>{24, 25, 0, 0, 34, 35, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ClipDib(d, "clip", 0, 2, 2, 2, 5), nullptr); // empty
    // the display copy of a 16-bit DIB holds the high bytes
    HDIB d16 = ramp(3, 4, 16);
    HDIB show = MakeDisplayDib(d16, "show");
    DibInfo(show, &h);
    EXPECT_EQ(h.biBitCount, 8);
    // The first pixel has the value 0, so 0x40 can only have come from the high byte that ramp()
    // marks.
    EXPECT_EQ(pixels(show)[0], 0x40);
    for (HDIB x : {d, c, o, d16, show})
        win_global_free(x);
    EXPECT_EQ(MakeDIB("bad", 4, 4, 12), nullptr);
}

TEST(BitmapUtilities, TopDownDibWritesBottomUpAndReadsBack) {
    TempDir dir;
    // The pixel values are the same as in a bottom-up ramp; only the stored row order differs, and
    // the file must come out bottom-up with the picture unchanged.
    HDIB d = ramp(-5, 9, 8); // top-down
    std::string path = dir.file("td.bmp");
    ASSERT_EQ(WriteDIBFile(path.c_str(), d), 1);
    HDIB back = nullptr;
    ASSERT_EQ(OpenDIBFile(path.c_str(), &back), DIB_OPENED);
    BITMAPINFOHEADER h;
    DibInfo(back, &h);
    EXPECT_EQ(h.biHeight, 5); // written bottom-up
    EXPECT_EQ(pixels(back), pixels(d));
    // Pillow reads the same indices
    std::string cmd = "/usr/bin/python3 -c \"from PIL import Image; import numpy as np; "
                      "print(' '.join(map(str, np.array(Image.open('" +
                      path + "')).ravel())))\" > " + dir.file("pil.txt");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string want;
    for (uint8_t v : pixels(d))
        want += (want.empty() ? "" : " ") + std::to_string(v);
    EXPECT_EQ(read_file(dir.file("pil.txt")), want + "\n");
    win_global_free(d);
    win_global_free(back);
}

TEST(BitmapUtilities, GreyFromColourAndResolution) {
    // a 48-bit DIB's components as stored: blue 100, green 200, red 400
    HDIB d = win_global_alloc(DIB_HEADER_SIZE + 8);
    BITMAPINFOHEADER h{};
    h.biSize = DIB_HEADER_SIZE;
    h.biWidth = 1;
    h.biHeight = 1;
    h.biPlanes = 1;
    h.biBitCount = 48;
    auto* p = (uint8_t*)win_global_lock(d);
    dib_put_header(p, &h);
    uint16_t c[3] = {100, 200, 400};
    std::memcpy(p + DIB_HEADER_SIZE, c, 6);
    for (int colour = 1; colour <= 4; colour++) {
        HDIB g = MakeGrayScaleDibFromColor(d, "48", colour);
        std::vector<uint8_t> v = pixels(g);
        // Colours 1 to 3 pick one component. Colour 4 weighs them: (500 + 400 + 400) / 8 = 162 in
        // whole numbers.
        int want = colour == 4 ? (5 * 100 + 2 * 200 + 400) / 8 : c[colour - 1];
        // The grey result has 16 bits per pixel, low byte first.
        EXPECT_EQ(v[0] | v[1] << 8, want) << colour;
        win_global_free(g);
    }
    win_global_free(d);
    int32_t res = 0, scale = 0;
    // 1000 / 11811 = 0.0846668, kept as 8466 x 10^-5. The rest is cut off; rounding would give
    // 8467.
    io_bmp_convert_resolution(11811, &res, &scale);
    EXPECT_EQ(res, 8466);
    EXPECT_EQ(scale, -5);
    io_bmp_convert_resolution(0, &res, &scale);
    EXPECT_EQ(res, 85);
    EXPECT_EQ(scale, -3);
}

} // namespace
