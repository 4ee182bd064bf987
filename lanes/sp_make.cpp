// sp_make.cpp - constructors, destructors and list operations of the spot
// and region records, and the nearest-object search over a list.
//
// The records are plain blocks of the memory wrappers. A SPOT owns its block
// of characteristic entries; its result record is released by whoever
// attached it (the band or the 2-D quantification), since only that code
// knows the result's kind. Distances are computed in 64-bit integers and a
// double square root, so any pair of int coordinates is safe.

#include "lanes/sp_make.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"

#include <cmath>

static_assert(sizeof(SPOT_HDR) == 192, "the spot blocks store the header whole");

SPOT* sp_make_spot() {
    SLOG("sp_make_spot", SLOG_ENTRY, " ");
    SPOT* spot = (SPOT*)kx_alloc_msg((long)sizeof(SPOT));
    if (!spot) {
        SLOG("sp_make_spot", SLOG_EXIT, "no memory, NULL");
        return nullptr;
    }
    for (int i = 0; i < 36; i++) {
        spot->bnd_x[i] = -1;
        spot->bnd_y[i] = -1;
    }
    spot->num_back = 1;
    SLOG("sp_make_spot", SLOG_EXIT, "%p", (void*)spot);
    return spot;
}

SPOT_REGION* sp_make_region() {
    SLOG("sp_make_region", SLOG_ENTRY, " ");
    SPOT_REGION* region = (SPOT_REGION*)kx_alloc_msg((long)sizeof(SPOT_REGION));
    if (!region) {
        SLOG("sp_make_region", SLOG_EXIT, "no memory, NULL");
        return nullptr;
    }
    region->min_spot_size = 6;
    region->min_spot_inten = 20;
    region->filter_width = 3;
    region->min_width = 6;
    region->min_ii = region->max_ii = -1.0;
    region->min_i = region->max_i = -1.0;
    region->min_area = region->max_area = -1.0;
    region->f &= ~0x3FFFu; // the selection, find and filter bits
    SLOG("sp_make_region", SLOG_EXIT, "%p", (void*)region);
    return region;
}

void sp_free_spot(SPOT* spot) {
    SLOG("sp_free_spot", SLOG_ENTRY, "%p", (void*)spot);
    if (!spot) return;
    if (spot->result)
        SLOG("sp_free_spot", SLOG_WARNING, "BIG TROUBLE: spot %d freed with its result %p",
             spot->number, spot->result);
    kx_free(spot->spot_chars);
    kx_free(spot);
    SLOG("sp_free_spot", SLOG_EXIT, "OK");
}

void sp_free_list(SPOT* head) {
    SLOG("sp_free_list", SLOG_ENTRY, "head %p", (void*)head);
    int n = 0;
    while (head) {
        SPOT* next = head->next;
        sp_free_spot(head);
        head = next;
        n++;
    }
    SLOG("sp_free_list", SLOG_EXIT, "%d records", n);
}

void sp_add_spot(SPOT* spot, SPOT* head) {
    SLOG("sp_add_spot", SLOG_ENTRY, "spot %p, head %p", (void*)spot, (void*)head);
    if (!spot || !head) {
        SLOG("sp_add_spot", SLOG_EXIT, "BIG TROUBLE: NULL spot or head");
        return;
    }
    spot->next = head->next;
    head->next = spot;
    SLOG("sp_add_spot", SLOG_EXIT, "OK");
}

int sp_del_spot(SPOT* spot, SPOT* head) {
    SLOG("sp_del_spot", SLOG_ENTRY, "spot %p, head %p", (void*)spot, (void*)head);
    if (!spot || !head) {
        SLOG("sp_del_spot", SLOG_EXIT, "NULL spot or head, 0");
        return 0;
    }
    for (SPOT* prev = head; prev->next; prev = prev->next) {
        if (prev->next != spot) continue;
        prev->next = spot->next;
        sp_free_spot(spot);
        SLOG("sp_del_spot", SLOG_EXIT, "OK, 1");
        return 1;
    }
    SLOG("sp_del_spot", SLOG_EXIT, "not in the list, 0");
    return 0;
}

int mt_distance(int x1, int y1, int x2, int y2) {
    int64_t dx = (int64_t)x2 - x1, dy = (int64_t)y2 - y1;
    return (int)std::floor(std::sqrt((double)(dx * dx + dy * dy)) + 0.5);
}

SPOT* sp_nearest(int x, int y, int limit, SPOT* head, SP_FILTER filter) {
    SLOG("sp_nearest", SLOG_ENTRY, "(%d, %d), limit %d", x, y, limit);
    SPOT* best = nullptr;
    int best_d = 0;
    for (SPOT* s = head ? head->next : nullptr; s; s = s->next) {
        if (filter && !filter(s)) continue;
        int d = mt_distance(x, y, s->x, s->y);
        if (!best || d < best_d) {
            best = s;
            best_d = d;
        }
    }
    if (best && limit >= 0 && best_d >= limit) best = nullptr;
    SLOG("sp_nearest", SLOG_EXIT, "%p, distance %d", (void*)best, best_d);
    return best;
}
