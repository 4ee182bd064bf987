// zo_blot.cpp - the blot grid of the information record as a whole: making
// its cells and quantifying them, restarting the three-click definition,
// emptying and dropping the grid, its volumes following a new pixel size,
// unmarking standards cells and the trace dump.
//
// The record's blot fields: blot_hdr (kept while an image is open),
// blot_grid (num_rows x num_cols cells, null when none), blot_cstdp (a
// one-slot holder of the blot standards list), grid_points (the three
// clicked corners, x then y) with num_grid_points the point placed next.
// Status texts reach the main window through zo_status_text; the repaint
// after a change is the caller's. GUI thread only.

#include "assays/info/zo_blot.h"

#include "assays/bl_coord.h"
#include "assays/bl_quant.h"
#include "assays/zo_elisadb.h"
#include "calibration/std_lane.h"
#include "calibration/std_list.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"

#include <cmath>
#include <cstring>

namespace {

enum {
    MSG_QUANTIFYING_CELLS = 58, // status line while the cells are quantified
    MSG_CELLS_QUANTIFIED = 59,  // status line when they are
    MSG_GRID_FAILED = 61,       // the cells could not be made or quantified
};

// MIN_GRID_SPAN: a grid narrower or lower than this (pixels) is widened or
// lowered by it.
constexpr int MIN_GRID_SPAN = 4;

// fill_corners: unset corners of the header from their neighbours, the
// minimum span, and the lower-left corner kept above the image's last row.
void fill_corners(BLOT_HDR* h, const ZO_INFO* info) {
    if (h->lleft_x == -1) h->lleft_x = h->uleft_x;
    if (h->lleft_y == -1) h->lleft_y = h->uleft_y;
    if (h->lright_x == -1) h->lright_x = h->uright_x;
    if (h->lright_y == -1) h->lright_y = h->uright_y;
    if ((int64_t)h->uright_x - h->uleft_x < MIN_GRID_SPAN) {
        h->uright_x += MIN_GRID_SPAN;
        h->lright_x += MIN_GRID_SPAN;
    }
    if ((int64_t)h->lleft_y - h->uleft_y < MIN_GRID_SPAN) {
        h->lleft_y += MIN_GRID_SPAN;
        h->lright_y += MIN_GRID_SPAN;
    }
    // the displayed image's height in image pixels
    int64_t height = -1;
    if (info->img_ptr && info->img_ptr->height > 0)
        height = (int64_t)(info->img_ptr->height * info->img_ptr->res_factor);
    else if (info->img_info)
        height = info->img_info->height;
    if (height > 1 && h->lleft_y >= height - 1) h->lleft_y = (int32_t)(height - 2);
}

// fail: the grid could not be made or quantified.
void fail(const char* reason) {
    zo_status_clear();
    mh_alert(MH_ALERT_INFO, "%s", zo_msg(MSG_GRID_FAILED));
    zo_unbusy();
    SLOG("zo_blot_create_grid", SLOG_EXIT, "<%s> failed", reason);
}

} // namespace

