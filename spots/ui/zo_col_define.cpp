// zo_col_define.cpp - the definition of plates by hand: the layout panel
// that asks how the plates are laid out ("col_info"), the drawing panel
// ("col_block") and the clicks of the drawing states: 1 (one plate, or
// several drawn one by one), 21 (single plates, the first of a block) and
// 20 (the rest of a block).
//
// The circles go to the plate drawing set of the record; OK makes them
// plates in front of those already there, then sorts and numbers them all.
// A block is laid out by three gestures: a drag over its top-left plate
// (the radius of all), a click on the centre of the top row's last plate
// (the row is spread evenly between the two) and a click on the centre of
// the bottom row's first plate (every row below is the top row moved a
// like share of the way there). GUI thread only.

#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/mh_stat.h"
#include "core/zo_argv.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "display/ih_drw.h"
#include "display/ui/ui_tools.h"
#include "display/ui/zo_paint.h"
#include "lanes/sp_make.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/info/zo_colony.h"
#include "spots/plate_grid.h"
#include "spots/tq_quant.h"
#include "spots/ui/zo_col_define.h"
#include "spots/ui/zo_colony_cmd.h"
#include "spots/ui/zo_plate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The layout panel's children, and the choices of its radio group.
enum { INFO_ROWS = 0, INFO_OK = 1, INFO_CANCEL = 2, INFO_CHOICE = 3, INFO_COLS = 4, INFO_FILE = 5 };
// The drawing panel's children.
enum {
    BLOCK_STEP1 = 0,
    BLOCK_STEP2 = 1,
    BLOCK_STEP3 = 2,
    BLOCK_STEP4 = 3,
    BLOCK_OK = 5,
    BLOCK_CANCEL = 6,
    BLOCK_NOTE = 7,
};

// The smallest radius of a drawn plate.
constexpr int MIN_RADIUS = 5;
// The plate the debug switch puts in place of any large circle.
constexpr int DEBUG_X = 522, DEBUG_Y = 384, DEBUG_RADIUS = 257, DEBUG_ABOVE = 120;

const char* const kStep3Block =
    "3.  Drag the circles over the top row of\n     plates and click the "
    "mouse\n";
const char* const kStep3Row = "3.  Drag the circles over the plates\n     and click the mouse\n";

// The layout panel's run.
ZO_INFO* s_info = nullptr;
int s_info_type = 0; // the radio choice, 0 .. 2

// The drawing panel.
ZO_PANEL s_block{nullptr, "col_block"};
int s_mode = COL_BLOCK_ONE;

ND_WIDGET radio(ND_WIDGET window, int which) {
    return ndres_child(ndres_child(window, INFO_CHOICE), which);
}

ND_WIDGET block_child(int index) {
    return s_block.window ? ndres_child(s_block.window, index) : nullptr;
}

int read_int(ND_WIDGET field) {
    char text[32] = "";
    ndtkit_text_get(field, text, sizeof text);
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text) return 0;
    return (int)std::clamp<long>(v, INT32_MIN, INT32_MAX);
}

void set_int(ND_WIDGET field, int v) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    ndtkit_text_set(field, text);
}

// ---------------------------------------------------------------------------
// The layout panel

int S_col_info_RadioNfy(ND_WIDGET button, int message) {
    const int r = ndtkit_button_default(button, message);
    if (message == NDMSG_ACTIVATE) col_info_config(button);
    return r;
}

int S_col_info_PBut2Nfy(ND_WIDGET button, int message) {
    return PButCancelNfy(button, message);
}

void info_initialise(ND_WIDGET window) {
    for (int i = 0; i < 3; i++)
        ndres_set_callback(radio(window, i), S_col_info_RadioNfy);
    const int type = s_info->def_regions_type;
    const int chosen = type == 0 || type == 1 ? type : 2;
    for (int i = 0; i < 3; i++)
        ndtkit_toggle_set(radio(window, i), i == chosen);
    set_int(ndres_child(window, INFO_ROWS), std::max(s_info->col_rows, 1));
    set_int(ndres_child(window, INFO_COLS), std::max(s_info->col_cols, 1));
    // a file chosen at an earlier opening is not kept: the toggle starts off
    ND_WIDGET file = ndres_child(window, INFO_FILE);
    ndtkit_toggle_set(file, 0);
    S_col_info_FileNfy(file, NDMSG_ACTIVATE);
    col_info_config(radio(window, chosen));
}

