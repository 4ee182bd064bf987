// zo_colony.cpp - the colony region list of the information record: freeing
// its plates, dropping the colony part at an unload, and counting the
// plates found and selected.

#include "spots/info/zo_colony.h"

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "spots/sp_bin.h"

void zo_free_region_chain(SPOT_REGION* first) {
    SLOG("zo_free_region_chain", SLOG_ENTRY, "first %p", (void*)first);
    while (first) {
        SPOT_REGION* next = first->next;
        kx_free(first->img_chars);
        kx_free(first);
        first = next;
    }
}

void zo_colony_destroy_all(ZO_INFO* info) {
    SLOG("zo_colony_destroy_all", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    kx_free(info->colony_hdr);
    info->colony_hdr = nullptr;
    spb_bin_destroy(&info->colonies);
    if (info->regions) {
        zo_free_region_chain(info->regions->next);
        info->regions->next = nullptr;
    }
    info->num_colony_regions = 0;
    SLOG("zo_colony_destroy_all", SLOG_EXIT, "done");
}

int num_colonies_selected(const ZO_INFO* info) {
    int n = 0;
    if (info && info->regions && info->num_colony_regions > 0)
        for (const SPOT_REGION* r = info->regions->next; r; r = r->next)
            n += r->num_sel_spots > 0 ? r->num_sel_spots : 0;
    return n;
}

int colony_regions_find_done(const ZO_INFO* info) {
    int n = 0;
    if (info && info->regions && info->num_colony_regions > 0)
        for (const SPOT_REGION* r = info->regions->next; r; r = r->next)
            n += (r->f & 2u) != 0;
    SLOG("colony_regions_find_done", SLOG_EXIT, "%d", n);
    return n;
}

SPOT_REGION* zo_colony_region(const ZO_INFO* info) {
    if (!info || info->num_colony_regions <= 0) {
        SLOG("zo_colony_region", SLOG_EXIT, "no regions, NULL");
        return nullptr;
    }
    if (!info->regions) {
        SLOG("zo_colony_region", SLOG_EXIT, "list head NULL, big trouble");
        return nullptr;
    }
    return info->regions->next;
}

int colony_regions_selected(const ZO_INFO* info) {
    int n = 0;
    if (info && info->regions && info->num_colony_regions > 0)
        for (const SPOT_REGION* r = info->regions->next; r; r = r->next)
            n += (r->f & 1u) != 0;
    SLOG("colony_regions_selected", SLOG_EXIT, "%d", n);
    return n;
}
