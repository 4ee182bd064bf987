// sp_filt.cpp - the marks a filtering leaves on the objects of a spot bin:
// passing objects picked or selected, the others filtered out, and the
// filtered-out and too-close marks saved and restored around a filtering
// that may be cancelled. Headless: a bin in, its objects' flag words
// changed; the filter passes themselves work on the information record
// (spots/info/zo_filt).

#include "spots/sp_filt.h"

#include "core/sl_code.h"
#include "spots/sp_bin.h"

namespace {

// each_object: calls f on every object of bin in chain-walk order; the
// number of objects.
template <class F> int each_object(SPB_BIN* bin, F f) {
    int n = 0;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (bin && spb_next_bin(bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next, n++)
            f(s);
    return n;
}

// copy_bit: from set in word, to set or cleared alike.
uint32_t copy_bit(uint32_t word, uint32_t from, uint32_t to) {
    return (word & from) ? word | to : word & ~to;
}

} // namespace

int Filt_SetFilteredFlag(SPB_BIN* bin, int mark_picked, int mark_selected) {
    SLOG("Filt_SetFilteredFlag", SLOG_ENTRY, "bin %p, picked %d, selected %d", (void*)bin,
         mark_picked, mark_selected);
    int passing = 0;
    const int n = each_object(bin, [&](SPOT* s) {
        if (!(s->flags2 & FILT_PASSES)) {
            s->flags2 |= FILT_FILTERED;
            return;
        }
        passing++;
        if (mark_picked) s->flags |= FILT_PICKED;
        if (mark_selected) s->flags2 |= FILT_SELECTED;
    });
    SLOG("Filt_SetFilteredFlag", SLOG_EXIT, "%d objects, %d pass", n, passing);
    return n;
}

int Filt_SaveFilteredFlag(SPB_BIN* bin, int restore) {
    SLOG("Filt_SaveFilteredFlag", SLOG_ENTRY, "bin %p, restore %d", (void*)bin, restore);
    const int n = each_object(bin, [&](SPOT* s) {
        if (restore) {
            s->flags2 =
                copy_bit(s->flags2, FILT_FILTERED_SAVE, FILT_FILTERED) & ~FILT_FILTERED_SAVE;
            s->flags = copy_bit(s->flags, FILT_TOO_CLOSE_SAVE, FILT_TOO_CLOSE_BIT);
        } else {
            s->flags2 = copy_bit(s->flags2, FILT_FILTERED, FILT_FILTERED_SAVE);
            s->flags = copy_bit(s->flags, FILT_TOO_CLOSE_BIT, FILT_TOO_CLOSE_SAVE);
        }
    });
    SLOG("Filt_SaveFilteredFlag", SLOG_EXIT, "%d", n);
    return n;
}
