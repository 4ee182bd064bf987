// zo_band_mouse.cpp - the 1-D analysis under the mouse (see
// zo_band_mouse.h): the handlers by interaction state, the lane hit tests,
// bands added by hand and the deleting of the selection.
//
// Feedback goes through the state painter (zo_band_paint), which draws the
// rubber bands in the inverting colour: before it is called the handler
// puts the rubber point where the moving mark was drawn last (the old
// corner, the old provisional point), so that one call erases the mark
// there and draws it at its new place. While a lane or a lane handle is
// dragged the painter itself moves the lane by the drag; the handlers only
// keep the drag point inside the limits that keep the lane in the image.
//
// Fixed values: a lane part is hit nearer than 8 pixels, a standard marker
// nearer than 10; a band takes a standard value within 2 pixels and is
// deleted within 4; an existing band blocks a new one within 1 row (2 when
// the new band is quantified); a block's edges are at least 5 pixels wide
// and the block at least 30 rows high; a single lane has at most 100
// points. GUI thread only.

#include "lanes/ui/zo_band_mouse.h"

#include "lanes/ui/zo_band_cmd.h"

#include "calibration/std_find.h"
#include "calibration/std_int.h"
#include "calibration/std_lane.h"
#include "calibration/std_list.h"
#include "calibration/std_sort.h"
#include "calibration/ui/std_bnd.h"
#include "calibration/ui/std_val.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/mh_stat.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "display/ui/ui_tools.h"
#include "display/ui/zo_paint.h"
#include "lanes/info/zo_band_del.h"
#include "lanes/ln_lane.h"
#include "lanes/ln_util.h"
#include "lanes/sp_make.h"
#include "lanes/ui/zo_band_mark.h"
#include "lanes/ui/zo_lane_def.h"
#include "lanes/vy_quant.h"
#include "lanes/vy_result.h"
#include "mainwin/ui/ad_bnd.h"
#include "mainwin/ui/def_ln.h"
#include "mainwin/ui/ed_bnd.h"
#include "mainwin/ui/fd_bnd.h"
#include "mainwin/ui/fd_ln.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int HIT_LANE_PART = 8;    // a lane's point, edge or body, pixels
constexpr double HIT_MARKER = 10.0; // a standard marker, pixels
constexpr int HIT_STD_BAND = 2;     // a band taking a standard value, pixels
constexpr int HIT_DELETE = 4;       // a band deleted by a press, pixels
constexpr int ADD_CLEAR_ROWS = 1;   // rows an existing band blocks for a new one
constexpr int ADD_QUANT_CLEAR_ROWS = 2;
constexpr int BLOCK_MIN_WIDTH = 5;    // a block's top and bottom edges, pixels
constexpr int BLOCK_MIN_HEIGHT = 30;  // a block's height, rows
constexpr int MAX_LANE_POINTS = 100;  // points of a single lane
constexpr int EDGE_CUTOFF = 2;        // the lane tracker's edge percentage
constexpr double SAME_VALUE = 0.0001; // standard values closer than this are one value

// Texts of the band commands that the handlers show too.
enum {
    MSG_CANNOT_ADD = 10,    // (status) no lane, or the standards' line is being modified
    MSG_BAND_THERE = 11,    // a band already lies at that row of the lane
    MSG_NOT_MONOTONIC = 54, // the value breaks the order of the standards
    MSG_BAD_VALUE = 55,     // the value entered is not a number
};

// ---------------------------------------------------------------------------
// Small services

void status(int message) {
    mh_status_message(zo_get_status_line(), 1, "%s", zo_msg(message));
}

void status_clear() {
    mh_status_clear(zo_get_status_line(), 1);
}

void alert(int message) {
    mh_alert(MH_ALERT_INFO, "%s", zo_msg(message));
}

// image_size: the image's size in image pixels.
void image_size(const ZO_INFO* info, int64_t* W, int64_t* H) {
    const IH_IMAGE* img = info->img_ptr;
    if (!img) {
        *W = *H = 0;
        return;
    }
    const double f = img->res_factor > 0 ? img->res_factor : 1.0;
    *W = (int64_t)std::floor(img->width * f + 0.5);
    *H = (int64_t)std::floor(img->height * f + 0.5);
}

