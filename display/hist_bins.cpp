// hist_bins.cpp - histogram binning. A box is read once from its file and
// passed over twice in memory (once for its range, once to count); the
// bins live in the result record, so nothing is allocated but the box.
#include "display/hist_bins.h"

#include "core/kx_mem.h"
#include "display/plot_calc.h"
#include "imagefiles/io_tvx.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// pixel_at: the value of pixel k of a packed buffer of bits 8 or 16.
inline long pixel_at(const uint8_t* p, int bits, size_t k) {
    if (bits == 16) return (long)p[2 * k] | ((long)p[2 * k + 1] << 8);
    return p[k];
}

// fit: halves *count and doubles *width until count is at most 64.
void fit(int* count, int* width) {
    *width = 1;
    while (*count > UI_HIST_MAX_BINS) {
        *count /= 2;
        *width *= 2;
    }
}

} // namespace

int ui_hist_bins(const void* pixels, int bits, long npix, UI_HIST_BOX* h) {
    std::memset(h, 0, sizeof *h);
    if (npix < 1 || (bits != 8 && bits != 16)) return -1;
    const auto* px = (const uint8_t*)pixels;
    long lo = pixel_at(px, bits, 0), hi = lo;
    for (long k = 1; k < npix; k++) {
        long v = pixel_at(px, bits, (size_t)k);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    h->min = lo;
    h->max = hi;
    h->count = (int)(hi - lo + 1);
    fit(&h->count, &h->width);
    // The width is a power of 2, so the bin is a shift away.
    int shift = 0;
    while ((1 << shift) < h->width)
        shift++;
    const long last = h->count - 1;
    for (long k = 0; k < npix; k++) {
        long b = (pixel_at(px, bits, (size_t)k) - lo) >> shift;
        h->bins[std::min(b, last)]++;
    }
    h->total = npix;
    return 0;
}

int ui_hist_of_box_bins(const char* path, ND_POINT* p1, ND_POINT* p2, UI_HIST_BOX* h) {
    std::memset(h, 0, sizeof *h);
    int bits = 0;
    IO_SIZE size{};
    if (!io_query_image(path, &bits, &size)) return -1;
    ui_profile_clamp(p1, size);
    ui_profile_clamp(p2, size);
    ND_RECT rect{std::min(p1->x, p2->x), std::min(p1->y, p2->y), std::abs(p2->x - p1->x) + 1,
                 std::abs(p2->y - p1->y) + 1};
    ND_IMAGE box = io_create_image(IO_SIZE{rect.w, rect.h}, bits);
    if (!box) return -1;
    int rc = -1;
    if (io_read_tvximage(path, box, &rect, 1.0))
        rc = ui_hist_bins(ndvgm_image_pixels(box), bits, (long)rect.w * rect.h, h);
    ndvgm_image_free_pixels(box);
    ndvgm_object_free(box);
    return rc;
}

void ui_hist_ticks(int count, int width, long base, int32_t tick[5], long label[5]) {
    for (int k = 0; k < 5; k++) {
        int32_t t = (int32_t)std::trunc(k * 0.25 * (count - 1) + 0.5);
        tick[k] = t + 1;
        label[k] = (long)width * t + base;
    }
}

int ui_hist_levels_bins(const uint32_t hist[256], int cutoff, UI_HIST_LEVELS* h) {
    std::memset(h, 0, sizeof *h);
    int lo = 0;
    while (lo < 256 && hist[lo] == 0)
        lo++;
    if (lo == 256) return -1; // no level has a count: nothing to chart
    int hi = 255;
    while (hist[hi] == 0)
        hi--;
    h->lo = lo;
    h->hi = hi;
    // Below 160 the bright tail gathers in the last bin.
    h->count = lo < 160 ? 161 - lo : hi - lo + 1;
    fit(&h->count, &h->width);
    h->cutoff_bin = (cutoff - lo) / h->width;
    for (int i = lo; i <= hi; i++) {
        int b = std::min((i - lo) / h->width, h->count - 1);
        if (b == h->cutoff_bin) {
            h->pairs[b][0] = 0;
            h->pairs[b][1] += (int32_t)hist[i];
        } else {
            h->pairs[b][0] += (int32_t)hist[i];
            h->pairs[b][1] = 0;
        }
    }
    return 0;
}

void ui_hist_levels_title(char* buf, size_t size, long total, double total_area, long white,
                          double white_area, int cutoff, int width) {
    double p = total > 0 ? 100.0 * (double)white / (double)total : 0.0;
    char share[16];
    if (p > 99.9999)
        std::snprintf(share, sizeof share, "%5.1f%%", p);
    else if (p > 9.9999)
        std::snprintf(share, sizeof share, "%4.1f%%", p);
    else
        std::snprintf(share, sizeof share, "%3.1f%%", p);
    // a microscope's pixel is well under a micrometre: 469 pixels are
    // 0.0002 square millimetres, which three decimals would show as 0
    int decimals = 3;
    const double pixel = total > 0 ? total_area / (double)total : 0.0;
    if (pixel > 0 && std::isfinite(pixel))
        decimals = std::clamp((int)std::ceil(-std::log10(pixel)), 3, 12);
    std::snprintf(buf, size,
                  "Total cell pixels %ld   (%6.*f Sq mm)\nWhite cell pixels %ld  (%s of Total)  "
                  "(%6.*f Sq mm)\nRed Cutoff %d,  %d values per bin",
                  total, decimals, total_area, white, share, decimals, white_area, cutoff, width);
}
