// zo_band.cpp - dropping the 1-D analysis of the information record and
// making it anew for a new definition of lanes.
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

namespace {

// free_bands: the band list with each band's quantification result.
void free_bands(SPOT* head) {
    if (!head) return;
    for (SPOT* band = head; band; band = band->next)
        vy_free_result(&band->result);
    sp_free_list(head);
}

} // namespace

void zo_band_destroy(ZO_INFO* info) {
    SLOG("zo_band_destroy", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    kx_free(info->band_hdr);
    info->band_hdr = nullptr;
    free_bands(info->bands);
    info->bands = nullptr;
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
    // nothing may point into what went
    std_release_list(&info->ref_markers);
    info->curr_band = info->mark_band = info->axes_band = info->copy_band = nullptr;
    info->curr_lane = info->edit_lane = nullptr;
    SLOG("zo_band_destroy", SLOG_EXIT, "done");
}

int zo_band_reinit(ZO_INFO* info) {
    SLOG("zo_band_reinit", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return 0;
    int ok = 1;
    // every block is made before the old one goes, so a failure leaves null
    auto make = [&ok](long size, const char* what) {
        void* p = kx_alloc_msg(size);
        if (!p) {
            SLOG("zo_band_reinit", SLOG_ERROR, "cannot alloc %s", what);
            ok = 0;
        }
        return p;
    };
    info->find_bands_done = 0;
    info->lane_drag_all = info->lane_drag_point = 0;
    info->recalc_stds = 0;
    info->num_lane_pts = 0;
    info->num_sel_bands = info->num_sel_band_stds = info->num_sel_band_lines = 0;
    info->ref_std_on = 0;
    if (!info->block_points)
        info->block_points = (int32_t*)make(ZO_BLOCK_POINTS * sizeof(int32_t), "block_points");

    kx_free(info->band_hdr);
    info->band_hdr = (SPOT_HDR*)make(sizeof(SPOT_HDR), "band_hdr");
    kx_free(info->lane_hdr);
    info->lane_hdr = (LANE_HDR*)make(sizeof(LANE_HDR), "lane_hdr");
    free_bands(info->bands);
    info->bands = (SPOT*)make(sizeof(SPOT), "bands");
    ln_free_lanes(info->lanes);
    info->lanes = (LANE*)make(sizeof(LANE), "lanes");
    kx_free(info->lane_pts);
    info->lane_pts = (LN_POINT*)make(sizeof(LN_POINT), "lane_pts");
    std_release_holder(&info->band_stdp);
    info->band_stdp = (STDLIST**)make(sizeof(STDLIST*), "band_stdp");

    // nothing in hand: the selection, the lane being corrected, the value line
    info->curr_band = nullptr;
    info->curr_lane = nullptr;
    info->edit_lane = nullptr;
    kx_free(info->saved_lane_bands);
    info->saved_lane_bands = nullptr;
    info->saved_lane_nbands = 0;
    kx_free(info->saved_center_coords);
    info->saved_center_coords = nullptr;
    info->saved_left_width = info->saved_right_width = 0;
    std_release_list(&info->ref_markers); // the value line is the record's own copy
    info->ref_std_value = -1.0;
    info->ref_std_list = nullptr;
    if (info->block_points)
        for (int i = 0; i < ZO_BLOCK_POINTS; i++)
            info->block_points[i] = -1;
    SLOG("zo_band_reinit", SLOG_EXIT, "%d", ok);
    return ok;
}
