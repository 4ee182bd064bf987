// zo_blot_cmd.cpp - the blot mode's object commands (see zo_blot_cmd.h):
// selecting and deselecting every cell or standard, deleting the selected
// cells, naming a cell, and the grid information panel that asks for the
// next grid's size and options.
//
// Every walk skips the padding cells of strip rows (CELL_ABSENT) and the
// strip cells outside the image (CELL_MISSING); a missing header or cell
// array makes every command do nothing. Cells are repainted one by one as
// they change (zo_blot_paint_select). GUI thread only.

#include "assays/ui/zo_blot_cmd.h"

#include "assays/bl_coord.h"
#include "calibration/std_list.h"
#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "display/ui/zo_paint.h"
#include "mainwin/ui/name.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum { MSG_CELL_NAME = 57 }; // title of the name panel for a cell

// Children of "grd_info_win"; the background choice is a group of two
// radio buttons (0 from the cell borders, 1 a manual rectangle).
enum {
    GRD_ROWS = 0,
    GRD_COLS = 1,
    GRD_BACKGROUND = 2,
    GRD_OK = 3,
    GRD_CANCEL = 4,
    GRD_NO_QUANT = 5,
};
enum { BG_BORDERS = 0, BG_MANUAL = 1 };

// The size of a new grid: the first offer, and the limits (52 = the row
// letters of the report, A-Z and a-z).
constexpr int FIRST_ROWS = 5, FIRST_COLS = 6;
constexpr int MIN_SIDE = 1, MAX_SIDE = 52;

// cell_count: the cells of the record's grid; 0 without a header or cells.
int64_t cell_count(const ZO_INFO* info) {
    const BLOT_HDR* h = info ? info->blot_hdr : nullptr;
    if (!h || !info->blot_grid || h->num_rows < 1 || h->num_cols < 1) return 0;
    return (int64_t)h->num_rows * h->num_cols;
}

// walked: the cell takes part in the walks (not padding, not outside).
bool walked(const BLOT_CELL& c) {
    return !(c.flags & (CELL_ABSENT | CELL_MISSING));
}

STDLIST* blot_standards(ZO_INFO* info) {
    return info->blot_cstdp ? info->blot_cstdp[0] : nullptr;
}

// set_markers: the selected flag of every marker of the blot standards
// on or off; the number of markers.
int set_markers(ZO_INFO* info, bool on) {
    STDLIST* list = blot_standards(info);
    if (!list || !list->markers) return 0;
    for (int i = 0; i < list->num_points && i < list->capacity; i++)
        list->markers[i].flags = on ? list->markers[i].flags | MARKER_SELECTED
                                    : list->markers[i].flags & ~MARKER_SELECTED;
    return list->num_points;
}

// The grid information panel's run: the record and what OK read.
ZO_INFO* s_info = nullptr;

ND_WIDGET radio(ND_WIDGET window, int which) {
    return ndres_child(ndres_child(window, GRD_BACKGROUND), which);
}

void set_number(ND_WIDGET field, int32_t value, int first) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value == -1 ? first : (int)value);
    ndtkit_text_set(field, text);
}

void grd_initialise(ND_WIDGET window) {
    ndres_set_callback(radio(window, BG_BORDERS), PButIgnoreNfy);
    ndres_set_callback(radio(window, BG_MANUAL), PButIgnoreNfy);
    set_number(ndres_child(window, GRD_ROWS), s_info->grid_rows_saved, FIRST_ROWS);
    set_number(ndres_child(window, GRD_COLS), s_info->grid_cols_saved, FIRST_COLS);
    const int manual = s_info->man_bg != 0;
    ndtkit_toggle_set(radio(window, BG_BORDERS), !manual);
    ndtkit_toggle_set(radio(window, BG_MANUAL), manual);
    ndtkit_toggle_set(ndres_child(window, GRD_NO_QUANT), s_info->noquant_cells == 1);
}

// read_side: the number typed in field, held to 1 .. 52 (no number reads
// as 0 and becomes 1).
int read_side(ND_WIDGET field) {
    char text[32] = "";
    ndtkit_text_get(field, text, sizeof text);
    const long v = std::strtol(text, nullptr, 10);
    return (int)std::clamp<long>(v, MIN_SIDE, MAX_SIDE);
}

void grd_read(ND_WIDGET window) {
    const int rows = read_side(ndres_child(window, GRD_ROWS));
    const int cols = read_side(ndres_child(window, GRD_COLS));
    s_info->grid_rows = s_info->grid_rows_saved = rows;
    s_info->grid_cols = s_info->grid_cols_saved = cols;
    s_info->man_bg = ndtkit_toggle_get(radio(window, BG_MANUAL)) ? 1 : 0;
    s_info->noquant_cells = ndtkit_toggle_get(ndres_child(window, GRD_NO_QUANT)) ? 1 : 0;
    s_info->rubber_x = s_info->rubber_y = -1;
    s_info->num_grid_points = 1;
}

} // namespace

