// zo_dib_bits.cpp - the display bitmap's memory: the header with its colour
// table, the bottom-up pixel copy and the palette, made from the working
// image and the colour map, and freed with the image. GUI thread only.

#include "display/info/zo_dib_bits.h"

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "display/ih_cmap.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <cstring>

// Builds, recolours and frees three blocks that hang off one ZO_INFO. zo_dib_create fills the
// description first, then the pixels, and calls zo_dib_make_palette last, because that step writes
// into the description and does nothing without it. A failed pixel allocation takes the
// description down too, so dib_info alone tells whether a bitmap exists. A failed palette
// allocation leaves the bitmap in place with dib_palette null.
static_assert(sizeof(ZO_DIB_HEADER) == 40, "the bitmap header is 40 bytes");
static_assert(sizeof(ZO_DIB_INFO) == 1064, "the bitmap description is 1064 bytes");

namespace {

// Null for a null record as well as an absent bitmap, so callers need one test.
ZO_DIB_INFO* dib_of(ZO_INFO* info) {
    return info ? (ZO_DIB_INFO*)info->dib_info : nullptr;
}

} // namespace

int64_t zo_dib_row_bytes(int32_t width) {
    // Width 5 gives 8 / 4 * 4 = 8, width 8 stays 8, and a negative width counts as 0.
    return ((int64_t)std::max(width, 0) + 3) / 4 * 4;
}

// ---------------------------------------------------------------------------
// The display bitmap

void zo_dib_create(ZO_INFO* info) {
    SLOG("zo_dib_create", SLOG_ENTRY, "info %p", (void*)info);
    IH_IMAGE* img = info ? info->img_ptr : nullptr;
    ND_IMAGE mem = img ? img->memory_image : nullptr;
    const uint8_t* pixels = mem ? (const uint8_t*)ndvgm_image_pixels(mem) : nullptr;
    int32_t W = 0, H = 0;
    ndvgm_image_get_size(mem, &W, &H);
    // An earlier bitmap is dropped here too, so it cannot outlast the image it was copied from.
    if (!pixels || W <= 0 || H <= 0 || ndvgm_image_get_depth(mem) != 8) {
        zo_dib_free(info);
        SLOG("zo_dib_create", SLOG_EXIT, "no 8-bit working image, no bitmap");
        return;
    }
    // 1. row length
    int64_t row = zo_dib_row_bytes(W);
    // 2. the description
    if (!info->dib_info) info->dib_info = kx_alloc_msg((long)sizeof(ZO_DIB_INFO));
    ZO_DIB_INFO* d = dib_of(info);
    if (!d) {
        SLOG("zo_dib_create", SLOG_EXIT, "cannot alloc the header, no bitmap");
        return;
    }
    // 3. the header
    std::memset(&d->header, 0, sizeof d->header);
    d->header.size = sizeof(ZO_DIB_HEADER);
    d->header.width = W;
    d->header.height = H;
    d->header.planes = 1;
    d->header.bit_count = 8;
    // 4. the pixel copy
    kx_huge_free_msg(info->dib_bits);
    info->dib_bits = kx_huge_alloc_msg(row * H);
    if (!info->dib_bits) {
        zo_dib_free(info);
        SLOG("zo_dib_create", SLOG_EXIT, "cannot alloc %lld bytes, no bitmap",
             (long long)(row * H));
        return;
    }
    // 5. image row i becomes stored row H - 1 - i
    auto* bits = (uint8_t*)info->dib_bits;
    // Source rows are packed at W bytes, stored rows are row bytes apart. With W 5 and H 3, image
    // row 0 lands at byte 16 and row 2 at byte 0; the 3 padding bytes are not written.
    for (int32_t i = 0; i < H; i++)
        std::memcpy(bits + (int64_t)(H - 1 - i) * row, pixels + (int64_t)i * W, (size_t)W);
    // 6. the colours
    zo_dib_make_palette(info);
    SLOG("zo_dib_create", SLOG_EXIT, "%dx%d, rows of %lld bytes", W, H, (long long)row);
}

void zo_dib_make_palette(ZO_INFO* info) {
    SLOG("zo_dib_make_palette", SLOG_ENTRY, "info %p", (void*)info);
    ZO_DIB_INFO* d = dib_of(info);
    if (!d) {
        SLOG("zo_dib_make_palette", SLOG_EXIT, "no bitmap");
        return;
    }
    ND_IMAGE mem = info->img_ptr ? info->img_ptr->memory_image : nullptr;
    int n = std::clamp(ndvgm_image_palette_size(mem), 0, (int)ZO_DIB_COLORS);
    auto* pal = (ZO_DIB_PALETTE*)kx_alloc_msg((long)sizeof(ZO_DIB_PALETTE));
    // Clearing first keeps colours of a longer earlier palette from surviving past n.
    std::memset(d->colors, 0, sizeof d->colors);
    for (int i = 0; i < n; i++) {
        RGB16 c;
        ih_cmap_rgb(&c, i);
        // The high byte of each 16-bit component is kept: 0xABCD becomes 0xAB.
        uint8_t r = (uint8_t)(c.red >> 8), g = (uint8_t)(c.green >> 8), b = (uint8_t)(c.blue >> 8);
        d->colors[i] = ZO_DIB_QUAD{b, g, r, 0};
        if (pal) pal->colors[i] = ((ND_COLOR)r << 16) | ((ND_COLOR)g << 8) | b;
    }
    if (pal) pal->count = n;
    // The old palette goes even when the new allocation failed, so outdated colours are never
    // kept.
    kx_free(info->dib_palette);
    info->dib_palette = pal;
    SLOG("zo_dib_make_palette", SLOG_EXIT, "%d colours, palette %p", n, (void*)pal);
}

void zo_dib_free(ZO_INFO* info) {
    SLOG("zo_dib_free", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    kx_free(info->dib_info);
    kx_free(info->dib_palette);
    kx_huge_free_msg(info->dib_bits);
    // Nulls matter because zo_dib_create reuses a non-null dib_info instead of allocating.
    info->dib_info = info->dib_palette = info->dib_bits = nullptr;
    SLOG("zo_dib_free", SLOG_EXIT, "done");
}
