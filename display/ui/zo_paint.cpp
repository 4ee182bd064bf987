// zo_paint.cpp - the overlays of the 1-D analysis (lanes, bands, their
// bounds and labels, the standards lines and the marks of the interactions
// on lanes and bounds) and of the 2-D analysis (the finding region, spots
// with their labels, the 2-D standards), full and by interaction state.
//
// Every mark goes through the drawing primitives in image coordinates, so
// the overlays sit on the pixels they mark at every zoom and scroll
// position; nothing here computes a window position. A painter holds the
// port for its whole painting (ih_draw_hold), so its marks share one
// drawing bracket and a colour or font set again unchanged costs nothing;
// painters called from painters nest in the same hold.
//
// The state painters draw their interaction marks in the inverting colour
// and are called in pairs by the mouse handlers, so each mark they draw is
// drawn again to erase it. Three of them change the analysis between the
// two halves of one call (the region of state 1, the lane of state 4, the
// lane of state 6); the others change nothing but the copying template of
// state 14, which moves with the drag.
//
// The record's indexes and counts (lane positions, point counts, the copy
// index) and its pointers are checked before use: a step that finds one
// out of range draws and changes nothing. Precisions are taken as 0..10
// and labels are formatted into bounded buffers.
//
// GUI thread only.

#include "display/ui/zo_paint.h"

#include "calibration/std_list.h"
#include "calibration/std_tint.h"
#include "calibration/td_net.h"
#include "calibration/ui/im_calib.h"
#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "display/ih_band.h"
#include "display/ih_drw.h"
#include "display/ih_image.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mode.h"
#include "spots/sp_bin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Limits of the interaction fields.
constexpr int32_t MAX_BLOCK_POINTS = 4; // corners of a lane block
constexpr int32_t MAX_ENTERED = 100;    // marked or entered points; slot 100 is provisional
constexpr int32_t MAX_COPIES = 500;     // copy_anchors
constexpr int BOUND_POINTS = 36;        // bound points of a SPOT
constexpr double UNDEFINED_VALUE = -STD_BIG_FLOAT;
constexpr uint32_t SPOT_UNQUANTIFIED = SPOT_QT_FAILED; // flag bit 2: no quantity to show
constexpr uint32_t SPOT2_NO_MARKER = 0x200;            // second word bit 9

// Painting: the hold of the port for one painter; painters it calls nest.
struct Painting {
    ND_WIDGET w;
    int held;
    explicit Painting(ND_WIDGET area) : w(area), held(ih_draw_hold(area)) {}
    ~Painting() {
        if (held) ih_draw_release(w);
    }
    Painting(const Painting&) = delete;
    Painting& operator=(const Painting&) = delete;
};

void pen(ND_WIDGET w, DRAW_COLOR c) {
    ih_ann_color_config(w, c, DRAW_NONE, PEN_1, 0);
}

void label_font(ND_WIDGET w) {
    ih_ann_text_config(w, ANN_HELVETICA, ANN_24, ANN_PLAIN);
}

// value_font: the font of the standards' values, growing with the zoom (12
// point up to 1:1, 24 at 2:1, 36 at 3:1, 48 beyond), so that a value keeps
// over its own lane rather than covering the lanes beside it.
void value_font(ND_WIDGET w, const IH_IMAGE* image) {
    const int32_t zoom = image ? image->new_zoom : 1;
    const int32_t size = zoom >= 4 ? ANN_48 : zoom == 3 ? ANN_36 : zoom == 2 ? ANN_24 : ANN_12;
    ih_ann_text_config(w, ANN_HELVETICA, size, ANN_PLAIN);
}

