// zo_dib.cpp - the image display: the display bitmap of the current image,
// its painting into the main window's scrolled image area at any zoom,
// fitting, keyboard scrolling and the view state the painters and mouse
// handlers read.
//
// The display bitmap (dib_info, dib_palette, dib_bits of the information
// record) is made once per image; only its colours change with the colour
// map. Painting draws the bitmap at the drawing zoom through the toolkit's
// indexed-bitmap drawing, which computes only the part of the view that is
// visible, so the cost follows the view and not the image or the zoom.
// Window pixel c of a reduction by n shows image pixel n c, of a
// magnification by z image pixel c / z: exactly the rule by which the
// drawing primitives place overlays and the mouse handlers map the pointer.
// The bitmap is therefore drawn at the zoom's own scale into the zoomed
// image box, never stretched over the document rectangle (which the view's
// size may make larger than the image).
//
// The module keeps the image area's fallback callback and whether the
// image still waits to be fitted to the view's first real size. GUI thread
// only.

#include "display/ui/zo_dib.h"

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "display/ih_cmap.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

ND_CALLBACK s_fallback = nullptr;
// s_refit: the loaded image was given zoom 1 because the view had no size
// yet; it is fitted when the view gets one, unless the user zooms first.
int s_refit = 0;

int32_t clamp32(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

// valid_zoom: a zoom as the display uses it: 0 and -1 count as 1, and
// values beyond the commands' range are held to -10..10.
int32_t valid_zoom(int32_t z) {
    if (z == 0 || z == -1) return 1;
    return std::clamp(z, -10, 10);
}

ZO_DIB_INFO* dib_of(ZO_INFO* info) {
    return info ? (ZO_DIB_INFO*)info->dib_info : nullptr;
}

// image_size: the display bitmap's size, or the working image's when there
// is no bitmap (the pixmap route).
void image_size(ZO_INFO* info, int32_t* W, int32_t* H) {
    *W = *H = 0;
    if (ZO_DIB_INFO* d = dib_of(info)) {
        *W = d->header.width;
        *H = d->header.height;
    } else if (info && info->img_ptr) {
        *W = info->img_ptr->width;
        *H = info->img_ptr->height;
    }
}

int pass_on(ND_WIDGET view, int message) {
    return s_fallback ? s_fallback(view, message) : ndtkit_sarea_default(view, message);
}

// refit: fits a pending image to the view once the view has a real size.
void refit(ND_WIDGET view) {
    ZO_INFO* info = zo_get_info_ptr();
    IH_IMAGE* img = info->img_ptr;
    if (!s_refit || !img || !img->icon) return;
    SAREA_SCROLL rec;
    ndtkit_sarea_get_scroll(view, &rec);
    if (rec.view.w <= 0 || rec.view.h <= 0) return;
    int32_t z = zo_fullimage_zoom(view);
    SLOG("zo_dib_area_nfy", SLOG_DETAIL4, "fitted on the view's first size %dx%d: zoom %d",
         rec.view.w, rec.view.h, z);
    img->zoom = img->new_zoom = img->zoom_prev = z;
    zo_dib_zoom(view, z);
    ND_POINT origin{0, 0};
    ndtkit_sarea_set_origin(view, &origin);
    kx_sarea_fit(view);
    zo_dib_view_state(view);
    ndtkit_sarea_repaint(view, 0);
}

// draw_part: the source rectangle into the destination at one scale; the
// number of source lines drawn.
int draw_part(ND_WIDGET port, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
              int32_t sy, int32_t sw, int32_t sh, const uint8_t* bits, const ZO_DIB_INFO* info) {
    const int32_t W = info->header.width, H = info->header.height;
    if (sw <= 0 || sh <= 0 || sx < 0 || sy < 0 || sx > W - sw || sy > H - sh) return 0;
    // the colours of the colour table
    ND_COLOR lut[ZO_DIB_COLORS];
    for (int i = 0; i < ZO_DIB_COLORS; i++) {
        const ZO_DIB_QUAD& q = info->colors[i];
        lut[i] = ((ND_COLOR)q.red << 16) | ((ND_COLOR)q.green << 8) | q.blue;
    }
    // rows are stored bottom-up: image row r is stored row H - 1 - r, so
    // the source rows sy .. sy + sh - 1 begin at stored row H - sy - sh
    int64_t stride = zo_dib_row_bytes(W);
    const uint8_t* first = bits + (int64_t)(H - sy - sh) * stride + sx;
    ND_RECT dest{dx, dy, dw, dh};
    return ndvgm_draw_indexed(port, &dest, first, sw, sh, (long)stride, 1, lut);
}

} // namespace

