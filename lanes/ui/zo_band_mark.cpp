// zo_band_mark.cpp - bounds and axes of one band marked by hand, and
// bounds copied from a template band (see zo_band_mark.h).
//
// Marked and copied bounds are 36 points (a SPOT's bnd_x, bnd_y, -1 for a
// point not set). More marked points than that are thinned evenly: point i
// of the 36 is marked point floor(i n / 36 + 0.5) of the n marked. A band
// shaped by hand gets state 11 before it is quantified, so that the
// quantification keeps the width it was given; a failed quantification
// adds its failure bit. A check that fails leaves the band as it was.
//
// The feedback while marking is the state painter's (zo_band_paint): the
// point after the last marked one follows the pointer, and its old place is
// the rubber point the painter erases; while copying, the drag point is the
// outline's new centre and the painter moves the outline there.
//
// Limits: at most 100 marked points (at least 3), exactly 4 axis points,
// at most 499 copy positions; a band's extents left and right of its
// centre are signed bytes and kept at 127 at most. GUI thread only.

#include "lanes/ui/zo_band_mark.h"

#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/mh_stat.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "display/ui/zo_paint.h"
#include "lanes/ln_lane.h"
#include "lanes/ln_util.h"
#include "lanes/sp_make.h"
#include "lanes/ui/zo_band_mouse.h"
#include "mainwin/ui/bd_axe.h"
#include "mainwin/ui/bd_cpy.h"
#include "mainwin/ui/bd_mrk.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mark_track.h"
#include "mainwin/ui/zo_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int BOUND_POINTS = 36;                 // a band's outline
constexpr int MAX_MARKED = ZO_MARK_MAX_POINTS;   // marked bound points
constexpr int MIN_MARKED = 3;                    //
constexpr int AXIS_POINTS = ZO_MARK_AXIS_POINTS; // two axes of two points
constexpr int MAX_COPIES = 499;                  // recorded copy positions
constexpr int32_t MAX_EXTENT = 127;              // a band's extent left or right of its centre
constexpr int32_t MIN_EXTENT = -128;             //

void status(int message) {
    mh_status_message(zo_get_status_line(), 1, "%s", zo_msg(message));
}

void status_clear() {
    mh_status_clear(zo_get_status_line(), 1);
}

void alert(int message) {
    mh_alert(MH_ALERT_INFO, "%s", zo_msg(message));
}

int32_t marked_count(const ZO_INFO* info) {
    return std::max(info->num_mark_points, 0);
}

SPOT* first_selected(ZO_INFO* info) {
    if (!info->bands) return nullptr;
    for (SPOT* band = info->bands->next; band; band = band->next)
        if (band->flags2 & SPOT2_SELECTED) return band;
    return nullptr;
}

LANE* lane_holding(ZO_INFO* info, int x, int y) {
    LANE* first = nullptr;
    if (!info->lanes || ln_lanes_at(x, y, info->lanes, &first) < 1) return nullptr;
    return first;
}

// around: the points lie around (cx, cy): some left and some right of it,
// some above and some below.
bool around(const LN_POINT* p, int n, int64_t cx, int64_t cy) {
    bool left = false, right = false, above = false, below = false;
    for (int i = 0; i < n; i++) {
        left |= p[i].x < cx;
        right |= p[i].x > cx;
        above |= p[i].y < cy;
        below |= p[i].y > cy;
    }
    return left && right && above && below;
}

// shaped: the band's state after its bounds were shaped by hand and it was
// quantified inside them (ok) or not.
void shaped(SPOT* band, bool ok) {
    band->flags = (band->flags & ~SPOT_STATE_MASK) | SPOT_STATE_MARKED;
    if (!ok) band->flags |= SPOT_QT_FAILED;
}

// quantify_shaped: the band, given state 11 first so that its width is
// kept, quantified in the first lane that holds it: inside the count
// points, or with bounds found by the system when count is 0.
void quantify_shaped(ZO_INFO* info, SPOT* band, int count, const LN_POINT* points) {
    shaped(band, true);
    LANE* lane = lane_holding(info, band->x, band->y);
    const bool ok = lane && zo_band_quantify_one(info, band, lane, count, points) == 1;
    if (!lane) SLOG("zo_band_mark", SLOG_WARNING, "band at (%d, %d) in no lane", band->x, band->y);
    shaped(band, ok);
}

