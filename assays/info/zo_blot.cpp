// zo_blot.cpp - dropping the blot grid of the information record.

#include "assays/info/zo_blot.h"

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
