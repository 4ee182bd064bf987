// zo_blot.cpp - dropping the blot grid of the information record and
// emptying it for a new one.

#include "assays/info/zo_blot.h"

#include "assays/bl_coord.h"
#include "calibration/std_list.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"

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