int32_t to32(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

int32_t pixel(double v) {
    if (!(v == v)) return -1;
    return (int32_t)std::clamp(std::trunc(v), (double)INT32_MIN, (double)INT32_MAX);
}

int32_t kind_of(const SPOT* s) {
    return (int32_t)(s->flags & SPOT_STATE_MASK);
}

bool selected(const SPOT* s) {
    return (s->flags2 & SPOT2_SELECTED) != 0;
}

// kind_color: a band's or spot's colour by its kind: selected, then
// unquantified (flag bit 2, or kind 0), then manually quantified (kind
// 11), then the analysis's own colour.
DRAW_COLOR kind_color(const ZO_INFO* info, const SPOT* s, bool two_d) {
    if (selected(s)) return info->color_curr;
    if ((s->flags & SPOT_UNQUANTIFIED) || kind_of(s) == SPOT_STATE_NONE) return info->color_unquant;
    if (kind_of(s) == SPOT_STATE_MARKED) return info->color_manquant;
    return two_d ? info->color_spots : info->color_bands;
}

// markers_of: the markers in use of a list whose count fits its array.
const MARKER* markers_of(const STDLIST* list, int* count) {
    *count = 0;
    if (!list || !list->markers || list->num_points < 1 || list->num_points > list->capacity)
        return nullptr;
    *count = list->num_points;
    return list->markers;
}

int list_precision(const STDLIST* list) {
    return std::clamp<int32_t>(list->precision, 0, 10);
}

// text_at: a text at (x + dx, y + dy), the offsets taken without overflow.
void text_at(ND_WIDGET w, int32_t x, int32_t y, int32_t dx, int32_t dy, const char* text,
             const IH_IMAGE* image, int centred) {
    ih_draw_text(w, to32((int64_t)x + dx), to32((int64_t)y + dy), text, image, centred);
}

void line(ND_WIDGET w, const int32_t* a, const int32_t* b, const IH_IMAGE* image) {
    ih_draw_line(w, a[0], a[1], b[0], b[1], image);
}

// outline: the polygon of the valid bound points (x and y not -1),
// closed; nothing when fewer than min_points are valid.
void outline(ND_WIDGET w, const int32_t* xs, const int32_t* ys, int min_points,
             const IH_IMAGE* image) {
    if (!xs || !ys) return;
    ND_POINT pts[BOUND_POINTS];
    int n = 0;
    for (int i = 0; i < BOUND_POINTS; i++)
        if (xs[i] != -1 && ys[i] != -1) pts[n++] = {xs[i], ys[i]};
    if (n < min_points) return;
    ih_draw_poly(w, pts, n, 1, 1, image);
}

LANE* lane_at(const ZO_INFO* info, int32_t position) {
    if (!info->lanes || position < 1) return nullptr;
    LANE* lane = info->lanes->next_lane;
    for (int32_t i = 1; lane && i < position; i++)
        lane = lane->next_lane;
    return lane;
}

bool has_points(const LANE* lane) {
    return lane && lane->center_coords && lane->num_center_points >= 1;
}

// ---------------------------------------------------------------------------
// Marks of the state painters shared by both analyses

// marked_points: the bound points marked so far (red) and the rubber band
// from the last of them to the pointer and to the provisional next point.
void marked_points(ND_WIDGET w, const ZO_INFO* info, const IH_IMAGE* image) {
    const int32_t n = info->num_mark_points;
    if (n < 1 || n > MAX_ENTERED) return;
    const auto& p = info->mark_points;
    pen(w, DRAW_RED);
    for (int32_t i = 0; i + 1 < n; i++)
        line(w, p[i], p[i + 1], image);
    pen(w, DRAW_XOR);
    if (info->rubber_x != -1)
        ih_draw_line(w, p[n - 1][0], p[n - 1][1], info->rubber_x, info->rubber_y, image);
    line(w, p[n - 1], p[n], image);
}

// axis_lines: the first axis (red) once two points are marked, and the
// rubber band of an axis being drawn.
void axis_lines(ND_WIDGET w, const ZO_INFO* info, const IH_IMAGE* image) {
    const int32_t n = info->num_mark_points;
    if (n < 0 || n > MAX_ENTERED) return;
    const int32_t* a = info->axes_points;
    if (n > 1) {
        pen(w, DRAW_RED);
        line(w, &a[0], &a[2], image);
    }
    if (n == 1 || n == 3) {
        const int32_t* from = &a[2 * (n - 1)];
        pen(w, DRAW_XOR);
        if (info->rubber_x != -1)
            ih_draw_line(w, from[0], from[1], info->rubber_x, info->rubber_y, image);
        line(w, from, &a[2 * n], image);
    }
}

// copying_template: the bounds template following the drag (state 14); in
// 2-D with spot outlines, else band outlines.
void copying_template(ND_WIDGET w, ZO_INFO* info, bool two_d) {
    const IH_IMAGE* image = info->img_ptr;
    int32_t* t = two_d ? info->copy_bounds_2d : info->copy_bounds;
    int32_t *xs = t, *ys = t + BOUND_POINTS;
    const int min_points = two_d ? 1 : 2;
    // 1. the copy just put down, at its anchor
    if (info->copy_placed && info->copy_index >= 1 && info->copy_index <= MAX_COPIES) {
        const int32_t* anchor = info->copy_anchors[info->copy_index - 1];
        const int64_t dx = (int64_t)anchor[0] - info->copy_prev_x,
                      dy = (int64_t)anchor[1] - info->copy_prev_y;
        int32_t sx[BOUND_POINTS], sy[BOUND_POINTS];
        for (int i = 0; i < BOUND_POINTS; i++) {
            bool valid = xs[i] != -1 && ys[i] != -1;
            sx[i] = valid ? to32(xs[i] + dx) : -1;
            sy[i] = valid ? to32(ys[i] + dy) : -1;
        }
        pen(w, DRAW_RED);
        outline(w, sx, sy, min_points, image);
    }
    // 2. the template's last place erased, unless it is not drawn there
    pen(w, DRAW_XOR);
    if (!info->bounds_copied && !info->copy_placed) outline(w, xs, ys, min_points, image);
    info->bounds_copied = info->copy_placed = 0;
    // 3. the template moves with the drag and is drawn at its new place
    const int64_t dx = (int64_t)info->drag_x - info->copy_prev_x,
                  dy = (int64_t)info->drag_y - info->copy_prev_y;
    for (int i = 0; i < BOUND_POINTS; i++)
        if (xs[i] != -1 && ys[i] != -1) {
            xs[i] = to32(xs[i] + dx);
            ys[i] = to32(ys[i] + dy);
        }
    info->copy_prev_x = info->drag_x;
    info->copy_prev_y = info->drag_y;
    outline(w, xs, ys, min_points, image);
}

// ---------------------------------------------------------------------------
// 1-D state marks

// block_rubber_band: the corners of a lane block clicked so far and the
// pointer (states 2 and 3).
void block_rubber_band(ND_WIDGET w, const ZO_INFO* info, const IH_IMAGE* image) {
    const int32_t n = info->num_block_points;
    if (n < 0 || n > MAX_BLOCK_POINTS || !info->block_points) return;
    const int32_t* c = info->block_points; // corner k at c[2(k - 1)]
    const int32_t* C1 = &c[0];
    const int32_t* C2 = &c[2];
    const int32_t* C3 = &c[4];
    const int32_t* C4 = &c[6];
    const bool has_p = info->rubber_x != -1;
    const int32_t P[2] = {info->rubber_x, info->rubber_y};
    auto down = [&](const int32_t* q) {
        ih_draw_line(w, q[0], q[1], q[0], to32(q[1] + 150LL), image);
    };
    auto up = [&](const int32_t* q) {
        ih_draw_line(w, q[0], q[1], q[0], to32(q[1] - 150LL), image);
    };
    auto right = [&](const int32_t* q) {
        ih_draw_line(w, q[0], q[1], to32(q[0] + 50LL), q[1], image);
    };
    auto from_left = [&](const int32_t* q) {
        ih_draw_line(w, to32(q[0] - 50LL), q[1], q[0], q[1], image);
    };
    pen(w, DRAW_XOR);
    switch (n) {
    case 1:
        if (has_p) {
            down(P);
            right(P);
        }
        down(C1);
        right(C1);
        break;
    case 2:
        if (has_p) {
            line(w, C1, P, image);
            down(P);
        }
        line(w, C1, C2, image);
        down(C2);
        break;
    case 3:
        if (has_p) {
            line(w, C2, P, image);
            from_left(P);
        }
        line(w, C2, C3, image);
        from_left(C3);
        break;
    case 4:
        if (has_p) {
            line(w, C3, P, image);
            up(P);
        }
        line(w, C3, C4, image);
        up(C4);
        break;
    default:
        break;
    }
    // the sides already placed stay, in red
    if (n > 1) {
        pen(w, DRAW_RED);
        down(C1);
        if (n > 2) line(w, C1, C2, image);
        if (n >= 4) line(w, C2, C3, image);
    }
}

// lane_move: the lane at drag_lane moved by the drag, whole or at its point
// lane_point, erased at its old place and drawn at its new one (state 4).
void lane_move(ND_WIDGET w, ZO_INFO* info) {
    const IH_IMAGE* image = info->img_ptr;
    LANE* lane = lane_at(info, info->drag_lane);
    if (!has_points(lane)) return;
    const bool whole = info->lane_drag_all != 0;
    const int32_t b = info->lane_point;
    if (!whole && (b < 0 || b >= lane->num_center_points)) return;
    label_font(w);
    pen(w, DRAW_XOR);
    ih_draw_lane(w, lane, image, 0, 1, 1);
    const int64_t dx = (int64_t)info->drag_x - info->drag_prev_x,
                  dy = (int64_t)info->drag_y - info->drag_prev_y;
    for (int32_t i = whole ? 0 : b; i < (whole ? lane->num_center_points : b + 1); i++) {
        lane->center_coords[i].x = to32(lane->center_coords[i].x + dx);
        lane->center_coords[i].y = to32(lane->center_coords[i].y + dy);
    }
    info->drag_prev_x = info->drag_x;
    info->drag_prev_y = info->drag_y;
    ih_draw_lane(w, lane, image, 0, 1, 1);
}

// handle_drag: the handle of edit_lane being dragged takes the drag point
// (state 6 with lane_drag_all). An end point dragged past its neighbour
// merges with it while the lane keeps at least two points; with two, the
// end point stops one row short of the other.
void handle_drag(ND_WIDGET w, ZO_INFO* info) {
    const IH_IMAGE* image = info->img_ptr;
    LANE* lane = info->edit_lane;
    if (!has_points(lane)) return;
    int32_t n = lane->num_center_points, b = info->lane_point;
    if (b < 0 || b >= n) return;
    label_font(w);
    pen(w, DRAW_XOR);
    ih_draw_lane(w, lane, image, 1, 1, 1);
    LN_POINT* P = lane->center_coords;
    switch (info->lane_handle) {
    case 0:
        lane->left_width = to32((int64_t)P[b].x - info->drag_x);
        break;
    case 1:
        lane->right_width = to32((int64_t)info->drag_x - P[b].x);
        break;
    case 2: {
        P[b].x = info->drag_x;
        const bool first = b == 0, last = b == n - 1;
        if (!first && !last) break;
        P[b].y = info->drag_y;
        if (n < 2) break;
        if (first && P[0].y >= P[1].y) {
            if (n > 2) {
                // the first point goes; the others move up one place
                for (int32_t i = 0; i + 1 < n; i++)
                    P[i] = P[i + 1];
                n--;
            } else {
                P[0].y = to32((int64_t)P[1].y - 1);
            }
        } else if (last && P[n - 1].y <= P[n - 2].y) {
            if (n > 2) {
                // the last point takes the place of the one before it
                P[n - 2] = P[n - 1];
                n--;
                b--;
            } else {
                P[n - 1].y = to32((int64_t)P[n - 2].y + 1);
            }
        }
        break;
    }
    default:
        break;
    }
    lane->num_center_points = n;
    info->lane_point = b;
    ih_draw_lane(w, lane, image, 1, 1, 1);
}

// single_lane: the points of the lane being entered, and the rubber band
// from the last of them to the pointer and to the provisional point
// (state 5).
void single_lane(ND_WIDGET w, ZO_INFO* info) {
    const IH_IMAGE* image = info->img_ptr;
    if (info->num_sel_lanes > 0) zo_lanes_paint(w, info);
    const int32_t n = info->num_lane_pts;
    const LN_POINT* p = info->lane_pts;
    if (n < 0 || n > MAX_ENTERED || !p) return;
    const bool has_p = info->rubber_x != -1;
    if (n > 0) {
        pen(w, info->color_lanes);
        for (int32_t i = 0; i + 1 < n; i++) {
            ih_draw_xmark(w, p[i].x, p[i].y, 20, image);
            ih_draw_line(w, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, image);
        }
        pen(w, DRAW_XOR);
        const LN_POINT& last = p[n - 1];
        if (has_p) {
            ih_draw_line(w, last.x, last.y, info->rubber_x, info->rubber_y, image);
            ih_draw_xmark(w, info->rubber_x, info->rubber_y, 20, image);
        }
        ih_draw_line(w, last.x, last.y, p[n].x, p[n].y, image);
        ih_draw_xmark(w, p[n].x, p[n].y, 20, image);
    } else {
        pen(w, DRAW_XOR);
        if (has_p) ih_draw_xmark(w, info->rubber_x, info->rubber_y, 20, image);
        ih_draw_xmark(w, p[0].x, p[0].y, 20, image);
    }
}

// assign_markers: the markers being assigned, with their values in the
// precision of the current list (of the assigned list when there is none).
void assign_markers(ND_WIDGET w, const ZO_INFO* info) {
    const IH_IMAGE* image = info->img_ptr;
    int n = 0;
    const MARKER* m = markers_of(info->assign_stds, &n);
    if (!m) return;
    const STDLIST* current = info->band_stdp ? info->band_stdp[0] : nullptr;
    const int decimals = list_precision(current ? current : info->assign_stds);
    value_font(w, image);
    char text[64];
    for (int i = 0; i < n; i++) {
        const int32_t x = pixel(m[i].x), y = pixel(m[i].y);
        ih_draw_xmark(w, x, y, 10, image);
        std::snprintf(text, sizeof text, "%.*f", decimals, m[i].value);
        ih_draw_std_label(w, x, y, text, image);
    }
}

// ---------------------------------------------------------------------------
// 2-D marks

// std_label_part: one half of a spot's standard-values label: the value
// with two decimals, or a star when it is undefined or its list holds too
// few markers to give one.
void std_label_part(char* out, size_t size, double value, const STDLIST* list, bool first) {
    int n = 0;
    markers_of(list, &n);
    if (std::fabs(value - UNDEFINED_VALUE) < 0.0005 || n <= 2)
        std::snprintf(out, size, first ? "(*," : "*)");
    else
        std::snprintf(out, size, first ? "(%.2f," : "%.2f)", value);
}

// network_triangle: the triangle of a standards network holding the spot,
// with the values of its corner markers (shown while tracing).
void network_triangle(ND_WIDGET w, const SPOT* spot, STDLIST* list, TD_TRIANGLE** net, int32_t size,
                      bool first, const IH_IMAGE* image) {
    int n = 0;
    if (!markers_of(list, &n) || n <= 2 || !net || size < 1) return;
    TD_TRIANGLE* t = nullptr;
    td_net_find_triangle(spot, net, size, &t);
    if (!t) return;
    for (int i = 0; i < 3; i++) {
        const SPOT *a = t->vertex[i], *b = t->vertex[(i + 1) % 3];
        if (a && b) ih_draw_line(w, a->x, a->y, b->x, b->y, image);
    }
    char text[64];
    for (const SPOT* v : t->vertex) {
        if (!v) continue;
        const MARKER* m = std_find_marker_xy(list, v->x, v->y);
        if (!m) continue;
        std::snprintf(text, sizeof text, first ? "%.2f," : "%.2f)", m->value);
        text_at(w, v->x, v->y, 0, first ? -18 : 0, text, image, 1);
    }
}

// std_ticks: the markers of a 2-D list as ticks, horizontal (the first
// list) or vertical, with their values; selected markers in color_curr
// when by_selection.
void std_ticks(ND_WIDGET w, const ZO_INFO* info, const STDLIST* list, bool horizontal,
               bool by_selection) {
    const IH_IMAGE* image = info->img_ptr;
    int n = 0;
    const MARKER* m = markers_of(list, &n);
    char text[64];
    for (int i = 0; i < n; i++) {
        const int32_t x = pixel(m[i].x), y = pixel(m[i].y);
        pen(w,
            by_selection && (m[i].flags & MARKER_SELECTED) ? info->color_curr : info->color_stds);
        if (horizontal)
            ih_draw_line(w, to32(x + 4LL), y, to32(x - 4LL), y, image);
        else
            ih_draw_line(w, x, to32(y + 4LL), x, to32(y - 4LL), image);
        std::snprintf(text, sizeof text, "%.2f", m[i].value);
        text_at(w, x, y, 0, horizontal ? -18 : 0, text, image, 0);
    }
}

// assigned_ticks: the 2-D markers being assigned.
void assigned_ticks(ND_WIDGET w, const ZO_INFO* info) {
    label_font(w);
    std_ticks(w, info, info->assign_mw, true, false);
    std_ticks(w, info, info->assign_pi, false, false);
}

// region_rubber_band: the finding region being drawn follows the drag: its
// far corner becomes the drag point (state 1). The rectangle is erased
// where it was when there is a pointer point.
void region_rubber_band(ND_WIDGET w, ZO_INFO* info) {
    SPOT_REGION* r = info->spot_region_hdr;
    if (!r) return;
    const IH_IMAGE* image = info->img_ptr;
    auto box = [&] {
        ih_draw_box(w, r->x_loc, r->y_loc, to32((int64_t)r->x_loc + r->width),
                    to32((int64_t)r->y_loc + r->height), image);
    };
    pen(w, DRAW_XOR);
    if (info->rubber_x != -1) box();
    // without a drag point (the drag is over) the region keeps its size
    if (info->drag_x == -1) return;
    r->width = to32((int64_t)info->drag_x - r->x_loc);
    r->height = to32((int64_t)info->drag_y - r->y_loc);
    box();
}

} // namespace