int s_info_result = REGIONS_CANCELLED;

void info_read(ND_WIDGET window) {
    if (ndtkit_toggle_get(ndres_child(window, INFO_FILE))) {
        s_info->def_regions_type = s_info_result = REGIONS_LAYOUT;
        return;
    }
    if (s_info_type != REGIONS_BLOCK) {
        s_info->def_regions_type = s_info_result = s_info_type;
        return;
    }
    s_info->def_regions_type = REGIONS_BLOCK;
    const int rows = read_int(ndres_child(window, INFO_ROWS));
    const int cols = read_int(ndres_child(window, INFO_COLS));
    const unsigned bad = pg_block_check(rows, cols);
    if (bad & PG_NO_ROWS) mh_alert(MH_ALERT_INFO, zo_msg(ZO_MSG_BLOCK_SIDE), "Row");
    if (bad & PG_NO_COLUMNS) mh_alert(MH_ALERT_INFO, zo_msg(ZO_MSG_BLOCK_SIDE), "Column");
    if (bad & PG_TOO_MANY) mh_alert(MH_ALERT_INFO, zo_msg(ZO_MSG_BLOCK_TOO_BIG), PG_BLOCK_MAX);
    if (bad & PG_TOO_FEW) mh_alert(MH_ALERT_INFO, zo_msg(ZO_MSG_BLOCK_TOO_SMALL), PG_BLOCK_MIN);
    if (bad) {
        s_info_result = REGIONS_CANCELLED;
        return;
    }
    s_info->col_rows = rows;
    s_info->col_cols = cols;
    s_info_result = REGIONS_BLOCK;
}

// ---------------------------------------------------------------------------
// The drawing panel

void block_closed(const ZO_PANEL_DESC&, int) {
    zo_inval_img("COL Block close");
}

void block_ok(const ZO_PANEL_DESC&) {
    SLOG("col_block", SLOG_DETAIL4, "OK, %d circles", zo_colony_draw_set()->s_iInUseRegions);
    zo_panel_close(&s_block);
    ZO_INFO* info = zo_get_info_ptr();
    zo_colony_save_regions(info);
    zo_colony_sort_regions(info);
    zo_set_state(SELECTING);
    zo_inval_img("COL Block PBut1");
    zo_col_define_hint(info);
}

void block_cancel(const ZO_PANEL_DESC&) {
    SLOG("col_block", SLOG_DETAIL4, "Cancel");
    zo_panel_close(&s_block);
    zo_set_state(SELECTING);
    zo_inval_img("COL Block PBut2");
}

const ZO_PANEL_BUTTON kBlockButtons[] = {{BLOCK_OK, block_ok}, {BLOCK_CANCEL, block_cancel}};
const ZO_PANEL_DESC kBlockPanel{.panel = &s_block,
                                .buttons = kBlockButtons,
                                .close = ZO_USER_CLOSE_SELECTS,
                                .closed = block_closed,
                                .keys = ZO_ESC_CLOSES};

// ---------------------------------------------------------------------------
// Drawing

COL_DRAW_SET* set() {
    return zo_colony_draw_set();
}

void draw_circle(ND_WIDGET area, ZO_INFO* info, SPOT_REGION* c, int32_t colour) {
    zo_draw_single_region(area, info, c, colour);
}

// draw_in_use: every circle in use in the region colour.
void draw_in_use(ND_WIDGET area, ZO_INFO* info) {
    COL_DRAW_SET* s = set();
    for (int i = 0; i < s->s_iInUseRegions; i++)
        draw_circle(area, info, s->circles[i], info->color_region);
}

// use: makes n entries in use (the set grown as needed); 0 when memory
// runs out (the set as it was).
int use(int n) {
    COL_DRAW_SET* s = set();
    while (s->s_iAllocRegions < n) {
        const int in_use = s->s_iInUseRegions;
        s->s_iInUseRegions = s->s_iAllocRegions;
        const int ok = zo_colony_draw_room();
        s->s_iInUseRegions = in_use;
        if (!ok) return 0;
    }
    s->s_iInUseRegions = n;
    return 1;
}

void set_circle(SPOT_REGION* c, int x, int y, int radius, double area) {
    c->x_loc = x;
    c->y_loc = y;
    c->radius = radius;
    c->area = area;
}

