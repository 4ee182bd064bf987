// The frame assembly without a device: small frames whose every sample is
// known, sent whole and in pieces of every size, come out as the bitmap
// the layout asks for (read by the independent reader); frames that cannot
// be taken, or data that does not fit them, give no bitmap and a reason.

#include "platform/twain/eztw_frame.h"
#include "tests/twain/twain_util.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

// sample: the value of channel c of pixel (x, y), distinct almost
// everywhere, in depth bits.
uint16_t sample(int x, int y, int c, int depth) {
    // Channels of one pixel lie 60 apart before the modulus, so a swapped plane shows. Pixel (1,
    // 2) of channel 0 gives 7 + 262 + 0 + 2 = 271, which is 20 in 8 bits (271 - 251) and 4126 in
    // 16 bits (271 * 257 - 65521).
    uint32_t v = (uint32_t)(x * 7 + y * 131 + c * 60 + (x * y) % 17);
    return (uint16_t)(depth == 8 ? v % 251 : v * 257 % 65521);
}

// frame_data: the bytes of a frame of format (one plane c for the colour
// planes), lines of bpl bytes, pad bytes 0xEE after the pixels.
std::vector<uint8_t> frame_data(int format, int w, int h, int depth, int bpl, int plane) {
    // Bytes past the pixels keep 0xEE, so padding taken for pixels would show up in the
    // comparison.
    std::vector<uint8_t> d((size_t)bpl * h, 0xEE);
    const int spp = format == EZTW_FRAME_RGB ? 3 : 1;
    const int b = depth / 8;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int s = 0; s < spp; s++) {
                // The plane argument counts only for the single-colour formats; grey and RGB
                // frames ignore it, so the caller may pass any value there.
                const int c = format == EZTW_FRAME_GRAY ? 0 : format == EZTW_FRAME_RGB ? s : plane;
                uint16_t v = sample(x, y, c, depth);
                // With 3 pixels of 16-bit RGB and 22 bytes per line, green of pixel (2, 1) starts
                // at 22 + (2 * 3 + 1) * 2 = 36.
                uint8_t* p = &d[(size_t)y * bpl + ((size_t)x * spp + s) * b];
                if (b == 1)
                    p[0] = (uint8_t)v;
                else
                    std::memcpy(p, &v, 2); // the host's order, as devices send it
            }
    return d;
}

// Samples run top row first and red first, the order read_bitmap produces, and maxval follows its
// rule too, so the two images compare directly.
IMAGE expected(int channels, int w, int h, int depth) {
    IMAGE im;
    im.width = w;
    im.height = h;
    im.channels = channels;
    im.maxval = depth == 8 ? 255 : 65535;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < channels; c++)
                im.samples.push_back(sample(x, y, c, depth));
    return im;
}

// send: a frame's data in pieces of at most piece bytes.
bool send(EZTW_ASSEMBLY* a, const std::vector<uint8_t>& d, size_t piece) {
    // The last piece may be shorter, and sending stops at the first refusal. A piece of 0 would
    // never advance.
    for (size_t i = 0; i < d.size(); i += piece)
        if (!eztw_asm_data(a, d.data() + i, std::min(piece, d.size() - i))) return false;
    return true;
}

// The formats are sent in the order given and the last one carries the last-frame flag. With
// unknown_height the frame is announced with -1 lines, but h lines are still sent.
struct GOOD_CASE {
    const char* name;
    std::vector<int> formats; // one frame each
    int w, h, depth, pad;     // pad: extra bytes per line
    bool unknown_height;
};

// The planes arrive in differing orders, so they must be placed by format and not by arrival. Odd
// widths make the bitmap pad its rows: 5 pixels of 24 bits are 15 bytes in a row of 16.
const GOOD_CASE kGood[] = {
    {"grey 8, odd width", {EZTW_FRAME_GRAY}, 5, 3, 8, 0, false},
    {"grey 8, lost pixels", {EZTW_FRAME_GRAY}, 6, 4, 8, 7, false},
    {"grey 16", {EZTW_FRAME_GRAY}, 3, 5, 16, 0, false},
    {"colour 24", {EZTW_FRAME_RGB}, 5, 3, 8, 0, false},
    {"colour 48 with padding", {EZTW_FRAME_RGB}, 3, 2, 16, 4, false},
    {"three planes", {EZTW_FRAME_GREEN, EZTW_FRAME_BLUE, EZTW_FRAME_RED}, 7, 3, 8, 1, false},
    {"three planes of 16 bits",
     {EZTW_FRAME_RED, EZTW_FRAME_GREEN, EZTW_FRAME_BLUE},
     3,
     2,
     16,
     0,
     false},
    {"unknown height", {EZTW_FRAME_GRAY}, 9, 150, 8, 0, true},
    {"planes of unknown height",
     {EZTW_FRAME_BLUE, EZTW_FRAME_RED, EZTW_FRAME_GREEN},
     4,
     70,
     8,
     0,
     true},
};