// ---------------------------------------------------------------------------
// Bands and lanes

void draw_band_bounds(ND_WIDGET area, ZO_INFO* info, const int32_t* xs, const int32_t* ys) {
    if (!info) return;
    outline(area, xs, ys, 2, info->img_ptr);
}

void zo_band_draw(ND_WIDGET area, ZO_INFO* info, SPOT* band, int full) {
    if (!info || !band) return;
    Painting hold(area);
    const IH_IMAGE* image = info->img_ptr;
    const DRAW_COLOR c = kind_color(info, band, false);
    ih_draw_band(area, band, image, 0, info->band_stems, c, c, c, c);
    if (info->zo_state == MARKING_BOUNDS || info->zo_state == MARKING_AXES) return;
    if (kind_of(band) != SPOT_STATE_NONE && !(band->flags & SPOT_UNQUANTIFIED) &&
        info->show_band_bounds)
        draw_band_bounds(area, info, band->bnd_x, band->bnd_y);
    if (info->show_band_labels && (selected(band) || !full)) {
        label_font(area);
        char text[96];
        if (band->value < 0.00001)
            std::snprintf(text, sizeof text, "%ld : *", (long)band->number);
        else
            std::snprintf(text, sizeof text, "%ld : %.*f", (long)band->number,
                          std::clamp<int32_t>(info->decimals, 0, 10), band->value);
        text_at(area, band->x, band->y, 6, -12, text, image, 0);
        if (band->name[0]) {
            std::snprintf(text, sizeof text, "%.*s", (int)sizeof band->name, band->name);
            text_at(area, band->x, band->y, 6, -2, text, image, 0);
        }
    }
}