ND_POINT pointer_point(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info) {
    IH_IMAGE* img = info->img_ptr;
    SAREA_SCROLL scroll{};
    ndtkit_sarea_get_scroll(area, &scroll);
    ND_POINT p;
    ndvgm_pointer_pos(area, &p);
    const int64_t px = (int64_t)p.x + scroll.view.x, py = (int64_t)p.y + scroll.view.y;
    ND_POINT q = zo_image_point((int32_t)std::clamp<int64_t>(px, INT32_MIN, INT32_MAX),
                                (int32_t)std::clamp<int64_t>(py, INT32_MIN, INT32_MAX),
                                img ? img->zoom : 1, img ? img->res_factor : 1.0);
    if (img) {
        ND_POINT shown = q;
        ui_tools_pixel_readout(img->icon, img, readout, &shown);
    }
    return q;
}

// rubber: the rubber-band circle over the diameter from a to b.
void rubber(ND_WIDGET area, ZO_INFO* info, ND_POINT a, ND_POINT b) {
    const int d = mt_distance(a.x, a.y, b.x, b.y);
    const int size = 2 * (d / 2);
    ih_ann_color_config(area, DRAW_XOR, DRAW_NONE, PEN_1, 0);
    ih_draw_ellipse(area, (int32_t)(((int64_t)a.x + b.x) / 2), (int32_t)(((int64_t)a.y + b.y) / 2),
                    size, size, info->img_ptr);
}

// drag_circle: the circle dragged from the press at a: its centre and
// radius in *centre, *radius; 1, or 0 (alert 23, step 1) when its radius
// is below min_radius.
int drag_circle(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info, ND_POINT a, int min_radius,
                ND_POINT* centre, int* radius) {
    zo_col_block_step(2);
    ND_POINT last = a;
    bool drawn = false;
    ndvgm_set_event_filter(zo_drag_filter);
    ndvgm_drag_begin(area);
    while (ndvgm_drag_continue(area)) {
        const ND_POINT p = pointer_point(area, readout, info);
        if (drawn) rubber(area, info, a, last);
        rubber(area, info, a, p);
        drawn = true;
        last = p;
    }
    ndvgm_drag_end(area);
    if (drawn) rubber(area, info, a, last);
    const ND_POINT b = drawn ? last : a;
    // the radius is half the diameter dragged, as the rubber band showed it
    int r = mt_distance(a.x, a.y, b.x, b.y) / 2;
    ND_POINT c{(int32_t)(((int64_t)a.x + b.x) / 2), (int32_t)(((int64_t)a.y + b.y) / 2)};
    if (r < min_radius) {
        SLOG("zo_colony_mouseclick", SLOG_DETAIL1, "radius %d too small", r);
        // the text of every region drawn too small, 2-D regions and the
        // unattended plate check too: it names no kind of region
        mh_alert(MH_ALERT_ERROR, "%s", zo_msg(ZO_MSG_REGION_TOO_SMALL));
        zo_col_block_step(1);
        return 0;
    }
    if (g_bZebraDebug && r > DEBUG_ABOVE) {
        c = {DEBUG_X, DEBUG_Y};
        r = DEBUG_RADIUS;
    }
    *centre = c;
    *radius = r;
    return 1;
}

double circle_area(ZO_INFO* info, int radius) {
    double mmpp_x = 1, mmpp_y = 1;
    tq_mm_per_pixel(info->img_info, &mmpp_x, &mmpp_y);
    return (double)radius * radius * M_PI * mmpp_x * mmpp_y;
}

// top_row_from: the block's top row all on entry 0's circle.
int top_row_from(int cols) {
    COL_DRAW_SET* s = set();
    if (!use(std::max(cols, 1))) return 0;
    const SPOT_REGION* first = s->circles[0];
    for (int c = 1; c < cols; c++)
        set_circle(s->circles[c], first->x_loc, first->y_loc, first->radius, first->area);
    return 1;
}

// block_started: the first circle of a block is drawn: the top row lies on
// it until the step-3 click spreads it.
void block_started(ZO_INFO* info) {
    if (!top_row_from(info->col_cols)) return;
    COL_DRAW_SET* s = set();
    s->S_draw_so_far = 1;
    zo_set_state(DEFINING_PLATE_BLOCK);
    zo_col_block_step(3);
}

