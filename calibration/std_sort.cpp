// std_sort.cpp - editing standards lists, the clean step and the monotonic
// check.
//
// Every reader of rows or links cleans a dirty list first, so the clean step
// runs after each edit: two sorts, linear passes for the row numbers and the
// lane chains, a scan per marker for the value links, and for each missing
// row of a lane one estimate from the nearest-marker searches (the costly
// part on gels with many sample lanes). The row tables are sized to the
// list, never fixed. The sorts are stable, so markers that compare equal
// keep the order they had and one list always cleans to one order.
//
// Links are pointers into the marker array: anything that moves the array
// or its markers forgets them, and only the clean step builds them.

#include "calibration/std_sort.h"

#include "calibration/std_find.h"
#include "calibration/std_int.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// s_clean_nesting: the clean passes running now, over all lists (GUI thread
// only).
int s_clean_nesting = 0;
void (*s_clean_hook)(STDLIST* list) = nullptr;

// clear_links: forgets the four links of count markers.
void clear_links(MARKER* markers, int count) {
    for (int i = 0; i < count; i++)
        markers[i].next_val = markers[i].next_y = markers[i].prev_val = markers[i].prev_y = nullptr;
}

// value_key: floor(v x 100000 + 0.5) in 64 bits, held inside the range so
// that the conversion is defined; NaN above everything.
int64_t value_key(double v) {
    if (std::isnan(v)) return INT64_MAX;
    double k = std::floor(v * 100000.0 + 0.5);
    if (k >= 9.0e18) return INT64_MAX - 1;
    if (k <= -9.0e18) return INT64_MIN;
    return (int64_t)k;
}

