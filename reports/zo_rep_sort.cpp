// zo_rep_sort.cpp - report row order. The comparison is a strict weak order
// (equal numbers tie, an entry against itself ties) so that the standard
// sorts are defined on it; the sort is stable so that spots the key cannot
// tell apart keep the order of the bin walk.
#include "reports/zo_rep_sort.h"

#include "core/kx_mem.h"
#include "reports/zo_rfmt.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"

#include <algorithm>
#include <cstdint>

namespace {

// sign_of: -1, 0 or 1 as x against y.
template <typename T> int sign_of(T x, T y) {
    return x < y ? -1 : (x > y ? 1 : 0);
}

// compare_spots: the ascending order of the sort choices.
int compare_spots(const SPOT* a, const SPOT* b, int key) {
    bool a_hand = (a->flags & FILT_HAND_PICKED) != 0;
    bool b_hand = (b->flags & FILT_HAND_PICKED) != 0;
    if (a_hand != b_hand) return a_hand ? 1 : -1;
    int r = 0;
    switch (key) {
    case 1:
        r = sign_of(a->area, b->area);
        break;
    case 2:
        // digital net signal; 64 bits so that extreme values cannot wrap
        r = sign_of(int64_t(a->sig_dv) - a->back_dv, int64_t(b->sig_dv) - b->back_dv);
        break;
    case 3:
        r = sign_of(a->ii, b->ii);
        break;
    default:
        break;
    }
    return r != 0 ? r : sign_of(a->number, b->number);
}

} // namespace

void zo_set_sort_choices(int key, int ascending) {
    REPORT_FORMAT* f = zo_rep_format();
    f->s_iSortBy = key;
    f->s_iDirection = ascending;
}

int zo_report_compare(const void* a, const void* b) {
    const REPORT_FORMAT* f = zo_rep_format();
    int key = (f->s_iSortBy >= 0 && f->s_iSortBy <= 3) ? f->s_iSortBy : 0;
    int r = compare_spots(*static_cast<SPOT* const*>(a), *static_cast<SPOT* const*>(b), key);
    return f->s_iDirection ? r : -r;
}

int zo_spot_list_sorted(int count, SPB_BIN* bin, SPOT*** array) {
    *array = nullptr;
    if (count < 0) return -1;
    // one spare entry so that a count of 0 still gives a block to free
    SPOT** list = static_cast<SPOT**>(kx_alloc_msg((long(count) + 1) * long(sizeof(SPOT*))));
    if (!list) return -1;
    int filled = 0;
    SPOT* head = nullptr;
    void* cursor = nullptr;
    while (spb_next_bin(bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s && filled < count; s = s->next)
            list[filled++] = s;
    std::stable_sort(list, list + filled,
                     [](SPOT* const& a, SPOT* const& b) { return zo_report_compare(&a, &b) < 0; });
    *array = list;
    return filled;
}
