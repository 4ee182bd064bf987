// zo_colony.cpp - the colony region list of the information record: making,
// replacing and freeing its plates, dropping the colony part at an unload,
// counting the plates found and selected and the colonies that pass, and
// ordering the plates into rows and columns; and the plate drawing set.
//
// The list is a head record (never a plate) whose link leads to the
// plates; num_colony_regions follows the list and is recounted wherever
// the list changes here. The sort works in vectors, so a rack of any size
// is ordered, and keeps the list order of plates whose y (or x in a row)
// is equal.

#include "spots/info/zo_colony.h"

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "spots/info/zo_spot_meas.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// The single drawing set, zero-initialised as static storage and shared by the functions from
// zo_colony_draw_room on and by zo_colony_assign_region. A definition runs in order:
// zo_colony_define_init empties the set and secures a free entry, zo_colony_draw_room must return
// 1 before the entry at s_iInUseRegions is written, and zo_colony_save_regions turns the entries
// in use into plates. Nothing here raises s_iInUseRegions; whoever draws a circle does that.
COL_DRAW_SET s_set;

constexpr int DRAW_SET_GROWTH = 10;

// Counting starts behind the head, so both a null list and a list of just the head give 0.
int count_plates(const SPOT_REGION* head) {
    int n = 0;
    for (const SPOT_REGION* r = head ? head->next : nullptr; r; r = r->next)
        n++;
    return n;
}

// The masked bits are compared as one field, so a colony with another value in them still counts
// as present.
bool dropped(const SPOT* s) {
    return (s->flags & FILT_ADD_DEL) == FILT_DELETED;
}

} // namespace

// Frees whatever it is given, the head included, and follows the links to the end. Callers must
// first detach what is to be kept and clear or replace their own pointer.
void zo_free_region_chain(SPOT_REGION* first) {
    SLOG("zo_free_region_chain", SLOG_ENTRY, "first %p", (void*)first);
    while (first) {
        // The link has to be read before the record that holds it is freed.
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
        // The head stays in use, so its link is cleared or it would lead to freed plates.
        info->regions->next = nullptr;
    }
    info->num_colony_regions = 0;
    SLOG("zo_colony_destroy_all", SLOG_EXIT, "done");
}

