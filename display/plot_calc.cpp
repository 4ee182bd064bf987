// plot_calc.cpp - profile sampling, surface-plot views and canvas
// placement. The profile reads the bounding box of its line once, in one
// io_read_tvximage call, and samples it in memory; the rotation makes one
// scratch copy of the box. 16-bit pixels are read little-endian, as
// io_read_tvximage leaves them, and move as 16-bit values.
#include "display/plot_calc.h"

#include "core/kx_mem.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// pixel_at: the value of pixel k of a packed buffer of bits 8 or 16.
inline long pixel_at(const uint8_t* p, int bits, size_t k) {
    if (bits == 16) return (long)p[2 * k] | ((long)p[2 * k + 1] << 8);
    return p[k];
}

// free_image: an image's pixel buffer, then the image.
void free_image(ND_IMAGE image) {
    ndvgm_image_free_pixels(image);
    ndvgm_object_free(image);
}

// held: a quotient as a whole number, held within the 32-bit range.
long held(double q) {
    if (std::isnan(q)) return 0;
    if (q >= 2147483647.0) return 2147483647L;
    if (q <= -2147483648.0) return -2147483647L - 1;
    return (long)std::trunc(q);
}

} // namespace

void ui_profile_clamp(ND_POINT* p, IO_SIZE size) {
    p->x = std::max(std::min(p->x, size.width - 2), 0);
    p->y = std::max(std::min(p->y, size.height - 2), 0);
}

int ui_profile_sample(const char* path, ND_POINT* p1, ND_POINT* p2, int32_t** data, int* n) {
    *data = nullptr;
    *n = 0;
    int bits = 0;
    IO_SIZE size{};
    if (!io_query_image(path, &bits, &size)) return -1;
    ui_profile_clamp(p1, size);
    ui_profile_clamp(p2, size);
    const int32_t x1 = p1->x, y1 = p1->y, x2 = p2->x, y2 = p2->y;

    // Which end comes first in the box's own order decides whether the
    // samples are stored forwards or from the last one back.
    bool reversed = (y1 == y2 && x1 != x2) ? x1 > x2 : y1 >= y2;
    const int32_t xmin = std::min(x1, x2), ymin = std::min(y1, y2);
    const int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    int count = (int)std::lround(std::sqrt((double)dx * dx + (double)dy * dy));
    count = std::min(count, (int)UI_PROF_MAX_SAMPLES);
    if (count < 2) return UI_PROF_SHORT;

    auto* out = (int32_t*)kx_alloc_msg((long)count * 2 * (long)sizeof(int32_t));
    if (!out) return -1;
    ND_IMAGE box = io_create_image(IO_SIZE{dx + 1, dy + 1}, bits);
    ND_RECT rect{xmin, ymin, dx + 1, dy + 1};
    if (!box || !io_read_tvximage(path, box, &rect, 1.0)) {
        if (box) free_image(box);
        kx_free(out);
        return -1;
    }
    const auto* px = (const uint8_t*)ndvgm_image_pixels(box);

    if (dx == 0 || dy == 0) {
        // Along a row or a column the j-th pixel of the box is the j-th
        // pixel of the line from its top or left end.
        for (int j = 0; j < count; j++) {
            int k = reversed ? count - 1 - j : j;
            out[2 * k] = k;
            out[2 * k + 1] = (int32_t)pixel_at(px, bits, (size_t)j);
        }
    } else {
        // Step evenly along x and take the row nearest the line there; a
        // falling line counts its rows up from the box's bottom.
        const double m = (double)(y2 - y1) / (double)(x2 - x1);
        const double step = (double)dx / count;
        if (m < 0) reversed = !reversed;
        for (int j = 0; j < count; j++) {
            double X = xmin + j * step;
            int32_t col = (int32_t)std::trunc(X + 0.5) - xmin;
            int32_t row = (int32_t)std::floor(m * (X - xmin) + 0.5) + (m < 0 ? dy : 0);
            col = std::clamp(col, 0, dx);
            row = std::clamp(row, 0, dy);
            int k = reversed ? count - 1 - j : j;
            out[2 * k] = k;
            out[2 * k + 1] = (int32_t)pixel_at(px, bits, (size_t)row * (dx + 1) + col);
        }
    }
    free_image(box);
    *data = out;
    *n = count;
    return 0;
}