void zo_lane_paint(ND_WIDGET area, ZO_INFO* info, LANE* lane) {
    if (!info || !lane) return;
    Painting hold(area);
    const bool sel = (lane->f & LANE_SELECTED) != 0;
    label_font(area);
    pen(area, sel ? info->color_curr : info->color_lanes);
    const int32_t state = info->zo_state;
    if (state == MODIFYING_LANES && sel)
        ih_draw_lane(area, lane, info->img_ptr, 1, 1, 1);
    else if (state == MOVING_LANES || state == DEFINING_SINGLE_LANE)
        ih_draw_lane(area, lane, info->img_ptr, 0, 1, 1);
    else
        ih_draw_lane(area, lane, info->img_ptr, 1, 1, 0);
}

void zo_lanes_paint(ND_WIDGET area, ZO_INFO* info) {
    if (!info || !info->lanes) return;
    Painting hold(area);
    label_font(area);
    for (LANE* lane = info->lanes->next_lane; lane; lane = lane->next_lane)
        zo_lane_paint(area, info, lane);
}

void zo_lane_draw(ND_WIDGET area, ZO_INFO* info, LANE* lane) {
    if (!info || !lane) return;
    Painting hold(area);
    label_font(area);
    pen(area, (lane->f & LANE_SELECTED) ? info->color_curr : info->color_lanes);
    ih_draw_lane(area, lane, info->img_ptr, 1, 1, 0);
}

