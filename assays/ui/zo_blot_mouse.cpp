// zo_blot_mouse.cpp - the blot mode under the mouse (see zo_blot_mouse.h):
// the three corner points of a new grid (state 8), the manual background
// rectangle (9), selecting cells or standards (0), restoring deleted cells
// (10), assigning standard values to cells (11) and deleting or restoring
// cells (17, 22).
//
// Feedback of states 8 and 9 goes through the state painter zo_blot_paint,
// which draws the rubber bands in the inverting colour: before it is called
// the anchor (rubber_x, rubber_y) is put where the moving mark was drawn
// last, so that one call erases it there and draws it at its new place.
//
// While the grid is clicked its points are held so that the grid cannot
// turn over: the second point not left of the first, the third not above
// the second and, in x, neither left of the first point nor so far left
// that the lower-left corner (lower-right + upper-left - upper-right) would
// leave the image.
//
// Standards clicked in state 11 are collected in the record's working list
// (assign_stds); the standards panel merges them into the blot standards on
// OK and drops them on Cancel. GUI thread only.

#include "assays/ui/zo_blot_mouse.h"

#include "assays/bl_coord.h"
#include "assays/info/zo_blot.h"
#include "assays/ui/zo_blot_cmd.h"
#include "calibration/std_find.h"
#include "calibration/std_list.h"
#include "calibration/std_set.h"
#include "calibration/std_sort.h"
#include "calibration/ui/std_val.h"
#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "display/ui/ui_tools.h"
#include "display/ui/zo_paint.h"
#include "mainwin/ui/fd_bg.h"
#include "mainwin/ui/fd_grd.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <cstdint>