void zo_blot_destroy(ZO_INFO* info) {
    SLOG("zo_blot_destroy", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    kx_free(info->blot_grid);
    info->blot_grid = nullptr;
    std_release_holder(&info->blot_cstdp);
    kx_free(info->grid_points);
    info->grid_points = nullptr;
    SLOG("zo_blot_destroy", SLOG_EXIT, "done");
}

void zo_blot_reinit(ZO_INFO* info) {
    SLOG("zo_blot_reinit", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    int ok = 1;
    info->define_grid_done = 0;
    info->num_sel_cells = info->num_sel_blot_stds = 0;
    if (!info->grid_points) {
        info->grid_points = (int32_t*)kx_alloc_msg(ZO_GRID_POINTS * sizeof(int32_t));
        if (!info->grid_points) ok = 0;
    }
    info->num_grid_points = 0;
    for (int32_t& w : info->grid_bg_box)
        w = -1;
    kx_free(info->blot_grid);
    info->blot_grid = nullptr;
    bl_hdr_reset(info->blot_hdr);
    std_release_holder(&info->blot_cstdp);
    info->blot_cstdp = (STDLIST**)kx_alloc_msg(sizeof(STDLIST*));
    if (!info->blot_cstdp) ok = 0;
    SLOG("zo_blot_reinit", SLOG_EXIT, "%s", ok ? "done" : "a block could not be made");
}

void zo_blot_create_grid(ZO_INFO* info, int bElisa, const char* reason) {
    const char* why = reason ? reason : "";
    SLOG("zo_blot_create_grid", SLOG_ENTRY, "<%s>, info %p, elisa %d", why, (void*)info, bElisa);
    if (!info || !info->blot_hdr) {
        SLOG("zo_blot_create_grid", SLOG_EXIT, "BIG TROUBLE: no header");
        return;
    }
    zo_busy();
    BLOT_HDR* h = info->blot_hdr;
    fill_corners(h, info);
    h->sel_norm_idx = h->norm_row_idx = h->norm_col_idx = -1;
    h->f &= ~BLOT_COMPOSITE;
    // a fresh standards list, in a holder made anew when it was dropped
    if (!info->blot_cstdp) info->blot_cstdp = (STDLIST**)kx_alloc_msg(sizeof(STDLIST*));
    if (info->blot_cstdp) {
        std_release_list(&info->blot_cstdp[0]);
        info->blot_cstdp[0] = std_new_list();
    }
    kx_free(info->blot_grid);
    info->blot_grid = nullptr;
    const int64_t n = (int64_t)h->num_rows * h->num_cols;
    if (h->num_rows < 1 || h->num_cols < 1 || n > INT32_MAX / (int64_t)sizeof(BLOT_CELL)) {
        SLOG("zo_blot_create_grid", SLOG_ERROR, "no grid of %d x %d cells", h->num_rows,
             h->num_cols);
        fail(why);
        return;
    }
    auto* cells = (BLOT_CELL*)kx_alloc_msg((long)(n * (int64_t)sizeof(BLOT_CELL)));
    if (!cells) {
        fail(why);
        return;
    }
    // zeroed by the allocator: empty names, no stored corners, no flags
    for (int64_t i = 1; i < n; i += 2)
        cells[i].flags |= CELL_STRIPE;
    if (info->noquant_cells)
        for (int64_t i = 0; i < n; i++)
            cells[i].flags |= CELL_NO_QUANT;
    info->blot_grid = cells;
    if (bElisa) info->elisa_algor = zo_elisa_racktype();
    zo_status_text("%s", zo_msg(MSG_QUANTIFYING_CELLS));
    if (bl_quant_blots(info->img_path, h, cells, info->img_int_info, info->img_info, bElisa) < 0) {
        fail(why);
        return;
    }
    zo_status_text("%s", zo_msg(MSG_CELLS_QUANTIFIED));
    zo_unbusy();
    info->img_edited = 1;
    SLOG("zo_blot_create_grid", SLOG_EXIT, "<%s> %d x %d cells", why, h->num_rows, h->num_cols);
}

void zo_blot_grid_reset(ZO_INFO* info, int update_panel) {
    SLOG("zo_blot_grid_reset", SLOG_ENTRY, "info %p, update panel %d", (void*)info, update_panel);
    if (!info) return;
    if (!info->blot_hdr) {
        info->blot_hdr = (BLOT_HDR*)kx_alloc_msg(sizeof(BLOT_HDR));
        if (!info->blot_hdr) {
            SLOG("zo_blot_grid_reset", SLOG_EXIT, "no header");
            return;
        }
    }
    BLOT_HDR* h = info->blot_hdr;
    h->bg_x1 = h->bg_y1 = h->bg_x2 = h->bg_y2 = -1;
    if (!info->grid_points)
        info->grid_points = (int32_t*)kx_alloc_msg(ZO_GRID_POINTS * sizeof(int32_t));
    if (info->grid_points)
        for (int i = 0; i < ZO_GRID_POINTS; i++)
            info->grid_points[i] = -1;
    info->num_grid_points = 1;
    info->rubber_x = info->rubber_y = -1;
    for (int32_t& w : info->grid_bg_box)
        w = -1;
    SLOG("zo_blot_grid_reset", SLOG_EXIT, "points %p", (void*)info->grid_points);
}

void zo_blot_std_cells_unmark(BLOT_HDR* header, BLOT_CELL* cells, STDLIST* list) {
    SLOG("zo_blot_std_cells_unmark", SLOG_ENTRY, "hdr %p, cells %p, list %p", (void*)header,
         (void*)cells, (void*)list);
    if (!header || !cells || !list || !list->markers) return;
    for (int i = 0; i < list->num_points && i < list->capacity; i++) {
        const MARKER& m = list->markers[i];
        if (!(m.flags & MARKER_SELECTED)) continue;
        int index, row, col;
        if (zo_blot_cell_at(m.ix, m.iy, header, cells, &index, &row, &col) >= 0)
            cells[index].flags &= ~CELL_STANDARD;
    }
}

void zo_blot_rescale(ZO_INFO* info, double old_area, double new_area) {
    SLOG("zo_blot_rescale", SLOG_ENTRY, "pixel %g to %g mm^2", old_area, new_area);
    BLOT_HDR* h = info ? info->blot_hdr : nullptr;
    BLOT_CELL* cells = info ? info->blot_grid : nullptr;
    if (!h || !cells || h->num_rows < 1 || h->num_cols < 1) {
        SLOG("zo_blot_rescale", SLOG_EXIT, "no grid");
        return;
    }
    if (old_area == 0 || !std::isfinite(old_area) || !std::isfinite(new_area)) {
        SLOG("zo_blot_rescale", SLOG_EXIT, "no pixel size to follow, volumes kept");
        return;
    }
    // every volume is a sum of optical densities times the pixel's area
    const double k = new_area / old_area;
    const int64_t n = (int64_t)h->num_rows * h->num_cols;
    for (int64_t i = 0; i < n; i++)
        if (!(cells[i].flags & (CELL_ABSENT | CELL_MISSING))) cells[i].ii *= k;
    if (h->norm_ii > 0) h->norm_ii *= k;
    // a standard's marker keeps the volume of its cell; scaling every one
    // alike keeps the list's order, so it stays clean
    auto follow = [k](STDLIST* list) {
        for (int i = 0; list && list->markers && i < list->num_points && i < list->capacity; i++)
            list->markers[i].y *= k;
    };
    STDLIST* standards = info->blot_cstdp ? info->blot_cstdp[0] : nullptr;
    follow(standards);
    if (info->analysis_mode == ZO_BLOTS) follow(info->assign_stds);
    if (standards && standards->num_points > 0) std_blot_conc_calc(h, cells, standards);
    SLOG("zo_blot_rescale", SLOG_EXIT, "%lld cells, volumes x %.9g", (long long)n, k);
}

void zo_blot_slog(const char* reason, const ZO_INFO* info) {
    const char* fn = reason ? reason : "zo_blot_slog";
    const BLOT_HDR* h = info ? info->blot_hdr : nullptr;
    const BLOT_CELL* cells = info ? info->blot_grid : nullptr;
    if (!h || !cells) {
        SLOG(fn, SLOG_DETAIL4, "BIG TROUBLE: blot_hdr %p, blot_grid %p", (const void*)h,
             (const void*)cells);
        return;
    }
    SLOG(fn, SLOG_DETAIL4, "num_rows %d, num_cols %d", h->num_rows, h->num_cols);
    for (int r = 0; r < h->num_rows; r++) {
        SLOG(fn, SLOG_DETAIL4, "row [%2d]", r);
        for (int c = 0; c < h->num_cols; c++) {
            const BLOT_CELL& cell = cells[(int64_t)r * h->num_cols + c];
            if (cell.flags & CELL_ABSENT) break;
            char name[sizeof cell.name + 1] = "";
            std::memcpy(name, cell.name, sizeof cell.name);
            if (cell.flags & CELL_MISSING)
                SLOG(fn, SLOG_DETAIL4, "    [%2d] MISSING <%s>", c, name);
            else
                SLOG(fn, SLOG_DETAIL4, "    [%2d] %7.3f  %3u  %3d <%s>", c, cell.ii,
                     (unsigned)((cell.flags & CELL_SCORE) >> CELL_SCORE_SHIFT), cell.back_dv, name);
        }
    }
}
