// zo_band_del.cpp - deleting bands so that the record forgets them (see
// zo_band_del.h). A band's result borrows rows of a shared quantification
// window and is released before the band goes; the list operations free
// the record only.

#include "lanes/info/zo_band_del.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "lanes/sp_make.h"
#include "lanes/vy_result.h"

namespace {

// unlink_free: band, which follows prev in the list, forgotten, released,
// unlinked and freed.
void unlink_free(ZO_INFO* info, SPOT* prev, SPOT* band) {
    zo_band_forget(info, band);
    if ((band->flags2 & SPOT2_SELECTED) && info->num_sel_bands > 0) info->num_sel_bands--;
    vy_free_result(&band->result);
    prev->next = band->next;
    sp_free_spot(band);
}

} // namespace

void zo_band_forget(ZO_INFO* info, const SPOT* band) {
    if (!info || !band) return;
    SPOT** fields[] = {&info->curr_band, &info->mark_band, &info->axes_band, &info->copy_band};
    for (SPOT** field : fields)
        if (*field == band) *field = nullptr;
}

int zo_band_delete(ZO_INFO* info, SPOT* band) {
    if (!info || !band || !info->bands || band == info->bands) return 0;
    SPOT* prev = info->bands;
    while (prev->next && prev->next != band)
        prev = prev->next;
    if (!prev->next) {
        SLOG("zo_band_delete", SLOG_WARNING, "band %p is no band of the list", (void*)band);
        return 0;
    }
    unlink_free(info, prev, band);
    return 1;
}

int zo_band_delete_selected(ZO_INFO* info) {
    if (!info || !info->bands) return 0;
    int n = 0;
    SPOT* prev = info->bands;
    while (SPOT* band = prev->next) {
        if (band->flags2 & SPOT2_SELECTED) {
            unlink_free(info, prev, band);
            n++;
        } else {
            prev = band;
        }
    }
    return n;
}

int zo_band_count_selected(ZO_INFO* info) {
    if (!info) return 0;
    int n = 0;
    bool curr_found = false;
    if (info->bands)
        for (const SPOT* band = info->bands->next; band; band = band->next)
            if (band->flags2 & SPOT2_SELECTED) {
                n++;
                if (band == info->curr_band) curr_found = true;
            }
    info->num_sel_bands = n;
    if (!curr_found) info->curr_band = nullptr;
    return n;
}