// cmp_double: three-way order of two doubles with NaN last.
int cmp_double(double a, double b) {
    bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// sort_markers: a stable sort of the list's markers by cmp; links untouched.
void sort_markers(STDLIST* list, int (*cmp)(const void*, const void*)) {
    std::stable_sort(list->markers, list->markers + list->num_points,
                     [cmp](const MARKER& a, const MARKER& b) { return cmp(&a, &b) < 0; });
}

// shrink_if_sparse: the capacity rule of a list that lost markers: to a
// quarter while above the first capacity and fewer than a quarter are in
// use. A failed move keeps the larger array.
void shrink_if_sparse(STDLIST* list, const char* caller) {
    int capacity = list->capacity;
    while (capacity > STD_LIST_CAPACITY && list->num_points < capacity / 4)
        capacity /= 4;
    if (capacity == list->capacity) return;
    MARKER* moved = (MARKER*)ndcore_realloc(list->markers, (long)capacity * (long)sizeof(MARKER));
    if (!moved) {
        SLOG(caller, SLOG_WARNING, "can't shrink to %d MARKERs, kept %d", capacity, list->capacity);
        return;
    }
    list->markers = moved;
    list->capacity = capacity;
    clear_links(moved, list->num_points); // they named slots of the old block
}

// sign_of: -1, 0 or 1 (0 for NaN).
int sign_of(double v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// walk_monotonic: walks the consecutive markers of one lane (lane 0 is a
// lane here) in the list's lane and y order; *direction is the sign of
// value change against y change that every pair must show (0: not fixed
// yet, fixed by the first pair that has one). 1 when a pair breaks it: two
// equal values, or a pair against the fixed direction or at one y.
int walk_monotonic(const STDLIST* list, int* direction) {
    for (int i = 1; i < list->num_points; i++) {
        const MARKER& p = list->markers[i - 1];
        const MARKER& m = list->markers[i];
        if (p.lane_num != m.lane_num) continue;
        if (m.value == p.value) return 1;
        int s = sign_of((m.value - p.value) * (m.y - p.y));
        if (*direction == 0) {
            *direction = s;
        } else if (s != *direction) {
            return 1;
        }
    }
    return 0;
}

// merge_active: std_set_marker of every active marker of from into into.
// 1; 0 when one could not be added.
int merge_active(STDLIST* into, const STDLIST* from) {
    for (int i = 0; i < from->num_points; i++) {
        if (!(from->markers[i].flags & MARKER_ACTIVE)) continue;
        MARKER m = from->markers[i];
        if (!std_set_marker(into, &m)) return 0;
    }
    return 1;
}

} // namespace

int std_set_marker(STDLIST* list, MARKER* marker) {
    SLOG("std_set_marker", SLOG_ENTRY, "list %p, marker %p", (void*)list, (void*)marker);
    if (!list || !marker || !list->markers) {
        SLOG("std_set_marker", SLOG_EXIT, "BIG TROUBLE: NULL list, marker or array, 0");
        return 0;
    }
    int found = -1;
    if (marker->lane_num != 0) {
        for (int i = 0; i < list->num_points; i++)
            if (list->markers[i].lane_num == marker->lane_num &&
                list->markers[i].value == marker->value)
                found = i;
    }
    if (found < 0) {
        int added = std_add_marker(list, marker);
        SLOG("std_set_marker", SLOG_EXIT, "appended, %d", added);
        return added;
    }
    MARKER& m = list->markers[found];
    if (m.flags & MARKER_ASSIGNED) marker->flags |= MARKER_ASSIGNED;
    m.x = marker->x;
    m.y = marker->y;
    m.ix = marker->ix;
    m.iy = marker->iy;
    m.flags = marker->flags;
    list->clean = 0;
    SLOG("std_set_marker", SLOG_EXIT, "updated %d, 1", found);
    return 1;
}

int std_get_marker(const STDLIST* list, int i, MARKER* out) {
    if (!list || !out || !list->markers || i < 0 || i >= list->num_points) return 0;
    *out = list->markers[i];
    return 1;
}

int std_del_marker(STDLIST* list, int i) {
    SLOG("std_del_marker", SLOG_ENTRY, "list %p, %d", (void*)list, i);
    if (!list || !list->markers || i < 0 || i >= list->num_points) {
        SLOG("std_del_marker", SLOG_EXIT, "no list or index out of range, 0");
        return 0;
    }
    int last = list->num_points - 1;
    if (i < last)
        std::memmove(list->markers + i, list->markers + i + 1, (size_t)(last - i) * sizeof(MARKER));
    std::memset(list->markers + last, 0, sizeof(MARKER));
    list->num_points = last;
    clear_links(list->markers, last); // the markers after i moved
    shrink_if_sparse(list, "std_del_marker");
    list->clean = 0;
    SLOG("std_del_marker", SLOG_EXIT, "%d left, capacity %d, 1", list->num_points, list->capacity);
    return 1;
}

void std_clear_marker(MARKER* marker) {
    if (marker) std::memset(marker, 0, sizeof(MARKER));
}

int std_del_selected(STDLIST* list) {
    SLOG("std_del_selected", SLOG_ENTRY, "%p", (void*)list);
    if (!list || !list->markers) {
        SLOG("std_del_selected", SLOG_EXIT, "no list, 0");
        return 0;
    }
    // a selected marker is dropped with the inactive ones; deleting them one
    // by one would end with the same markers, order and capacity
    int count = 0;
    for (int i = 0; i < list->num_points; i++) {
        if (!(list->markers[i].flags & MARKER_SELECTED)) continue;
        list->markers[i].flags &= ~(uint32_t)MARKER_ACTIVE;
        count++;
    }
    list->clean = 0;
    std_purge_inactive(list);
    SLOG("std_del_selected", SLOG_EXIT, "%d", count);
    return count;
}

int std_cmp_value(const void* a, const void* b) {
    const MARKER* ma = (const MARKER*)a;
    const MARKER* mb = (const MARKER*)b;
    int64_t ka = value_key(ma->value), kb = value_key(mb->value);
    if (ka != kb) return ka < kb ? -1 : 1;
    return cmp_double(ma->value, mb->value);
}

int std_cmp_lane_y(const void* a, const void* b) {
    const MARKER* ma = (const MARKER*)a;
    const MARKER* mb = (const MARKER*)b;
    if (ma->lane_num != mb->lane_num) return ma->lane_num < mb->lane_num ? -1 : 1;
    int c = cmp_double(std::trunc(ma->y), std::trunc(mb->y));
    return c != 0 ? c : cmp_double(ma->y, mb->y);
}

void std_sort_list(STDLIST* list, int (*cmp)(const void*, const void*)) {
    if (!list || !list->markers || !cmp) return;
    sort_markers(list, cmp);
    clear_links(list->markers, list->num_points);
    list->clean = 0;
}

int std_clean(STDLIST* list) {
    if (!list) return 0;
    if (list->clean) return 1;
    int r = std_clean_sort(list);
    if (r && !list->clean) r = std_clean_sort(list); // fillers were appended
    return r;
}

int std_clean_sort(STDLIST* list) {
    SLOG("std_clean_sort", SLOG_ENTRY, "%p", (void*)list);
    if (!list || !list->markers) {
        SLOG("std_clean_sort", SLOG_EXIT, "BIG TROUBLE: NULL list or array, 0");
        return 0;
    }
    s_clean_nesting++;
    if (list->clean) {
        s_clean_nesting--;
        SLOG("std_clean_sort", SLOG_EXIT, "clean already, 1");
        return 1;
    }
    if (s_clean_nesting > 2) {
        s_clean_nesting--;
        SLOG("std_clean_sort", SLOG_EXIT, "BIG TROUBLE: nested too deep, 0");
        return 0;
    }
    // clean from here on, so the searches below do not start another pass
    list->clean = 1;
    if (s_clean_hook) s_clean_hook(list);
    MARKER* m = list->markers;
    int n = list->num_points;
    clear_links(m, n);

    // rows: the distinct values, in increasing order
    sort_markers(list, std_cmp_value);
    std::vector<double> rows;
    rows.reserve((size_t)n);
    for (int i = 0; i < n; i++) {
        if (i == 0 || m[i].value != m[i - 1].value) rows.push_back(m[i].value);
        m[i].row_num = (int)rows.size() - 1;
    }

    // each lane's chain in y order
    sort_markers(list, std_cmp_lane_y);
    MARKER* prev = nullptr;
    for (int i = 0; i < n; i++) {
        if (m[i].lane_num == 0) continue;
        if (prev && prev->lane_num == m[i].lane_num) {
            prev->next_y = &m[i];
            m[i].prev_y = prev;
        }
        prev = &m[i];
    }

    std_link_values(list);
    list->num_rows = (int)rows.size();
    int filled = std_fill_missing_rows(list, rows.data(), (int)rows.size());
    s_clean_nesting--;
    SLOG("std_clean_sort", SLOG_EXIT, "%d rows, %d filled, 1", list->num_rows, filled);
    return 1;
}

void std_link_values(STDLIST* list) {
    if (!list || !list->markers) return;
    MARKER* m = list->markers;
    int n = list->num_points;
    for (int i = 0; i < n; i++) {
        m[i].next_val = nullptr;
        for (int j = i + 1; j < n; j++) {
            if (std::fabs(m[j].value - m[i].value) < 0.001) {
                m[i].next_val = &m[j];
                m[j].prev_val = &m[i];
                break;
            }
        }
    }
}

int std_fill_missing_rows(STDLIST* list, const double* row_values, int num_rows) {
    SLOG("std_fill_missing_rows", SLOG_ENTRY, "list %p, %d rows", (void*)list, num_rows);
    if (!list || !list->markers || !row_values || num_rows <= 0) {
        SLOG("std_fill_missing_rows", SLOG_EXIT, "nothing to fill, 0");
        return 0;
    }
    int capacity = 10;
    int count = 0;
    MARKER* fillers = (MARKER*)kx_alloc_msg((long)capacity * (long)sizeof(MARKER));
    if (!fillers) {
        SLOG("std_fill_missing_rows", SLOG_EXIT, "BIG TROUBLE: can't alloc fillers, 0");
        return 0;
    }
    int saved_extrap = list->extrap_method;
    list->extrap_method = 1;
    std::vector<char> present((size_t)num_rows);
    const MARKER* m = list->markers;
    int n = list->num_points;
    bool stopped = false;
    int i = 0;
    while (i < n && !stopped) {
        // one lane: its markers run together, markers of lane 0 aside
        if (m[i].lane_num == 0) {
            i++;
            continue;
        }
        int lane = m[i].lane_num;
        std::fill(present.begin(), present.end(), 0);
        bool assigned = false;
        int last = i;
        for (; i < n && (m[i].lane_num == lane || m[i].lane_num == 0); i++) {
            if (m[i].lane_num == 0) continue;
            last = i;
            if (m[i].flags & MARKER_ASSIGNED) assigned = true;
            int hint = m[i].row_num; // the row the pass just gave it, when that is this one
            if (hint >= 0 && hint < num_rows && m[i].value == row_values[hint]) {
                present[(size_t)hint] = 1;
                continue;
            }
            for (int r = 0; r < num_rows; r++)
                if (m[i].value == row_values[r]) present[(size_t)r] = 1;
        }
        double last_x = m[last].x;
        for (int r = 0; r < num_rows && !stopped; r++) {
            double v = row_values[r];
            // a value that is not a number is never equal to itself: it would be
            // missing again at every clean
            if (present[(size_t)r] || !std::isfinite(v)) continue;
            MARKER nearest{};
            if (std_find_nearest_markers(list, last_x, v, 1, lane, &nearest, 0, 1) != 1) {
                SLOG("std_fill_missing_rows", SLOG_WARNING,
                     "BIG TROUBLE: lane %d has no marker for %g, fill stopped", lane, v);
                stopped = true;
                break;
            }
            MARKER f{};
            f.x = nearest.x;
            f.value = v;
            f.lane_num = lane;
            if (assigned) {
                // a standards lane: the row where the nearest standard of that value lies
                double best = 0;
                int at = -1;
                for (int k = 0; k < n; k++) {
                    if (m[k].value != v) continue;
                    double d = std::fabs(m[k].x - f.x);
                    if (at < 0 || d < best) {
                        best = d;
                        at = k;
                    }
                }
                f.y = at >= 0 ? m[at].y : -STD_BIG_FLOAT;
                f.flags = MARKER_ACTIVE | MARKER_ASSIGNED;
            } else {
                f.y = std_find_missing_loc(list, f.x, v, lane);
                f.flags = 0;
            }
            if (count == capacity) {
                MARKER* grown =
                    (MARKER*)ndcore_realloc(fillers, (long)capacity * 2 * (long)sizeof(MARKER));
                if (!grown) {
                    SLOG("std_fill_missing_rows", SLOG_WARNING,
                         "BIG TROUBLE: can't grow fillers, fill stopped");
                    stopped = true;
                    break;
                }
                fillers = grown;
                capacity *= 2;
            }
            fillers[count++] = f;
        }
    }
    list->extrap_method = saved_extrap;
    int added = 0;
    if (!stopped) {
        for (int k = 0; k < count; k++) {
            if (!std_add_marker(list, &fillers[k])) {
                SLOG("std_fill_missing_rows", SLOG_WARNING, "BIG TROUBLE: can't append filler");
                break;
            }
            added++;
        }
    }
    kx_free(fillers);
    SLOG("std_fill_missing_rows", SLOG_EXIT, "%d appended", added);
    return added;
}

double std_find_missing_loc(STDLIST* list, double x, double v, int lane) {
    SLOG("std_find_missing_loc", SLOG_ENTRY, "list %p, x %g, v %g, lane %d", (void*)list, x, v,
         lane);
    if (!list || !list->markers || !std_clean(list)) {
        SLOG("std_find_missing_loc", SLOG_EXIT, "no list, -BIG");
        return -STD_BIG_FLOAT;
    }
    const double eq = 0.0001;
    const MARKER* marks = list->markers;
    int room = std::min(STD_NEAREST_MAX, std::max(list->num_points, 1));
    std::vector<int> near((size_t)room), all((size_t)room);

    // the lane's own marker of v, if it has one, must lie at x
    int own = std_find_nearest_indices(list, x, v, room, lane, near.data(), 0, 1);
    const MARKER* own_v = nullptr;
    bool own_right = false, own_left = false;
    for (int k = 0; k < own; k++) {
        const MARKER& m = marks[near[(size_t)k]];
        if (!(std::fabs(m.value - v) < eq)) continue;
        if (!own_v || std::fabs(m.x - x) < std::fabs(own_v->x - x)) own_v = &m;
        if (m.x >= x && m.x - x <= 0.1) own_right = true;
        if (m.x <= x && x - m.x <= 0.1) own_left = true;
    }
    if (own_v && !(own_right && own_left)) {
        SLOG("std_find_missing_loc", SLOG_EXIT, "lane holds %g away from x, -BIG", v);
        return -STD_BIG_FLOAT;
    }

    // where the assigned standards of v place it at x: nearest on the side of
    // lower lane numbers (S) and of higher ones (P)
    int total = std_find_nearest_indices(list, x, v, room, 0, all.data(), 0, 1);
    const MARKER *s = nullptr, *p = nullptr;
    for (int k = 0; k < total; k++) {
        const MARKER& m = marks[all[(size_t)k]];
        if (!(m.flags & MARKER_ASSIGNED) || !(std::fabs(m.value - v) < eq)) continue;
        double d = std::fabs(m.x - x);
        if (m.lane_num <= lane && (!s || d < std::fabs(s->x - x))) s = &m;
        if (m.lane_num >= lane && (!p || d < std::fabs(p->x - x))) p = &m;
    }
    double base;
    if (s && p) {
        base = std_linlog_interpolate(s->x, p->x, s->y, p->y, x, 3);
    } else if (s || p) {
        base = (s ? s : p)->y;
    } else {
        SLOG("std_find_missing_loc", SLOG_EXIT, "no assigned standard of %g, -BIG", v);
        return -STD_BIG_FLOAT;
    }

    // the lane's next larger (u) and next smaller (l) active standard
    const MARKER *u = nullptr, *l = nullptr;
    for (int k = 0; k < own; k++) {
        const MARKER& m = marks[near[(size_t)k]];
        if (!(m.flags & MARKER_ACTIVE)) continue;
        if (m.value > v + eq && (!u || m.value < u->value)) u = &m;
        if (m.value < v - eq && (!l || m.value > l->value)) l = &m;
    }
    // shift: how far the marker lies from where the assigned standards of its
    // value put it at x; the reference must not be negative
    auto shift_of = [x](const MARKER* k, double* reference, double* shift) -> bool {
        const MARKER *left = k, *right = k;
        if (!(k->flags & MARKER_ASSIGNED)) {
            left = k->prev_val;
            while (left && !(left->flags & MARKER_ASSIGNED))
                left = left->prev_val;
            right = k->next_val;
            while (right && !(right->flags & MARKER_ASSIGNED))
                right = right->next_val;
        }
        if (left && right) {
            *reference = std_linlog_interpolate(left->x, right->x, left->y, right->y, x, 3);
        } else if (left || right) {
            *reference = (left ? left : right)->y;
        } else {
            return false;
        }
        if (!(*reference >= 0)) return false;
        *shift = k->y - *reference;
        return true;
    };
    double up_ref = 0, up_shift = 0, low_ref = 0, low_shift = 0;
    bool has_up = u && shift_of(u, &up_ref, &up_shift);
    bool has_low = l && shift_of(l, &low_ref, &low_shift);
    double y;
    if (has_up && has_low) {
        y = base + std_linlog_interpolate(up_ref, low_ref, up_shift, low_shift, base, 3);
    } else if (has_low) {
        y = base + low_shift;
    } else if (has_up) {
        y = base + up_shift;
    } else {
        y = own_v ? own_v->y : base;
    }
    if (!std::isfinite(y)) y = -STD_BIG_FLOAT;
    SLOG("std_find_missing_loc", SLOG_EXIT, "%g", y);
    return y;
}

int std_check_monotonic(const STDLIST* a, const STDLIST* b, const MARKER* marker) {
    SLOG("std_check_monotonic", SLOG_ENTRY, "a %p, b %p, marker %p", (const void*)a, (const void*)b,
         (const void*)marker);
    STDLIST* temp = std_new_list();
    if (!temp) {
        SLOG("std_check_monotonic", SLOG_EXIT, "BIG TROUBLE: can't make a list, 0");
        return 0;
    }
    int result = 0;
    int direction = 0;
    if (a && a->markers) merge_active(temp, a);
    std_sort_list(temp, std_cmp_lane_y);
    if (walk_monotonic(temp, &direction)) result = 3;
    if (result == 0 && b && b->markers) {
        merge_active(temp, b);
        std_sort_list(temp, std_cmp_lane_y);
        direction = 0;
        if (walk_monotonic(temp, &direction)) result = 2;
    }
    if (result == 0 && marker) {
        MARKER m = *marker;
        std_set_marker(temp, &m);
        std_sort_list(temp, std_cmp_lane_y);
        if (walk_monotonic(temp, &direction)) result = 1;
    }
    std_free_list(temp);
    if (result == 0 && direction > 0) result = 4;
    SLOG("std_check_monotonic", SLOG_EXIT, "%d", result);
    return result;
}

void std_set_clean_hook(void (*hook)(STDLIST* list)) {
    s_clean_hook = hook;
}

void std_slgstd(const STDLIST* list) {
    if (!slog_wanted()) return;
    if (!list) {
        SlogME("std_slgstd", SLOG_DETAIL4, "NULL list");
        return;
    }
    SlogME("std_slgstd", SLOG_DETAIL4, "list %p %s, %d points of %d, %d rows, method %d used %d",
           (const void*)list, list->clean ? "clean" : "dirty", list->num_points, list->capacity,
           list->num_rows, list->int_method, list->int_method_used);
    if (!list->markers) return;
    const MARKER* base = list->markers;
    auto index = [base, list](const MARKER* p) -> long {
        if (!p || p < base || p >= base + list->num_points) return -1;
        return (long)(p - base);
    };
    for (int i = 0; i < list->num_points; i++) {
        const MARKER& m = base[i];
        SlogME("std_slgstd", SLOG_DETAIL4,
               "%4d: x %.3f y %.3f (%d, %d) value %.6f lane %d row %d flags %#x"
               " next_val %ld prev_val %ld next_y %ld prev_y %ld",
               i, m.x, m.y, m.ix, m.iy, m.value, m.lane_num, m.row_num, m.flags, index(m.next_val),
               index(m.prev_val), index(m.next_y), index(m.prev_y));
    }
}