// ---------------------------------------------------------------------------
// Zoom and fitting

int zo_fit_zoom(int32_t W, int32_t H, int32_t V, int32_t U) {
    if (W <= 0 || H <= 0 || V <= 0 || U <= 0) return 1;
    int32_t wz = 1, hz = 1;
    bool reduce = false;
    if (W > V && H > U) {
        wz = W / V + 1;
        hz = H / U + 1;
        reduce = true;
    } else if (W < V && H < U) {
        wz = V / W;
        hz = U / H;
    }
    int32_t z = std::max(std::min(wz, 10), std::min(hz, 10));
    return reduce ? -z : z;
}

int zo_fullimage_zoom(ND_WIDGET view) {
    SLOG("zo_fullimage_zoom", SLOG_ENTRY, "view %p", (void*)view);
    int32_t W, H;
    image_size(zo_get_info_ptr(), &W, &H);
    SAREA_SCROLL rec;
    ndtkit_sarea_get_scroll(view, &rec);
    int z = zo_fit_zoom(W, H, rec.view.w, rec.view.h);
    // a view not shown yet has no size: fit once it has one
    s_refit = W > 0 && H > 0 && (rec.view.w <= 0 || rec.view.h <= 0);
    SLOG("zo_fullimage_zoom", SLOG_EXIT, "image %dx%d view %dx%d: %d%s", W, H, rec.view.w,
         rec.view.h, z, s_refit ? " (fit pending)" : "");
    return z;
}

void zo_dib_keep_zoom() {
    s_refit = 0;
}

int zo_dib_refit_pending() {
    return s_refit;
}

void zo_dib_zoom(ND_WIDGET view, int zoom) {
    SLOG("zo_dib_zoom", SLOG_ENTRY, "view %p zoom %d", (void*)view, zoom);
    int32_t z = valid_zoom(zoom);
    double f = z > 0 ? z : 1.0 / -z;
    int32_t W, H;
    image_size(zo_get_info_ptr(), &W, &H);
    SAREA_SCROLL rec;
    ndtkit_sarea_get_scroll(view, &rec);
    int32_t w = clamp32((int64_t)std::trunc(W * f + 0.5));
    int32_t h = clamp32((int64_t)std::trunc(H * f + 0.5));
    if (w == 0 || h == 0) {
        w = rec.view.w;
        h = rec.view.h;
    } else if (rec.view.w > 0 && rec.view.h > 0) {
        w = std::max(w, rec.view.w);
        h = std::max(h, rec.view.h);
    }
    rec.extent = rec.document = ND_RECT{0, 0, w, h};
    rec.view.x = rec.view.y = 0;
    ndtkit_sarea_set_extent(view, &rec);
    SLOG("zo_dib_zoom", SLOG_EXIT, "extent %dx%d", w, h);
}