// draw_plate: states 1 and 21 and a block's first drag: the circle dragged
// from p stored as the next entry (or entry 0 of a block).
void draw_plate(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info, ND_POINT p, bool block) {
    ND_POINT centre;
    int radius = 0;
    if (!drag_circle(area, readout, info, p, MIN_RADIUS, &centre, &radius)) return;
    COL_DRAW_SET* s = set();
    const int at = block ? 0 : s->s_iInUseRegions;
    if (!use(at + 1)) {
        SLOG("zo_colony_mouseclick", SLOG_WARNING, "the drawing set cannot grow");
        return;
    }
    set_circle(s->circles[at], centre.x, centre.y, radius, circle_area(info, radius));
    draw_circle(area, info, s->circles[at], info->color_region);
    SLOG("zo_colony_mouseclick", SLOG_DETAIL1, "circle %d at (%d, %d) radius %d", at, centre.x,
         centre.y, radius);
    if (block || s_mode == COL_BLOCK_GRID) {
        block_started(info);
        return;
    }
    if (zo_get_state() == ADDING_PLATES) zo_col_block_step(1);
}

// remove_last: a shifted click in states 1 and 21: the last circle goes.
void remove_last(ND_WIDGET area, ZO_INFO* info) {
    COL_DRAW_SET* s = set();
    if (s->s_iInUseRegions > 0) {
        SPOT_REGION* last = s->circles[s->s_iInUseRegions - 1];
        ih_ann_color_config(area, DRAW_XOR, DRAW_NONE, PEN_1, 0);
        draw_circle(area, info, last, DRAW_XOR);
        last->x_loc = last->y_loc = last->radius = -1;
        s->s_iInUseRegions--;
        zo_inval_img("zo_colony_mouseclick remove");
        draw_in_use(area, info);
    }
    zo_col_block_step(1);
}

// block_click: state 20.
void block_click(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info, ND_POINT p, int shift) {
    COL_DRAW_SET* s = set();
    const int cols = std::max(info->col_cols, 1), rows = std::max(info->col_rows, 1);
    if (shift) {
        if (s->S_draw_so_far == 0 || s->s_iInUseRegions < 1 || s->circles[0]->radius <= 0) return;
        top_row_from(cols);
        s->S_draw_so_far = 1;
        zo_col_block_step(3);
        zo_inval_img("zo_colony_mouseclick block back");
        draw_in_use(area, info);
        return;
    }
    switch (s->S_draw_so_far) {
    case 0:
        draw_plate(area, readout, info, p, true);
        return;
    case 1: { // the centre of the top row's last plate
        if (s->s_iInUseRegions < cols && !top_row_from(cols)) return;
        std::vector<PG_POINT> row((size_t)cols);
        const SPOT_REGION* first = s->circles[0];
        pg_spread_row({first->x_loc, first->y_loc}, {p.x, p.y}, cols, row.data());
        for (int c = 0; c < cols; c++)
            set_circle(s->circles[c], row[(size_t)c].x, row[(size_t)c].y, first->radius,
                       first->area);
        s->s_iInUseRegions = cols;
        if (rows == 1) {
            s->S_draw_so_far = 3;
            zo_col_block_step(5);
        } else {
            s->S_draw_so_far = 2;
            zo_col_block_step(4);
        }
        break;
    }
    case 2: { // the centre of the bottom row's first plate
        std::vector<PG_POINT> top((size_t)cols), all((size_t)rows * cols);
        for (int c = 0; c < cols; c++)
            top[(size_t)c] = {s->circles[c]->x_loc, s->circles[c]->y_loc};
        pg_block_rows(top.data(), cols, rows, {p.x, p.y}, all.data());
        const SPOT_REGION first = *s->circles[0];
        if (!use(rows * cols)) {
            SLOG("zo_colony_mouseclick", SLOG_WARNING, "the drawing set cannot grow");
            return;
        }
        for (int i = 0; i < rows * cols; i++)
            set_circle(s->circles[i], all[(size_t)i].x, all[(size_t)i].y, first.radius, first.area);
        s->S_draw_so_far = 3;
        zo_col_block_step(5);
        break;
    }
    default: // laid out: OK or Cancel comes next
        return;
    }
    zo_inval_img("zo_colony_mouseclick block");
    draw_in_use(area, info);
}

} // namespace

// ---------------------------------------------------------------------------

void zo_col_define_hint(ZO_INFO* info) {
    if (!info || info->num_colony_regions <= 0 || g_SingleMode != SM_COLONY ||
        S_tesk_mode != TESK_MODE_NONE)
        return;
    mh_status_message(zo_get_status_line(), 1,
                      "%d plate%s defined: click Plates, then each plate to search, then "
                      "Analysis > %s > Find.",
                      info->num_colony_regions, info->num_colony_regions == 1 ? "" : "s",
                      g_bZebra ? "Embryos" : "Colonies");
}

