// zo_spot.cpp - the 2-D spot analysis of the information record as a
// whole: dropping it, making it empty again, and the triangle networks and
// spot values of its standards.

#include "spots/info/zo_spot.h"

#include "calibration/std_list.h"
#include "calibration/td_net.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "spots/info/zo_colony.h"
#include "spots/sp_bin.h"
#include "spots/sp_stdval.h"

// Leaves the counts, the done flags, the network sizes and the current-spot pointers as they are;
// zo_spot_reinit resets those for a record that stays in use.
void spot_destroy(ZO_INFO* info) {
    SLOG("spot_destroy", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    kx_free(info->spot_hdr);
    info->spot_hdr = nullptr;
    zo_free_region_chain(info->spot_region_hdr);
    info->spot_region_hdr = nullptr;
    spb_bin_destroy(&info->spot_bin);
    // The two assignment lists go only here: zo_spot_reinit releases mw and pi but leaves
    // assign_mw and assign_pi alone.
    STDLIST** lists[] = {&info->mw, &info->pi, &info->assign_mw, &info->assign_pi};
    for (STDLIST** list : lists)
        std_release_list(list);
    td_net_free(&info->mw_net);
    td_net_free(&info->pi_net);
    SLOG("spot_destroy", SLOG_EXIT, "done");
}

void zo_spot_forget(ZO_INFO* info) {
    if (!info) return;
    info->curr_spot = nullptr;
    info->mark_spot = info->axes_spot = nullptr;
    info->copy_band = nullptr;
}

void zo_spot_reinit(ZO_INFO* info) {
    SLOG("zo_spot_reinit", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    info->spot_region_done = info->find_spots_done = 0;
    info->num_sel_spots = info->num_sel_spot_stds = 0;
    info->mw_net_size = info->pi_net_size = 0;
    // Has to come before spb_bin_destroy below, or the record would keep pointers into freed
    // spots.
    zo_spot_forget(info);
    zo_free_region_chain(info->spot_region_hdr);
    info->spot_region_hdr = sp_make_region();
    if (info->spot_region_hdr) info->spot_region_hdr->num_spots = 0;
    kx_free(info->spot_hdr);
    info->spot_hdr = (SPOT_HDR*)kx_alloc_msg((long)sizeof(SPOT_HDR));
    // the networks point at the spots: gone first
    td_net_free(&info->mw_net);
    td_net_free(&info->pi_net);
    spb_bin_destroy(&info->spot_bin);
    std_release_list(&info->mw);
    std_release_list(&info->pi);
    SLOG("zo_spot_reinit", SLOG_EXIT, "region %p, header %p", (void*)info->spot_region_hdr,
         (void*)info->spot_hdr);
}

void zo_spot_std_networks(ZO_INFO* info) {
    SLOG("zo_spot_std_networks", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    zo_busy();
    // Each row pairs a list with the addresses of its network and size fields, so one loop body
    // writes both results straight into the record.
    struct NET {
        STDLIST* list;
        TD_TRIANGLE*** net;
        int32_t* size;
        int type;
    } nets[] = {{info->mw, &info->mw_net, &info->mw_net_size, 2},
                {info->pi, &info->pi_net, &info->pi_net_size, 1}};
    for (NET& n : nets) {
        // A work array for this pass only: it is freed once the network is built, so a network may
        // keep the spots it names but not the array.
        SPOT** spots = nullptr;
        const int count = zo_spot_std_spots(n.list, info->spot_bin, &spots);
        // Runs even when no spot lies on a marker, so a list that lost its last standard ends with
        // no network and size 0 instead of stale triangles.
        td_net_free(n.net);
        *n.size = count >= 1 ? td_net_calc_network(spots, count, 10.0, n.type, n.net) : 0;
        kx_free(spots);
    }
    zo_unbusy();
    SLOG("zo_spot_std_networks", SLOG_EXIT, "%d and %d triangles", info->mw_net_size,
         info->pi_net_size);
}

// Only reads the networks as they stand; after a change to the standards zo_spot_std_networks has
// to run first, so that networks and sizes match the lists.
void zo_spot_std_values(SPOT* spot, ZO_INFO* info) {
    if (!spot || !info) return;
    zo_busy();
    sp_std_spot_values(spot, info->mw, info->mw_net, info->mw_net_size, info->pi, info->pi_net,
                       info->pi_net_size);
    zo_unbusy();
}