void kx_sarea_fit(ND_WIDGET view) {
    SLOG("kx_sarea_fit", SLOG_ENTRY, "view %p", (void*)view);
    SAREA_SCROLL rec;
    ndtkit_sarea_get_scroll(view, &rec);
    ND_RECT r = rec.document;
    const ND_RECT& v = rec.view;
    if (r.w == 0 || r.h == 0) {
        r = v;
    } else if (v.w > 0 && v.h > 0) {
        // reach the view's left or top edge when it starts before the document
        if (v.x < r.x) {
            r.w = clamp32((int64_t)r.w + r.x - v.x);
            r.x = v.x;
        }
        if (v.y < r.y) {
            r.h = clamp32((int64_t)r.h + r.y - v.y);
            r.y = v.y;
        }
        // and its right or bottom edge
        if ((int64_t)v.x + v.w > (int64_t)r.x + r.w) r.w = clamp32((int64_t)v.x + v.w - r.x);
        if ((int64_t)v.y + v.h > (int64_t)r.y + r.h) r.h = clamp32((int64_t)v.y + v.h - r.y);
    }
    rec.extent = rec.document = r;
    ndtkit_sarea_set_extent(view, &rec);
    SLOG("kx_sarea_fit", SLOG_EXIT, "extent (%d,%d %dx%d)", r.x, r.y, r.w, r.h);
}

// ---------------------------------------------------------------------------
// The image area's callback

void zo_dib_attach(ND_WIDGET window, int child, ND_CALLBACK fallback) {
    SLOG("zo_dib_attach", SLOG_ENTRY, "window %p child %d", (void*)window, child);
    s_fallback = fallback;
    ndres_set_callback(ndres_child(window, child), zo_dib_area_nfy);
    SLOG("zo_dib_attach", SLOG_EXIT, "done");
}

int zo_dib_area_nfy(ND_WIDGET view, int message) {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("zo_dib_area_nfy", SLOG_ENTRY, "message %d%s", message,
         info->dib_info ? "" : " (no bitmap)");
    // a view shown for the first time may paint before any resize reports
    // its size
    if (message == NDMSG_PAINT) refit(view);
    if (!info->dib_info) {
        int r = pass_on(view, message);
        if (message == NDMSG_RESIZED) refit(view);
        return r;
    }
    switch (message) {
    case NDMSG_KEY: {
        SAREA_SCROLL rec;
        ndtkit_sarea_get_scroll(view, &rec);
        bool ctrl = (ndvgm_event_modifiers() & NDMOD_CTRL) != 0;
        int32_t page = (int32_t)std::trunc(0.9 * rec.view.h);
        switch (ndvgm_event_key()) {
        case NDKEY_HOME:
            ctrl ? zo_dib_scroll_to(view, rec.view.x, 0) : zo_dib_scroll_to(view, 0, rec.view.y);
            break;
        case NDKEY_END:
            ctrl ? zo_dib_scroll_to(view, rec.view.x, rec.document.h)
                 : zo_dib_scroll_to(view, rec.document.w, rec.view.y);
            break;
        case NDKEY_UP:
            zo_dib_scroll_by(view, 0, -ndtkit_scrollbar_step(view, 1));
            break;
        case NDKEY_DOWN:
            zo_dib_scroll_by(view, 0, ndtkit_scrollbar_step(view, 1));
            break;
        case NDKEY_LEFT:
            zo_dib_scroll_by(view, -ndtkit_scrollbar_step(view, 0), 0);
            break;
        case NDKEY_RIGHT:
            zo_dib_scroll_by(view, ndtkit_scrollbar_step(view, 0), 0);
            break;
        case NDKEY_PAGE_DOWN:
            ctrl ? zo_dib_scroll_by(view, page, 0) : zo_dib_scroll_by(view, 0, page);
            break;
        case NDKEY_PAGE_UP:
            ctrl ? zo_dib_scroll_by(view, -page, 0) : zo_dib_scroll_by(view, 0, -page);
            break;
        default:
            return pass_on(view, message);
        }
        ndvgm_scroll_sync(view);
        return 0;
    }
    case NDMSG_PAINT:
        return ndtkit_sarea_default(view, message);
    case NDMSG_RESIZED: {
        int r = ndtkit_sarea_default(view, message);
        kx_sarea_fit(view);
        zo_dib_view_state(view);
        refit(view);
        return r;
    }
    case NDMSG_SAREA_SCROLLED: {
        int r = ndtkit_sarea_default(view, message);
        zo_dib_view_state(view);
        return r;
    }
    case NDMSG_SAREA_PAINTED: {
        if (ndtkit_sarea_phase(view) != 1) return pass_on(view, message);
        int r = ndvgm_is_printing() ? 0 : ndtkit_sarea_default(view, message);
        zo_dib_paint(view);
        return r;
    }
    default:
        return pass_on(view, message);
    }
}