void zo_colony_reinit(ZO_INFO* info) {
    SLOG("zo_colony_reinit", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    kx_free(info->region_hdr);
    info->region_hdr = (REGION_HDR*)kx_alloc_msg(sizeof(REGION_HDR)); // version 0, no regions
    // the head goes with whatever still hangs from it: nothing of the old
    // list can be reached once the new head is in place
    zo_free_region_chain(info->regions);
    info->regions = sp_make_region();
    // a find writes the colonies' count here: it must exist after a
    // destroy, as after an image load
    if (!info->colony_hdr) info->colony_hdr = (SPOT_HDR*)kx_alloc_msg(sizeof(SPOT_HDR));
    info->num_colony_regions = 0;
    info->num_sel_regions = 0;
    for (int32_t& p : info->drag_points)
        p = -1;
    SLOG("zo_colony_reinit", SLOG_EXIT, "header %p, head %p, colonies' header %p",
         (void*)info->region_hdr, (void*)info->regions, (void*)info->colony_hdr);
}

SPOT_REGION* zo_colony_add_region(ZO_INFO* info) {
    SLOG("zo_colony_add_region", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return nullptr;
    // A new head is held aside until the plate exists too, so a failed second allocation leaves
    // info->regions null instead of an empty list.
    SPOT_REGION* made_head = nullptr;
    if (!info->regions) {
        made_head = sp_make_region();
        if (!made_head) {
            SLOG("zo_colony_add_region", SLOG_EXIT, "cannot create first region, NULL");
            return nullptr;
        }
    }
    SPOT_REGION* plate = sp_make_region();
    if (!plate) {
        kx_free(made_head);
        SLOG("zo_colony_add_region", SLOG_EXIT, "cannot create region, NULL");
        return nullptr;
    }
    if (made_head) info->regions = made_head;
    // Linking in front needs no walk to the end but reverses the order: adding A, B, C to an empty
    // list gives C, B, A. zo_colony_sort_regions sets the final order and the numbers.
    plate->next = info->regions->next;
    info->regions->next = plate;
    info->num_colony_regions = count_plates(info->regions);
    SLOG("zo_colony_add_region", SLOG_EXIT, "%p, %d plates", (void*)plate,
         info->num_colony_regions);
    return plate;
}

void zo_colony_assign_region(ZO_INFO* info) {
    SLOG("zo_colony_assign_region", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    SPOT_REGION* head = sp_make_region();
    // Both records are made before the old list is touched. The plate is tried only when the head
    // was had, so the one test of plate below covers both failures.
    SPOT_REGION* plate = head ? sp_make_region() : nullptr;
    if (!plate) {
        kx_free(head);
        SLOG("zo_colony_assign_region", SLOG_EXIT, "no memory, the plates as they were");
        return;
    }
    // Without a drawn circle the plate keeps the values sp_make_region gave it.
    if (s_set.s_iInUseRegions > 0 && s_set.circles && s_set.circles[0]) {
        const SPOT_REGION* c = s_set.circles[0];
        plate->x_loc = c->x_loc;
        plate->y_loc = c->y_loc;
        plate->radius = c->radius;
        plate->area = c->area;
    }
    head->next = plate;
    zo_free_region_chain(info->regions);
    info->regions = head;
    info->num_colony_regions = 1;
    SLOG("zo_colony_assign_region", SLOG_EXIT, "centre %d, %d, radius %d", plate->x_loc,
         plate->y_loc, plate->radius);
}

int num_colonies_selected(const ZO_INFO* info) {
    int n = 0;
    // The sum takes a negative count as 0, so one such plate cannot lower the total of the others.
    if (info && info->regions && info->num_colony_regions > 0)
        for (const SPOT_REGION* r = info->regions->next; r; r = r->next)
            n += r->num_sel_spots > 0 ? r->num_sel_spots : 0;
    return n;
}

int colony_regions_find_done(const ZO_INFO* info) {
    int n = 0;
    if (info && info->regions && info->num_colony_regions > 0)
        for (const SPOT_REGION* r = info->regions->next; r; r = r->next)
            n += (r->f & COL_PLATE_FIND_DONE) != 0;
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

int colony_regions_selected(ZO_INFO* info) {
    if (!info || !info->regions || info->num_colony_regions <= 0) {
        SLOG("colony_regions_selected", SLOG_EXIT, "no plates, 0");
        return 0;
    }
    int n = 0;
    for (const SPOT_REGION* r = info->regions->next; r; r = r->next)
        n += (r->f & COL_PLATE_SELECTED) != 0;
    info->num_sel_regions = n;
    SLOG("colony_regions_selected", SLOG_EXIT, "%d", n);
    return n;
}

int zo_colony_counts(SPB_BIN* colonies, int* passing, int* manual) {
    int total = 0, pass = 0, hand = 0;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    // A null cursor starts the walk, and each call hands out the next chain of colonies until the
    // result is no longer SPB_DONE. The null test in the condition makes a missing index skip the
    // loop, leaving all three counts 0.
    while (colonies && spb_next_bin(colonies, &head, &cursor) == SPB_DONE)
        for (const SPOT* s = head; s; s = s->next) {
            if (dropped(s)) continue;
            total++;
            pass += (s->flags2 & FILT_FILTERED) == 0;
            // Independent of the filter test: a colony picked by hand and filtered out adds to
            // manual but not to passing.
            hand += (s->flags & FILT_HAND_PICKED) != 0;
        }
    if (passing) *passing = pass;
    if (manual) *manual = hand;
    SLOG("zo_colony_counts", SLOG_EXIT, "%d, %d passing, %d by hand", total, pass, hand);
    return total;
}

// The comparison must stay strict: with "at most" instead, equal plates would each come before the
// other, which std::stable_sort does not allow.
bool zo_colony_cmp_y(const SPOT_REGION* a, const SPOT_REGION* b) {
    return a->y_loc < b->y_loc;
}

bool zo_colony_cmp_x(const SPOT_REGION* a, const SPOT_REGION* b) {
    return a->x_loc < b->x_loc;
}

int zo_colony_sort_regions(ZO_INFO* info) {
    SLOG("zo_colony_sort_regions", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return 0;
    if (!info->regions) {
        if (info->num_colony_regions > 0) {
            SLOG("zo_colony_sort_regions", SLOG_EXIT, "big trouble, regions NULL");
            return 0;
        }
        SLOG("zo_colony_sort_regions", SLOG_EXIT, "no plates, done");
        return 1;
    }
    // The list is only read while the vector fills, so running out of memory here leaves links,
    // numbers and the count unchanged.
    std::vector<SPOT_REGION*> plates;
    try {
        for (SPOT_REGION* r = info->regions->next; r; r = r->next)
            plates.push_back(r);
    } catch (const std::bad_alloc&) {
        SLOG("zo_colony_sort_regions", SLOG_EXIT, "no memory, 0");
        return 0;
    }
    // Stored before the short returns below, so a stale count is put right for an empty list and a
    // single plate as well.
    info->num_colony_regions = (int32_t)plates.size();
    if (plates.empty()) {
        SLOG("zo_colony_sort_regions", SLOG_EXIT, "no plates, done");
        return 1;
    }
    if (plates.size() == 1) {
        plates[0]->region_number = 1;
        SLOG("zo_colony_sort_regions", SLOG_EXIT, "1 region, done");
        return 1;
    }
    // Summed in 64 bits so that many large radii cannot overflow. The division truncates: radii
    // 10, 11 and 11 give 32 / 3 = 10.
    int64_t sum = 0;
    for (const SPOT_REGION* p : plates)
        sum += p->radius;
    const int64_t mean_radius = sum / (int64_t)plates.size();
    std::stable_sort(plates.begin(), plates.end(), zo_colony_cmp_y);
    // each row against its first plate, not the plate before
    size_t rows = 0;
    // With mean radius 10 and sorted y values 100, 108, 112, 119, the first row reaches to 110 and
    // takes 100 and 108; 112 starts the second, which reaches to 122 and takes 119. Measured
    // against the plate before, all four would run together into one row.
    for (size_t start = 0; start < plates.size(); rows++) {
        // A row holds at least its starting plate, so the outer loop moves on even when the mean
        // radius is 0.
        size_t end = start + 1;
        while (end < plates.size() &&
               (int64_t)plates[end]->y_loc <= (int64_t)plates[start]->y_loc + mean_radius)
            end++;
        // The row's end must be settled before this sort: afterwards plates[start] is the leftmost
        // plate and no longer the one with the smallest y.
        std::stable_sort(plates.begin() + (long)start, plates.begin() + (long)end, zo_colony_cmp_x);
        start = end;
    }
    // Relinking starts from the head, so the first plate hangs from it like the others hang from
    // their predecessors.
    SPOT_REGION* prev = info->regions;
    for (size_t i = 0; i < plates.size(); i++) {
        prev->next = plates[i];
        plates[i]->region_number = (int32_t)(i + 1);
        prev = plates[i];
    }
    // The plate now last may have had a successor in the old order; keeping that link would close
    // the list into a loop.
    prev->next = nullptr;
    SLOG("zo_colony_sort_regions", SLOG_EXIT, "%zu plates in %zu rows, mean radius %lld, 1",
         plates.size(), rows, (long long)mean_radius);
    return 1;
}

COL_DRAW_SET* zo_colony_draw_set() {
    return &s_set;
}

int zo_colony_draw_room() {
    if (s_set.s_iInUseRegions < s_set.s_iAllocRegions) return 1;
    // Growth comes only when the set is full: the first call goes from 0 to 10 records, and a call
    // with 10 in use goes to 20.
    const int n = s_set.s_iAllocRegions + DRAW_SET_GROWTH;
    auto** grown = (SPOT_REGION**)kx_alloc_msg((long)sizeof(SPOT_REGION*) * n);
    if (!grown) {
        SLOG("zo_colony_draw_room", SLOG_ERROR, "calloc %d ptrs failed", n);
        return 0;
    }
    // Just the added records are allocated, and on failure just those are freed; s_set is not
    // changed until every one of them has been made.
    for (int i = s_set.s_iAllocRegions; i < n; i++) {
        grown[i] = (SPOT_REGION*)kx_alloc_msg(sizeof(SPOT_REGION));
        if (!grown[i]) {
            SLOG("zo_colony_draw_room", SLOG_ERROR, "calloc of region %d failed", i);
            for (int k = s_set.s_iAllocRegions; k < i; k++)
                kx_free(grown[k]);
            kx_free(grown);
            return 0;
        }
    }
    // The old records move over by pointer, so a pointer to a circle outlives the growth, while a
    // saved copy of the circles array does not.
    for (int i = 0; i < s_set.s_iAllocRegions; i++)
        grown[i] = s_set.circles[i];
    kx_free(s_set.circles);
    s_set.circles = grown;
    s_set.s_iAllocRegions = n;
    return 1;
}

void zo_colony_draw_free() {
    // Runs to the capacity, not to the number in use, because the spare entries own records too.
    for (int i = 0; i < s_set.s_iAllocRegions; i++)
        kx_free(s_set.circles[i]);
    kx_free(s_set.circles);
    // Back to zero, so a second call frees no record again and zo_colony_draw_room can start
    // afresh.
    s_set = COL_DRAW_SET{};
}

int zo_colony_define_init(ZO_INFO* info, int first) {
    SLOG("zo_colony_define_init", SLOG_ENTRY, "info %p, no plates %d", (void*)info, first);
    // the set holds this Define's circles only: the plates that exist are
    // in the list already and must not be made again from old entries
    s_set.s_iInUseRegions = 0;
    s_set.S_draw_so_far = 0;
    // Only the counters were reset: records from an earlier definition keep their old values until
    // a new circle is written over them.
    if (!zo_colony_draw_room()) {
        SLOG("zo_colony_define_init", SLOG_EXIT, "the set cannot grow, 0");
        return 0;
    }
    SLOG("zo_colony_define_init", SLOG_EXIT, "%d entries, 1", s_set.s_iAllocRegions);
    return 1;
}

int zo_colony_save_regions(ZO_INFO* info) {
    SLOG("zo_colony_save_regions", SLOG_ENTRY, "%d circles", s_set.s_iInUseRegions);
    if (!info || !info->regions) {
        SLOG("zo_colony_save_regions", SLOG_EXIT, "regions NULL, FALSE");
        return 0;
    }
    // Each circle goes in front of the list, so circles 0, 1, 2 end up as 2, 1, 0 before the older
    // plates. The set is not emptied here: a second call without zo_colony_define_init would make
    // the same plates again.
    for (int i = 0; i < s_set.s_iInUseRegions && i < s_set.s_iAllocRegions; i++) {
        const SPOT_REGION* circle = s_set.circles[i];
        SPOT_REGION* plate = zo_colony_add_region(info);
        if (!plate) {
            SLOG("zo_colony_save_regions", SLOG_EXIT, "sp_make_region %d failed, FALSE", i);
            return 0;
        }
        plate->x_loc = circle->x_loc;
        plate->y_loc = circle->y_loc;
        plate->radius = circle->radius;
        plate->area = circle->area;
    }
    // zo_colony_add_region recounts as well, but with no circle in use it is never called.
    info->num_colony_regions = count_plates(info->regions);
    info->img_edited = 1;
    SLOG("zo_colony_save_regions", SLOG_EXIT, "%d plates, TRUE", info->num_colony_regions);
    return 1;
}

SPOT_REGION* zo_colony_plate_at(const ZO_INFO* info, int x, int y) {
    if (!info || !info->regions) return nullptr;
    SPOT_REGION* best = nullptr;
    int best_d = 0;
    for (SPOT_REGION* r = info->regions->next; r; r = r->next) {
        int d = -1;
        // Where plates overlap the smaller distance wins, 7 over 12 for example; the strict
        // comparison leaves a tie with the plate met first.
        if (sp_xyinregion(x, y, r, &d) == 1 && (!best || d < best_d)) {
            best = r;
            best_d = d;
        }
    }
    return best;
}

double zo_colony_index_area(const ZO_INFO* info) {
    if (!info) return 0.0;
    std::vector<const SPOT_REGION*> holding;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (info->colonies && spb_next_bin(info->colonies, &head, &cursor) == SPB_DONE)
        for (const SPOT* s = head; s; s = s->next) {
            if (dropped(s)) continue;
            const SPOT_REGION* plate = zo_colony_plate_at(info, s->x, s->y);
            // Each plate is entered once however many colonies it holds: three colonies in plate A
            // and one in B give the area of A plus that of B.
            if (plate && std::find(holding.begin(), holding.end(), plate) == holding.end())
                holding.push_back(plate);
        }
    if (holding.empty()) return zo_plate_area(info, zo_colony_region(info));
    double area = 0.0;
    for (const SPOT_REGION* plate : holding)
        area += zo_plate_area(info, plate);
    SLOG("zo_colony_index_area", SLOG_EXIT, "%d plates, %.3f", (int)holding.size(), area);
    return area;
}

int zo_colony_remove_selected(ZO_INFO* info) {
    SLOG("zo_colony_remove_selected", SLOG_ENTRY, "info %p", (void*)info);
    if (!info || !info->colonies) return 0;
    // collected first: removing while the chains are walked would lose the
    // walk's place
    std::vector<SPOT*> chosen;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(info->colonies, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next)
            if (s->flags2 & FILT_SELECTED) chosen.push_back(s);
    int removed = 0;
    for (SPOT* s : chosen) {
        // The colony must be out of the index before it is freed, or its chain would lead to freed
        // memory.
        if (spb_remove_spot(info->colonies, s) != SPB_DONE) {
            SLOG("zo_colony_remove_selected", SLOG_WARNING, "colony %d not in the index, kept",
                 s->number);
            continue;
        }
        // The plate is looked up from the colony's centre, so this has to come before
        // sp_free_spot.
        SPOT_REGION* plate = zo_colony_plate_at(info, s->x, s->y);
        if (plate && plate->num_spots > 0) plate->num_spots--;
        if (info->colony_hdr) info->colony_hdr->ndels++;
        sp_free_spot(s);
        removed++;
    }
    if (removed) info->img_edited = 1;
    SLOG("zo_colony_remove_selected", SLOG_EXIT, "%d removed", removed);
    return removed;
}

int zo_colony_remove_selected_plates(ZO_INFO* info) {
    SLOG("zo_colony_remove_selected_plates", SLOG_ENTRY, "info %p", (void*)info);
    if (!info || !info->regions) return 0;
    int removed = 0;
    // prev is the last plate kept, or the head. It stays put after a removal, so neighbours are
    // handled too: with A and B selected and C not, it remains at the head while both go and then
    // moves to C.
    SPOT_REGION* prev = info->regions;
    while (SPOT_REGION* r = prev->next) {
        if (!(r->f & COL_PLATE_SELECTED)) {
            prev = r;
            continue;
        }
        prev->next = r->next;
        // zo_free_region_chain follows the link, so without this cut it would free all the plates
        // after this one as well.
        r->next = nullptr;
        zo_free_region_chain(r);
        removed++;
    }
    info->num_sel_regions = 0;
    info->num_colony_regions = count_plates(info->regions);
    if (removed) info->img_edited = 1;
    SLOG("zo_colony_remove_selected_plates", SLOG_EXIT, "%d removed", removed);
    return removed;
}
