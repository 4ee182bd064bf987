// io_bmp.cpp - BMP import (see io_bmp.h). The bitmap utilities (io_dib)
// read and check the file; this module keeps the bitmap between the check
// and the conversion and writes the native image.

#include "imagefiles/io_bmp.h"

#include "acquisition/tik_kit.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_dib.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_impinf.h"
#include "imagefiles/io_tvxw.h"
#include "platform/twain/eztw.h"

#include <algorithm>
#include <cmath>

namespace {

// Sides from 1 to 32,767 are accepted. At the limit a 2-byte image takes 32767 x 32767 x 2 =
// 2,147,352,578 bytes, which still fits a signed 32-bit count.
constexpr int32_t MAX_SIDE = 32767;

// Owned by this module from a successful io_bmp_check until release(); null means that
// io_bmp_convert has nothing to work on. The conversion may swap in a grey copy, while s_header
// goes on describing the bitmap that was checked.
HDIB s_dib = nullptr;        // the bitmap of the last check
BITMAPINFOHEADER s_header{}; // its header

// Clearing the handle keeps a later release from freeing the same bitmap twice.
void release() {
    eztw_free_native(s_dib);
    s_dib = nullptr;
}

} // namespace

void io_bmp_convert_resolution(int ppm, int32_t* res, int32_t* scale) {
    if (io_resolution_pixel_size(ppm, IO_MM_PER_METRE, res, scale)) return;
    *res = tik_get_default_res();
    *scale = tik_get_default_scale();
}

// The bitmap of an earlier check is dropped first, so a failed check leaves none for
// io_bmp_convert. The output arguments are written only on success.
int io_bmp_check(const char* path, int* colours, int* width, int* x_ppm, int* height, int* y_ppm) {
    SLOG("io_bmp_check", SLOG_ENTRY, "<%s>", path ? path : "");
    release();
    HDIB d = nullptr;
    int r = OpenDIBFile(path, &d);
    if (r != DIB_OPENED || !DibInfo(d, &s_header)) {
        eztw_free_native(d);
        SLOG("io_bmp_check", SLOG_EXIT, "OpenDIBFile %d, 0", r);
        return 0;
    }
    // BMP marks top-down row order with a negative height: -600 means 600 rows.
    int32_t h = std::abs(s_header.biHeight);
    if (s_header.biWidth < 1 || s_header.biWidth > MAX_SIDE || h < 1 || h > MAX_SIDE) {
        eztw_free_native(d);
        SLOG("io_bmp_check", SLOG_EXIT, "%d x %d, 0", s_header.biWidth, h);
        return 0;
    }
    s_dib = d;
    *colours = s_header.biBitCount == 24 || s_header.biBitCount == 48 ? 3 : 1;
    *width = s_header.biWidth;
    *x_ppm = s_header.biXPelsPerMeter;
    *height = h;
    *y_ppm = s_header.biYPelsPerMeter;
    SLOG("io_bmp_check", SLOG_EXIT, "%d x %d, %d bits, 1", *width, *height, s_header.biBitCount);
    return 1;
}

int io_bmp_convert(const char* path, const char* tvx, int bIsColor, int colour, int x_ppm,
                   int y_ppm, int interp_mode) {
    SLOG("io_bmp_convert", SLOG_ENTRY, "<%s> -> <%s> colour %d/%d, ppm %d %d", path ? path : "",
         tvx ? tvx : "", bIsColor, colour, x_ppm, y_ppm);
    (void)interp_mode;
    // Every exit passes through here, so the kept bitmap is gone after success and failure alike
    // and a new check is needed before the next conversion.
    auto done = [](int r) {
        release();
        SLOG("io_bmp_convert", SLOG_EXIT, "%d", r);
        return r;
    };
    if (!s_dib) return done(BMP_BAD_PIXELS);
    const int bits = s_header.biBitCount;
    // The width follows the checked bitmap: 100 x 50 pixels need 5,000 bytes at 8 or 24 bits and
    // 10,000 at 16.
    const int n = bits == 8 || bits == 24 ? 1 : 2;
    const int32_t w = s_header.biWidth, h = std::abs(s_header.biHeight);
    auto* pixels = (uint8_t*)kx_huge_alloc_msg((long long)w * h * n);
    if (!pixels) return done(BMP_NO_MEMORY);
    if (bIsColor) {
        HDIB grey = MakeGrayScaleDibFromColor(s_dib, "color BMP", colour);
        if (!grey) {
            kx_huge_free_msg(pixels);
            return done(BMP_NO_MEMORY);
        }
        // The colour bitmap can go only now, because the grey one was made from it.
        release();
        s_dib = grey;
    }
    if (!GetPixelsFromDIB(s_dib, "BMP", pixels)) {
        kx_huge_free_msg(pixels);
        return done(BMP_BAD_PIXELS);
    }
    const size_t count = (size_t)w * h;
    // The limits start reversed, so the first pixel sets both.
    int32_t lo = 65535, hi = 0;
    for (size_t i = 0; i < count; i++) {
        // 2-byte pixels are low byte first: 0x34, 0x12 gives 0x1234 = 4660.
        int32_t v = n == 1 ? pixels[i] : pixels[2 * i] | pixels[2 * i + 1] << 8;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    IMG_INFO info{};
    info.height = info.original_height = h;
    info.width = info.original_width = w;
    info.bytes = n;
    io_bmp_convert_resolution(x_ppm, &info.x_resolution, &info.x_scale);
    io_bmp_convert_resolution(y_ppm, &info.y_resolution, &info.y_scale);
    info.min_value = lo;
    info.max_value = hi;
    info.device = IDEV_BMP;
    IO_TVX_OUT out;
    // Each step runs only if the one before succeeded, and the first failing code becomes the
    // result.
    int r = io_tvx_out_open(&out, tvx, {w, h}, n);
    if (r == IO_TVX_OK) r = io_tvx_out_write(&out, pixels, count * n);
    if (r == IO_TVX_OK) r = io_tvx_out_close(&out);
    kx_huge_free_msg(pixels);
    if (r == IO_TVX_OK) {
        // io_bmp_write_info: the ".tvi", then the image into place
        IO_NEW_LOOKUP lookup = io_default_lookup();
        r = io_write_new_inf(tvx, &info, &lookup) == 0 ? io_tvx_out_commit(&out) : BMP_WRITE_FAILED;
    }
    io_tvx_out_end(&out);
    return done(r);
}
