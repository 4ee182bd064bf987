// ui_preview.cpp - the acquisition dialogs' previews (see ui_preview.h).
// The cost follows the view, not the bitmap: ndvgm_draw_indexed computes
// only the destination pixels, so a large frame costs one lookup per
// preview pixel.

#include "acquisition/ui/ui_preview.h"

#include "core/sl_code.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "platform/twain/eztw.h"
#include "platform/win/win_global.h"

#include <cstdlib>

namespace {

// How far the drawn bitmap sits inside the view's frame.
constexpr int32_t kFrameX = 3, kFrameY = 2;
// The deepest level of halving a drawing that did not go through.
constexpr int kLastLevel = 4;

} // namespace

ND_POINT DibBoxPoint(ND_WIDGET view, ND_POINT p) {
    // the port of a scrolled area is its visible part, at its own origin
    (void)view;
    return p;
}

ND_RECT DibBoxRect(ND_WIDGET view) {
    SAREA_SCROLL rec;
    ndtkit_sarea_get_scroll(view, &rec);
    ND_POINT a = DibBoxPoint(view, {0, 0});
    ND_POINT b = DibBoxPoint(view, {rec.view.w, rec.view.h});
    return {a.x + kFrameX, a.y + kFrameY, b.x - a.x, b.y - a.y};
}

int scanner_dib_StretchDIBits(int level, ND_WIDGET port, const ND_RECT* dest, const ND_RECT* src,
                              const uint8_t* bits, const BITMAPINFOHEADER* header,
                              const ND_COLOR palette[256]) {
    const int32_t W = header->biWidth, H = std::abs(header->biHeight);
    if (src->w <= 0 || src->h <= 0 || src->x < 0 || src->y < 0 || src->x > W - src->w ||
        src->y > H - src->h)
        return 0;
    const long stride = (long)dib_row_bytes(W, 8);
    const bool bottom_up = header->biHeight > 0;
    // the source's first stored row: image row y is stored row H - 1 - y
    // in a bottom-up bitmap
    const int32_t first = bottom_up ? H - src->y - src->h : src->y;
    const uint8_t* at = bits + (long)first * stride + src->x;
    const int drawn =
        ndvgm_draw_indexed(port, dest, at, src->w, src->h, stride, bottom_up ? 1 : 0, palette);
    if (drawn == src->h || level >= kLastLevel) return drawn;
    SLOG("scanner_dib_StretchDIBits", SLOG_WARNING, "level %d: %d of %d lines, halving", level,
         drawn, src->h);
    const ND_RECT dl{dest->x, dest->y, dest->w / 2, dest->h};
    const ND_RECT sl{src->x, src->y, src->w / 2, src->h};
    const ND_RECT dr{dest->x + dest->w / 2, dest->y, dest->w - dest->w / 2, dest->h};
    const ND_RECT sr{src->x + src->w / 2, src->y, src->w - src->w / 2, src->h};
    scanner_dib_StretchDIBits(level + 1, port, &dl, &sl, bits, header, palette);
    scanner_dib_StretchDIBits(level + 1, port, &dr, &sr, bits, header, palette);
    return drawn;
}

void scanner_dib_display(HDIB display, ND_WIDGET view, int transmissive) {
    BITMAPINFOHEADER h;
    if (!display || !DibInfo(display, &h) || h.biBitCount != 8) return;
    const auto* base = (const uint8_t*)eztw_dib_lock(display);
    const size_t colours = (size_t)DibNumColors(&h);
    const size_t rows = dib_row_bytes(h.biWidth, 8) * (size_t)std::abs(h.biHeight);
    if (!base || DIB_HEADER_SIZE + 4 * colours + rows > win_global_size(display)) return;
    ND_COLOR palette[256];
    for (size_t i = 0; i < 256; i++) {
        // a short table leaves the other indexes grey
        const uint8_t* q = base + DIB_HEADER_SIZE + 4 * i;
        palette[i] = i < colours ? ((ND_COLOR)q[2] << 16) | ((ND_COLOR)q[1] << 8) | q[0]
                                 : (ND_COLOR)(i * 0x010101u);
    }
    ND_RECT box = DibBoxRect(view);
    if (transmissive) box.h = box.h * 3 / 4;
    const ND_RECT src{0, 0, h.biWidth, std::abs(h.biHeight)};
    if (box.w <= 0 || box.h <= 0 || !ndvgm_draw_begin(view, nullptr)) return;
    scanner_dib_StretchDIBits(0, view, &box, &src, base + DIB_HEADER_SIZE + 4 * colours, &h,
                              palette);
    ndvgm_draw_end(view);
}
