// zo_spot_mouse.cpp - the 2-D mode under the mouse (see zo_spot_mouse.h).
//
// The region is drawn by one drag: the press is its first corner, the
// pointer its far corner until the button goes up; the state painter
// (zo_spot_paint) draws the rectangle as it goes. On release the rectangle
// is turned round where it was drawn leftwards or upwards and clamped to
// the image, so that the finder and the area only ever see pixels of the
// image. A press that finds no spot (none found yet, or an empty bin)
// changes nothing. GUI thread only.

#include "spots/ui/zo_spot_mouse.h"

#include "calibration/std_find.h"
#include "calibration/std_list.h"
#include "calibration/ui/std_spt.h"
#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "display/ui/ui_tools.h"
#include "display/ui/zo_paint.h"
#include "lanes/sp_make.h"
#include "mainwin/ui/ad_spt.h"
#include "mainwin/ui/ed_spt.h"
#include "mainwin/ui/fd_spt.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/sp_bin.h"
#include "spots/tq_quant.h"
#include "spots/ui/zo_spot_cmd.h"
#include "spots/ui/zo_spot_mark.h"
#include "spots/ui/zo_spot_std.h"

#include <algorithm>
#include <cstdint>

namespace {

int32_t to32(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

// draw_as_selected: the spot drawn once as selected spots are, its
// selection unchanged.
void draw_as_selected(ND_WIDGET area, ZO_INFO* info, SPOT* s) {
    const uint32_t flags2 = s->flags2;
    s->flags2 |= SPOT2_SELECTED;
    zo_spot_draw(area, info, s, 0);
    s->flags2 = flags2;
}

SPOT* nearest(ZO_INFO* info, int x, int y) {
    SPOT* s = nullptr;
    if (spb_nearest_spot(info->spot_bin, &s, x, y, nullptr) != SPB_DONE) return nullptr;
    return s;
}

// select_spot: state 0, objects: the nearest spot becomes the only
// selected one, or with Shift its selection toggles.
void select_spot(ND_WIDGET area, ZO_INFO* info, int x, int y, int shift) {
    SPOT* s = nearest(info, x, y);
    if (!s) return;
    if (!shift) {
        zo_spot_clear_all(area, info);
        s->flags2 |= SPOT2_SELECTED;
        info->curr_spot = s;
        info->num_sel_spots = 1;
    } else if (s->flags2 & SPOT2_SELECTED) {
        s->flags2 &= ~SPOT2_SELECTED;
        info->num_sel_spots = std::max(info->num_sel_spots - 1, 0);
        info->curr_spot = nullptr;
    } else {
        s->flags2 |= SPOT2_SELECTED;
        info->num_sel_spots++;
        info->curr_spot = s;
    }
    zo_spot_draw(area, info, s, 0);
}

// select_markers: state 0, standards: in each final list the active
// marker nearest the press within reach is selected (after every marker
// was deselected) or, with Shift, toggled.
void select_markers(ND_WIDGET area, ZO_INFO* info, int x, int y, int shift) {
    STDLIST* lists[] = {info->mw, info->pi};
    if (!shift) {
        for (STDLIST* l : lists)
            if (l)
                for (int i = 0; i < l->num_points; i++)
                    l->markers[i].flags &= ~MARKER_SELECTED;
        info->num_sel_spot_stds = 0;
    }
    for (STDLIST* l : lists) {
        if (!l) continue;
        const int i = std_nearest_active(l, x, y, ZO_SPOT_MARKER_REACH);
        if (i < 0) continue;
        uint32_t& flags = l->markers[i].flags;
        if (shift && (flags & MARKER_SELECTED)) {
            flags &= ~MARKER_SELECTED;
            info->num_sel_spot_stds = std::max(info->num_sel_spot_stds - 1, 0);
        } else if (!(flags & MARKER_SELECTED)) {
            flags |= MARKER_SELECTED;
            info->num_sel_spot_stds++;
        }
    }
    zo_spot_paint(area);
}

// pointer_point: the pointer over the area in image pixels, shown in the
// read-out.
ND_POINT pointer_point(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info) {
    IH_IMAGE* img = info->img_ptr;
    SAREA_SCROLL scroll{};
    ndtkit_sarea_get_scroll(area, &scroll);
    ND_POINT p;
    ndvgm_pointer_pos(area, &p);
    ND_POINT q =
        zo_image_point(to32((int64_t)p.x + scroll.view.x), to32((int64_t)p.y + scroll.view.y),
                       img ? img->zoom : 1, img ? img->res_factor : 1.0);
    if (img) {
        // the read-out keeps its own copy: it clamps to the image's inner pixels
        ND_POINT shown = q;
        ui_tools_pixel_readout(img->icon, img, readout, &shown);
    }
    return q;
}

// region_corner: the region's far corner at q, drawn by the state painter,
// which erases the rectangle of the region's present size first: the size
// follows the drag point only after the paint.
void region_corner(ND_WIDGET area, ZO_INFO* info, SPOT_REGION* r, ND_POINT q) {
    info->drag_x = q.x;
    info->drag_y = q.y;
    zo_spot_paint(area);
    r->width = to32((int64_t)q.x - r->x_loc);
    r->height = to32((int64_t)q.y - r->y_loc);
    info->rubber_x = q.x; // the rectangle is drawn: the next step erases it
    info->rubber_y = q.y;
}

// clamp_span: the span from *at over *size (either sign) turned round and
// kept inside 0..limit - 1.
void clamp_span(int32_t* at, int32_t* size, int32_t limit) {
    int64_t a = *at, b = (int64_t)*at + *size;
    if (b < a) std::swap(a, b);
    const int64_t last = std::max<int64_t>((int64_t)limit - 1, 0);
    a = std::clamp<int64_t>(a, 0, last);
    b = std::clamp<int64_t>(b, 0, last);
    *at = (int32_t)a;
    *size = (int32_t)(b - a);
}

// draw_region: state 1: the region dragged from the press; a rectangle
// too small leaves the region unset and the state as it is, a good one
// readies the panel's Find (state 15).
void draw_region(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info, int x, int y) {
    SPOT_REGION* r = info->spot_region_hdr;
    if (!r) return;
    SLOG("zo_spot_mouseclick", SLOG_DETAIL1, "region from (%d, %d)", x, y);
    r->x_loc = x;
    r->y_loc = y;
    r->width = r->height = -1;
    info->rubber_x = info->rubber_y = -1;
    zo_fd_spot_step(2);
    ndvgm_drag_begin(area);
    ndvgm_set_event_filter(zo_drag_filter);
    while (ndvgm_drag_continue(area))
        region_corner(area, info, r, pointer_point(area, readout, info));
    ndvgm_drag_end(area);
    // where the button went up
    if (info->rubber_x != -1) region_corner(area, info, r, pointer_point(area, readout, info));
    info->drag_x = info->drag_y = -1;
    info->rubber_x = info->rubber_y = -1;

    const int32_t w = info->img_info ? info->img_info->width : 0;
    const int32_t h = info->img_info ? info->img_info->height : 0;
    clamp_span(&r->x_loc, &r->width, w);
    clamp_span(&r->y_loc, &r->height, h);
    if (r->width < ZO_SPOT_REGION_MIN || r->height < ZO_SPOT_REGION_MIN) {
        SLOG("zo_spot_mouseclick", SLOG_DETAIL1, "region %d x %d too small", r->width, r->height);
        r->x_loc = r->y_loc = r->width = r->height = -1;
        info->spot_region_done = 0;
        mh_alert(MH_ALERT_ERROR, "%s", zo_msg(ZO_MSG_REGION_TOO_SMALL));
        zo_fd_spot_step(1);
        zo_inval_img("zo_spot_mouseclick region too small");
        return;
    }
    info->spot_region_done = 1;
    double mmpp_x = 0, mmpp_y = 0;
    tq_mm_per_pixel(info->img_info, &mmpp_x, &mmpp_y);
    r->area = (double)r->width * r->height * mmpp_x * mmpp_y;
    zo_fd_spot_step(3);
    zo_fd_spot_ready(1);
    zo_redraw_img();
    SLOG("zo_spot_mouseclick", SLOG_DETAIL1, "region (%d, %d) %d x %d, %g mm2", r->x_loc, r->y_loc,
         r->width, r->height, r->area);
}

// add_spot: a spot added at the press, quantified when quantify is set
// (the outlines then shown); drawn as selected.
void add_spot(ND_WIDGET area, ZO_INFO* info, int x, int y, int quantify) {
    SPOT* s = quantify ? zo_spot_add_quant(info, x, y) : zo_spot_add(info, x, y);
    if (!s) return;
    if (quantify) info->show_spot_bounds = 1;
    draw_as_selected(area, info, s);
}

// edit_press: states 17 and 22: the first button adds a spot; another
// deletes the spot within reach, which becomes the only one selected.
void edit_press(ND_WIDGET area, ZO_INFO* info, int x, int y) {
    if (ndvgm_event_button() == 1) {
        add_spot(area, info, x, y, zo_edit_spot_quant_on());
        return;
    }
    SPOT* s = nearest(info, x, y);
    if (!s || mt_distance(x, y, s->x, s->y) > ZO_SPOT_DELETE_REACH) return;
    const int mode = info->selection_mode;
    info->selection_mode = ZO_SEL_OBJECTS; // the spot, not standard markers, goes
    zo_spot_clear_all(area, info);
    s->flags2 |= SPOT2_SELECTED;
    info->curr_spot = s;
    info->num_sel_spots = 1;
    zo_spot_delete(info);
    info->selection_mode = mode;
}

// assign_press: state 11: the nearest spot is assigned standard values, or
// with Shift the last assignment is undone.
void assign_press(ND_WIDGET area, ZO_INFO* info, int x, int y, int shift) {
    if (shift) {
        if (zo_spot_std_undo(info)) zo_inval_img("zo_spot_mouseclick undo");
    } else if (SPOT* s = nearest(info, x, y)) {
        ND_WIDGET owner = zo_std_spot_asgn_window();
        zo_spot_std_assign(owner ? owner : zo_get_main_window(), info, s);
    }
    zo_spot_paint_stds(area, info);
}

} // namespace

void zo_spot_mousemove(ND_WIDGET area, ZO_INFO* info) {
    if (!info) return;
    switch (info->zo_state) {
    case MARKING_BOUNDS:
    case MARKING_AXES:
    case COPYING_BOUNDS:
        zo_spot_mark_mousemove(area, info);
        break;
    default:
        break;
    }
}

void zo_spot_mouseclick(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info, int shift) {
    if (!info || !info->event_point) return;
    const int x = info->event_point[0], y = info->event_point[1];
    const int state = info->zo_state;
    SLOG("zo_spot_mouseclick", SLOG_ENTRY, "shift %d, state %d, (%d, %d)", shift, state, x, y);
    switch (state) {
    case SELECTING:
        if (!info->find_spots_done) break;
        if (info->selection_mode == ZO_SEL_OBJECTS)
            select_spot(area, info, x, y, shift);
        else if (info->selection_mode == ZO_SEL_STANDARDS)
            select_markers(area, info, x, y, shift);
        break;
    case DEFINING_REGION:
        draw_region(area, readout, info, x, y);
        break;
    case ADDING: {
        const int quantify = zo_add_spot_quant_on();
        add_spot(area, info, x, y, quantify);
        break;
    }
    case ASSIGN_STDS:
        assign_press(area, info, x, y, shift);
        break;
    case EDITING:
    case EDITING_FILTERED:
        edit_press(area, info, x, y);
        break;
    case MARKING_BOUNDS:
    case MARKING_AXES:
    case COPYING_BOUNDS:
        zo_spot_mark_mouseclick(area, info, shift);
        break;
    default:
        break;
    }
    SLOG("zo_spot_mouseclick", SLOG_EXIT, "state %d", info->zo_state);
}

void zo_spot_doubleclick(ZO_INFO* info, int shift) {
    if (!info) return;
    const int state = info->zo_state;
    SLOG("zo_spot_doubleclick", SLOG_ENTRY, "shift %d, state %d", shift, state);
    switch (state) {
    case REGION_DEFINED:
        if (!shift) break;
        zo_fd_spot_step(1);
        zo_fd_spot_ready(0);
        info->spot_region_done = 0;
        zo_set_state(DEFINING_REGION);
        zo_inval_img("zo_spot_doubleclick region again");
        break;
    case MARKING_BOUNDS:
    case MARKING_AXES:
        zo_spot_mark_doubleclick(zo_get_image_area(), info, shift);
        break;
    default:
        break;
    }
    SLOG("zo_spot_doubleclick", SLOG_EXIT, "state %d", info->zo_state);
}
