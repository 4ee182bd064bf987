// col_filter.cpp - the marks of a filtered colony edit (see col_filter.h).
//
// A colony's marks are three fields of its SPOT: the reported (or picked)
// bit of flags, the passing bit of flags2 and its display number. The
// reports, the pick list and the painter read them from every colony of
// the index, so a set-up first takes them off every colony and only then
// marks the colonies that pass now: a colony that passed an earlier
// set-up and fails this one must not stay reported or numbered.

#include "spots/col_filter.h"

#include "spots/sp_filt.h"

#include <algorithm>
#include <cstdio>

int col_filter_limit(const FILT_PREFS* prefs) {
    if (!prefs || !prefs->bUseCount) return -1;
    return std::max(prefs->count, 0);
}

int col_filter_to_mark(int n, int limit, int total) {
    int k = n;
    if (limit >= 0) k = std::min(k, limit);
    k = std::min(k, total);
    return std::max(k, 0);
}

int col_filter_mark(SPB_BIN* bin, SPOT* const* sorted, int n, int to_mark) {
    // take the marks of any earlier set-up off every colony
    if (bin) {
        void* cursor = nullptr;
        SPOT* head = nullptr;
        while (spb_next_bin(bin, &head, &cursor) == SPB_DONE)
            for (SPOT* s = head; s; s = s->next) {
                s->flags &= ~(uint32_t)COL_REPORTED;
                s->flags2 &= ~(uint32_t)COL_PASSES;
                s->colony_number = 0;
            }
    }
    if (!sorted || n <= 0) return 0;
    // the passing colonies, the first to_mark of them numbered in order
    int reported = 0;
    for (int i = 0; i < n; i++) {
        SPOT* s = sorted[i];
        if (!s) continue;
        s->flags2 |= COL_PASSES;
        if (i < to_mark) {
            s->flags |= COL_REPORTED;
            s->colony_number = i + 1;
            reported++;
        }
    }
    return reported;
}

void col_filter_status(char* out, size_t size, int total, int passing, int manual, int limit,
                       int picking) {
    if (!out || size == 0) return;
    if (limit < 0)
        std::snprintf(out, size, "%d colonies. %d pass filters (%d manually added).", total,
                      passing, manual);
    else if (picking)
        std::snprintf(out, size,
                      "%d colonies. %d pass filters (%d manually added). %d will be pickeded.",
                      total, passing, manual, limit);
    else
        std::snprintf(out, size,
                      "%d colonies. %d pass filters (%d manually added). %d will be reported.",
                      total, passing, manual, limit);
}
