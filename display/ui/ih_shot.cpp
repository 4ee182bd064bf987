// ih_shot.cpp - the screen capture (see ih_shot.h).
//
// The toolkit renders the window into 32-bit pixels; the rows are written
// here field by field, so the file does not depend on how the platform
// keeps its pixels. A capture is at most a screen's size, so the whole
// pixel block is read at once and written row by row.

#include "display/ui/ih_shot.h"

#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndvgm.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t BMP_HEADERS = 14 + 40;

void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back((uint8_t)(v & 0xFF));
    b.push_back((uint8_t)((v >> 8) & 0xFF));
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// headers: the file header and the information header of a w x h capture
// whose pixels take image_size bytes.
std::vector<uint8_t> headers(int32_t w, int32_t h, uint32_t image_size) {
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    put32(b, BMP_HEADERS + image_size);
    put16(b, 0);
    put16(b, 0);
    put32(b, BMP_HEADERS);
    put32(b, 40);
    put32(b, (uint32_t)w);
    put32(b, (uint32_t)-h); // negative: the top row first
    put16(b, 1);
    put16(b, 32);
    put32(b, 0); // no compression
    put32(b, image_size);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    return b;
}

// span: |b - a|, at most INT32_MAX (the toolkit cuts it to the window).
int32_t span(int32_t a, int32_t b) {
    int64_t d = std::llabs((int64_t)b - (int64_t)a);
    return d > INT32_MAX ? INT32_MAX : (int32_t)d;
}

} // namespace

int ih_shot_write_bmp(ND_PIXMAP capture, const char* path) {
    int32_t w = 0, h = 0;
    ndvgm_pixmap_size(capture, &w, &h);
    if (!path || !*path || w <= 0 || h <= 0) {
        SLOG("ih_shot_write_bmp", SLOG_DETAIL1, "no capture or no path");
        return 0;
    }
    const uint64_t image_size = 4ull * (uint64_t)w * (uint64_t)h;
    if (image_size > UINT32_MAX - BMP_HEADERS) {
        SLOG("ih_shot_write_bmp", SLOG_DETAIL1, "%dx%d is too large for a BMP file", w, h);
        return 0;
    }
    std::vector<uint32_t> pixels((size_t)w * (size_t)h);
    if (!ndvgm_pixmap_pixels(capture, pixels.data(), pixels.size())) return 0;

    IO_REPLACEMENT out{};
    out.path = path;
    int ok = io_replacement_open(&out, path, ND_BINARY);
    if (ok) {
        std::vector<uint8_t> b = headers(w, h, (uint32_t)image_size);
        ok = ndcore_file_write(out.file, b.data(), (long)b.size()) == (long)b.size();
        std::vector<uint8_t> row;
        for (int32_t y = 0; ok && y < h; y++) {
            row.clear();
            for (int32_t x = 0; x < w; x++)
                put32(row, pixels[(size_t)y * w + x] & 0xFFFFFFu); // blue, green, red, 0
            ok = ndcore_file_write(out.file, row.data(), (long)row.size()) == (long)row.size();
        }
        ok = ok && io_replacement_close(&out) && io_replacement_commit(&out);
    }
    io_replacement_end(&out);
    if (!ok) SLOG("ih_shot_write_bmp", SLOG_DETAIL1, "<%s> could not be written", path);
    return ok;
}

ND_PIXMAP GetScreenshot(const char* path, int do_not_return, ND_WIDGET window,
                        const SHOT_RECT* rect) {
    SLOG("GetScreenshot", SLOG_ENTRY, "<%s> window %p", path ? path : SHOT_DEFAULT_FILE,
         (void*)window);
    ND_RECT area{};
    if (rect) {
        // the rectangle between the corners, whichever comes first
        area.x = rect->left < rect->right ? rect->left : rect->right;
        area.y = rect->top < rect->bottom ? rect->top : rect->bottom;
        area.w = span(rect->left, rect->right);
        area.h = span(rect->top, rect->bottom);
    }
    ND_PIXMAP capture = ndvgm_window_capture(window, rect ? &area : nullptr);
    if (!capture) {
        SLOG("GetScreenshot", SLOG_EXIT, "capture NULL");
        return nullptr;
    }
    if (!ih_shot_write_bmp(capture, path ? path : SHOT_DEFAULT_FILE)) {
        ndres_pixmap_free(capture);
        SLOG("GetScreenshot", SLOG_EXIT, "file not written, NULL");
        return nullptr;
    }
    if (do_not_return) {
        ndres_pixmap_free(capture);
        SLOG("GetScreenshot", SLOG_EXIT, "do_not_return, NULL");
        return nullptr;
    }
    SLOG("GetScreenshot", SLOG_EXIT, "%p", (void*)capture);
    return capture;
}