void zo_band_paint_stds(ND_WIDGET area, ZO_INFO* info) {
    if (!info) return;
    Painting hold(area);
    const IH_IMAGE* image = info->img_ptr;
    STDLIST* current = info->band_stdp ? info->band_stdp[0] : nullptr;
    const int32_t state = info->zo_state;
    // 1. the current list, with the reference curve when it is the
    // reference list
    if (current && state != MARKING_BOUNDS && state != MARKING_AXES) {
        const double v =
            info->ref_std_on && current == info->ref_std_list ? info->ref_std_value : -1.0;
        value_font(area, image);
        ih_draw_stds(area, current, image, 1, 1, v, info->color_stds, info->color_curr);
        if (v != -1.0) {
            pen(area, DRAW_XOR);
            ih_draw_marker_curve(area, image, info->ref_markers);
        }
    }
    // 2. the markers being assigned, in the colour the list left (without
    // a current list, in the standards colour)
    if (!current) pen(area, info->color_stds);
    assign_markers(area, info);
}

void zo_band_annotate(ND_WIDGET area, ZO_INFO* info) {
    if (!info) return;
    SLOG("zo_band_annotate", SLOG_ENTRY, "state %d bands done %d", info->zo_state,
         info->find_bands_done);
    Painting hold(area);
    const int32_t state = info->zo_state;
    if (info->find_bands_done) {
        zo_lanes_paint(area, info);
        zo_band_paint_stds(area, info);
        if (state == MARKING_BOUNDS || state == MARKING_AXES) {
            const SPOT* band = state == MARKING_BOUNDS ? info->mark_band : info->axes_band;
            const DRAW_COLOR c = info->color_bands;
            if (band)
                ih_draw_band(area, band, info->img_ptr, 0, info->band_stems, c, c, c,
                             info->color_curr);
        } else if (info->bands) {
            for (SPOT* band = info->bands->next; band; band = band->next)
                zo_band_draw(area, info, band, 1);
        }
    } else if (state == MOVING_LANES) {
        zo_lanes_paint(area, info);
    }
    if (state == CAL) zo_calib_annotate(area, info);
    SLOG("zo_band_annotate", SLOG_EXIT, "done");
}