int zo_fd_region_info_activate(ND_WIDGET main_window, ZO_INFO* info) {
    SLOG("zo_fd_region_info_activate", SLOG_ENTRY, "type %d, %d x %d",
         info ? info->def_regions_type : -1, info ? info->col_rows : 0, info ? info->col_cols : 0);
    if (!info) return REGIONS_CANCELLED;
    static const ZO_PANEL_CHILD kChildren[] = {
        {INFO_ROWS, TEdNoEnterNfy},         {INFO_COLS, TEdNoEnterNfy},      {INFO_OK, PButOkNfy},
        {INFO_CANCEL, S_col_info_PBut2Nfy}, {INFO_FILE, S_col_info_FileNfy},
    };
    s_info = info;
    s_info_result = REGIONS_CANCELLED;
    if (!zo_panel_modal(main_window, "col_info", kChildren, info_initialise, info_read))
        s_info_result = REGIONS_CANCELLED;
    s_info = nullptr;
    SLOG("zo_fd_region_info_activate", SLOG_EXIT, "%d", s_info_result);
    return s_info_result;
}

void col_info_config(ND_WIDGET button) {
    ND_WIDGET window = button ? ndvgm_window_of(button) : nullptr;
    if (!window) return;
    s_info_type = 0;
    for (int i = 0; i < 3; i++)
        if (ndtkit_toggle_get(radio(window, i))) s_info_type = i;
    const int grid = s_info_type == REGIONS_BLOCK;
    ndvgm_set_sensitive(ndres_child(window, INFO_ROWS), grid);
    ndvgm_set_sensitive(ndres_child(window, INFO_COLS), grid);
}

void zo_col_block_activate(ND_WIDGET main_window, int kind) {
    SLOG("zo_col_block_activate", SLOG_ENTRY, "kind %d", kind);
    zo_col_block_close();
    if (!zo_panel_activate(kBlockPanel, main_window)) return;
    s_mode = kind;
    ZO_INFO* info = zo_get_info_ptr();
    for (int c : {BLOCK_STEP3, BLOCK_STEP4, BLOCK_NOTE})
        ndvgm_show(block_child(c));
    ndtkit_text_set(block_child(BLOCK_STEP3), kStep3Block);
    switch (kind) {
    case COL_BLOCK_ONE:
    case COL_BLOCK_SINGLES:
        ndvgm_window_set_title(s_block.window, kind == COL_BLOCK_ONE
                                                   ? "Define Just One Plate"
                                                   : "Define Several Individual Plates");
        ndvgm_hide(block_child(BLOCK_STEP3));
        ndvgm_hide(block_child(BLOCK_STEP4));
        break;
    default:
        ndvgm_window_set_title(s_block.window, "Define a Block of Plates");
        ndvgm_hide(block_child(BLOCK_NOTE));
        if (info && info->col_rows == 1) {
            ndtkit_text_set(block_child(BLOCK_STEP3), kStep3Row);
            ndvgm_hide(block_child(BLOCK_STEP4));
        }
        break;
    }
    zo_col_block_step(1);
}

void zo_col_block_step(int step) {
    if (!s_block.window) return;
    const bool drawing = step >= 0 && step <= 3;
    ndvgm_set_sensitive(block_child(BLOCK_STEP1), step == 0 || step == 1);
    ndvgm_set_sensitive(block_child(BLOCK_STEP2), step == 2);
    ndvgm_set_sensitive(block_child(BLOCK_STEP3), step == 3);
    ndvgm_set_sensitive(block_child(BLOCK_STEP4), !drawing);
}

void zo_col_block_close() {
    if (!s_block.window) return;
    zo_panel_close(&s_block);
    zo_inval_img("zo_col_block_close");
}

void zo_col_define_click(ND_WIDGET area, ND_WIDGET readout, ND_POINT* point, ZO_INFO* info,
                         int shift) {
    const ND_POINT p = *point;
    switch (zo_get_state()) {
    case DEFINING_REGION:
    case ADDING_PLATES:
        if (shift)
            remove_last(area, info);
        else
            draw_plate(area, readout, info, p, false);
        break;
    case DEFINING_PLATE_BLOCK:
        block_click(area, readout, info, p, shift);
        break;
    default:
        break;
    }
}