void zo_blot_clear_all(ND_WIDGET area, ZO_INFO* info) {
    SLOG("zo_blot_clear_all", SLOG_ENTRY, "selection %d", info ? info->selection_mode : -1);
    if (!info) return;
    if (info->selection_mode == ZO_SEL_STANDARDS) {
        set_markers(info, false);
        info->num_sel_blot_stds = 0;
        zo_blot_paint_stds(area, info);
        return;
    }
    const int64_t n = cell_count(info);
    if (n == 0) return;
    for (int64_t i = 0; i < n; i++) {
        BLOT_CELL& c = info->blot_grid[i];
        if (!(c.flags & CELL_SELECTED) || !walked(c)) continue;
        c.flags &= ~CELL_SELECTED;
        zo_blot_paint_select("zo_blot_clear_all", area, info, (int)i, 0);
    }
    info->num_sel_cells = 0;
}

void zo_blot_select_all(ND_WIDGET area, ZO_INFO* info) {
    SLOG("zo_blot_select_all", SLOG_ENTRY, "selection %d", info ? info->selection_mode : -1);
    if (!info) return;
    if (info->selection_mode == ZO_SEL_STANDARDS) {
        info->num_sel_blot_stds = set_markers(info, true);
        zo_blot_paint_stds(area, info);
        return;
    }
    const int64_t n = cell_count(info);
    if (n == 0) return;
    for (int64_t i = 0; i < n; i++) {
        BLOT_CELL& c = info->blot_grid[i];
        if ((c.flags & CELL_DELETED) || !walked(c)) continue;
        c.flags |= CELL_SELECTED;
        zo_blot_paint_select("zo_blot_select_all", area, info, (int)i, 1);
    }
    // every cell is counted, the deleted ones too: the commands only ask
    // whether something is selected
    info->num_sel_cells = (int32_t)n;
}

void zo_delecte_selected_blots(ND_WIDGET area, ZO_INFO* info) {
    const int64_t n = cell_count(info);
    SLOG("zo_delecte_selected_blots", SLOG_ENTRY, "%lld cells", (long long)n);
    if (n == 0) return;
    zo_busy();
    BLOT_HDR* h = info->blot_hdr;
    for (int64_t i = 0; i < n; i++) {
        BLOT_CELL& c = info->blot_grid[i];
        if (!(c.flags & CELL_SELECTED) || !walked(c)) continue;
        c.flags = (c.flags & ~CELL_SELECTED) | CELL_DELETED;
        zo_blot_paint_select("zo_delecte_selected_blots", area, info, (int)i, 0);
        if (i == h->sel_norm_idx || i == h->norm_row_idx || i == h->norm_col_idx)
            h->sel_norm_idx = h->norm_row_idx = h->norm_col_idx = -1; // norm_ii stays
        info->img_edited = 1;
    }
    zo_blot_annotate("zo_delecte_selected_blots", area, info);
    zo_unbusy();
}

void zo_name_cell(ND_WIDGET main_window, ND_WIDGET area, ZO_INFO* info) {
    const int64_t n = cell_count(info);
    SLOG("zo_name_cell", SLOG_ENTRY, "%lld cells", (long long)n);
    int64_t i = 0;
    while (i < n && !((info->blot_grid[i].flags & CELL_SELECTED) && walked(info->blot_grid[i])))
        i++;
    if (i >= n) return;
    BLOT_CELL& c = info->blot_grid[i];
    zo_blot_paint_select("zo_name_cell", area, info, (int)i, 0);
    c.flags |= CELL_SELECTED;
    const bool had_name = c.name[0] != 0;
    char name[ZO_NAME_SIZE] = "";
    std::memcpy(name, c.name, sizeof c.name < sizeof name ? sizeof c.name : sizeof name);
    name[ZO_NAME_SIZE - 1] = 0;
    if (zo_name_activate(main_window, zo_msg(MSG_CELL_NAME), name)) {
        std::memset(c.name, 0, sizeof c.name);
        std::memcpy(c.name, name, std::min(std::strlen(name), sizeof c.name - 1));
        info->img_edited = 1;
        info->cell_names_changed = 1;
        // the old name's text is gone only when everything is painted anew
        if (had_name) zo_inval_img("zo_name_cell");
    }
    zo_blot_paint_select("zo_name_cell", area, info, (int)i, 1);
    SLOG("zo_name_cell", SLOG_EXIT, "cell %lld <%s>", (long long)i, name);
}

int zo_fd_grid_info_activate(ND_WIDGET main_window, ZO_INFO* info) {
    SLOG("zo_fd_grid_info_activate", SLOG_ENTRY, "saved %d x %d", info ? info->grid_rows_saved : 0,
         info ? info->grid_cols_saved : 0);
    if (!info) return 0;
    static const ZO_PANEL_CHILD kChildren[] = {
        {GRD_ROWS, TEdNoEnterNfy},        {GRD_COLS, TEdNoEnterNfy},     {GRD_OK, PButOkNfy},
        {GRD_CANCEL, grd_info_cancelNfy}, {GRD_NO_QUANT, PButIgnoreNfy},
    };
    s_info = info;
    const int result = zo_panel_modal(main_window, "grd_info", kChildren, grd_initialise, grd_read);
    s_info = nullptr;
    SLOG("zo_fd_grid_info_activate", SLOG_EXIT, "%d: %d x %d, manual %d, no quant %d", result,
         info->grid_rows, info->grid_cols, info->man_bg, info->noquant_cells);
    return result;
}