int32_t to32(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

bool has_points(const LANE* lane) {
    return lane && lane->center_coords && lane->num_center_points >= 1;
}

// lane_holding: the first lane that holds (x, y), or null.
LANE* lane_holding(ZO_INFO* info, int x, int y) {
    LANE* first = nullptr;
    if (!info->lanes || ln_lanes_at(x, y, info->lanes, &first) < 1) return nullptr;
    return first;
}

// lane_at: the lane at position (from 1) of the lane list, or null.
LANE* lane_at(ZO_INFO* info, int32_t position) {
    if (!info->lanes || position < 1) return nullptr;
    LANE* lane = info->lanes->next_lane;
    for (int32_t i = 1; lane && i < position; i++)
        lane = lane->next_lane;
    return lane;
}

// lane_number: the lane's name read as a number, as standards know lanes.
int32_t lane_number(const LANE* lane) {
    char name[sizeof lane->lane_name + 1];
    std::memcpy(name, lane->lane_name, sizeof lane->lane_name);
    name[sizeof lane->lane_name] = 0;
    return (int32_t)std::strtol(name, nullptr, 10);
}

STDLIST* band_standards(const ZO_INFO* info) {
    return info->band_stdp ? info->band_stdp[0] : nullptr;
}

bool same_value(double a, double b) {
    return std::fabs(a - b) < SAME_VALUE;
}

// recompute_standards: the standard values of every band, from the band
// standards as they are now.
void recompute_standards(ZO_INFO* info) {
    std_lane_spots_calc(info->img_info, info->lanes, info->bands, info->band_stdp, 1);
    info->recalc_stds = 0;
}

// draw_selected: the band drawn once as selected bands are, its selection
// unchanged.
void draw_selected(ND_WIDGET area, ZO_INFO* info, SPOT* band) {
    const uint32_t flags2 = band->flags2;
    band->flags2 |= SPOT2_SELECTED;
    zo_band_draw(area, info, band, 0);
    band->flags2 = flags2;
}

// drop_band_list: the band list freed whole (each band forgotten by the
// record) and the field null, as a new lane definition wants it.
void drop_band_list(ZO_INFO* info) {
    if (!info->bands) return;
    for (SPOT* band = info->bands->next; band; band = band->next) {
        zo_band_forget(info, band);
        vy_free_result(&band->result);
    }
    sp_free_list(info->bands);
    info->bands = nullptr;
    info->num_sel_bands = 0;
}

// ---------------------------------------------------------------------------
// Dragging

// LIMITS: where the drag point may go, inclusive.
struct LIMITS {
    int64_t x0, x1, y0, y1;
};

// sane: a range that cannot hold the dragged thing (a lane as wide or as
// high as the image) pins it at p, where it was pressed.
void sane(int64_t* lo, int64_t* hi, int64_t p) {
    if (*lo > *hi) *lo = *hi = p;
}

// drag_loop: follows the pointer until the button goes up: each step the
// pointer in image pixels is shown in the read-out, kept inside the limits
// and stored as the drag point (keep_row: the row stays at drag_prev_y),
// and the painter moves what is dragged.
void drag_loop(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info, const LIMITS& lim, bool keep_row) {
    IH_IMAGE* img = info->img_ptr;
    ndvgm_drag_begin(area);
    ndvgm_set_event_filter(zo_drag_filter);
    SAREA_SCROLL scroll{};
    ndtkit_sarea_get_scroll(area, &scroll);
    while (ndvgm_drag_continue(area)) {
        ND_POINT p;
        ndvgm_pointer_pos(area, &p);
        ND_POINT q = zo_image_point(to32((int64_t)p.x + scroll.view.x),
                                    to32((int64_t)p.y + scroll.view.y), img->zoom, img->res_factor);
        // the read-out keeps its own copy: it clamps to the image's inner pixels
        ND_POINT shown = q;
        ui_tools_pixel_readout(img->icon, img, readout, &shown);
        info->drag_x = to32(std::clamp<int64_t>(q.x, lim.x0, lim.x1));
        info->drag_y =
            keep_row ? info->drag_prev_y : to32(std::clamp<int64_t>(q.y, lim.y0, lim.y1));
        zo_band_paint(area);
    }
    ndvgm_drag_end(area);
}

// move_lane: state 4: a centre point within reach is dragged sideways, else
// the lane under the press is dragged whole, so that it stays in the image.
void move_lane(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info, int x, int y) {
    bool whole;
    if (zo_lane_hit_point(info, x, y))
        whole = false;
    else if (zo_lane_hit_inside(info, x, y))
        whole = true;
    else
        return;
    LANE* lane = lane_at(info, info->drag_lane);
    if (!has_points(lane)) return;
    int64_t W, H;
    image_size(info, &W, &H);
    const LN_POINT* P = lane->center_coords;
    const int n = lane->num_center_points;
    LIMITS lim;
    if (!whole) {
        lim = {lane->left_width, W - lane->right_width - 2, 0, H - 2};
    } else {
        int64_t xmin = INT64_MAX, xmax = INT64_MIN;
        for (int i = 0; i < n; i++) {
            xmin = std::min<int64_t>(xmin, (int64_t)P[i].x - lane->left_width);
            xmax = std::max<int64_t>(xmax, (int64_t)P[i].x + lane->right_width);
        }
        lim = {x - xmin, W - 1 - (xmax - x), y - P[0].y, H - 1 - (P[n - 1].y - y)};
    }
    sane(&lim.x0, &lim.x1, x);
    sane(&lim.y0, &lim.y1, y);
    info->lane_drag_all = whole ? 1 : 0;
    info->lane_drag_point = whole ? 0 : 1;
    info->drag_x = x;
    info->drag_y = y;
    drag_loop(area, readout, info, lim, !whole);
    info->lane_drag_all = info->lane_drag_point = 0;
    zo_inval_img("zo_band_mouseclick move lanes");
}

// drag_lane_part: state 6: the edge or centre point of edit_lane within
// reach is dragged; the painter changes the lane as it goes.
void drag_lane_part(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info, int x, int y) {
    if (!zo_lane_hit_edge(info, x, y)) return;
    LANE* lane = info->edit_lane;
    int64_t W, H;
    image_size(info, &W, &H);
    const LN_POINT* pts = lane->center_coords;
    const int n = lane->num_center_points, b = info->lane_point;
    const LN_POINT P = pts[b];
    int64_t xmin = INT64_MAX, xmax = INT64_MIN;
    for (int i = 0; i < n; i++) {
        xmin = std::min<int64_t>(xmin, pts[i].x);
        xmax = std::max<int64_t>(xmax, pts[i].x);
    }
    LIMITS lim{0, W - 1, 0, H - 1};
    switch (info->lane_handle) {
    case 0: // the left edge
        lim.x0 = P.x - xmin;
        lim.x1 = (int64_t)P.x - 1;
        break;
    case 1: // the right edge
        lim.x0 = (int64_t)P.x + 1;
        lim.x1 = P.x + W - 1 - xmax;
        break;
    default: // a centre point; the first and the last keep their order
        lim.x0 = lane->left_width;
        lim.x1 = W - lane->right_width - 1;
        if (b == 0 && n > 1)
            lim.y1 = (int64_t)pts[n - 1].y - 1;
        else if (b == n - 1 && n > 1)
            lim.y0 = (int64_t)pts[0].y + 1;
        break;
    }
    lim.x0 = std::max<int64_t>(lim.x0, 0);
    lim.y0 = std::max<int64_t>(lim.y0, 0);
    lim.x1 = std::min<int64_t>(lim.x1, W - 1);
    lim.y1 = std::min<int64_t>(lim.y1, H - 1);
    sane(&lim.x0, &lim.x1, x);
    sane(&lim.y0, &lim.y1, y);
    info->lane_drag_all = 1;
    drag_loop(area, readout, info, lim, false);
    info->lane_drag_all = 0;
    zo_inval_img("zo_band_mouseclick lane bounds");
}

// ---------------------------------------------------------------------------
// A block of lanes (states 2 and 3)

// block_corner: where corner step (1 to 4) lands for the pointer (x, y):
// the top edge at least 5 pixels wide and level, the bottom at least 30
// rows below the top and on the image, the bottom edge at least 5 pixels
// wide and level.
void block_corner(const ZO_INFO* info, int step, int64_t x, int64_t y, int32_t* cx, int32_t* cy) {
    const int32_t* c = info->block_points;
    int64_t W, H;
    image_size(info, &W, &H);
    switch (step) {
    case 1:
        break;
    case 2:
        x = std::max<int64_t>(x, (int64_t)c[0] + BLOCK_MIN_WIDTH);
        y = c[1];
        break;
    case 3:
        y = std::max<int64_t>(y, (int64_t)c[1] + BLOCK_MIN_HEIGHT);
        y = std::max<int64_t>(y, (int64_t)c[3] + BLOCK_MIN_HEIGHT);
        y = std::min<int64_t>(y, H - 1);
        break;
    default:
        x = std::min<int64_t>(x, (int64_t)c[4] - BLOCK_MIN_WIDTH);
        y = c[5];
        break;
    }
    *cx = to32(x);
    *cy = to32(y);
}

void block_move(ND_WIDGET area, ZO_INFO* info, int x, int y) {
    const int32_t n = info->num_block_points;
    if (n < 1 || n > 4 || !info->block_points) return;
    int32_t* corner = &info->block_points[2 * (n - 1)];
    info->rubber_x = corner[0];
    info->rubber_y = corner[1];
    block_corner(info, n, x, y, &corner[0], &corner[1]);
    zo_band_paint(area);
}

// block_done: the fourth corner is placed: the lanes are made in the block
// and the Find Bands panel lets the user move them.
void block_done(ZO_INFO* info) {
    zo_fd_lane_deactivate();
    ndvgm_flush();
    const int32_t* c = info->block_points;
    const int rc =
        info->zo_state == DEFINING_BLOCK_NONAUTO
            ? zo_find_lanes_nonauto(c, info->num_sel_lanes, EDGE_CUTOFF, info->lanes, info)
            : zo_find_lanes(c, info->num_sel_lanes, EDGE_CUTOFF, info->lanes, info->img_path);
    if (rc != 0) {
        // the lane maker has ended the definition as Cancel does
        SLOG("zo_band_mouseclick", SLOG_DETAIL4, "no lanes made (%d)", rc);
        zo_inval_img("zo_band_mouseclick no lanes");
        return;
    }
    // the band finder makes the new band list
    drop_band_list(info);
    zo_fd_band_activate(zo_get_main_window());
    zo_inval_img("zo_band_mouseclick block done");
}

void block_press(ZO_INFO* info, int x, int y, int shift) {
    int32_t* c = info->block_points;
    const int32_t n = info->num_block_points;
    if (!c || n < 1 || n > 4) return;
    if (shift) {
        // the last corner placed is taken back
        if (n == 1) {
            c[0] = c[1] = -1;
            zo_fd_lane_step(0);
        } else {
            for (int k = 2 * (n - 2); k < 2 * n; k++)
                c[k] = -1;
            info->num_block_points = n - 1;
            zo_fd_lane_step(n - 1);
        }
        info->rubber_x = info->rubber_y = -1;
        zo_inval_img("zo_band_mouseclick block back");
        return;
    }
    block_corner(info, n, x, y, &c[2 * (n - 1)], &c[2 * (n - 1) + 1]);
    info->num_block_points = n + 1;
    if (n + 1 <= 4) zo_fd_lane_step(n + 1);
    info->rubber_x = info->rubber_y = -1;
    if (n + 1 == 5) block_done(info);
}

// ---------------------------------------------------------------------------
// A single lane drawn point by point (state 5). lane_pts holds the points
// and one slot more, the provisional next point.

// lane_points_room: lane_pts with count + 1 slots, the points kept; false
// when memory runs out (nothing changed).
bool lane_points_room(ZO_INFO* info, int32_t count) {
    auto* grown = (LN_POINT*)kx_alloc_msg((long)(count + 1) * (long)sizeof(LN_POINT));
    if (!grown) return false;
    for (int32_t i = 0; i <= count; i++)
        grown[i] = {-1, -1};
    if (info->lane_pts)
        std::memcpy(grown, info->lane_pts,
                    (size_t)std::min(info->num_lane_pts + 1, count + 1) * sizeof(LN_POINT));
    kx_free(info->lane_pts);
    info->lane_pts = grown;
    return true;
}

// next_row: a point of a single lane lies below the one before it.
int32_t next_row(const ZO_INFO* info, int32_t y) {
    const int32_t n = info->num_lane_pts;
    if (n > 0 && info->lane_pts && y <= info->lane_pts[n - 1].y)
        return to32((int64_t)info->lane_pts[n - 1].y + 1);
    return y;
}

void single_move(ND_WIDGET area, ZO_INFO* info, int x, int y) {
    const int32_t n = info->num_lane_pts;
    if (!info->lane_pts || n < 0 || n > MAX_LANE_POINTS) return;
    LN_POINT& slot = info->lane_pts[n];
    info->rubber_x = slot.x;
    info->rubber_y = slot.y;
    slot = {x, next_row(info, y)};
    zo_band_paint(area);
}

void single_press(ND_WIDGET area, ZO_INFO* info, int x, int y, int shift) {
    const int32_t n = std::max(info->num_lane_pts, 0);
    if (shift) {
        if (n == 0) {
            zo_band_paint(area);
            return;
        }
        info->num_lane_pts = n - 1;
        if (n - 1 == 0) zo_def_lane_step(0);
        info->rubber_x = info->rubber_y = -1;
        zo_inval_img("zo_band_mouseclick lane point back");
        ndvgm_flush();
        zo_band_paint(area);
        return;
    }
    if (n >= MAX_LANE_POINTS) {
        SLOG("zo_band_mouseclick", SLOG_DETAIL4, "a lane has %d points at most", MAX_LANE_POINTS);
        return;
    }
    y = next_row(info, y);
    if (n == 0) zo_def_lane_step(1);
    if (!lane_points_room(info, n + 1)) return;
    info->lane_pts[n] = {x, y};
    info->lane_pts[n + 1] = {x, y};
    info->num_lane_pts = n + 1;
    info->rubber_x = x;
    info->rubber_y = y;
    zo_band_paint(area);
}

// ---------------------------------------------------------------------------
// Selecting (state 0)

void select_band(ND_WIDGET area, ZO_INFO* info, int x, int y, int shift) {
    if (!info->bands) return;
    if (!shift) {
        for (SPOT* band = info->bands->next; band; band = band->next)
            if (band->flags2 & SPOT2_SELECTED) {
                band->flags2 &= ~SPOT2_SELECTED;
                zo_band_draw(area, info, band, 0);
            }
        info->num_sel_bands = 0;
        info->curr_band = nullptr;
    }
    // a press anywhere takes the nearest band
    SPOT* band = sp_nearest(x, y, -1, info->bands, nullptr);
    if (!band) return;
    if (shift && (band->flags2 & SPOT2_SELECTED)) {
        band->flags2 &= ~SPOT2_SELECTED;
        info->num_sel_bands = std::max(info->num_sel_bands - 1, 0);
        if (info->curr_band == band) info->curr_band = nullptr;
    } else {
        band->flags2 |= SPOT2_SELECTED;
        info->num_sel_bands++;
    }
    zo_band_draw(area, info, band, 0);
    const bool in_lane = lane_holding(info, band->x, band->y) != nullptr;
    const bool on = (band->flags2 & SPOT2_SELECTED) != 0;
    if (!shift || (on && in_lane)) {
        info->curr_band = band;
        if (in_lane && info->recalc_stds) recompute_standards(info);
    } else {
        info->curr_band = nullptr;
        for (SPOT* s = info->bands->next; s; s = s->next)
            if (s->flags2 & SPOT2_SELECTED) {
                info->curr_band = s;
                break;
            }
    }
}

// value_markers: every active marker of value v: selected (on) or
// deselected; the number whose selection changed.
int value_markers(STDLIST* list, double v, bool on) {
    int changed = 0;
    for (int i = 0; i < list->num_points; i++) {
        MARKER& m = list->markers[i];
        if (!(m.flags & MARKER_ACTIVE) || !same_value(m.value, v)) continue;
        if (on != ((m.flags & MARKER_SELECTED) != 0)) changed++;
        m.flags = on ? (m.flags | MARKER_SELECTED) : (m.flags & ~MARKER_SELECTED);
    }
    return changed;
}

// all_selected: every active marker of value v is selected.
bool all_selected(const STDLIST* list, double v) {
    for (int i = 0; i < list->num_points; i++) {
        const MARKER& m = list->markers[i];
        if ((m.flags & MARKER_ACTIVE) && same_value(m.value, v) && !(m.flags & MARKER_SELECTED))
            return false;
    }
    return true;
}

// take_value_line: value v of list becomes the selected value line, with
// the markers of that value across the image.
void take_value_line(ZO_INFO* info, STDLIST* list, double v) {
    int64_t W, H;
    image_size(info, &W, &H);
    info->ref_std_list = list;
    info->ref_std_value = v;
    std_release_list(&info->ref_markers);
    info->ref_markers = std_value_line(list, v, to32(W), 0);
}

void select_standard(ND_WIDGET area, ZO_INFO* info, int x, int y, int shift) {
    STDLIST* list = band_standards(info);
    if (!list || !list->markers) return;
    if (!shift) {
        for (int i = 0; i < list->num_points; i++)
            list->markers[i].flags &= ~MARKER_SELECTED;
        info->num_sel_band_stds = 0;
        info->ref_std_list = list;
        const int near = std_nearest_active(list, x, y, HIT_MARKER);
        if (near >= 0) {
            // a marker alone
            list->markers[near].flags |= MARKER_SELECTED;
            info->num_sel_band_stds = 1;
            info->ref_std_value = -1.0;
            info->ref_std_list = nullptr;
            info->num_sel_band_lines = 0;
        } else {
            // the value line of the nearest marker's row
            const int k = std_nearest_marker(list, x, y);
            if (k >= 0) {
                const double v = std_row_value(list, list->markers[k].row_num);
                info->num_sel_band_lines = 1;
                take_value_line(info, list, v);
                info->num_sel_band_stds += value_markers(list, v, true);
            }
        }
        zo_band_paint(area);
        return;
    }
    const int k = std_nearest_marker(list, x, y);
    if (k < 0) return;
    MARKER& m = list->markers[k];
    if (std::hypot(m.x - x, m.y - y) < HIT_MARKER) {
        // one marker in or out of the selection
        if (!(m.flags & MARKER_ACTIVE)) return;
        m.flags ^= MARKER_SELECTED;
        info->num_sel_band_stds += (m.flags & MARKER_SELECTED) ? 1 : -1;
        info->num_sel_band_stds = std::max(info->num_sel_band_stds, 0);
    } else {
        // a whole value line in or out
        if (!(m.flags & MARKER_ACTIVE)) return;
        const double v = std_row_value(list, m.row_num);
        if (all_selected(list, v)) {
            info->num_sel_band_stds =
                std::max(info->num_sel_band_stds - value_markers(list, v, false), 0);
            info->num_sel_band_lines = std::max(info->num_sel_band_lines - 1, 0);
        } else {
            info->num_sel_band_stds += value_markers(list, v, true);
            info->num_sel_band_lines++;
        }
        take_value_line(info, list, v);
    }
    zo_band_paint(area);
}

void select_lane(ND_WIDGET area, ZO_INFO* info, int x, int y, int shift) {
    if (!info->lanes) return;
    if (!shift) {
        for (LANE* lane = info->lanes->next_lane; lane; lane = lane->next_lane)
            if (lane->f & LANE_SELECTED) {
                lane->f &= ~LANE_SELECTED;
                zo_lane_draw(area, info, lane);
            }
        info->num_sel_lanes = 0;
        info->curr_lane = nullptr;
    }
    LANE* lane = lane_holding(info, x, y);
    if (!lane) return;
    lane->f ^= LANE_SELECTED;
    const bool on = (lane->f & LANE_SELECTED) != 0;
    info->num_sel_lanes = std::max(info->num_sel_lanes + (on ? 1 : -1), 0);
    if (on)
        info->curr_lane = lane;
    else if (info->curr_lane == lane)
        info->curr_lane = nullptr;
    zo_lane_draw(area, info, lane);
}

// ---------------------------------------------------------------------------
// Standard values (states 7 and 11)

// modify_standard: state 7: the marker of the value line being modified
// goes to the lane under the press, on its band within 2 pixels or else on
// the lane's centre line.
void modify_standard(ND_WIDGET area, ZO_INFO* info, int x, int y) {
    LANE* lane = lane_holding(info, x, y);
    if (!lane) return;
    zo_band_paint_stds(area, info);
    MARKER& m = info->mod_marker;
    m = MARKER{};
    m.value = info->ref_std_value;
    m.lane_num = lane_number(lane);
    m.flags = MARKER_ACTIVE;
    SPOT* band = info->bands ? sp_nearest(x, y, HIT_STD_BAND, info->bands, nullptr) : nullptr;
    m.x = band ? band->x : ln_center_x(y, lane);
    m.y = band ? band->y : y;
    if (info->ref_markers) std_set_marker(info->ref_markers, &m);
    zo_band_paint(area);
}

// new_standard: a marker of value v at the band, in lane; checked against
// the standards and those assigned so far. 1 when it was assigned; 0 when
// the order of the values forbids it (an alert said so) or for any other
// refusal.
int new_standard(ZO_INFO* info, const SPOT* band, int32_t lane, double v) {
    MARKER m{};
    m.x = band->x;
    m.y = band->y;
    m.value = v;
    m.lane_num = lane;
    const int r = std_check_monotonic(band_standards(info), info->assign_stds, &m);
    if (r == 0 || r == 4) {
        info->img_edited = 1;
        m.flags = (MARKER_ACTIVE | MARKER_ASSIGNED);
        std_set_marker(info->assign_stds, &m);
        return 1;
    }
    if (r >= -1 && r <= 3) alert(MSG_NOT_MONOTONIC);
    return 0;
}

// marker_at: the list holds a marker on the band's point (its nearest
// marker, position rounded); the list is searched as it is, not cleaned.
bool marker_at(STDLIST* list, const SPOT* band) {
    if (!list || list->num_points < 1) return false;
    const int32_t clean = list->clean;
    list->clean = 1;
    const int k = std_nearest_marker(list, band->x, band->y);
    list->clean = clean;
    MARKER m;
    if (k < 0 || !std_get_marker(list, k, &m)) return false;
    return std::lround(m.x) == band->x && std::lround(m.y) == band->y;
}

// FILE_VALUE: what the standards panel's file gave.
enum FILE_VALUE { FV_VALUE, FV_LANE_END, FV_NOTHING };

// next_file_value: the next value of the standards panel's file into *v;
// FV_LANE_END at the end of a lane's values ("-1"); FV_NOTHING when the
// source gives nothing (no file, no panel, the file's end without repeat).
FILE_VALUE next_file_value(double* v) {
    char text[64] = "";
    zo_std_band_next_value(text, sizeof text);
    if (!text[0]) return FV_NOTHING;
    *v = std::strtod(text, nullptr);
    return *v == -1.0 ? FV_LANE_END : FV_VALUE;
}

// assign_from_file: the lane's bands, top down, take the next values of the
// standards panel's file; a 0 skips a band, the end of the lane's values
// ends the walk. What the lane held before is replaced. A walk that ran out
// of bands reads on to the end of the lane's values, so that the next lane
// starts again with the first value.
void assign_from_file(ZO_INFO* info, LANE* lane) {
    SPOT** bands = nullptr;
    const int n = info->bands ? ln_fdinlane(info->bands, &bands, lane, nullptr, nullptr) : 0;
    FILE_VALUE got = FV_VALUE;
    if (n > 0) {
        const int32_t number = lane_number(lane);
        for (STDLIST* list : {band_standards(info), info->assign_stds}) {
            if (!list) continue;
            for (int i = list->num_points - 1; i >= 0; i--)
                if (list->markers[i].lane_num == number) std_del_marker(list, i);
        }
        for (int i = 0; i < n; i++) {
            double v = 0.0;
            got = next_file_value(&v);
            if (got != FV_VALUE) break;
            if (v == 0.0) continue;
            if (!new_standard(info, bands[i], number, v)) {
                kx_free(bands);
                return;
            }
        }
    }
    kx_free(bands);
    for (int guard = 0; got == FV_VALUE && guard < 1000000; guard++) {
        double v = 0.0;
        got = next_file_value(&v);
    }
}

void assign_standard(ND_WIDGET area, ZO_INFO* info, int x, int y, int shift) {
    if (shift) {
        if (info->assign_stds && info->assign_stds->num_points > 0)
            std_del_marker(info->assign_stds, info->assign_stds->num_points - 1);
        zo_inval_img("zo_band_mouseclick standard back");
        return;
    }
    LANE* lane = lane_holding(info, x, y);
    if (!lane) {
        zo_band_paint(area);
        return;
    }
    if (zo_std_band_file_repeat()) {
        assign_from_file(info, lane);
        zo_band_paint(area);
        return;
    }
    SPOT* band = info->bands ? sp_nearest_in_lane(lane, y, -1, info->bands) : nullptr;
    if (!band) {
        alert(ZO_MSG_LANE_HAS_NO_BAND);
        return;
    }
    if (marker_at(band_standards(info), band) || marker_at(info->assign_stds, band)) {
        alert(ZO_MSG_HAS_STANDARD);
        return;
    }
    double v = STD_VAL_CANCELLED;
    zo_std_val_prompt(zo_get_main_window(), &v);
    if (v == STD_VAL_CANCELLED) return;
    if (v == STD_VAL_NOT_NUMBER) {
        alert(MSG_BAD_VALUE);
        return;
    }
    if (new_standard(info, band, lane_number(lane), v)) zo_band_paint(area);
}

// ---------------------------------------------------------------------------
// Adding and deleting bands (states 10, 17, 22)

void add_band_at(ND_WIDGET area, ZO_INFO* info, int y, LANE* lane, int quantify) {
    info->quantify_on_find = quantify;
    SPOT* band;
    if (quantify) {
        info->show_band_bounds = 1;
        band = zo_band_add_quant(info, y, lane);
    } else {
        band = zo_band_add(info, y, lane);
    }
    if (band) draw_selected(area, info, band);
}

void edit_press(ND_WIDGET area, ZO_INFO* info, int x, int y) {
    if (ndvgm_event_button() == 1) {
        LANE* lane = lane_holding(info, x, y);
        if (!lane) {
            alert(ZO_MSG_NOT_IN_LANE);
            return;
        }
        add_band_at(area, info, y, lane, zo_edit_band_quant_on());
        return;
    }
    // another button deletes the band under the press, with the selection
    SPOT* band = info->bands ? sp_nearest(x, y, HIT_DELETE, info->bands, nullptr) : nullptr;
    if (!band) return;
    band->flags2 |= SPOT2_SELECTED;
    info->curr_band = band;
    info->num_sel_bands = 1;
    zo_do_delete(info, ZO_SEL_OBJECTS);
}

SPOT* add_band(ZO_INFO* info, int y, LANE* lane, bool quantify) {
    const char* name = quantify ? "zo_band_add_quant" : "zo_band_add";
    SLOG(name, SLOG_ENTRY, "row %d, lane %p", y, (void*)lane);
    if (!info) return nullptr;
    if (!lane || !has_points(lane) || info->ref_std_on || !info->bands) {
        status(MSG_CANNOT_ADD);
        SLOG(name, SLOG_EXIT, "no lane, or standards being modified: null");
        return nullptr;
    }
    if (quantify) status(ZO_MSG_QUANTIFYING_BAND);
    const int clear = quantify ? ADD_QUANT_CLEAR_ROWS : ADD_CLEAR_ROWS;
    if (SPOT* there = sp_nearest_in_lane(lane, y, clear, info->bands)) {
        if (quantify) status_clear();
        alert(MSG_BAND_THERE);
        SLOG(name, SLOG_EXIT, "a band at row %d already", there->y);
        return there;
    }
    zo_busy();
    SPOT* band = sp_make_spot();
    if (!band) {
        if (quantify) status_clear();
        zo_unbusy();
        SLOG(name, SLOG_EXIT, "no memory, null");
        return nullptr;
    }
    band->y = y;
    band->x = ln_center_x(y, lane);
    band->width = lane->left_width + lane->right_width + 1;
    band->height = info->band_thick;
    band->flags = SPOT_ADDED;
    ln_set_spot_values(lane, band);
    sp_add_spot(band, info->bands);
    ZO_BAND_FAILED failed;
    if (quantify) {
        if (zo_band_quantify_one(info, band, lane, 0, nullptr))
            band->flags = (band->flags & ~SPOT_STATE_MASK) | SPOT_STATE_FOUND;
        else
            zo_band_count_failed(band, &failed);
        status_clear();
    }
    info->img_edited = 1;
    info->recalc_stds = 1;
    zo_unbusy();
    zo_band_failed_alert(&failed);
    SLOG(name, SLOG_EXIT, "band at (%d, %d)", band->x, band->y);
    return band;
}

} // namespace

