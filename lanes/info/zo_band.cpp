// zo_band.cpp - dropping the 1-D analysis of the information record.
//
// A band may still hold its quantification result, which sp_free_list
// leaves alone; the results are released here first, so an unload frees
// every band whole.

#include "lanes/info/zo_band.h"

#include "calibration/std_list.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"
#include "lanes/vy_result.h"

void zo_band_destroy(ZO_INFO* info) {
    SLOG("zo_band_destroy", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    kx_free(info->band_hdr);
    info->band_hdr = nullptr;
    if (info->bands) {
        for (SPOT* band = info->bands; band; band = band->next)
            vy_free_result(&band->result);
        sp_free_list(info->bands);
        info->bands = nullptr;
    }
    kx_free(info->saved_lane_bands);
    info->saved_lane_bands = nullptr;
    std_release_holder(&info->band_stdp);
    kx_free(info->block_points);
    info->block_points = nullptr;
    kx_free(info->lane_pts);
    info->lane_pts = nullptr;
    kx_free(info->lane_hdr);
    info->lane_hdr = nullptr;
    ln_free_lanes(info->lanes);
    info->lanes = nullptr;
    kx_free(info->saved_center_coords);
    info->saved_center_coords = nullptr;
    SLOG("zo_band_destroy", SLOG_EXIT, "done");
}