// The calls go in a fixed order: for each frame its parameters, its data and its end, then one
// finish for the whole image. The finished block outlives eztw_asm_free and is freed separately.
TEST(FrameAssembly, FramesInAnyPiecesMakeTheBitmap) {
    for (const GOOD_CASE& c : kGood) {
        // Pieces of 1 and 3 bytes cut through 16-bit samples and lines, 64 spans several short
        // lines, and 1 << 20 sends every frame here whole, the largest being 9 * 150 = 1350 bytes.
        for (size_t piece : {(size_t)1, (size_t)3, (size_t)64, (size_t)1 << 20}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            EZTW_ASSEMBLY a{};
            const int channels = c.formats[0] == EZTW_FRAME_GRAY ? 1 : 3;
            for (size_t f = 0; f < c.formats.size(); f++) {
                const int format = c.formats[f];
                const int spp = format == EZTW_FRAME_RGB ? 3 : 1;
                // Three pixels of 16-bit RGB with 4 bytes of padding make 3 * 3 * 16 / 8 + 4 = 22
                // bytes.
                const int bpl = c.w * spp * c.depth / 8 + c.pad;
                const int plane = format - EZTW_FRAME_RED;
                const int last = f + 1 == c.formats.size();
                EZTW_FRAME_PARAMS p{format, last, bpl, c.w, c.unknown_height ? -1 : c.h, c.depth};
                ASSERT_TRUE(eztw_asm_frame(&a, &p)) << a.reason;
                ASSERT_TRUE(send(&a, frame_data(format, c.w, c.h, c.depth, bpl, plane), piece))
                    << a.reason;
                ASSERT_TRUE(eztw_asm_frame_end(&a, last)) << a.reason;
            }
            // The two resolutions differ by one so that exchanged axes would be noticed.
            WIN_HGLOBAL dib = eztw_asm_finish(&a, 2953, 2952);
            eztw_asm_free(&a);
            ASSERT_NE(dib, nullptr) << a.reason;
            BITMAP got;
            ASSERT_TRUE(read_bitmap(dib, &got));
            EXPECT_EQ(got.height, -c.h);
            EXPECT_EQ(got.bits, channels * c.depth);
            EXPECT_EQ(got.x_ppm, 2953);
            EXPECT_EQ(got.y_ppm, 2952);
            // Header, palette and rows padded to 4 bytes must add up exactly: 5 by 3 pixels of 24
            // bits without a palette take 40 + 16 * 3 = 88 bytes. Room reserved for an unknown
            // height must therefore be given back.
            EXPECT_EQ(win_global_size(dib),
                      40 + 4 * (size_t)got.palette +
                          ((size_t)got.bits * c.w + 31) / 32 * 4 * (size_t)c.h)
                << "the block is cut to the image";
            EXPECT_TRUE(got.image == expected(channels, c.w, c.h, c.depth));
            win_global_free(dib);
        }
    }
}

// The reason is only a fragment to be found in the message, so the wording around it may change.
struct BAD_CASE {
    const char* name;
    EZTW_FRAME_PARAMS first;
    int lines_sent;                      // of the first frame
    std::vector<EZTW_FRAME_PARAMS> more; // frames after it (no data)
    const char* reason;
};

