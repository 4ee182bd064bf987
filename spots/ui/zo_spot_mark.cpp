// zo_spot_mark.cpp - bounds and axes of one 2-D spot marked by hand, and
// bounds copied from a template spot (see zo_spot_mark.h).
//
// The geometry (thinning, the around test, the crossing of the axes, the
// template's moves) is tq_mark's; here it meets the record, the panels and
// the quantification. A spot is measured again only through tq_mbqnt or
// tq_quantify_spot, and takes the state of bounds shaped by the user only
// when that succeeded; a failure keeps the failure bit the measuring set
// and the spot's earlier bounds and size, and the finish says -1.
//
// Feedback while marking is the state painter's (zo_spot_paint): the point
// after the last marked one follows the pointer, its old place being the
// rubber point the painter erases; while copying, the drag point is the
// outline's new centre and the painter moves the outline there.
//
// Limits: at most 100 marked points, exactly 4 axis points, at most 499
// copy positions. GUI thread only.

#include "spots/ui/zo_spot_mark.h"

#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "display/ui/zo_paint.h"
#include "lanes/sp_make.h"
#include "mainwin/ui/bd_axe.h"
#include "mainwin/ui/bd_cpy.h"
#include "mainwin/ui/bd_mrk.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mark_track.h"
#include "mainwin/ui/zo_mode.h"
#include "spots/info/zo_spot_meas.h"
#include "spots/sp_bin.h"
#include "spots/tq_mark.h"
#include "spots/tq_quant.h"
#include "spots/tq_result.h"
#include "spots/ui/zo_spot_cmd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int MAX_MARKED = ZO_MARK_MAX_POINTS;   // marked bound points
constexpr int MIN_MARKED = 3;                    //
constexpr int AXIS_POINTS = ZO_MARK_AXIS_POINTS; // two axes of two points
constexpr int MAX_COPIES = 499;                  // recorded copy positions
constexpr int NEAR_COPY = 10; // a spot this near a copy position takes the outline

void status(int message) {
    zo_status_text("%s", zo_msg(message));
}

void alert(int message) {
    mh_alert(MH_ALERT_INFO, "%s", zo_msg(message));
}

int32_t marked_count(const ZO_INFO* info) {
    return std::clamp(info->num_mark_points, 0, MAX_MARKED);
}

// first_selected: the first selected spot in the order of the bins' walk.
SPOT* first_selected(ZO_INFO* info) {
    SPOT* found = nullptr;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(info->spot_bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s && !found; s = s->next)
            if (s->flags2 & SPOT2_SELECTED) found = s;
    return found;
}

// first_near: the first spot of the walk of the circle of NEAR_COPY around
// (x, y); the walk is taken to its end so that it leaves nothing behind.
SPOT* first_near(SPB_BIN* bin, int32_t x, int32_t y) {
    SPOT* first = nullptr;
    SPOT* s = nullptr;
    void* cursor = nullptr;
    while (spb_next_in_area(bin, &s, &cursor, x, y, NEAR_COPY, 0, nullptr) == SPB_DONE)
        if (!first) first = s;
    return first;
}

void image_size(const ZO_INFO* info, int32_t* w, int32_t* h) {
    *w = info->img_info ? info->img_info->width : 0;
    *h = info->img_info ? info->img_info->height : 0;
}

// shaped: the spot's state after its bounds were shaped by the user.
void shaped(SPOT* s) {
    s->flags = (s->flags & ~(uint32_t)SPOT_STATE_MASK) | SPOT_STATE_MARKED;
}

// keep_bounds: the bound points of the spot's result into the spot.
void keep_bounds(SPOT* s) {
    const TQ_RESULT* r = (const TQ_RESULT*)s->result;
    std::memcpy(s->bnd_x, r->img_bnd_x, sizeof s->bnd_x);
    std::memcpy(s->bnd_y, r->img_bnd_y, sizeof s->bnd_y);
}

// measure_inside: the spot measured inside the count points; shaped with
// their outline on success. 1 on success, else 0 (its failure bit set by
// the measuring, or nothing changed when the pixels cannot be read).
int measure_inside(ZO_INFO* info, SPOT* s, int count, const int32_t (*points)[2]) {
    if (!zo_image_cache(info)) return 0;
    const int ok = tq_mbqnt(s, count, points, info->img_info, info->img_cache, info->img_int_info);
    if (ok) {
        keep_bounds(s);
        shaped(s);
    }
    tq_free_result(&s->result, info->img_info, info->img_cache);
    return ok;
}

