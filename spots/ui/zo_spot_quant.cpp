// zo_spot_quant.cpp - the Quantify command of the 2-D mode: every spot, or
// the selected ones, outlined and measured, their outlines shown, the
// image marked changed and repainted.
//
// The spots are measured in the order of their rows (then columns), not in
// the bins' order: the shared window then moves down the image, and the
// line cache reads each of its buffers once instead of again for every
// spot that crosses back into it. A spot's measures do not depend on the
// order.

#include "calibration/ih_luval.h"
#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "lanes/sp_make.h"
#include "mainwin/ui/zo_image.h"
#include "spots/info/zo_spot_meas.h"
#include "spots/sp_bin.h"
#include "spots/tq_quant.h"
#include "spots/tq_result.h"
#include "spots/ui/zo_spot_cmd.h"

#include <algorithm>
#include <cstring>
#include <vector>

void zo_spot_quantify(ZO_INFO* info, int selected) {
    SLOG("zo_spot_quantify", SLOG_ENTRY, "info %p, selected %d", (void*)info, selected);
    if (!info) return;
    zo_busy();
    zo_status_text("%s", zo_msg(ZO_MSG_QUANTIFYING_SPOTS));
    if (!zo_image_cache(info)) {
        // nothing measured, nothing changed
        zo_unbusy();
        SLOG("zo_spot_quantify", SLOG_EXIT, "no image cache");
        return;
    }
    zo_status_text("%s", zo_msg(ZO_MSG_QUANTIFYING_SPOTS));
    info->show_spot_bounds = 1;
    std::vector<SPOT*> spots;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(info->spot_bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next)
            if (!selected || (s->flags2 & SPOT2_SELECTED)) spots.push_back(s);
    std::stable_sort(spots.begin(), spots.end(), [](const SPOT* a, const SPOT* b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    int measured = 0, failed = 0;
    for (SPOT* s : spots) {
        s->flags = (s->flags & ~(uint32_t)SPOT_STATE_MASK) | 1u;
        if (tq_quantify_spot(s, info->img_info, info->img_cache, info->img_int_info, 0)) {
            const TQ_RESULT* r = (const TQ_RESULT*)s->result;
            std::memcpy(s->bnd_x, r->img_bnd_x, sizeof s->bnd_x);
            std::memcpy(s->bnd_y, r->img_bnd_y, sizeof s->bnd_y);
            measured++;
        } else {
            failed++;
        }
        tq_free_result(&s->result, info->img_info, info->img_cache);
    }
    zo_status_text("%s", zo_msg(ZO_MSG_SPOTS_QUANTIFIED));
    const int counted = selected ? info->num_sel_spots
                                 : (info->spot_region_hdr ? info->spot_region_hdr->num_spots : 0);
    if (counted > 0) {
        info->img_edited = 1;
        zo_inval_img("zo_spot_quantify");
    }
    zo_unbusy();
    SLOG("zo_spot_quantify", SLOG_EXIT, "%d measured, %d failed", measured, failed);
}
