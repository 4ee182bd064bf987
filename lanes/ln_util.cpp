// ln_util.cpp - geometric queries on lanes and bands.
//
// These run on every click in 1-D mode and inside band finding, over lane
// sets of a few hundred lanes and lists of a few thousand bands: plain walks
// of the lists, no index. Interpolations are done in double and rounded with
// floor(v + 0.5), so the same row always gives the same column.

#include "lanes/ln_util.h"

#include "calibration/std_find.h"
#include "calibration/std_int.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// seg_x: the x of the segment (x1, y1)-(x2, y2) at row y, rounded; x1 for a
// segment with no change in y.
int seg_x(int y, int x1, int y1, int x2, int y2) {
    // Returning here also keeps the division below from dividing by zero.
    if (y2 == y1) return x1;
    // The products are formed in double, so the fraction survives until the rounding. From (10, 0)
    // to (20, 4), row 1 gives 10 + 10 * 1 / 4 = 12.5, which becomes 13. Because floor is used
    // rather than a plain cast, halves go up for negative columns too: -2.5 gives -2.
    double x = x1 + (double)(x2 - x1) * (double)(y - y1) / (double)(y2 - y1);
    return (int)std::floor(x + 0.5);
}

} // namespace

int ln_center_x(int y, const LANE* lane) {
    SLOG("ln_center_x", SLOG_ENTRY, "y %d, lane %p", y, (const void*)lane);
    if (!lane || lane->num_center_points < 1 || !lane->center_coords) {
        SLOG("ln_center_x", SLOG_EXIT, "no lane or centre points, -1");
        return -1;
    }
    const LN_POINT* p = lane->center_coords;
    int n = lane->num_center_points, x;
    // Rows beyond either end are clamped to the end point. A lane with a single point is always
    // answered by one of these two tests, so the interpolation below can rely on at least two
    // points.
    if (y <= p[0].y) {
        x = p[0].x;
    } else if (y >= p[n - 1].y) {
        x = p[n - 1].x;
    } else {
        int i = 1;
        // Stopping at n - 1 keeps i a valid lower end with i - 1 as its upper end. The search
        // relies on the points being ordered by increasing y.
        while (i < n - 1 && p[i].y < y)
            i++;
        x = seg_x(y, p[i - 1].x, p[i - 1].y, p[i].x, p[i].y);
    }
    // The widths may differ, so the middle of the span need not be the polyline itself. With x
    // 100, left 10 and right 15 the span is 90 to 115 and the result is 25 / 2 + 100 - 10 = 102,
    // the half being dropped by the integer division.
    int r = (lane->left_width + lane->right_width) / 2 + x - lane->left_width;
    SLOG("ln_center_x", SLOG_EXIT, "%d", r);
    return r;
}

int ln_center_index(int y, const LANE* lane) {
    SLOG("ln_center_index", SLOG_ENTRY, "y %d, lane %p", y, (const void*)lane);
    int r = -1;
    if (lane && lane->center_coords && lane->num_center_points >= 2) {
        // Starting at 1 guarantees the caller a point i - 1 to pair with the result. A row above
        // the first point is not refused here and normally gives 1.
        for (int i = 1; i < lane->num_center_points; i++) {
            if (lane->center_coords[i].y >= y) {
                r = i;
                break;
            }
        }
    }
    SLOG("ln_center_index", SLOG_EXIT, "%d", r);
    return r;
}

int ln_xyinseg(int x, int y, int x1, int y1, int x2, int y2, int left, int right) {
    // A segment whose y decreases from its first to its second end can hold no row, because no y
    // passes both tests.
    if (y < y1 || y > y2) return 0;
    // Widened to 64 bits so that subtracting or adding a width near the int limits cannot
    // overflow.
    int64_t xc = seg_x(y, x1, y1, x2, y2);
    return (int64_t)x >= xc - left && (int64_t)x <= xc + right;
}

