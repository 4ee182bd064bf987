// std_find.cpp - nearest-marker queries and the location of standard
// values at an image column.
//
// The curves ask std_rect_find_loc once per row for every point they
// evaluate, and the clean step asks the nearest-marker search several times
// per missing row, so both are plain walks of the marker array without an
// index. std_find_nearest_markers keeps up to 100 best candidates in fixed
// tables by insertion; a larger request ranks all candidates in one
// allocated table, which gives the same markers in the same order (nearest
// first, equal distances in list order).

#include "calibration/std_find.h"

#include "calibration/std_int.h"
#include "calibration/std_sort.h"
#include "core/kx_dbg.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"

#include <algorithm>
#include <cmath>

namespace {

// NEAREST_FIXED: the largest request served from the fixed tables.
constexpr int NEAREST_FIXED = 100;

// RANKED: a candidate of the nearest-marker search.
struct RANKED {
    double dist;
    int index;
};

// on_side: whether a marker at column mx is a candidate on side (-1 left of
// x, 1 right of x, 0 anywhere).
bool on_side(double mx, double x, int side) {
    if (side < 0) return mx < x;
    if (side > 0) return mx > x;
    return true;
}

// side_of: where a marker at column mx lies from x, as the slow search
// codes it: 0 within 0.1 of x, -1 right of x, 1 left of x.
int side_of(double mx, double x) {
    if (std::fabs(mx - x) <= 0.1) return 0;
    return mx > x ? -1 : 1;
}

// point_of_value: where value v lies on the line through k0 and k1: k0's
// point when it carries v exactly, else the inverse interpolation of both
// coordinates.
void point_of_value(const MARKER& k0, const MARKER& k1, double v, double* x, double* y) {
    if (k0.value == v) {
        *x = k0.x;
        *y = k0.y;
        return;
    }
    *y = std_inverse_linear(k0.y, k1.y, k0.value, k1.value, v);
    *x = std_inverse_linear(k0.x, k1.x, k0.value, k1.value, v);
}

} // namespace