// ---------------------------------------------------------------------------
// Hit tests

int zo_lane_hit_point(ZO_INFO* info, int x, int y) {
    if (!info || !info->lanes) return 0;
    int best = HIT_LANE_PART, position = 0, hit_lane = 0, hit_point = 0;
    for (LANE* lane = info->lanes->next_lane; lane; lane = lane->next_lane) {
        position++;
        if (!has_points(lane)) continue;
        for (int i = 0; i < lane->num_center_points; i++) {
            const int d = mt_distance(x, y, lane->center_coords[i].x, lane->center_coords[i].y);
            if (d < best) {
                best = d;
                hit_lane = position;
                hit_point = i;
            }
        }
    }
    if (!hit_lane) return 0;
    info->drag_lane = hit_lane;
    info->lane_point = hit_point;
    info->drag_prev_x = x;
    info->drag_prev_y = y;
    return 1;
}

int zo_lane_hit_inside(ZO_INFO* info, int x, int y) {
    if (!info || !info->lanes) return 0;
    int position = 0;
    for (LANE* lane = info->lanes->next_lane; lane; lane = lane->next_lane) {
        position++;
        if (!ln_xyinlane(x, y, lane)) continue;
        info->drag_lane = position;
        info->drag_prev_x = x;
        info->drag_prev_y = y;
        return 1;
    }
    return 0;
}