int ln_xyinlane(int x, int y, const LANE* lane) {
    if (!lane || !lane->center_coords || lane->num_center_points < 2) return 0;
    const LN_POINT* p = lane->center_coords;
    for (int i = 1; i < lane->num_center_points; i++) {
        // Unlike ln_center_x, nothing is extended past the first or last point. Both end rows of a
        // segment count, so a row shared by two segments is tried against each of them.
        if (ln_xyinseg(x, y, p[i - 1].x, p[i - 1].y, p[i].x, p[i].y, lane->left_width,
                       lane->right_width))
            return 1;
    }
    return 0;
}

int ln_lanes_at(int x, int y, LANE* head, LANE** first) {
    SLOG("ln_lanes_at", SLOG_ENTRY, "(%d, %d), head %p", x, y, (void*)head);
    if (first) *first = nullptr;
    if (!head) {
        SLOG("ln_lanes_at", SLOG_EXIT, "NULL head, -1");
        return -1;
    }
    int n = 0;
    // The head is only an anchor: the walk begins at its successor, and the head's own geometry is
    // never tested.
    for (LANE* lane = head->next_lane; lane; lane = lane->next_lane) {
        if (!ln_xyinlane(x, y, lane)) continue;
        if (n == 0 && first) *first = lane;
        n++;
    }
    SLOG("ln_lanes_at", SLOG_EXIT, "%d", n);
    return n;
}

int ln_fdinlane(SPOT* band_head, SPOT*** out, const LANE* lane, LANE* lane_head, SP_FILTER filter) {
    SLOG("ln_fdinlane", SLOG_ENTRY, "bands %p, lane %p, lanes %p", (void*)band_head,
         (const void*)lane, (void*)lane_head);
    if (!lane || !out) {
        SLOG("ln_fdinlane", SLOG_EXIT, "NULL lane or out, -1");
        return -1;
    }
    *out = nullptr;
    std::vector<SPOT*> found;
    for (SPOT* s = band_head ? band_head->next : nullptr; s; s = s->next) {
        if (!ln_xyinlane(s->x, s->y, lane)) continue;
        if (filter && !filter(s)) continue;
        // Placed last because it walks the whole lane set for each band that is left. It drops
        // bands lying where lanes overlap, which would otherwise be reported for more than one
        // lane.
        if (lane_head && ln_lanes_at(s->x, s->y, lane_head, nullptr) != 1) continue;
        found.push_back(s);
    }
    if (found.empty()) {
        SLOG("ln_fdinlane", SLOG_EXIT, "no band, 0");
        return 0;
    }
    // sp_nearest_in_lane depends on this order to end its scan early.
    std::stable_sort(found.begin(), found.end(),
                     [](const SPOT* a, const SPOT* b) { return a->y < b->y; });
    SPOT** array = (SPOT**)kx_alloc_msg((long)(found.size() * sizeof(SPOT*)));
    if (!array) {
        SLOG("ln_fdinlane", SLOG_EXIT, "can't alloc %zu pointers, 0", found.size());
        return 0;
    }
    std::copy(found.begin(), found.end(), array);
    *out = array;
    SLOG("ln_fdinlane", SLOG_EXIT, "%zu", found.size());
    return (int)found.size();
}

SPOT* sp_nearest_in_lane(const LANE* lane, int y, int limit, SPOT* band_head) {
    SLOG("sp_nearest_in_lane", SLOG_ENTRY, "lane %p, y %d, limit %d", (const void*)lane, y, limit);
    SPOT** bands = nullptr;
    // A null lane gives -1 here, so the loop below does not run and the result stays null.
    int n = ln_fdinlane(band_head, &bands, lane, nullptr, nullptr);
    SPOT* best = nullptr;
    int64_t best_d = 0;
    for (int i = 0; i < n; i++) {
        // For row 12 and bands at 10, 14 and 20 the distances are 2, 2 and 8: the band at 10 is
        // kept, the tie at 14 neither replaces it nor stops the scan, and 20 ends it.
        int64_t d = std::llabs((int64_t)bands[i]->y - y);
        if (!best || d < best_d) {
            best = bands[i];
            best_d = d;
        } else if (d > best_d) {
            break; // rows only grow from here
        }
    }
    kx_free(bands);
    if (best && limit >= 0 && best_d > limit) best = nullptr;
    SLOG("sp_nearest_in_lane", SLOG_EXIT, "%p, distance %lld", (void*)best, (long long)best_d);
    return best;
}