void zo_band_paint(ND_WIDGET area) {
    ZO_INFO* info = zo_get_info_ptr();
    const IH_IMAGE* image = info->img_ptr;
    SLOG("zo_band_paint", SLOG_ENTRY, "state %d", info->zo_state);
    Painting hold(area);
    switch (info->zo_state) {
    case SELECTING:
        if (info->selection_mode == ZO_SEL_STANDARDS)
            zo_band_paint_stds(area, info);
        else
            zo_band_annotate(area, info);
        break;
    case MODIFYING_STDS:
    case CAL:
        zo_band_annotate(area, info);
        break;
    case DEFINING_BLOCK:
    case DEFINING_BLOCK_NONAUTO:
        block_rubber_band(area, info, image);
        break;
    case MOVING_LANES:
        if (info->lane_drag_all || info->lane_drag_point)
            lane_move(area, info);
        else
            zo_lanes_paint(area, info);
        break;
    case DEFINING_SINGLE_LANE:
        single_lane(area, info);
        break;
    case MODIFYING_LANES:
        if (info->lane_drag_all)
            handle_drag(area, info);
        else
            zo_lanes_paint(area, info);
        break;
    case ASSIGN_STDS:
        zo_band_annotate(area, info);
        pen(area, info->color_stds);
        assign_markers(area, info);
        break;
    case MARKING_BOUNDS:
        marked_points(area, info, image);
        if (info->mark_band) zo_band_draw(area, info, info->mark_band, 1);
        break;
    case MARKING_AXES:
        axis_lines(area, info, image);
        if (info->axes_band) zo_band_draw(area, info, info->axes_band, 1);
        break;
    case COPYING_BOUNDS:
        copying_template(area, info, false);
        break;
    default:
        break;
    }
    SLOG("zo_band_paint", SLOG_EXIT, "done");
}

