// ih_dpy.cpp - the pixmap display route. When the display bitmap could not
// be made, the image area is painted through the toolkit: the part of the
// working image that the view shows is resampled at the zoom into the
// display record's zoom_image, rendered into its pixmap (icon) and drawn.
//
// Only the visible part is ever scaled, and only when the view, the zoom or
// the palette changed since the last paint; at zoom 1 the working image
// itself is rendered. Sizes and positions are 32-bit, products 64-bit. The
// extent of the view is written only when it changes, so painting never
// asks for another paint by itself. GUI thread only.

#include "display/ih_dpy.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "display/ih_image.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

int32_t clamp32(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

int32_t clamp32(double v) {
    if (!(v == v)) return 0; // NaN
    return (int32_t)std::clamp<double>(v, INT32_MIN, INT32_MAX);
}

// valid_zoom: 0 and -1 count as 1.
int32_t valid_zoom(int32_t z) {
    return z == 0 || z == -1 ? 1 : z;
}

// factor: the scale of a zoom.
double factor(int32_t z) {
    z = valid_zoom(z);
    return z > 0 ? z : 1.0 / -(double)z;
}

bool same(const ND_RECT& a, const ND_RECT& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

} // namespace

void ih_dpy_keep_point(SAREA_SCROLL* rec, int32_t height, int32_t width, int32_t old_zoom,
                       int32_t new_zoom, int32_t px, int32_t py) {
    SLOG("ih_dpy_keep_point", SLOG_ENTRY, "%dx%d zoom %d to %d point (%d,%d)", width, height,
         old_zoom, new_zoom, px, py);
    if (!rec) return;
    int32_t a = valid_zoom(old_zoom), d = valid_zoom(new_zoom);
    const int32_t V = rec->view.w, U = rec->view.h, vx = rec->view.x, vy = rec->view.y;
    double g = factor(a);
    bool wide = V < rec->extent.w, tall = U < rec->extent.h;
    double ix, iy;
    if (px == -1) {
        // the centre of the view, or of the zoomed image when narrower
        double cx = (wide ? V : std::floor(width * g + 0.5)) * 0.5;
        double cy = (tall ? U : std::floor(height * g + 0.5)) * 0.5;
        ix = a > 0 ? std::trunc((cx + vx) / g) : std::trunc((cx + vx) * -a);
        iy = a > 0 ? std::trunc((cy + vy) / g) : std::trunc((cy + vy) * -a);
    } else {
        ix = std::floor(px / g + 0.5);
        iy = std::floor(py / g + 0.5);
    }
    // that image point to the centre at the new zoom
    int32_t x = clamp32(std::trunc(d > 0 ? d * ix - V * 0.5 : ix / -d - V * 0.5));
    int32_t y = clamp32(std::trunc(d > 0 ? d * iy - U * 0.5 : iy / -d - U * 0.5));
    if (x < 0 || (!wide && d < a)) x = 0;
    if (y < 0 || (!tall && d < a)) y = 0;
    rec->view.x = x;
    rec->view.y = y;
    SLOG("ih_dpy_keep_point", SLOG_EXIT, "image point (%.0f,%.0f), origin (%d,%d)", ix, iy, x, y);
}

void ih_dpy_crop(ND_RECT* src, const SAREA_SCROLL* rec, int32_t* out_w, int32_t* out_h,
                 int32_t zoom, int32_t height, int32_t width) {
    if (!src || !rec || !out_w || !out_h) return;
    const int64_t vx = rec->view.x, vy = rec->view.y, V = rec->view.w, U = rec->view.h;
    const int64_t W = width, H = height;
    int32_t z = valid_zoom(zoom);
    int64_t x, y, w, h, ow, oh;
    if (z <= -2) {
        // a reduction by n: n source pixels per screen pixel
        int64_t n = -(int64_t)z;
        x = n * vx;
        y = n * vy;
        w = n * V;
        h = n * U;
        if (x + w > W) x = W - w;
        if (x < 0) {
            x = 0;
            w = W;
        }
        if (y + h > H) y = H - h;
        if (y < 0) {
            y = 0;
            h = H;
        }
        ow = std::min<int64_t>(V, (int64_t)std::floor((double)W / n + 0.5));
        oh = std::min<int64_t>(U, (int64_t)std::floor((double)H / n + 0.5));
    } else {
        // a magnification by z (z = 1 takes the view as it is)
        x = (int64_t)std::floor((double)vx / z + 0.5);
        y = (int64_t)std::floor((double)vy / z + 0.5);
        w = std::min<int64_t>((int64_t)std::floor((double)V / z + 0.5), W);
        h = std::min<int64_t>((int64_t)std::floor((double)U / z + 0.5), H);
        if (x + w > W) x = W - w;
        if (x < 0) x = 0;
        if (y + h > H) y = H - h;
        if (y < 0) y = 0;
        ow = std::min<int64_t>(V, z * W);
        oh = std::min<int64_t>(U, z * H);
    }
    *src = ND_RECT{clamp32(x), clamp32(y), clamp32(w), clamp32(h)};
    *out_w = clamp32(ow);
    *out_h = clamp32(oh);
    SLOG("ih_dpy_crop", SLOG_EXIT, "zoom %d: (%d,%d %dx%d) to %dx%d", z, src->x, src->y, src->w,
         src->h, *out_w, *out_h);
}

int ih_dpy_resample(ND_IMAGE dst, ND_IMAGE from, const ND_RECT* src) {
    SLOG("ih_dpy_resample", SLOG_ENTRY, "dst %p from %p", (void*)dst, (void*)from);
    if (!dst) return -1;
    // 1. sizes
    int b = ndvgm_image_get_depth(from) / 8;
    int32_t ow = 0, oh = 0, fw = 0, fh = 0;
    ndvgm_image_get_size(dst, &ow, &oh);
    ndvgm_image_get_size(from, &fw, &fh);
    // 2. the source's kind, layout and palette
    ndvgm_image_copy_attrs(dst, from);
    ndvgm_image_copy_palette(dst, from);
    // 3. a new buffer
    ndvgm_image_free_pixels(dst);
    const auto* in = (const uint8_t*)ndvgm_image_pixels(from);
    bool fits = src && in && (b == 1 || b == 2) && ow > 0 && oh > 0 && src->w > 0 && src->h > 0 &&
                src->x >= 0 && src->y >= 0 && (int64_t)src->x + src->w <= fw &&
                (int64_t)src->y + src->h <= fh;
    void* out = fits ? kx_huge_alloc_msg((int64_t)ow * oh * b) : nullptr;
    if (!out) {
        // nothing to show: the image must not keep a freed buffer
        ndvgm_image_set_size(dst, 0, 0);
        SLOG("ih_dpy_resample", SLOG_EXIT, "%s, -1", fits ? "no memory" : "sizes do not fit");
        return -1;
    }
    ndvgm_image_set_pixels(dst, out);
    // 4. nearest neighbours, truncated
    double rw = (double)src->w / ow, rh = (double)src->h / oh;
    std::vector<int64_t> col((size_t)ow);
    for (int32_t i = 0; i < ow; i++)
        col[(size_t)i] = src->x + std::min<int64_t>((int64_t)std::trunc(rw * i), src->w - 1);
    for (int32_t j = 0; j < oh; j++) {
        int64_t sy = src->y + std::min<int64_t>((int64_t)std::trunc(rh * j), src->h - 1);
        if (b == 1) {
            const uint8_t* row = in + sy * fw;
            uint8_t* o = (uint8_t*)out + (int64_t)j * ow;
            for (int32_t i = 0; i < ow; i++)
                o[i] = row[col[(size_t)i]];
        } else {
            const uint8_t* row = in + sy * fw * 2;
            uint8_t* o = (uint8_t*)out + (int64_t)j * ow * 2;
            for (int32_t i = 0; i < ow; i++)
                std::memcpy(o + 2 * i, row + 2 * col[(size_t)i], 2);
        }
    }
    SLOG("ih_dpy_resample", SLOG_EXIT, "(%d,%d %dx%d) into %dx%d, 0", src->x, src->y, src->w,
         src->h, ow, oh);
    return 0;
}

int32_t ih_dpy_paint(ND_WIDGET view, IH_IMAGE* R, int32_t anchor_x, int32_t anchor_y) {
    SLOG("ih_dpy_paint", SLOG_ENTRY, "view %p image %p anchor (%d,%d)", (void*)view, (void*)R,
         anchor_x, anchor_y);
    if (!R) return 1;
    const int32_t z = valid_zoom(R->new_zoom);
    if (!R->memory_image || !R->icon) {
        // no image is shown: the view is left as it is
        SLOG("ih_dpy_paint", SLOG_EXIT, "no image, %d", z);
        return z;
    }
    // 1. the view as it is now
    int redisplay = R->redisplay;
    R->redisplay = 0;
    SAREA_SCROLL rec;
    ndtkit_sarea_get_scroll(view, &rec);
    SAREA_SCROLL now = rec;
    R->view_x = rec.view.x;
    R->view_y = rec.view.y;
    R->view_w = rec.view.w;
    R->view_h = rec.view.h;
    bool drawable = R->icon != nullptr;
    // 2. rebuild what changed
    if (redisplay || R->view_x != R->view_x_prev || R->view_y != R->view_y_prev ||
        R->view_w != R->view_w_prev || R->view_h != R->view_h_prev || R->zoom_prev != z) {
        if (R->zoom_prev != z)
            ih_dpy_keep_point(&rec, R->height, R->width, R->zoom_prev, z, anchor_x, anchor_y);
        bool built = true;
        if (z != 1) {
            ND_RECT src;
            int32_t ow, oh;
            ih_dpy_crop(&src, &rec, &ow, &oh, z, R->height, R->width);
            ndvgm_image_set_size(R->zoom_image, ow, oh);
            built = ih_dpy_resample(R->zoom_image, R->memory_image, &src) == 0 &&
                    ndvgm_pixmap_load(R->icon, R->zoom_image);
        } else if (redisplay || R->zoom_prev != 1) {
            built = ndvgm_pixmap_load(R->icon, R->memory_image) != 0;
        }
        if (!built) {
            // the pixmap holds another view: show nothing, try again next time
            drawable = false;
            R->redisplay = 1;
        }
    }
    // 3. the extent of the zoomed image, at least the view's size
    double f = factor(z);
    int32_t w = std::max(clamp32(std::floor(R->width * f + 0.5)), rec.view.w);
    int32_t h = std::max(clamp32(std::floor(R->height * f + 0.5)), rec.view.h);
    rec.extent = rec.document = ND_RECT{0, 0, w, h};
    // 4. the origin within it
    rec.view.x = std::clamp(rec.view.x, 0, std::max(0, w - rec.view.w));
    rec.view.y = std::clamp(rec.view.y, 0, std::max(0, h - rec.view.h));
    if (!same(rec.extent, now.extent) || rec.view.x != now.view.x || rec.view.y != now.view.y)
        ndtkit_sarea_set_extent(view, &rec);
    ndtkit_sarea_get_scroll(view, &rec);
    // 5. draw: the whole image at zoom 1, else only the visible part, at the
    // view's top-left
    if (drawable && ndvgm_draw_begin(view, nullptr)) {
        int32_t pw, ph;
        ndvgm_pixmap_size(R->icon, &pw, &ph);
        ND_POINT corner{0, 0};
        if (z == 1) ndtkit_sarea_map_points(view, &corner, 1);
        ND_RECT r{corner.x, corner.y, pw, ph};
        // the port's colours are also what the view is cleared with:
        // they are put back after the image
        ND_COLOR fg, bg;
        ndvgm_port_get_colors(view, &fg, &bg);
        ndvgm_port_set_colors(view, 0, 0);
        ndvgm_draw_image(view, &r, R->icon);
        ndvgm_port_set_colors(view, fg, bg);
        ndvgm_draw_end(view);
    }
    // 7. the display this paint made
    R->view_x = R->view_x_prev = rec.view.x;
    R->view_y = R->view_y_prev = rec.view.y;
    R->view_w = R->view_w_prev = rec.view.w;
    R->view_h = R->view_h_prev = rec.view.h;
    R->zoom = R->zoom_prev = z;
    SLOG("ih_dpy_paint", SLOG_EXIT, "origin (%d,%d) extent %dx%d%s, %d", rec.view.x, rec.view.y, w,
         h, drawable ? "" : " (nothing drawn)", z);
    return z;
}
