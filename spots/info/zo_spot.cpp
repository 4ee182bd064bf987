// zo_spot.cpp - dropping the 2-D spot analysis of the information record.

#include "spots/info/zo_spot.h"

#include "calibration/std_list.h"
#include "calibration/td_net.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "spots/info/zo_colony.h"
#include "spots/sp_bin.h"

void spot_destroy(ZO_INFO* info) {
    SLOG("spot_destroy", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    kx_free(info->spot_hdr);
    info->spot_hdr = nullptr;
    zo_free_region_chain(info->spot_region_hdr);
    info->spot_region_hdr = nullptr;
    spb_bin_destroy(&info->spot_bin);
    STDLIST** lists[] = {&info->mw, &info->pi, &info->assign_mw, &info->assign_pi};
    for (STDLIST** list : lists)
        std_release_list(list);
    td_net_free(&info->mw_net);
    td_net_free(&info->pi_net);
    SLOG("spot_destroy", SLOG_EXIT, "done");
}