// ---------------------------------------------------------------------------
// 2-D spots

void draw_spot_bounds(const int32_t* xs, const int32_t* ys, ND_WIDGET area, ZO_INFO* info) {
    if (!info) return;
    outline(area, xs, ys, 1, info->img_ptr);
}

void zo_spot_draw(ND_WIDGET area, ZO_INFO* info, SPOT* spot, int full) {
    if (!info || !spot) return;
    const bool sel = selected(spot);
    const bool strip = g_bElisa != 0;
    DRAW_COLOR c;
    // 1. the colour, and which strip dots are shown at all
    if (sel) {
        c = info->color_curr;
    } else if (strip) {
        if (!info->DASdots && !g_bDeveloper) return;
        if (spot->flags & SPOT_SPACER) {
            c = DRAW_VIOLET;
        } else {
            if (!g_bDeveloper) return;
            c = kind_of(spot) == SPOT_STATE_NONE ? info->color_spots : info->color_unquant;
        }
    } else {
        c = kind_color(info, spot, true);
    }
    Painting hold(area);
    const IH_IMAGE* image = info->img_ptr;
    pen(area, c);
    // 2. while bounds or axes are marked, a plain cross
    if (info->zo_state == MARKING_BOUNDS || info->zo_state == MARKING_AXES) {
        ih_draw_cross(area, spot->x, spot->y, 6, image, 1);
        return;
    }
    // 3. the marker
    if (info->spot_circles && (spot->flags & SPOT_ADDED))
        ih_draw_ellipse(area, spot->x, spot->y, 6, 6, image);
    else
        ih_draw_cross(area, spot->x, spot->y, 6, image, !(spot->flags2 & SPOT2_NO_MARKER));
    // 4. the bounds
    const bool quantified = kind_of(spot) != SPOT_STATE_NONE &&
                            !(spot->flags & SPOT_UNQUANTIFIED) && !(spot->flags2 & SPOT2_NO_MARKER);
    if (info->show_spot_bounds && (strip || quantified))
        draw_spot_bounds(spot->bnd_x, spot->bnd_y, area, info);
    // 5.-8. the labels, of selected spots only in a whole painting
    if (!sel && full) return;
    char text[96];
    if (info->show_spot_numbers || info->show_spot_names || info->show_spot_stds) label_font(area);
    if (info->show_spot_numbers) {
        std::snprintf(text, sizeof text, "%ld", (long)spot->number);
        text_at(area, spot->x, spot->y, -12, 0, text, image, 0);
    }
    if (info->show_spot_names && spot->name[0]) {
        std::snprintf(text, sizeof text, "%.*s", (int)sizeof spot->name, spot->name);
        text_at(area, spot->x, spot->y, 6, 0, text, image, 0);
    }
    if (info->show_spot_stds) {
        char a[48], b[48];
        std_label_part(a, sizeof a, spot->value, info->mw, true);
        std_label_part(b, sizeof b, spot->value2, info->pi, false);
        std::snprintf(text, sizeof text, "%s%s", a, b);
        text_at(area, spot->x, spot->y, 0, -28, text, image, 1);
        if (g_bSlogOn.load(std::memory_order_relaxed)) {
            if (!(spot->flags & SPOT_KEEP_VALUE))
                network_triangle(area, spot, info->mw, info->mw_net, info->mw_net_size, true,
                                 image);
            if (!(spot->flags & SPOT_KEEP_VALUE2))
                network_triangle(area, spot, info->pi, info->pi_net, info->pi_net_size, false,
                                 image);
        }
    }
}