int zo_lane_hit_edge(ZO_INFO* info, int x, int y) {
    if (!info || !has_points(info->edit_lane)) return 0;
    const LANE* lane = info->edit_lane;
    int best = HIT_LANE_PART, handle = -1, point = 0;
    for (int i = 0; i < lane->num_center_points; i++) {
        const LN_POINT P = lane->center_coords[i];
        // the point itself before its edges
        const struct {
            int handle;
            int64_t hx;
        } parts[] = {
            {2, P.x}, {0, (int64_t)P.x - lane->left_width}, {1, (int64_t)P.x + lane->right_width}};
        for (const auto& part : parts) {
            const int d = mt_distance(x, y, to32(part.hx), P.y);
            if (d < best) {
                best = d;
                handle = part.handle;
                point = i;
            }
        }
    }
    if (handle < 0) return 0;
    info->lane_handle = handle;
    info->lane_point = point;
    return 1;
}

// ---------------------------------------------------------------------------
// Adding, quantifying, deleting

SPOT* zo_band_add(ZO_INFO* info, int y, LANE* lane) {
    return add_band(info, y, lane, false);
}

SPOT* zo_band_add_quant(ZO_INFO* info, int y, LANE* lane) {
    return add_band(info, y, lane, true);
}

int zo_band_quantify_one(ZO_INFO* info, SPOT* band, const LANE* lane, int count,
                         const LN_POINT* points) {
    if (!info || !band || !lane) return 0;
    LN_STRIP strip{};
    if (ln_rd_img(lane, &strip, info->img_info, info->img_path, band->y) != 0) {
        SLOG("zo_band_quantify_one", SLOG_WARNING, "the strip at row %d cannot be read", band->y);
        ln_free_strip(&strip);
        zo_band_not_read(band, nullptr);
        return 0;
    }
    const int ok = count > 0 ? vy_mb_doquant(band, lane, count, points, &strip, info->img_int_info)
                             : vy_doquant(band, lane, &strip, info->img_int_info, 1);
    if (ok && band->result) {
        const auto* r = (const VY_RESULT*)band->result;
        std::memcpy(band->bnd_x, r->img_bnd_x, sizeof band->bnd_x);
        std::memcpy(band->bnd_y, r->img_bnd_y, sizeof band->bnd_y);
    }
    vy_free_result(&band->result);
    ln_free_strip(&strip);
    return ok ? 1 : 0;
}