// ---------------------------------------------------------------------------
// Painting

void zo_dib_stretch(int level, ND_WIDGET port, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                    int32_t sx, int32_t sy, int32_t sw, int32_t sh, const uint8_t* bits,
                    const ZO_DIB_INFO* info) {
    if (level > 4 || !bits || !info) return;
    int k = level + 1;
    for (;;) {
        if (draw_part(port, dx, dy, dw, dh, sx, sy, sw, sh, bits, info) == sh) return;
        SLOG("zo_dib_stretch", SLOG_WARNING, "level %d: not drawn, halving %dx%d", level, dw, dh);
        // the left half, one level deeper, then the right half again here
        zo_dib_stretch(k, port, dx, dy, dw / 2, dh, sx, sy, sw / 2, sh, bits, info);
        sx += sw / 2;
        sw -= sw / 2;
        dx += dw / 2;
        dw -= dw / 2;
        k = k + 1;
        if (k > 5) return;
    }
}

void zo_dib_paint(ND_WIDGET view) {
    SLOG("zo_dib_paint", SLOG_ENTRY, "view %p", (void*)view);
    ZO_INFO* info = zo_get_info_ptr();
    const ZO_DIB_INFO* d = dib_of(info);
    const auto* bits = (const uint8_t*)info->dib_bits;
    if (d && bits) {
        const int32_t W = d->header.width, H = d->header.height;
        int32_t z = valid_zoom(info->img_ptr ? info->img_ptr->new_zoom : 1);
        SAREA_SCROLL rec;
        ndtkit_sarea_get_scroll(view, &rec);
        // the top-left of the image in device coordinates, inside the
        // frame, then shifted by the scroll origin
        ND_RECT dev;
        zo_dib_device_rect(&rec.document, &dev, view);
        int32_t x = clamp32((int64_t)std::max(ZO_DIB_FRAME_X, dev.x) - rec.view.x);
        int32_t y = clamp32((int64_t)std::max(ZO_DIB_FRAME_Y, dev.y) - rec.view.y);
        if (ndvgm_draw_begin(view, nullptr)) {
            if (z >= 1) {
                zo_dib_stretch(0, view, x, y, clamp32((int64_t)W * z), clamp32((int64_t)H * z), 0,
                               0, W, H, bits, d);
            } else {
                // a reduction by n: window pixel c shows image pixel n c; the
                // whole blocks first, then the last partial column and row
                // (of fewer than n pixels) as one window pixel each
                int32_t n = -z, qw = W / n, qh = H / n, rw = W % n, rh = H % n;
                if (qw > 0 && qh > 0)
                    zo_dib_stretch(0, view, x, y, qw, qh, 0, 0, qw * n, qh * n, bits, d);
                if (rw > 0 && qh > 0)
                    zo_dib_stretch(0, view, x + qw, y, 1, qh, qw * n, 0, rw, qh * n, bits, d);
                if (rh > 0 && qw > 0)
                    zo_dib_stretch(0, view, x, y + qh, qw, 1, 0, qh * n, qw * n, rh, bits, d);
                if (rw > 0 && rh > 0)
                    zo_dib_stretch(0, view, x + qw, y + qh, 1, 1, qw * n, qh * n, rw, rh, bits, d);
            }
            ndvgm_draw_end(view);
        }
    }
    // then every overlay, in full
    s_bRepaintAll = 1;
    zo_redraw_img();
    s_bRepaintAll = 0;
    SLOG("zo_dib_paint", SLOG_EXIT, "done");
}