void zo_spot_paint_stds(ND_WIDGET area, ZO_INFO* info) {
    if (!info || !info->find_spots_done) return;
    Painting hold(area);
    label_font(area);
    std_ticks(area, info, info->mw, true, true);
    std_ticks(area, info, info->pi, false, true);
    std_ticks(area, info, info->assign_mw, true, false);
    std_ticks(area, info, info->assign_pi, false, false);
}

void zo_spot_annotate(ND_WIDGET area, ZO_INFO* info) {
    if (!info) return;
    SLOG("zo_spot_annotate", SLOG_ENTRY, "state %d spots done %d", info->zo_state,
         info->find_spots_done);
    Painting hold(area);
    const IH_IMAGE* image = info->img_ptr;
    const int32_t state = info->zo_state;
    // 1. the finding region
    if (const SPOT_REGION* r = info->spot_region_hdr; r && info->spot_region_done) {
        pen(area, info->color_region);
        ih_draw_box(area, r->x_loc, r->y_loc, to32((int64_t)r->x_loc + r->width),
                    to32((int64_t)r->y_loc + r->height), image);
    }
    // 2. the spots
    if (info->spot_bin && info->find_spots_done) {
        if (state == MARKING_BOUNDS) {
            if (info->mark_spot) zo_spot_draw(area, info, info->mark_spot, 1);
        } else if (state == MARKING_AXES) {
            if (info->axes_spot) zo_spot_draw(area, info, info->axes_spot, 1);
        } else {
            SPOT* head = nullptr;
            void* cursor = nullptr;
            while (spb_next_bin(info->spot_bin, &head, &cursor) == SPB_DONE)
                for (SPOT* s = head; s; s = s->next)
                    zo_spot_draw(area, info, s, 1);
        }
    }
    // 3. the standards, 4. the calibration boxes being set up
    zo_spot_paint_stds(area, info);
    if (state == CAL) zo_calib_annotate(area, info);
    SLOG("zo_spot_annotate", SLOG_EXIT, "done");
}

void zo_spot_paint(ND_WIDGET area) {
    ZO_INFO* info = zo_get_info_ptr();
    const IH_IMAGE* image = info->img_ptr;
    SLOG("zo_spot_paint", SLOG_ENTRY, "state %d", info->zo_state);
    Painting hold(area);
    switch (info->zo_state) {
    case SELECTING:
        if (info->selection_mode == ZO_SEL_STANDARDS)
            zo_spot_paint_stds(area, info);
        else
            zo_spot_annotate(area, info);
        break;
    case REGION_DEFINED:
    case CAL:
        zo_spot_annotate(area, info);
        break;
    case DEFINING_REGION:
        region_rubber_band(area, info);
        break;
    case ASSIGN_STDS:
        zo_spot_annotate(area, info);
        if (info->find_spots_done) assigned_ticks(area, info);
        break;
    case MARKING_BOUNDS:
        marked_points(area, info, image);
        if (info->mark_spot) zo_spot_draw(area, info, info->mark_spot, 1);
        break;
    case MARKING_AXES:
        axis_lines(area, info, image);
        if (info->axes_spot) zo_spot_draw(area, info, info->axes_spot, 1);
        break;
    case COPYING_BOUNDS:
        copying_template(area, info, true);
        break;
    default:
        break;
    }
    SLOG("zo_spot_paint", SLOG_EXIT, "done");
}