int zo_do_delete(ZO_INFO* info, int what) {
    SLOG("zo_do_delete", SLOG_ENTRY, "what %d", what);
    if (!info) return 0;
    zo_busy();
    switch (what) {
    case ZO_SEL_OBJECTS: {
        info->curr_lane = nullptr;
        info->curr_band = nullptr;
        info->num_sel_bands = 0;
        const int n = zo_band_delete_selected(info);
        zo_band_count_selected(info);
        info->img_edited = 1;
        SLOG("zo_do_delete", SLOG_DETAIL4, "%d bands deleted", n);
        break;
    }
    case ZO_SEL_LANES: {
        info->curr_lane = nullptr;
        info->num_sel_lanes = 0;
        for (LANE* prev = info->lanes; prev && prev->next_lane;) {
            LANE* lane = prev->next_lane;
            if (!(lane->f & LANE_SELECTED)) {
                prev = lane;
                continue;
            }
            prev->next_lane = lane->next_lane;
            if (info->lane_hdr && info->lane_hdr->num_lanes > 0) info->lane_hdr->num_lanes--;
            SPOT** in = nullptr;
            const int n = info->bands ? ln_fdinlane(info->bands, &in, lane, nullptr, nullptr) : 0;
            for (int i = 0; i < n; i++)
                zo_band_delete(info, in[i]);
            kx_free(in);
            if (info->edit_lane == lane) info->edit_lane = nullptr;
            ln_free_lane(lane);
        }
        if (!info->lanes || !info->lanes->next_lane) info->find_bands_done = 0;
        zo_band_count_selected(info);
        info->img_edited = 1;
        break;
    }
    case ZO_SEL_STANDARDS:
        info->ref_std_value = -1.0;
        info->num_sel_band_stds = 0;
        info->ref_std_list = nullptr;
        info->num_sel_band_lines = 0;
        if (STDLIST* list = band_standards(info)) std_del_selected(list);
        info->recalc_stds = 1;
        info->img_edited = 1;
        break;
    default:
        SLOG("zo_do_delete", SLOG_WARNING, "no selection mode %d", what);
        break;
    }
    zo_unbusy();
    zo_inval_img("zo_do_delete");
    SLOG("zo_do_delete", SLOG_EXIT, "0");
    return 0;
}