void ln_std_band(const LANE* lane, int* x, int* y, int limit, int* found, STDLIST* list,
                 SPOT* band_head) {
    SLOG("ln_std_band", SLOG_ENTRY, "lane %p, limit %d, list %p", (const void*)lane, limit,
         (void*)list);
    int bx = -1, by = -1, ok = 0;
    if (lane && list && list->markers && list->num_points > 0) {
        // the first marker as the caller made the list, before a search cleans it
        double first_y = list->markers[0].y, value = list->markers[0].value;
        double r = std::floor(first_y + 0.5);
        // Clamped while still a double, since converting a value outside the int range is
        // undefined.
        int row0 = r > INT32_MAX ? INT32_MAX : (r < INT32_MIN ? INT32_MIN : (int)r);
        int xc = ln_center_x(row0, lane);
        MARKER left{}, right{};
        int nl = std_find_nearest_markers(list, xc, value, 1, 0, &left, -1, 1);
        int nr = std_find_nearest_markers(list, xc, value, 1, 0, &right, 1, 1);
        double row = 0;
        bool placed = true;
        // When both sides are found but carry different values, none of the three cases applies
        // and no row is placed, the same as when neither side is found.
        if (nl == 1 && nr == 1 && left.value == right.value) {
            row = std_linlog_interpolate(left.x, right.x, left.y, right.y, xc, 3);
        } else if (nl == 1 && nr != 1) {
            row = left.y;
        } else if (nr == 1 && nl != 1) {
            row = right.y;
        } else {
            placed = false;
        }
        if (placed && std::isfinite(row) && row > -STD_BIG_FLOAT) {
            double rr = std::floor(row + 0.5);
            int ry = rr > INT32_MAX ? INT32_MAX : (rr < INT32_MIN ? INT32_MIN : (int)rr);
            SPOT* band = sp_nearest(xc, ry, limit, band_head, nullptr);
            if (band) {
                bx = band->x;
                by = band->y;
                ok = 1;
            }
        }
    }
    if (x) *x = bx;
    if (y) *y = by;
    if (found) *found = ok;
    SLOG("ln_std_band", SLOG_EXIT, "found %d at (%d, %d)", ok, bx, by);
}

int ln_set_spot_values(const LANE* lane, SPOT* spot) {
    SLOG("ln_set_spot_values", SLOG_ENTRY, "lane %p, spot %p", (const void*)lane, (void*)spot);
    if (!lane || !spot || !lane->center_coords || lane->num_center_points < 1 ||
        !lane->data_values || (lane->bckgrnd_type && !lane->baseline_values)) {
        SLOG("ln_set_spot_values", SLOG_EXIT, "BIG TROUBLE: missing lane, spot or profile, 0");
        return 0;
    }
    // Entry 0 of the profile belongs to the row of the first centre point: with that point at y
    // 40, a spot at y 55 reads entry 15.
    int64_t i = (int64_t)spot->y - lane->center_coords[0].y;
    if (i < 0 || i >= lane->num_data_values) {
        SLOG("ln_set_spot_values", SLOG_EXIT, "row %d outside the profile (index %lld of %d), 0",
             spot->y, (long long)i, lane->num_data_values);
        return 0;
    }
    spot->sig_dv = lane->data_values[i];
    spot->back_dv = lane->bckgrnd_type ? lane->baseline_values[i] : 0;
    // Keeps signal minus background from going negative: signal 120 over background 130 is stored
    // as 130 and 130, a difference of 0.
    if (spot->sig_dv < spot->back_dv) spot->sig_dv = spot->back_dv;
    SLOG("ln_set_spot_values", SLOG_EXIT, "sig_dv %d, back_dv %d", spot->sig_dv, spot->back_dv);
    return 1;
}