// start_marking: no rubber band, no point marked, the first selected spot
// in hand; null when none is selected.
SPOT* start_marking(ZO_INFO* info) {
    info->rubber_x = info->rubber_y = -1;
    info->num_mark_points = 0;
    return first_selected(info);
}

} // namespace

// ---------------------------------------------------------------------------
// Starting

void zo_spot_mark_axes(ND_WIDGET main_window, ZO_INFO* info) {
    SLOG("zo_spot_mark_axes", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    info->axes_spot = start_marking(info);
    if (!info->axes_spot) {
        SLOG("zo_spot_mark_axes", SLOG_EXIT, "no spot selected, nothing started");
        return;
    }
    zo_mark_axes_activate(main_window, info);
    zo_inval_img("zo_spot_mark_axes");
    SLOG("zo_spot_mark_axes", SLOG_EXIT, "spot %d", info->axes_spot ? info->axes_spot->number : 0);
}

void zo_spot_mark_bounds(ND_WIDGET main_window, ZO_INFO* info) {
    SLOG("zo_spot_mark_bounds", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    info->mark_spot = start_marking(info);
    if (!info->mark_spot) {
        SLOG("zo_spot_mark_bounds", SLOG_EXIT, "no spot selected, nothing started");
        return;
    }
    zo_mark_bounds_activate(main_window, info);
    zo_inval_img("zo_spot_mark_bounds");
    SLOG("zo_spot_mark_bounds", SLOG_EXIT, "spot %d",
         info->mark_spot ? info->mark_spot->number : 0);
}

void zo_spot_copy_bounds(ND_WIDGET main_window, ZO_INFO* info) {
    SLOG("zo_spot_copy_bounds", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    info->copy_band = nullptr;
    info->copy_index = 0;
    SPOT* t = first_selected(info);
    if (!t) {
        SLOG("zo_spot_copy_bounds", SLOG_EXIT, "no spot selected, nothing started");
        return;
    }
    if (!(t->ii > 0)) {
        alert(ZO_MSG_SPOT_UNQUANTIFIED);
        SLOG("zo_spot_copy_bounds", SLOG_EXIT, "the template is not quantified");
        return;
    }
    info->copy_band = t;
    info->copy_prev_x = info->drag_x = t->x;
    info->copy_prev_y = info->drag_y = t->y;
    std::copy(t->bnd_x, t->bnd_x + TQ_OUTLINE_POINTS, info->copy_bounds_2d);
    std::copy(t->bnd_y, t->bnd_y + TQ_OUTLINE_POINTS, info->copy_bounds_2d + TQ_OUTLINE_POINTS);
    info->bounds_copied = 1; // the outline is not drawn yet
    info->copy_placed = 0;
    int32_t w, h, range[4];
    image_size(info, &w, &h);
    tq_mark_range(t->x, t->y, t->bnd_x, t->bnd_y, w, h, range);
    info->copy_min_x = range[0];
    info->copy_max_x = range[1];
    info->copy_min_y = range[2];
    info->copy_max_y = range[3];
    zo_copy_bounds_activate(main_window, info);
    SLOG("zo_spot_copy_bounds", SLOG_EXIT, "template %d, centre x %d..%d, y %d..%d", t->number,
         info->copy_min_x, info->copy_max_x, info->copy_min_y, info->copy_max_y);
}

// ---------------------------------------------------------------------------
// Finishing

int zo_spot_mark_bounds_done() {
    ZO_INFO* info = zo_get_info_ptr();
    SPOT* s = info->mark_spot;
    const int n = marked_count(info);
    SLOG("zo_spot_mark_bounds_done", SLOG_ENTRY, "spot %p, %d points", (void*)s, n);
    status(ZO_MSG_QUANTIFYING_SPOT);
    auto end = [&](int message, int result, const char* why) {
        if (message) alert(message);
        info->mark_spot = nullptr;
        info->num_mark_points = 0;
        zo_status_clear();
        SLOG("zo_spot_mark_bounds_done", SLOG_EXIT, "%s, %d", why, result);
        return result;
    };
    if (n < MIN_MARKED) return end(ZO_MSG_FEW_BOUND_POINTS, -1, "too few points");
    if (!s) return end(0, -1, "no spot");
    int32_t points[TQ_OUTLINE_POINTS][2];
    const int m = tq_mark_resample(info->mark_points, n, points);
    if (!tq_mark_surrounds(points, m, s->x, s->y))
        return end(ZO_MSG_SPOT_NOT_AROUND, -1, "not around the spot");
    zo_busy();
    const int ok = measure_inside(info, s, m, points);
    info->img_edited = 1;
    zo_unbusy();
    return ok ? end(0, 0, "measured") : end(0, -1, "measuring failed");
}

int zo_spot_mark_axes_done() {
    ZO_INFO* info = zo_get_info_ptr();
    SPOT* s = info->axes_spot;
    SLOG("zo_spot_mark_axes_done", SLOG_ENTRY, "spot %p", (void*)s);
    status(ZO_MSG_QUANTIFYING_SPOT);
    auto end = [&](int message, int result, const char* why) {
        if (message) alert(message);
        zo_status_clear();
        SLOG("zo_spot_mark_axes_done", SLOG_EXIT, "%s, %d", why, result);
        return result;
    };
    if (!s) return end(0, -1, "no spot");
    const int32_t* a = info->axes_points;
    int32_t cross_x = 0, cross_y = 0;
    if (const int code = tq_mark_axes(a, s->x, s->y, &cross_x, &cross_y))
        return end(code, -1, "the axes do not fit the spot");
    zo_busy();
    const int32_t old_width = s->width, old_height = s->height;
    s->width = (int32_t)std::min<int64_t>(std::llabs((int64_t)a[2] - a[0]), INT32_MAX);
    s->height = (int32_t)std::min<int64_t>(std::llabs((int64_t)a[7] - a[5]), INT32_MAX);
    SLOG("zo_spot_mark_axes_done", SLOG_DETAIL1, "crossing at (%d, %d), %d x %d", cross_x, cross_y,
         s->width, s->height);
    zo_spot_background(info);
    int ok = 0;
    if (zo_image_cache(info)) {
        ok = tq_quantify_spot(s, info->img_info, info->img_cache, info->img_int_info, 0);
        if (ok) {
            keep_bounds(s);
            shaped(s);
        }
        tq_free_result(&s->result, info->img_info, info->img_cache);
    }
    if (!ok) {
        // the spot keeps the size it was measured with
        s->width = old_width;
        s->height = old_height;
    }
    info->axes_spot = nullptr;
    info->img_edited = 1;
    zo_unbusy();
    return ok ? end(0, 0, "measured") : end(0, -1, "measuring failed");
}

void zo_spot_copy_bounds_done() {
    ZO_INFO* info = zo_get_info_ptr();
    const int count = std::clamp(info->copy_index, 0, MAX_COPIES);
    SLOG("zo_spot_copy_bounds_done", SLOG_ENTRY, "template %p, %d positions",
         (void*)info->copy_band, count);
    status(ZO_MSG_COPYING_BOUNDS);
    zo_busy();
    int made = 0, failed = 0;
    if (const SPOT* t = info->copy_band; t && info->spot_bin) {
        // the template as it is now: a spot reused below may be the template
        int32_t tx[TQ_OUTLINE_POINTS], ty[TQ_OUTLINE_POINTS];
        std::copy(t->bnd_x, t->bnd_x + TQ_OUTLINE_POINTS, tx);
        std::copy(t->bnd_y, t->bnd_y + TQ_OUTLINE_POINTS, ty);
        const int32_t cx = t->x, cy = t->y, width = t->width, height = t->height;
        const double area = t->area;
        for (int k = 0; k < count; k++) {
            const int32_t px = info->copy_anchors[k][0], py = info->copy_anchors[k][1];
            int32_t points[TQ_OUTLINE_POINTS][2];
            const int n = tq_mark_translate(tx, ty, (int64_t)px - cx, (int64_t)py - cy, points);
            SPOT* s = first_near(info->spot_bin, px, py);
            if (s && !tq_mark_surrounds(points, n, s->x, s->y)) s = nullptr;
            if (!s) {
                SPOT* fresh = nullptr;
                if (zo_spot_make(py, info, &fresh, px) < 0) {
                    failed++;
                    continue;
                }
                fresh->width = width;
                fresh->height = height;
                fresh->area = area;
                const int r = spb_add_spot(info->spot_bin, fresh);
                if (r == SPB_DONE) {
                    s = fresh;
                    made++;
                    if (info->spot_region_hdr) info->spot_region_hdr->num_spots++;
                    if (info->spot_hdr) info->spot_hdr->nrec++;
                } else {
                    // a spot sits exactly there: it takes the outline
                    zo_spot_give_back(info, fresh);
                    if (spb_find_spot(info->spot_bin, &s, px, py, nullptr) != SPB_DONE) {
                        failed++;
                        continue;
                    }
                }
            }
            for (int i = 0; i < n; i++) {
                info->mark_points[i][0] = points[i][0];
                info->mark_points[i][1] = points[i][1];
            }
            info->num_mark_points = n;
            if (!measure_inside(info, s, n, points)) failed++;
        }
    }
    info->copy_band = nullptr;
    info->copy_index = 0;
    info->num_mark_points = 0;
    zo_status_clear();
    info->img_edited = 1;
    zo_unbusy();
    zo_set_state(SELECTING);
    zo_redraw_img();
    SLOG("zo_spot_copy_bounds_done", SLOG_EXIT, "%d spots made, %d not measured", made, failed);
}

// ---------------------------------------------------------------------------
// Cancelling

void zo_spot_mark_axes_cancel() {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("zo_spot_mark_axes_cancel", SLOG_ENTRY, "spot %p", (void*)info->axes_spot);
    info->axes_spot = nullptr;
    info->num_mark_points = 0;
    zo_inval_img("zo_spot_mark_axes_cancel");
}

void zo_spot_mark_bounds_cancel() {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("zo_spot_mark_bounds_cancel", SLOG_ENTRY, "spot %p", (void*)info->mark_spot);
    info->mark_spot = nullptr;
    info->num_mark_points = 0;
    zo_inval_img("zo_spot_mark_bounds_cancel");
}

void zo_spot_copy_bounds_cancel() {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("zo_spot_copy_bounds_cancel", SLOG_ENTRY, "template %p", (void*)info->copy_band);
    info->copy_band = nullptr;
    info->copy_index = 0;
    zo_inval_img("zo_spot_copy_bounds_cancel");
}

// ---------------------------------------------------------------------------
// The handlers of states 12, 13 and 14

void zo_spot_mark_mousemove(ND_WIDGET area, ZO_INFO* info) {
    if (!info || !info->event_point) return;
    if (zo_mark_track(info, info->event_point[0], info->event_point[1])) zo_spot_paint(area);
}

void zo_spot_mark_mouseclick(ND_WIDGET area, ZO_INFO* info, int shift) {
    (void)area;
    if (!info || !info->event_point) return;
    const int32_t x = info->event_point[0], y = info->event_point[1];
    int32_t n = std::max(info->num_mark_points, 0);
    switch (info->zo_state) {
    case MARKING_BOUNDS:
        zo_mark_bound_click(info, x, y, shift, "zo_spot_mouseclick bound point back");
        break;
    case MARKING_AXES:
        if (shift) {
            if (n > 0) {
                n = std::min(n, AXIS_POINTS) - 1;
                info->num_mark_points = n;
                zo_mark_axes_step(n);
                zo_inval_img("zo_spot_mouseclick axis point back");
            }
            break;
        }
        // the four points are all there: a press stores nothing more
        if (n >= AXIS_POINTS) break;
        info->axes_points[2 * n] = x;
        info->axes_points[2 * n + 1] = y;
        info->num_mark_points = ++n;
        if (n == AXIS_POINTS) {
            if (zo_spot_mark_axes_done() == 0) info->num_mark_points = 0;
            zo_mark_axes_deactivate();
            zo_redraw_img();
        } else {
            info->rubber_x = info->rubber_y = -1;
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
                zo_inval_img("zo_spot_mouseclick copy back");
            }
        } else if (copies >= MAX_COPIES) {
            alert(ZO_MSG_TOO_MANY_POINTS);
        } else {
            // the outline's centre where it is now
            info->copy_anchors[copies][0] = info->copy_prev_x;
            info->copy_anchors[copies][1] = info->copy_prev_y;
            info->copy_index = copies + 1;
            info->copy_placed = 1;
        }
        break;
    }
    default:
        break;
    }
}

void zo_spot_mark_doubleclick(ND_WIDGET area, ZO_INFO* info, int shift) {
    (void)area;
    if (!info) return;
    switch (info->zo_state) {
    case MARKING_BOUNDS:
        if (shift) {
            info->num_mark_points = 0;
            zo_inval_img("zo_spot_doubleclick bounds again");
        } else {
            zo_spot_mark_bounds_done();
            zo_mark_bounds_deactivate();
            zo_redraw_img();
        }
        break;
    case MARKING_AXES:
        if (shift) {
            info->num_mark_points = 0;
            zo_mark_axes_step(0);
            zo_inval_img("zo_spot_doubleclick axes again");
        }
        break;
    default:
        break;
    }
}