namespace {

enum {
    MSG_NOT_MONOTONIC = 54,   // the value breaks the order of the standards
    MSG_BAD_VALUE = 55,       // the value typed is not a number
    MSG_NO_CELL_TO_ADD = 56,  // state 10: the click lies in no cell
    MSG_HAS_STANDARD = 65,    // the cell holds a standard already
    MSG_NO_CELL_FOR_STD = 66, // state 11: the click lies in no cell
    MSG_CELL_NO_VOLUME = 67,  // state 11: the cell has no volume to stand for
};

void alert(int msg) {
    mh_alert(MH_ALERT_INFO, "%s", zo_msg(msg));
}

int32_t to32(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

// cell_under: the cell of the record's grid at (x, y), -1 none.
int cell_under(const ZO_INFO* info, int x, int y) {
    int index, row, col;
    return zo_blot_cell_at(x, y, info->blot_hdr, info->blot_grid, &index, &row, &col);
}

bool have_grid(const ZO_INFO* info) {
    return info->blot_hdr && info->blot_grid && info->blot_hdr->num_rows > 0 &&
           info->blot_hdr->num_cols > 0;
}

STDLIST* blot_standards(ZO_INFO* info) {
    return info->blot_cstdp ? info->blot_cstdp[0] : nullptr;
}

// clamp_point: (x, y) held for grid point k (1 to 3) as the header says.
void clamp_point(const ZO_INFO* info, int k, int32_t* x, int32_t* y) {
    const int32_t* g = info->grid_points;
    if (k == 2) {
        *x = std::max(*x, g[0]);
    } else if (k == 3) {
        *y = std::max(*y, g[3]);
        *x = std::max(*x, std::max(g[0], to32((int64_t)g[2] - g[0])));
    }
}

// points_to_header: the three points, the lower-left corner made from
// them, and the panel's rows and columns become the header's grid.
void points_to_header(ZO_INFO* info) {
    BLOT_HDR* h = info->blot_hdr;
    const int32_t* g = info->grid_points;
    h->uleft_x = g[0];
    h->uleft_y = g[1];
    h->uright_x = g[2];
    h->uright_y = g[3];
    h->lright_x = g[4];
    h->lright_y = g[5];
    h->lleft_x = to32((int64_t)g[4] + g[0] - g[2]);
    h->lleft_y = to32((int64_t)g[5] + g[1] - g[3]);
    h->num_rows = info->grid_rows;
    h->num_cols = info->grid_cols;
}

// ---------------------------------------------------------------------------
// State 8: the three grid points

void place_point(ND_WIDGET area, ZO_INFO* info, int x, int y, int shift) {
    int32_t* g = info->grid_points;
    const int k = info->num_grid_points;
    if (!g || !info->blot_hdr || k < 1 || k > 3) return;
    if (shift) {
        if (k < 2) return;
        // the point before follows the pointer again
        info->rubber_x = info->rubber_y = -1;
        g[2 * k - 2] = g[2 * k - 1] = -1;
        info->num_grid_points = k - 1;
        zo_fd_grid_step(info->num_grid_points - 1);
        zo_inval_img("BLT Defining Grid");
        return;
    }
    int32_t px = x, py = y;
    clamp_point(info, k, &px, &py);
    g[2 * k - 2] = px;
    g[2 * k - 1] = py;
    if (k < 3) {
        info->num_grid_points = k + 1;
        zo_fd_grid_step(k);
        return;
    }
    info->num_grid_points = 0;
    info->define_grid_done = 1;
    points_to_header(info);
    if (info->man_bg) {
        zo_fd_grid_deactivate();
        info->rubber_x = info->rubber_y = -1;
        zo_fd_bg_activate(zo_get_main_window());
        zo_set_state(DEFINING_GRID_BG);
        zo_blot_paint(area);
        return;
    }
    zo_fd_bg_deactivate();
    zo_fd_grid_deactivate();
    ndvgm_flush();
    zo_blot_create_grid(info, 0, "define grid");
    zo_set_state(SELECTING);
    zo_inval_img("BLT Grid Defined");
    tesk_dispatch("Blot Grid Defined");
}

// ---------------------------------------------------------------------------
// State 9: the manual background rectangle

void drag_background(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info, int x, int y) {
    int32_t* b = info->grid_bg_box;
    b[0] = b[2] = x;
    b[1] = b[3] = y;
    info->rubber_x = info->rubber_y = -1;
    zo_fd_bg_step(2);
    zo_blot_paint(area);
    IH_IMAGE* img = info->img_ptr;
    ndvgm_drag_begin(area);
    ndvgm_set_event_filter(zo_drag_filter);
    while (ndvgm_drag_continue(area)) {
        ND_POINT p;
        ndvgm_pointer_pos(area, &p);
        SAREA_SCROLL scroll{};
        ndtkit_sarea_get_scroll(area, &scroll);
        const ND_POINT q =
            zo_image_point(to32((int64_t)p.x + scroll.view.x), to32((int64_t)p.y + scroll.view.y),
                           img ? img->zoom : 1, img ? img->res_factor : 1.0);
        // the read-out keeps its own copy: it holds it inside the image
        ND_POINT shown = q;
        if (img) ui_tools_pixel_readout(img->icon, img, readout, &shown);
        info->rubber_x = b[2];
        info->rubber_y = b[3];
        b[2] = q.x;
        b[3] = q.y;
        zo_blot_paint(area);
    }
    ndvgm_drag_end(area);
    info->rubber_x = info->rubber_y = -1;
    BLOT_HDR* h = info->blot_hdr;
    if (h) {
        h->bg_x1 = std::min(b[0], b[2]);
        h->bg_y1 = std::min(b[1], b[3]);
        h->bg_x2 = std::max(b[0], b[2]);
        h->bg_y2 = std::max(b[1], b[3]);
    }
    zo_fd_bg_deactivate();
    zo_fd_grid_deactivate();
    ndvgm_flush();
    zo_blot_create_grid(info, 0, "manual BG");
    zo_set_state(SELECTING);
    zo_inval_img("BLT Manual BG");
    tesk_dispatch("Blot Manual BG done");
}

// ---------------------------------------------------------------------------
// State 0: selecting

void select_cell(ND_WIDGET area, ZO_INFO* info, int x, int y, int shift) {
    const int i = cell_under(info, x, y);
    if (i < 0) return;
    BLOT_CELL& c = info->blot_grid[i];
    const bool takes = !(c.flags & (CELL_DELETED | CELL_ABSENT | CELL_MISSING));
    if (!shift) {
        if (!takes) return;
        zo_blot_clear_all(area, info);
        c.flags |= CELL_SELECTED;
        info->num_sel_cells = 1;
        zo_blot_paint_select("zo_blot_mouseclick", area, info, i, 1);
        return;
    }
    if (c.flags & CELL_SELECTED) {
        c.flags &= ~CELL_SELECTED;
        info->num_sel_cells = std::max(info->num_sel_cells - 1, 0);
        zo_blot_paint_select("zo_blot_mouseclick", area, info, i, 0);
    } else if (takes) {
        c.flags |= CELL_SELECTED;
        info->num_sel_cells++;
        zo_blot_paint_select("zo_blot_mouseclick", area, info, i, 1);
    }
}

void select_standard(ND_WIDGET area, ZO_INFO* info, int x, int y, int shift) {
    STDLIST* list = blot_standards(info);
    const int k = list ? std_nearest_marker_int(list, x, y) : -1;
    if (k < 0 || k >= list->num_points) return;
    if (!shift) {
        zo_blot_clear_all(area, info);
        list->markers[k].flags |= MARKER_SELECTED;
        info->num_sel_blot_stds = 1;
        zo_blot_paint_stds(area, info);
        return;
    }
    list->markers[k].flags ^= MARKER_SELECTED;
    const bool on = (list->markers[k].flags & MARKER_SELECTED) != 0;
    info->num_sel_blot_stds = std::max(info->num_sel_blot_stds + (on ? 1 : -1), 0);
    zo_blot_annotate("zo_blot_mouseclick", area, info);
}

// ---------------------------------------------------------------------------
// State 11: a standard value for a cell

void assign_standard(ZO_INFO* info, int x, int y, int shift) {
    if (shift) {
        if (info->assign_stds && info->assign_stds->num_points > 0)
            std_del_marker(info->assign_stds, info->assign_stds->num_points - 1);
        zo_inval_img("BLT Assigning Stds, shifted");
        return;
    }
    const int i = cell_under(info, x, y);
    if (i < 0) {
        alert(MSG_NO_CELL_FOR_STD);
        return;
    }
    const BLOT_CELL& c = info->blot_grid[i];
    if (c.ii <= 0) {
        alert(MSG_CELL_NO_VOLUME);
        return;
    }
    int ulx, uly, urx, ury, lrx, lry, llx, lly;
    bl_get_coords(info->blot_hdr, info->blot_grid, i, &ulx, &uly, &urx, &ury, &lrx, &lry, &llx,
                  &lly);
    const int cx = to32(ulx + ((int64_t)urx - ulx) / 2);
    const int cy = to32(uly + ((int64_t)lly - uly) / 2);
    if (zo_blot_point_is_standard(cx, cy, blot_standards(info), info->assign_stds)) {
        alert(MSG_HAS_STANDARD);
        return;
    }
    double v = STD_VAL_CANCELLED;
    zo_std_val_prompt(zo_get_main_window(), &v);
    if (v == STD_VAL_CANCELLED) return;
    if (v == STD_VAL_NOT_NUMBER) {
        alert(MSG_BAD_VALUE);
        return;
    }
    if (!info->assign_stds) info->assign_stds = std_new_list();
    if (!info->assign_stds) return;
    MARKER m{};
    m.x = 0.0;
    m.y = c.ii;
    m.value = v;
    m.lane_num = 0;
    m.flags = MARKER_ACTIVE | MARKER_ASSIGNED;
    m.ix = cx;
    m.iy = cy;
    const int r = std_check_monotonic(blot_standards(info), info->assign_stds, &m);
    if (r == 0 || r == 4) {
        std_set_marker(info->assign_stds, &m);
        info->img_edited = 1;
        zo_inval_img("BLT Assigning Stds");
    } else if (r >= -1 && r <= 3) {
        alert(MSG_NOT_MONOTONIC);
    }
}

// ---------------------------------------------------------------------------
// States 10, 17, 22: restoring and deleting cells

void add_back(ZO_INFO* info, int x, int y) {
    const int i = cell_under(info, x, y);
    if (i < 0) {
        alert(MSG_NO_CELL_TO_ADD);
        return;
    }
    BLOT_CELL& c = info->blot_grid[i];
    if (!(c.flags & CELL_DELETED)) return;
    c.flags &= ~CELL_DELETED;
    info->img_edited = 1;
    zo_inval_img("BLT Adding, f.deleted TRUE");
}

void edit_cell(ZO_INFO* info, int x, int y) {
    const int i = cell_under(info, x, y);
    if (i < 0) return;
    BLOT_CELL& c = info->blot_grid[i];
    if (ndvgm_event_button() == 1) {
        if (!(c.flags & CELL_DELETED)) return;
        c.flags &= ~CELL_DELETED;
        info->img_edited = 1;
        zo_inval_img("BLT Filtering/Filter Editing BUT1");
        return;
    }
    if (c.flags & CELL_DELETED) return;
    c.flags |= CELL_DELETED;
    info->img_edited = 1;
    zo_inval_img("BLT Filtering/Filter Editing");
}

// event_xy: the event point in image pixels; false when there is none.
bool event_xy(const ZO_INFO* info, int* x, int* y) {
    if (!info || !info->event_point) return false;
    *x = info->event_point[0];
    *y = info->event_point[1];
    return true;
}

} // namespace

void zo_blot_mousemove(ND_WIDGET area, ZO_INFO* info) {
    int x, y;
    if (!event_xy(info, &x, &y) || info->zo_state != DEFINING_GRID) return;
    int32_t* g = info->grid_points;
    const int k = info->num_grid_points;
    if (!g || k < 1 || k > 3) return;
    info->rubber_x = g[2 * k - 2];
    info->rubber_y = g[2 * k - 1];
    int32_t px = x, py = y;
    clamp_point(info, k, &px, &py);
    g[2 * k - 2] = px;
    g[2 * k - 1] = py;
    zo_blot_paint(area);
}

void zo_blot_mouseclick(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info, int shift) {
    int x, y;
    if (!event_xy(info, &x, &y)) return;
    SLOG("zo_blot_mouseclick", SLOG_ENTRY, "state %d, (%d, %d), shift %d", info->zo_state, x, y,
         shift);
    switch (info->zo_state) {
    case DEFINING_GRID:
        place_point(area, info, x, y, shift);
        break;
    case DEFINING_GRID_BG:
        if (!shift) drag_background(area, readout, info, x, y);
        break;
    case SELECTING:
        if (!info->define_grid_done || !have_grid(info)) break;
        if (info->selection_mode == ZO_SEL_OBJECTS)
            select_cell(area, info, x, y, shift);
        else if (info->selection_mode == ZO_SEL_STANDARDS)
            select_standard(area, info, x, y, shift);
        break;
    case ADDING:
        if (have_grid(info)) add_back(info, x, y);
        break;
    case ASSIGN_STDS:
        if (info->define_grid_done && have_grid(info)) assign_standard(info, x, y, shift);
        break;
    case EDITING:
    case EDITING_FILTERED:
        if (have_grid(info)) edit_cell(info, x, y);
        break;
    default:
        break;
    }
}

void zo_blot_doubleclick(ND_WIDGET area, ZO_INFO* info, int shift) {
    int x, y;
    if (!event_xy(info, &x, &y) || !shift) return;
    SLOG("zo_blot_doubleclick", SLOG_ENTRY, "state %d, (%d, %d)", info->zo_state, x, y);
    if (info->zo_state == DEFINING_GRID || info->zo_state == DEFINING_GRID_BG) {
        zo_blot_grid_reset(info, 1);
        zo_fd_grid_step(0);
        zo_inval_img(info->zo_state == DEFINING_GRID ? "BLT Defining Grid"
                                                     : "BLT Defining Grid Bg");
        return;
    }
    if (info->zo_state != SELECTING || info->selection_mode != ZO_SEL_OBJECTS || !have_grid(info))
        return;
    const int i = cell_under(info, x, y);
    if (i < 0 || !(info->blot_grid[i].flags & CELL_DELETED)) return;
    zo_blot_clear_all(area, info);
    info->blot_grid[i].flags &= ~CELL_DELETED;
    info->img_edited = 1;
    // painted in the selection colour, its selection unchanged
    zo_blot_paint_select("zo_blot_doubleclick", area, info, i, 1);
    zo_inval_img("zo_blot_doubleclick");
}