// ---------------------------------------------------------------------------
// Scrolling and the view state

void zo_dib_scroll_to(ND_WIDGET view, int32_t x, int32_t y) {
    SLOG("zo_dib_scroll_to", SLOG_ENTRY, "view %p (%d,%d)", (void*)view, x, y);
    SAREA_SCROLL rec;
    ndtkit_sarea_get_scroll(view, &rec);
    const ND_RECT& doc = rec.document;
    int64_t mx = (int64_t)doc.x + doc.w - rec.view.w, my = (int64_t)doc.y + doc.h - rec.view.h;
    ND_POINT p{clamp32(std::max<int64_t>(0, std::min<int64_t>(x, mx))),
               clamp32(std::max<int64_t>(0, std::min<int64_t>(y, my)))};
    ndtkit_sarea_set_origin(view, &p);
    ndvgm_send_message(view, NDMSG_MOVE, 0);
    SLOG("zo_dib_scroll_to", SLOG_EXIT, "origin (%d,%d)", p.x, p.y);
}

void zo_dib_scroll_by(ND_WIDGET view, int32_t dx, int32_t dy) {
    SAREA_SCROLL rec;
    ndtkit_sarea_get_scroll(view, &rec);
    zo_dib_scroll_to(view, clamp32((int64_t)rec.view.x + dx), clamp32((int64_t)rec.view.y + dy));
}

void zo_dib_view_state(ND_WIDGET view) {
    IH_IMAGE* img = zo_get_info_ptr()->img_ptr;
    if (!img) return;
    SAREA_SCROLL rec;
    ndtkit_sarea_get_scroll(view, &rec);
    img->view_x = img->view_x_prev = rec.view.x;
    img->view_y = img->view_y_prev = rec.view.y;
    img->view_w = img->view_w_prev = rec.view.w;
    img->view_h = img->view_h_prev = rec.view.h;
    img->zoom = img->zoom_prev = img->new_zoom;
    SLOG("zo_dib_view_state", SLOG_DETAIL4, "view (%d,%d %dx%d) zoom %d", rec.view.x, rec.view.y,
         rec.view.w, rec.view.h, img->new_zoom);
}

// ---------------------------------------------------------------------------
// Device coordinates

void zo_dib_short_point(ND_POINT* out, const ND_POINT* in) {
    if (out && in) *out = *in;
}

void DibBoxPoint(const ND_POINT* in, ND_POINT* out, ND_WIDGET view) {
    if (!in || !out) return;
    // window coordinates, then back by the scroll origin that the painter
    // applies itself, then the frame
    ND_POINT p = *in;
    ndtkit_sarea_map_points(view, &p, 1);
    SAREA_SCROLL rec;
    ndtkit_sarea_get_scroll(view, &rec);
    ND_POINT q{clamp32((int64_t)p.x + rec.view.x + ZO_DIB_FRAME_X),
               clamp32((int64_t)p.y + rec.view.y + ZO_DIB_FRAME_Y)};
    zo_dib_short_point(out, &q);
}

void zo_dib_device_rect(const ND_RECT* document, ND_RECT* out, ND_WIDGET view) {
    if (!document || !out) return;
    ND_POINT tl{document->x, document->y};
    ND_POINT br{clamp32((int64_t)document->x + document->w),
                clamp32((int64_t)document->y + document->h)};
    ND_POINT a, b;
    DibBoxPoint(&tl, &a, view);
    DibBoxPoint(&br, &b, view);
    *out = ND_RECT{a.x, a.y, clamp32((int64_t)b.x - a.x), clamp32((int64_t)b.y - a.y)};
}