int std_nearest_marker(STDLIST* list, double x, double y) {
    if (!list || !list->markers || !std_clean(list)) return -1;
    int best = -1;
    double best_d = 999999999.99;
    for (int i = 0; i < list->num_points; i++) {
        double dx = x - list->markers[i].x, dy = y - list->markers[i].y;
        double d = std::sqrt(dx * dx + dy * dy);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

int std_nearest_marker_int(STDLIST* list, int x, int y) {
    if (!list || !list->markers || !std_clean(list)) return -1;
    int best = -1;
    double best_d = 999999999.99;
    for (int i = 0; i < list->num_points; i++) {
        double dx = (double)x - list->markers[i].ix, dy = (double)y - list->markers[i].iy;
        double d = std::sqrt(dx * dx + dy * dy);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

int std_nearest_active(const STDLIST* list, double x, double y, double limit) {
    if (!list || !list->markers) return -1;
    int best = -1;
    double best_d = 0;
    for (int i = 0; i < list->num_points; i++) {
        const MARKER& m = list->markers[i];
        if (!(m.flags & MARKER_ACTIVE)) continue;
        double dx = x - m.x, dy = y - m.y;
        double d = std::sqrt(dx * dx + dy * dy);
        if (best < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    if (best >= 0 && !(best_d < limit)) return -1;
    return best;
}

int std_find_nearest_indices(STDLIST* list, double x, double c, int n, int lane, int* out, int side,
                             int by_value) {
    SLOG("std_find_nearest_markers", SLOG_ENTRY, "list %p, x %g, c %g, n %d, lane %d, side %d",
         (void*)list, x, c, n, lane, side);
    if (!list || !list->markers || !out || n <= 0 || !std_clean(list)) {
        SLOG("std_find_nearest_markers", SLOG_EXIT, "no list, room or clean list, 0");
        return 0;
    }
    n = std::min(n, STD_NEAREST_MAX);
    const MARKER* m = list->markers;
    auto distance = [&](const MARKER& k) {
        double coordinate = by_value == 1 ? k.value : k.y;
        if (lane != 0) return std::fabs(c - coordinate);
        double dx = x - k.x, dc = c - coordinate;
        return std::sqrt(dx * dx + dc * dc);
    };
    auto candidate = [&](const MARKER& k) {
        return (lane == 0 || k.lane_num == lane) && on_side(k.x, x, side);
    };

    int count = 0;
    if (n <= NEAREST_FIXED) {
        // the n best so far, kept sorted; an equal distance goes after its equals
        RANKED best[NEAREST_FIXED];
        for (int i = 0; i < list->num_points; i++) {
            if (!candidate(m[i])) continue;
            double d = distance(m[i]);
            if (std::isnan(d) || (count == n && !(d < best[count - 1].dist))) continue;
            int at = (int)(std::upper_bound(best, best + count, d,
                                            [](double v, const RANKED& r) { return v < r.dist; }) -
                           best);
            int end = count < n ? count : n - 1;
            for (int k = end; k > at; k--)
                best[k] = best[k - 1];
            best[at] = RANKED{d, i};
            if (count < n) count++;
        }
        for (int k = 0; k < count; k++)
            out[k] = best[k].index;
    } else {
        RANKED* all =
            (RANKED*)kx_alloc_msg((long)std::max(list->num_points, 1) * (long)sizeof(RANKED));
        if (!all) {
            kx_dbg("std_find_nearest_markers", "dist");
            SLOG("std_find_nearest_markers", SLOG_EXIT, "can't alloc work table, 0");
            return 0;
        }
        int found = 0;
        for (int i = 0; i < list->num_points; i++) {
            if (!candidate(m[i])) continue;
            double d = distance(m[i]);
            if (!std::isnan(d)) all[found++] = RANKED{d, i};
        }
        count = std::min(found, n);
        std::partial_sort(all, all + count, all + found, [](const RANKED& a, const RANKED& b) {
            return a.dist < b.dist || (a.dist == b.dist && a.index < b.index);
        });
        for (int k = 0; k < count; k++)
            out[k] = all[k].index;
        kx_free(all);
    }
    SLOG("std_find_nearest_markers", SLOG_EXIT, "%d", count);
    return count;
}

int std_find_nearest_markers(STDLIST* list, double x, double c, int n, int lane, MARKER* out,
                             int side, int by_value) {
    if (!out || n <= 0) return 0;
    n = std::min(n, STD_NEAREST_MAX);
    int fixed[NEAREST_FIXED];
    int* index = fixed;
    if (n > NEAREST_FIXED) {
        index = (int*)kx_alloc_msg((long)n * (long)sizeof(int));
        if (!index) {
            kx_dbg("std_find_nearest_markers", "ind");
            return 0;
        }
    }
    int count = std_find_nearest_indices(list, x, c, n, lane, index, side, by_value);
    for (int k = 0; k < count; k++)
        out[k] = list->markers[index[k]];
    if (index != fixed) kx_free(index);
    return count;
}

int std_closest_lane_marker(STDLIST* list, double x, double c, int exclude_lane, int side) {
    (void)c;
    if (!list || !list->markers || !std_clean(list)) return -1;
    const MARKER* m = list->markers;
    int n = list->num_points;
    int best = -1;
    double best_d = 0;
    for (int i = 0; i < n; i++) {
        int lane = m[i].lane_num;
        if (lane == 0 || lane == exclude_lane || !on_side(m[i].x, x, side)) continue;
        // a standards lane holds two markers at least: in lane order one is beside it
        bool pair =
            (i > 0 && m[i - 1].lane_num == lane) || (i + 1 < n && m[i + 1].lane_num == lane);
        if (!pair) continue;
        double d = std::fabs(m[i].x - x);
        if (best < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

int std_find_lane_number(STDLIST* list, double x, double v) {
    SLOG("std_find_lane_number", SLOG_ENTRY, "list %p, x %g, v %g", (void*)list, x, v);
    if (!list || !list->markers || !std_clean(list)) {
        SLOG("std_find_lane_number", SLOG_EXIT, "no list, -1");
        return -1;
    }
    const MARKER* m = list->markers;
    int n = list->num_points;
    // the direction of the values along a lane, from its first two markers
    int direction = -1;
    for (int i = 0; i + 1 < n; i++) {
        if (m[i].lane_num == m[i + 1].lane_num) {
            direction = m[i + 1].value > m[i].value ? 1 : -1;
            break;
        }
    }
    int best_lane = -1;
    double best_d = 0;
    bool competed = false;
    auto compete = [&](double d, int lane) {
        if (std::isnan(d)) return;
        if (!competed || d < best_d) {
            best_d = d;
            best_lane = lane;
            competed = true;
        }
    };
    int pairs = 0; // bracketing pairs of the current lane
    for (int i = 0; i < n; i++) {
        if (i + 1 < n && m[i + 1].lane_num == m[i].lane_num) {
            double a = m[i].value, b = m[i + 1].value;
            if ((a <= v && v <= b) || (b <= v && v <= a)) {
                pairs++;
                double at = std_linlog_interpolate(a, b, m[i].x, m[i + 1].x, v, list->int_method);
                compete(std::fabs(at - x), m[i].lane_num);
            }
            continue;
        }
        // the last marker of its lane
        bool past = direction > 0 ? v > m[i].value : v < m[i].value;
        if (past || pairs == 0) compete(std::fabs(m[i].x - x), m[i].lane_num);
        pairs = 0;
    }
    if (!competed) {
        MARKER nearest;
        if (std_find_nearest_markers(list, x, v, 1, 0, &nearest, 0, 1) == 1)
            best_lane = nearest.lane_num;
    }
    SLOG("std_find_lane_number", SLOG_EXIT, "%d", best_lane);
    return best_lane;
}

double std_rect_fastfind_loc(STDLIST* list, double x, double v, int lane, int* one_sided) {
    if (one_sided) *one_sided = 0;
    if (!list || !list->markers) return -STD_BIG_FLOAT;
    if (lane <= 0) lane = std_find_lane_number(list, x, v);
    const MARKER* m = list->markers;
    const MARKER *left = nullptr, *left2 = nullptr, *right = nullptr, *right2 = nullptr;
    for (int i = 0; i < list->num_points; i++) {
        if (!(std::fabs(m[i].value - v) < 0.0001)) continue;
        if (m[i].lane_num == lane) return m[i].y;
        if (m[i].x <= x && (!left || x - m[i].x < x - left->x)) {
            left2 = left;
            left = &m[i];
        }
        if (m[i].x >= x) {
            if (!right || m[i].x - x < right->x - x) {
                right = &m[i];
            } else if (!right2) {
                right2 = &m[i];
            }
        }
    }
    if (left && right) return std_linlog_interpolate(right->x, left->x, right->y, left->y, x, 3);
    if (left) {
        if (left2) return std_linlog_interpolate(left2->x, left->x, left2->y, left->y, x, 3);
        if (one_sided) *one_sided = 1;
        return -STD_BIG_FLOAT;
    }
    if (right) {
        if (right2) return std_linlog_interpolate(right->x, right2->x, right->y, right2->y, x, 3);
        if (one_sided) *one_sided = 1;
        return -STD_BIG_FLOAT;
    }
    return -STD_BIG_FLOAT;
}

double std_rect_find_loc(STDLIST* list, double x, double v, int lane) {
    SLOG("std_rect_find_loc", SLOG_ENTRY, "list %p, x %g, v %g, lane %d", (void*)list, x, v, lane);
    if (!list || !list->markers) {
        SLOG("std_rect_find_loc", SLOG_EXIT, "no list, 0.0");
        return 0.0;
    }
    if (!std_clean(list)) {
        SLOG("std_rect_find_loc", SLOG_EXIT, "BIG TROUBLE: list not clean, -BIG");
        return -STD_BIG_FLOAT;
    }
    int one_sided = 0;
    double y = std_rect_fastfind_loc(list, x, v, lane, &one_sided);
    if (y != -STD_BIG_FLOAT) {
        SLOG("std_rect_find_loc", SLOG_EXIT, "fast %g", y);
        return y;
    }

    // the standards lane nearest to x, and a second one on the other side
    const MARKER* m = list->markers;
    int mi = std_closest_lane_marker(list, x, v, 0, 0);
    if (mi < 0) {
        SLOG("std_rect_find_loc", SLOG_EXIT, "no standards lane, 0.0");
        return 0.0;
    }
    int m_side = side_of(m[mi].x, x);
    int ni = std_closest_lane_marker(list, x, v, m[mi].lane_num, m_side);
    if (ni < 0) ni = std_closest_lane_marker(list, x, v, m[mi].lane_num, 0);
    if (ni < 0) ni = mi;
    int n_side = side_of(m[ni].x, x);
    MARKER m_copy = m[mi], n_copy = m[ni];

    // the first point: from the markers on the side away from the nearest
    // lane, or from that lane itself
    MARKER k[3];
    int found = 0;
    if (n_side == m_side) found = std_find_nearest_markers(list, x, v, 3, 0, k, n_side, 1);
    if (found < 2 || n_side != m_side)
        found = std_find_nearest_markers(list, x, v, 3, m_copy.lane_num, k, 0, 1);
    int method = list->int_method;
    bool has_curve = (method >= 0 && method <= 4) || method == 7 || method == 8;
    if (!has_curve || found < 2) {
        SLOG("std_rect_find_loc", SLOG_EXIT, "method %d or %d markers, -BIG", method, found);
        return -STD_BIG_FLOAT;
    }
    double x1, y1;
    point_of_value(k[0], k[1], v, &x1, &y1);
    if (ni == mi) {
        SLOG("std_rect_find_loc", SLOG_EXIT, "one lane %g", y1);
        return y1;
    }
    MARKER w[3];
    if (std_find_nearest_markers(list, x, v, 3, n_copy.lane_num, w, 0, 1) < 2) {
        SLOG("std_rect_find_loc", SLOG_EXIT, "second lane short, %g", y1);
        return y1;
    }
    double x2, y2;
    point_of_value(w[0], w[1], v, &x2, &y2);
    if (y2 <= -STD_BIG_FLOAT) {
        SLOG("std_rect_find_loc", SLOG_EXIT, "second point unknown, %g", y1);
        return y1;
    }
    y = std_linlog_interpolate(x1, x2, y1, y2, x, 3);
    SLOG("std_rect_find_loc", SLOG_EXIT, "slow %g", y);
    return y;
}

double std_inverse_linear(double pa, double pb, double va, double vb, double v) {
    if (std::fabs(va - vb) <= 0.00001) return (pa + pb) / 2;
    return pa - (pa - pb) * (va - v) / (va - vb);
}