// Parameters are format, last frame, bytes per line, width, lines and depth. Several cases sit
// just past a limit: 8 RGB pixels need 24 bytes but the line has 23, and 32768 is one more than
// the largest side of 32767.
const BAD_CASE kBad[] = {
    {"line art", {EZTW_FRAME_GRAY, 1, 1, 8, 4, 1}, 0, {}, "1-bit"},
    {"12 bits", {EZTW_FRAME_GRAY, 1, 12, 8, 4, 12}, 0, {}, "depth"},
    {"compressed", {11, 1, 100, 8, -1, 8}, 0, {}, "compressed"},
    {"too wide", {EZTW_FRAME_GRAY, 1, 40000, 32768, 4, 8}, 0, {}, "wider"},
    {"too tall", {EZTW_FRAME_GRAY, 1, 8, 8, 32768, 8}, 0, {}, "taller"},
    {"no lines", {EZTW_FRAME_GRAY, 1, 8, 8, 0, 8}, 0, {}, "taller"},
    {"lines short of their pixels", {EZTW_FRAME_RGB, 1, 23, 8, 4, 8}, 0, {}, "do not hold"},
    {"a huge line", {EZTW_FRAME_GRAY, 1, 1 << 30, 8, 4, 8}, 0, {}, "do not hold"},
    {"more lines than told", {EZTW_FRAME_GRAY, 1, 8, 8, 4, 8}, 5, {}, "more lines"},
    {"fewer lines than told", {EZTW_FRAME_GRAY, 1, 8, 8, 4, 8}, 3, {}, "3 of 4 lines"},
    {"nothing of unknown height", {EZTW_FRAME_GRAY, 1, 8, 8, -1, 8}, 0, {}, "no lines"},
    {"unknown height beyond the largest side",
     {EZTW_FRAME_GRAY, 1, 1, 1, -1, 8},
     32768,
     {},
     "more than 32767"},
    {"a grey frame after a grey frame",
     {EZTW_FRAME_GRAY, 0, 8, 8, 2, 8},
     2,
     {{EZTW_FRAME_GRAY, 1, 8, 8, 2, 8}},
     "after the last"},
    {"a plane twice",
     {EZTW_FRAME_RED, 0, 8, 8, 2, 8},
     2,
     {{EZTW_FRAME_RED, 1, 8, 8, 2, 8}},
     "twice"},
    {"planes of other sizes",
     {EZTW_FRAME_RED, 0, 8, 8, 2, 8},
     2,
     {{EZTW_FRAME_GREEN, 0, 8, 7, 2, 8}},
     "differ"},
    {"a plane after an RGB frame",
     {EZTW_FRAME_RGB, 0, 24, 8, 2, 8},
     2,
     {{EZTW_FRAME_BLUE, 1, 8, 8, 2, 8}},
     "after the last"},
};

TEST(FrameAssembly, WhatDoesNotFitIsRefusedWithAReason) {
    for (const BAD_CASE& c : kBad) {
        SCOPED_TRACE(c.name);
        EZTW_ASSEMBLY a{};
        // A case may be refused at any step. Once ok is false the later steps are skipped, so the
        // reason checked below is that of the first refusal.
        bool ok = eztw_asm_frame(&a, &c.first);
        // Line lengths of 4096 or more get a one-byte buffer, which avoids allocating 1 << 30
        // bytes; those cases send no lines.
        std::vector<uint8_t> line(c.first.bytes_per_line > 0 && c.first.bytes_per_line < 4096
                                      ? (size_t)c.first.bytes_per_line
                                      : 1,
                                  7);
        for (int i = 0; ok && i < c.lines_sent; i++)
            ok = eztw_asm_data(&a, line.data(), line.size());
        // Too few lines can only be noticed here, since each line sent was acceptable by itself.
        if (ok) ok = eztw_asm_frame_end(&a, c.first.last_frame);
        for (const EZTW_FRAME_PARAMS& p : c.more) {
            if (ok) ok = eztw_asm_frame(&a, &p);
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(std::string(a.reason).find(c.reason), std::string::npos) << a.reason;
        // A refused assembly must yield no bitmap even when finish is called anyway, and it still
        // has to be freed.
        EXPECT_EQ(eztw_asm_finish(&a, 0, 0), nullptr);
        eztw_asm_free(&a);
    }
}

// The red plane is valid and complete, so its parameters and data are taken; only the end of the
// frame, flagged as last, reveals that green and blue never came.
TEST(FrameAssembly, ALastFrameWithoutAllPlanesIsNoImage) {
    EZTW_ASSEMBLY a{};
    EZTW_FRAME_PARAMS p{EZTW_FRAME_RED, 1, 4, 4, 1, 8};
    ASSERT_TRUE(eztw_asm_frame(&a, &p));
    uint8_t line[4] = {1, 2, 3, 4};
    ASSERT_TRUE(eztw_asm_data(&a, line, 4));
    EXPECT_FALSE(eztw_asm_frame_end(&a, 1));
    EXPECT_EQ(eztw_asm_finish(&a, 0, 0), nullptr);
    eztw_asm_free(&a);
}

} // namespace