bool between(double v, int64_t a, int64_t b) {
    return v >= (double)std::min(a, b) && v <= (double)std::max(a, b);
}

int8_t extent(int64_t v) {
    if (v > MAX_EXTENT || v < MIN_EXTENT)
        SLOG("zo_band_mark_axes_done", SLOG_WARNING, "extent %lld kept at %lld", (long long)v,
             (long long)std::clamp<int64_t>(v, MIN_EXTENT, MAX_EXTENT));
    return (int8_t)std::clamp<int64_t>(v, MIN_EXTENT, MAX_EXTENT);
}

// start_marking: the band to be marked, no point marked yet.
void start_marking(ZO_INFO* info, SPOT** target) {
    info->rubber_x = info->rubber_y = -1;
    *target = first_selected(info);
    info->num_mark_points = 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Starting

void zo_band_mark_axes(ND_WIDGET main_window, ZO_INFO* info) {
    SLOG("zo_band_mark_axes", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    start_marking(info, &info->axes_band);
    zo_mark_axes_activate(main_window, info);
    zo_inval_img("zo_band_mark_axes");
    SLOG("zo_band_mark_axes", SLOG_EXIT, "band %p", (void*)info->axes_band);
}

void zo_band_mark_bounds(ND_WIDGET main_window, ZO_INFO* info) {
    SLOG("zo_band_mark_bounds", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    start_marking(info, &info->mark_band);
    zo_mark_bounds_activate(main_window, info);
    zo_inval_img("zo_band_mark_bounds");
    SLOG("zo_band_mark_bounds", SLOG_EXIT, "band %p", (void*)info->mark_band);
}

void zo_band_copy_bounds(ND_WIDGET main_window, ZO_INFO* info) {
    SLOG("zo_band_copy_bounds", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    info->copy_band = nullptr;
    info->copy_index = 0;
    SPOT* t = first_selected(info);
    if (!t) {
        SLOG("zo_band_copy_bounds", SLOG_EXIT, "no band selected");
        return;
    }
    if (t->ii <= 0) {
        alert(ZO_MSG_TEMPLATE_UNQUANTIFIED);
        SLOG("zo_band_copy_bounds", SLOG_EXIT, "the template is not quantified");
        return;
    }
    zo_busy();
    info->copy_band = t;
    info->copy_prev_x = info->drag_x = t->x;
    info->copy_prev_y = info->drag_y = t->y;
    std::copy(t->bnd_x, t->bnd_x + BOUND_POINTS, info->copy_bounds);
    std::copy(t->bnd_y, t->bnd_y + BOUND_POINTS, info->copy_bounds + BOUND_POINTS);
    info->bounds_copied = 1; // the outline is not drawn yet
    info->copy_placed = 0;
    // where the outline's centre may go so that the whole outline stays in
    // the image
    const IH_IMAGE* img = info->img_ptr;
    const double f = img && img->res_factor > 0 ? img->res_factor : 1.0;
    const int64_t W = img ? (int64_t)std::floor(img->width * f + 0.5) : 0;
    const int64_t H = img ? (int64_t)std::floor(img->height * f + 0.5) : 0;
    int64_t min_x = 0, max_x = W - 1, min_y = 0, max_y = H - 1;
    for (int i = 0; i < BOUND_POINTS; i++) {
        const int64_t bx = t->bnd_x[i], by = t->bnd_y[i];
        if (bx == -1 || by == -1) continue;
        if (bx < t->x) min_x = std::max<int64_t>(min_x, t->x - bx);
        if (bx > t->x) max_x = std::min<int64_t>(max_x, W + t->x - bx - 1);
        if (by < t->y) min_y = std::max<int64_t>(min_y, t->y - by);
        if (by > t->y) max_y = std::min<int64_t>(max_y, H + t->y - by - 1);
    }
    info->copy_min_x = (int32_t)std::clamp<int64_t>(min_x, INT32_MIN, INT32_MAX);
    info->copy_max_x = (int32_t)std::clamp<int64_t>(max_x, INT32_MIN, INT32_MAX);
    info->copy_min_y = (int32_t)std::clamp<int64_t>(min_y, INT32_MIN, INT32_MAX);
    info->copy_max_y = (int32_t)std::clamp<int64_t>(max_y, INT32_MIN, INT32_MAX);
    zo_unbusy();
    zo_copy_bounds_activate(main_window, info);
    SLOG("zo_band_copy_bounds", SLOG_EXIT, "template %p, centre x %d..%d, y %d..%d", (void*)t,
         info->copy_min_x, info->copy_max_x, info->copy_min_y, info->copy_max_y);
}

// ---------------------------------------------------------------------------
// Finishing

int zo_band_mark_axes_done() {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("zo_band_mark_axes_done", SLOG_ENTRY, "band %p", (void*)info->axes_band);
    auto refuse = [](int message) {
        if (message) alert(message);
        status_clear();
        SLOG("zo_band_mark_axes_done", SLOG_EXIT, "message %d, -1", message);
        return -1;
    };
    status(ZO_MSG_QUANTIFYING_BAND);
    SPOT* band = info->axes_band;
    if (!band) return refuse(0);
    const int32_t* a = info->axes_points;
    const int64_t x1 = a[0], y1 = a[1], x2 = a[2], y2 = a[3], x3 = a[4], y3 = a[5], x4 = a[6],
                  y4 = a[7];
    const LN_POINT pts[AXIS_POINTS] = {{a[0], a[1]}, {a[2], a[3]}, {a[4], a[5]}, {a[6], a[7]}};
    if (!around(pts, AXIS_POINTS, band->x, band->y)) return refuse(ZO_MSG_AXES_NOT_AROUND);
    if (x1 == x2) return refuse(ZO_MSG_AXIS1_VERTICAL);
    if (y3 == y4) return refuse(ZO_MSG_AXIS2_LEVEL);
    // parallel axes never cross
    if (x3 != x4 && (y2 - y1) * (x4 - x3) == (y4 - y3) * (x2 - x1))
        return refuse(ZO_MSG_AXES_APART);
    zo_busy();
    // where the axes cross
    const double s = y1 == y2 ? 0.0 : (double)(y2 - y1) / (double)(x2 - x1);
    const double t = (double)y1 - s * (double)x1;
    double ix = (double)x3;
    if (x3 != x4) {
        const double w = (double)(y4 - y3) / (double)(x4 - x3);
        ix = std::floor(((double)y3 - w * (double)x3 - t) / (s - w) + 0.5);
    }
    const double iy = y1 == y2 ? (double)y1 : std::floor(t + s * ix + 0.5);
    if (!between(ix, x1, x2) || !between(ix, x3, x4) || !between(iy, y1, y2) ||
        !between(iy, y3, y4)) {
        zo_unbusy();
        return refuse(ZO_MSG_AXES_APART);
    }
    band->width = (int32_t)std::llabs(x2 - x1);
    band->left_ext = extent(band->x - std::min(x1, x2));
    band->right_ext = extent(std::max(x1, x2) - band->x);
    band->height = (int32_t)std::llabs(y4 - y3);
    quantify_shaped(info, band, 0, nullptr);
    status_clear();
    zo_unbusy();
    info->img_edited = 1;
    SLOG("zo_band_mark_axes_done", SLOG_EXIT, "crossing at (%.0f, %.0f), 0", ix, iy);
    return 0;
}

int zo_bands_mark_bounds_done() {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("zo_bands_mark_bounds_done", SLOG_ENTRY, "band %p, %d points", (void*)info->mark_band,
         info->num_mark_points);
    status(ZO_MSG_QUANTIFYING_BAND);
    SPOT* band = info->mark_band;
    int n = std::min(marked_count(info), MAX_MARKED);
    if (n < MIN_MARKED || !band) {
        if (n < MIN_MARKED) alert(ZO_MSG_FEW_BOUND_POINTS);
        info->mark_band = nullptr;
        info->num_mark_points = 0;
        status_clear();
        zo_inval_img("zo_bands_mark_bounds_done");
        SLOG("zo_bands_mark_bounds_done", SLOG_EXIT, "too few points, -1");
        return -1;
    }
    zo_busy();
    auto& p = info->mark_points;
    if (n > BOUND_POINTS) {
        // evenly thinned: each point taken lies at or after its new place
        for (int i = 0; i < BOUND_POINTS; i++) {
            const int k = (2 * i * n + BOUND_POINTS) / (2 * BOUND_POINTS);
            p[i][0] = p[k][0];
            p[i][1] = p[k][1];
        }
        n = BOUND_POINTS;
        info->num_mark_points = n;
    }
    LN_POINT pts[BOUND_POINTS];
    for (int i = 0; i < n; i++)
        pts[i] = {p[i][0], p[i][1]};
    if (around(pts, n, band->x, band->y)) {
        zo_band_bounds_extent(info, p);
        quantify_shaped(info, band, n, pts);
        info->img_edited = 1;
    } else {
        alert(ZO_MSG_BOUNDS_NOT_AROUND);
        info->num_mark_points = 0;
    }
    info->mark_band = nullptr;
    status_clear();
    zo_unbusy();
    SLOG("zo_bands_mark_bounds_done", SLOG_EXIT, "0");
    return 0;
}

void zo_band_copy_bounds_done() {
    ZO_INFO* info = zo_get_info_ptr();
    const int count = std::clamp(info->copy_index, 0, MAX_COPIES);
    SLOG("zo_band_copy_bounds_done", SLOG_ENTRY, "template %p, %d positions",
         (void*)info->copy_band, count);
    status(ZO_MSG_QUANTIFYING);
    zo_busy();
    if (const SPOT* t = info->copy_band; t && info->bands) {
        // the template as it is now: a band reused below may be the template
        int32_t tx[BOUND_POINTS], ty[BOUND_POINTS];
        std::copy(t->bnd_x, t->bnd_x + BOUND_POINTS, tx);
        std::copy(t->bnd_y, t->bnd_y + BOUND_POINTS, ty);
        const int64_t cx = t->x, cy = t->y;
        const int32_t height = t->height, width = t->width;
        for (int k = 0; k < count; k++) {
            const int32_t px = info->copy_anchors[k][0], py = info->copy_anchors[k][1];
            LANE* lane = lane_holding(info, px, py);
            if (!lane) {
                SLOG("zo_band_copy_bounds_done", SLOG_WARNING, "(%d, %d) is in no lane, skipped",
                     px, py);
                continue;
            }
            // the outline at the position, its set points only
            LN_POINT pts[BOUND_POINTS];
            int n = 0;
            for (int i = 0; i < BOUND_POINTS; i++)
                if (tx[i] != -1 && ty[i] != -1)
                    pts[n++] = {
                        (int32_t)std::clamp<int64_t>(px + tx[i] - cx, INT32_MIN, INT32_MAX),
                        (int32_t)std::clamp<int64_t>(py + ty[i] - cy, INT32_MIN, INT32_MAX)};
            SPOT* band = sp_nearest_in_lane(lane, py, -1, info->bands);
            if (band && around(pts, n, band->x, band->y)) {
                band->height = height;
                band->width = width;
            } else {
                band = sp_make_spot();
                if (!band) break;
                band->y = py;
                band->x = ln_center_x(py, lane);
                band->width = lane->left_width + lane->right_width + 1;
                band->height = info->band_thick;
                band->flags = SPOT_ADDED;
                ln_set_spot_values(lane, band);
                sp_add_spot(band, info->bands);
            }
            for (int i = 0; i < n; i++) {
                info->mark_points[i][0] = pts[i].x;
                info->mark_points[i][1] = pts[i].y;
            }
            info->num_mark_points = n;
            shaped(band, true);
            const bool ok = n > 0 && zo_band_quantify_one(info, band, lane, n, pts) == 1;
            shaped(band, ok);
        }
    }
    info->copy_band = nullptr;
    status_clear();
    zo_unbusy();
    info->img_edited = 1;
    zo_set_state(SELECTING);
    zo_inval_img("zo_band_copy_bounds_done");
    SLOG("zo_band_copy_bounds_done", SLOG_EXIT, "done");
}

// ---------------------------------------------------------------------------
// Cancelling

void zo_band_mark_axes_cancel(const char* caller) {
    SLOG("zo_band_mark_axes_cancel", SLOG_DETAIL4, "from %s", caller ? caller : "");
    ZO_INFO* info = zo_get_info_ptr();
    info->axes_band = nullptr;
    info->num_mark_points = 0;
    zo_inval_img("zo_band_mark_axes_cancel");
}

void zo_band_mark_bounds_cancel() {
    ZO_INFO* info = zo_get_info_ptr();
    info->mark_band = nullptr;
    info->num_mark_points = 0;
    zo_inval_img("zo_band_mark_bounds_cancel");
}

void zo_band_copy_bounds_cancel() {
    ZO_INFO* info = zo_get_info_ptr();
    info->copy_band = nullptr;
    info->copy_index = 0;
    zo_inval_img("zo_band_copy_bounds_cancel");
}

void zo_band_bounds_extent(ZO_INFO* info, const int32_t points[][2]) {
    if (!info || !info->mark_band || !points) return;
    const int n = std::min(marked_count(info), MAX_MARKED);
    if (n < 1) return;
    int64_t x0 = points[0][0], x1 = x0, y0 = points[0][1], y1 = y0;
    for (int i = 1; i < n; i++) {
        x0 = std::min<int64_t>(x0, points[i][0]);
        x1 = std::max<int64_t>(x1, points[i][0]);
        y0 = std::min<int64_t>(y0, points[i][1]);
        y1 = std::max<int64_t>(y1, points[i][1]);
    }
    info->mark_band->height = (int32_t)std::min<int64_t>(y1 - y0 + 1, INT32_MAX);
    info->mark_band->width = (int32_t)std::min<int64_t>(x1 - x0 + 1, INT32_MAX);
}

// ---------------------------------------------------------------------------
// The handlers of states 12, 13 and 14

void zo_band_mark_mousemove(ND_WIDGET area, ZO_INFO* info, int x, int y) {
    if (zo_mark_track(info, x, y)) zo_band_paint(area);
}

void zo_band_mark_mouseclick(ND_WIDGET area, ZO_INFO* info, int x, int y, int shift) {
    (void)area;
    int32_t n = marked_count(info);
    switch (info->zo_state) {
    case MARKING_BOUNDS:
        zo_mark_bound_click(info, x, y, shift, "zo_band_mouseclick bound point back");
        break;
    case MARKING_AXES:
        if (shift) {
            if (n > 0) {
                info->num_mark_points = n - 1;
                zo_mark_axes_step(n - 1);
                zo_inval_img("zo_band_mouseclick axis point back");
            }
            break;
        }
        if (n >= AXIS_POINTS) break;
        info->axes_points[2 * n] = x;
        info->axes_points[2 * n + 1] = y;
        info->num_mark_points = ++n;
        if (n == AXIS_POINTS) {
            if (zo_band_mark_axes_done() != 0) info->num_mark_points = 0;
            zo_mark_axes_deactivate();
            zo_inval_img("zo_band_mouseclick axes done");
        } else {
            info->axes_points[2 * n] = x;
            info->axes_points[2 * n + 1] = y;
            zo_mark_axes_step(n);
        }
        break;
    case COPYING_BOUNDS: {
        const int32_t copies = std::max(info->copy_index, 0);
        if (shift) {
            if (copies > 0) {
                info->copy_index = copies - 1;
                zo_inval_img("zo_band_mouseclick copy back");
            }
        } else if (copies >= MAX_COPIES) {
            alert(ZO_MSG_TOO_MANY_POINTS);
        } else if (zo_lane_hit_inside(info, x, y)) {
            // the outline's centre where it is now
            info->copy_anchors[copies][0] = info->copy_prev_x;
            info->copy_anchors[copies][1] = info->copy_prev_y;
            info->copy_index = copies + 1;
            info->copy_placed = 1;
        } else {
            alert(ZO_MSG_COPY_NOT_IN_LANE);
        }
        break;
    }
    default:
        break;
    }
}

void zo_band_mark_doubleclick(ND_WIDGET area, ZO_INFO* info, int shift) {
    (void)area;
    switch (info->zo_state) {
    case MARKING_BOUNDS:
        if (shift) {
            info->num_mark_points = 0;
            zo_inval_img("zo_band_doubleclick bounds again");
        } else {
            zo_bands_mark_bounds_done();
            zo_mark_bounds_deactivate();
            zo_inval_img("zo_band_doubleclick bounds done");
        }
        break;
    case MARKING_AXES:
        if (shift) {
            info->num_mark_points = 0;
            zo_mark_axes_step(0);
            zo_inval_img("zo_band_doubleclick axes again");
        }
        break;
    default:
        break;
    }
}