// ---------------------------------------------------------------------------
// The handlers

void zo_band_mousemove(ND_WIDGET area, ZO_INFO* info) {
    if (!info || !info->event_point) return;
    const int x = info->event_point[0], y = info->event_point[1];
    const int state = info->zo_state;
    SLOG("zo_band_mousemove", SLOG_ENTRY, "shift 0, state %d, (%d, %d)", state, x, y);
    switch (state) {
    case DEFINING_BLOCK:
    case DEFINING_BLOCK_NONAUTO:
        block_move(area, info, x, y);
        break;
    case MOVING_LANES:
        if (zo_lane_hit_point(info, x, y) || zo_lane_hit_inside(info, x, y))
            ndvgm_set_cursor_shape(area, ndvgm_cursor_by_index(ND_CURSOR_CROSSHAIR),
                                   ND_CURSOR_CROSSHAIR);
        else
            ndvgm_reset_cursor(area);
        break;
    case DEFINING_SINGLE_LANE:
        single_move(area, info, x, y);
        break;
    case MODIFYING_LANES:
        if (zo_lane_hit_edge(info, x, y))
            ndvgm_set_cursor_shape(area, ndvgm_cursor_by_index(ND_CURSOR_CROSSHAIR),
                                   ND_CURSOR_CROSSHAIR);
        else
            ndvgm_reset_cursor(area);
        break;
    case MARKING_BOUNDS:
    case MARKING_AXES:
    case COPYING_BOUNDS:
        zo_band_mark_mousemove(area, info, x, y);
        break;
    default:
        break;
    }
    SLOG("zo_band_mousemove", SLOG_EXIT, "state %d", info->zo_state);
}

