// std_list.cpp - creating and freeing standards lists, appending markers and
// dropping the inactive ones.
//
// The marker array comes from the memory wrappers and is moved with the
// toolkit's reallocation; a moved array leaves the markers' links pointing
// at the old block, so every move clears them (they are rebuilt by the next
// clean, which every reader runs on a dirty list). Capacities are int32 and
// a doubling that would overflow is refused like a failed allocation.

#include "calibration/std_list.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"

#include <climits>
#include <cstring>

namespace {

// clear_links: forgets the four links of count markers.
void clear_links(MARKER* markers, int count) {
    for (int i = 0; i < count; i++)
        markers[i].next_val = markers[i].next_y = markers[i].prev_val = markers[i].prev_y = nullptr;
}

// resize: moves the marker array to capacity slots (at least num_points),
// zero-filling new slots. 1, or 0 with the list unchanged.
int resize(STDLIST* list, int capacity) {
    MARKER* moved = (MARKER*)ndcore_realloc(list->markers, (long)capacity * (long)sizeof(MARKER));
    if (!moved) return 0;
    if (capacity > list->capacity)
        std::memset(moved + list->capacity, 0,
                    (size_t)(capacity - list->capacity) * sizeof(MARKER));
    list->markers = moved;
    list->capacity = capacity;
    clear_links(moved, list->num_points);
    return 1;
}

} // namespace

STDLIST* std_new_list() {
    SLOG("std_new_list", SLOG_ENTRY, " ");
    STDLIST* list = (STDLIST*)kx_alloc_msg((long)sizeof(STDLIST));
    if (!list) {
        SLOG("std_new_list", SLOG_EXIT, "can't alloc STDLIST, NULL");
        return nullptr;
    }
    list->markers = (MARKER*)kx_alloc_msg((long)STD_LIST_CAPACITY * (long)sizeof(MARKER));
    if (!list->markers) {
        kx_free(list);
        SLOG("std_new_list", SLOG_EXIT, "can't alloc %d MARKERs, NULL", STD_LIST_CAPACITY);
        return nullptr;
    }
    list->capacity = STD_LIST_CAPACITY;
    list->extrap_method = 1;
    list->precision = 3;
    SLOG("std_new_list", SLOG_EXIT, "%p", (void*)list);
    return list;
}

int std_free_list(STDLIST* list) {
    SLOG("std_free_list", SLOG_ENTRY, "%p", (void*)list);
    if (!list || !list->markers) {
        SLOG("std_free_list", SLOG_EXIT, "no list or no markers, 0");
        return 0;
    }
    kx_free(list->markers);
    kx_free(list);
    SLOG("std_free_list", SLOG_EXIT, "1");
    return 1;
}

void std_release_list(STDLIST** list) {
    if (!list) return;
    if (*list && !std_free_list(*list)) kx_free(*list); // a list without markers
    *list = nullptr;
}

void std_release_holder(STDLIST*** holder) {
    if (!holder || !*holder) return;
    std_release_list(&(*holder)[0]);
    kx_free(*holder);
    *holder = nullptr;
}

int std_add_marker(STDLIST* list, const MARKER* marker) {
    SLOG("std_add_marker", SLOG_ENTRY, "list %p, marker %p", (void*)list, (const void*)marker);
    if (!list || !marker || !list->markers) {
        SLOG("std_add_marker", SLOG_EXIT, "BIG TROUBLE: NULL list, marker or array, 0");
        return 0;
    }
    if (list->num_points >= list->capacity) {
        if (list->capacity > INT_MAX / 2 || !resize(list, list->capacity * 2)) {
            SLOG("std_add_marker", SLOG_EXIT, "can't grow %d MARKERs, 0", list->capacity);
            return 0;
        }
    }
    MARKER* slot = &list->markers[list->num_points++];
    *slot = *marker;
    slot->next_val = slot->next_y = slot->prev_val = slot->prev_y = nullptr;
    list->clean = 0;
    SLOG("std_add_marker", SLOG_EXIT, "1, %d of %d", list->num_points, list->capacity);
    return 1;
}

int std_purge_inactive(STDLIST* list) {
    SLOG("std_purge_inactive", SLOG_ENTRY, "%p", (void*)list);
    if (!list || !list->markers) {
        SLOG("std_purge_inactive", SLOG_EXIT, "no list or no markers, 0");
        return 0;
    }
    int kept = 0;
    for (int i = 0; i < list->num_points; i++) {
        if (!(list->markers[i].flags & MARKER_ACTIVE)) continue;
        if (kept != i) list->markers[kept] = list->markers[i];
        kept++;
    }
    int dropped = list->num_points - kept;
    if (dropped > 0) {
        // the markers moved: their links now name other markers
        std::memset(list->markers + kept, 0, (size_t)dropped * sizeof(MARKER));
        clear_links(list->markers, kept);
    }
    list->num_points = kept;
    // deleting one by one shrinks to a quarter each time fewer than a quarter remain
    int capacity = list->capacity;
    while (capacity > STD_LIST_CAPACITY && kept < capacity / 4)
        capacity /= 4;
    if (capacity != list->capacity && !resize(list, capacity))
        SLOG("std_purge_inactive", SLOG_WARNING, "can't shrink to %d MARKERs, kept %d", capacity,
             list->capacity);
    list->clean = 0;
    SLOG("std_purge_inactive", SLOG_EXIT, "%d dropped, %d kept, capacity %d, 0", dropped, kept,
         list->capacity);
    return 0;
}