int ui_plot_rotate(void* pixels, int view, int bits, int32_t* w, int32_t* h) {
    if (view < 0 || view > 3 || (bits != 8 && bits != 16)) return -1;
    if (view == 0) return 0;
    const size_t W = (size_t)*w, H = (size_t)*h, bytes = (size_t)bits / 8;
    auto* scratch = (uint8_t*)kx_huge_alloc_msg((long long)(W * H * bytes));
    if (!scratch) return -1;
    const auto* in = (const uint8_t*)pixels;
    for (size_t i = 0; i < H; i++) {
        for (size_t j = 0; j < W; j++) {
            size_t dest; // index of the output pixel taking input (i, j)
            if (view == 1)
                dest = (W - 1 - j) * H + i;
            else if (view == 2)
                dest = (H - 1 - i) * W + (W - 1 - j);
            else
                dest = j * H + (H - 1 - i);
            std::memcpy(scratch + dest * bytes, in + (i * W + j) * bytes, bytes);
        }
    }
    std::memcpy(pixels, scratch, W * H * bytes);
    kx_huge_free_msg(scratch);
    if (view != 2) std::swap(*w, *h);
    return 0;
}

void ui_plot_range(const void* pixels, int bits, int32_t nx, int32_t ny, long* vmin, long* vmax) {
    const auto* px = (const uint8_t*)pixels;
    long lo = pixel_at(px, bits, 0), hi = lo;
    for (int32_t r = 0; r < ny - 1; r++) {
        for (int32_t c = 0; c < nx - 1; c++) {
            long v = pixel_at(px, bits, (size_t)r * nx + c);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    *vmin = lo;
    *vmax = hi;
}

int ui_plot_scales(int32_t W, int32_t B, int32_t nx, int32_t ny, long hmax, double* sx,
                   double* sy) {
    *sx = *sy = 0.0;
    if (W - 80 <= 0 || B - 80 <= 0) return -1;
    *sx = (double)(nx + ny - 2) / (double)(W - 80);
    *sy = (double)(hmax + ny) / (double)(B - 80);
    bool ok = std::isfinite(*sx) && std::isfinite(*sy) && *sx > 0.0 && *sy > 0.0;
    return ok ? 0 : -1;
}

long ui_plot_to_x(long a, long m, double s) {
    return held((double)(a - m) / s) + 40;
}

long ui_plot_to_y(long a, long m, double s, long B) {
    return B - held((double)(a - m) / s) - 60;
}

int ui_plot_frame(const char* path, int32_t box[4], int view, int32_t W, int32_t height,
                  UI_PLOT_FRAME* f) {
    *f = UI_PLOT_FRAME{};
    int bits = 0;
    IO_SIZE size{};
    if (view < 0 || view > 3 || !io_query_image(path, &bits, &size)) return -1;
    ND_POINT a{box[0], box[1]}, b{box[2], box[3]};
    ui_profile_clamp(&a, size);
    ui_profile_clamp(&b, size);
    box[0] = a.x, box[1] = a.y, box[2] = b.x, box[3] = b.y;
    int32_t nx = std::abs(b.x - a.x) + 1, ny = std::abs(b.y - a.y) + 1;
    ND_RECT rect{std::min(a.x, b.x), std::min(a.y, b.y), nx, ny};
    ND_IMAGE image = io_create_image(IO_SIZE{nx, ny}, bits);
    if (!image) return -1;
    if (!io_read_tvximage(path, image, &rect, 1.0) ||
        ui_plot_rotate(ndvgm_image_pixels(image), view, bits, &nx, &ny) != 0) {
        free_image(image);
        return -1;
    }
    f->image = image;
    f->bits = bits;
    f->nx = nx;
    f->ny = ny;
    ui_plot_range(ndvgm_image_pixels(image), bits, nx, ny, &f->vmin, &f->vmax);
    f->hmax = bits == 8 ? f->vmax : f->vmax - f->vmin;
    f->top = bits == 8 ? f->vmax + f->vmin + ny : f->vmax + ny;
    f->base = height - 32;
    f->drawable = ui_plot_scales(W, f->base, nx, ny, f->hmax, &f->sx, &f->sy) == 0;
    if (!f->drawable) f->sx = f->sy = 0.0;
    return 0;
}

void ui_plot_frame_free(UI_PLOT_FRAME* f) {
    if (f->image) free_image(f->image);
    *f = UI_PLOT_FRAME{};
}