void zo_band_mouseclick(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info, int shift) {
    if (!info || !info->event_point) return;
    const int x = info->event_point[0], y = info->event_point[1];
    const int state = info->zo_state;
    SLOG("zo_band_mouseclick", SLOG_ENTRY, "shift %d, state %d, (%d, %d)", shift, state, x, y);
    switch (state) {
    case SELECTING:
        if (!info->find_bands_done) break;
        if (info->selection_mode == ZO_SEL_OBJECTS)
            select_band(area, info, x, y, shift);
        else if (info->selection_mode == ZO_SEL_STANDARDS)
            select_standard(area, info, x, y, shift);
        else if (info->selection_mode == ZO_SEL_LANES)
            select_lane(area, info, x, y, shift);
        break;
    case DEFINING_BLOCK:
    case DEFINING_BLOCK_NONAUTO:
        block_press(info, x, y, shift);
        break;
    case MOVING_LANES:
        if (!shift) move_lane(area, readout, info, x, y);
        break;
    case DEFINING_SINGLE_LANE:
        single_press(area, info, x, y, shift);
        break;
    case MODIFYING_LANES:
        if (!shift) drag_lane_part(area, readout, info, x, y);
        break;
    case MODIFYING_STDS:
        modify_standard(area, info, x, y);
        break;
    case ADDING: {
        LANE* lane = lane_holding(info, x, y);
        if (!lane)
            alert(ZO_MSG_NOT_IN_LANE);
        else
            add_band_at(area, info, y, lane, zo_add_band_quant_on());
        break;
    }
    case ASSIGN_STDS:
        assign_standard(area, info, x, y, shift);
        break;
    case MARKING_BOUNDS:
    case MARKING_AXES:
    case COPYING_BOUNDS:
        zo_band_mark_mouseclick(area, info, x, y, shift);
        break;
    case EDITING:
    case EDITING_FILTERED:
        edit_press(area, info, x, y);
        break;
    default:
        break;
    }
    SLOG("zo_band_mouseclick", SLOG_EXIT, "state %d", info->zo_state);
}

void zo_band_doubleclick(ND_WIDGET area, ZO_INFO* info, int shift) {
    if (!info) return;
    const int state = info->zo_state;
    SLOG("zo_band_doubleclick", SLOG_ENTRY, "shift %d, state %d", shift, state);
    switch (state) {
    case DEFINING_BLOCK:
    case DEFINING_BLOCK_NONAUTO:
        if (!shift || !info->block_points) break;
        // the block starts again
        info->num_block_points = 1;
        for (int k = 0; k < ZO_BLOCK_POINTS; k++)
            info->block_points[k] = -1;
        zo_fd_lane_step(0);
        info->rubber_x = info->rubber_y = -1;
        zo_inval_img("zo_band_doubleclick block again");
        break;
    case DEFINING_SINGLE_LANE:
        if (shift) {
            // the lane's points are dropped
            zo_def_lane_step(0);
            kx_free(info->lane_pts);
            info->lane_pts = nullptr;
            info->num_lane_pts = 0;
            lane_points_room(info, 0);
            info->rubber_x = info->rubber_y = -1;
            zo_inval_img("zo_band_doubleclick lane again");
        } else {
            if (zo_band_def_lanes_done(info, 0)) info->num_sel_lanes++;
            zo_def_lane_step(0);
            ndvgm_flush();
            zo_band_paint(area);
        }
        break;
    case MARKING_BOUNDS:
    case MARKING_AXES:
        zo_band_mark_doubleclick(area, info, shift);
        break;
    default:
        break;
    }
    SLOG("zo_band_doubleclick", SLOG_EXIT, "state %d", info->zo_state);
}
