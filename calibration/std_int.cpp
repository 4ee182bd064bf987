// std_int.cpp - standard curves: the value at an image point from the rows
// of a standards list, by the list's method, extrapolation and repeat
// snapping; the row queries and the value line.
//
// One curve evaluation builds two row tables, the value and the position of
// every row at the column asked (one std_rect_find_loc per row, which is
// where the time goes), sized to the list's rows, and then works on them
// alone. The Robust, Regression and User fits and the impure methods take
// the list itself and build what they need.
//
// Nothing here keeps state between calls; the list is cleaned when dirty
// (which reorders its markers) and is otherwise left as it is.

#include "calibration/std_int.h"

#include "calibration/std_find.h"
#include "calibration/std_rob.h"
#include "calibration/std_sort.h"
#include "calibration/std_user.h"
#include "core/sl_code.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double BIG = STD_BIG_FLOAT;

// finite_or_big: v, or -STD_BIG_FLOAT when v is not finite.
double finite_or_big(double v) {
    return std::isfinite(v) ? v : -BIG;
}

// row_tables: the value (as std_row_value gives it) and the position at
// column x of each of the clean list's rows.
void row_tables(STDLIST* list, double x, std::vector<double>& p, std::vector<double>& v) {
    int rows = list->num_rows > 0 ? list->num_rows : 0;
    v.assign((size_t)rows, 0.0);
    p.assign((size_t)rows, 0.0);
    // one pass: the first marker of each row gives its value
    std::vector<char> seen((size_t)rows, 0);
    for (int i = 0; i < list->num_points; i++) {
        const MARKER& m = list->markers[i];
        if (m.row_num < 0 || m.row_num >= rows || seen[(size_t)m.row_num]) continue;
        seen[(size_t)m.row_num] = 1;
        v[(size_t)m.row_num] = m.value == -BIG ? 0.0 : m.value;
    }
    for (int r = 0; r < rows; r++)
        p[(size_t)r] = finite_or_big(std_rect_find_loc(list, x, v[(size_t)r], 0));
}

// two_row_curve: Log, Linear or Exponential (method) at y through the two
// rows that bracket y, or the two chosen by the extrapolation beyond them;
// then the repeat snapping of the list.
double two_row_curve(const STDLIST* list, int method, const std::vector<double>& p,
                     const std::vector<double>& v, double y) {
    int rows = (int)p.size();
    if (rows < 2) return -BIG; // one row gives no curve
    int last = rows - 1;
    bool rising = p[0] < p[(size_t)last];
    bool before = rising ? y < p[0] : y > p[0];
    bool beyond = rising ? y > p[(size_t)last] : y < p[(size_t)last];
    int a, b;
    if (before || beyond) {
        if (list->extrap_method == STD_EXT_NONE) return -BIG;
        if (list->extrap_method == STD_EXT_LINE) {
            a = 0;
            b = last;
        } else if (before) {
            a = 0;
            b = 1;
        } else {
            a = last - 1;
            b = last;
        }
    } else {
        int hi, lo;
        std_bracket(p.data(), y, rows, &hi, &lo);
        // positions out of order (a row that could not be placed) leave y
        // without a row on one side: no curve there
        if (hi < 0 || lo < 0) return -BIG;
        a = lo;
        b = hi;
    }
    double r = a == b ? v[(size_t)a]
                      : std_linlog_interpolate(p[(size_t)a], p[(size_t)b], v[(size_t)a],
                                               v[(size_t)b], y, method);
    if (r != -BIG && list->use_repeats && list->repeat_length >= 1)
        r = std_repeat_snap(r, v[(size_t)a], v[(size_t)b], list->repeat_length);
    return r;
}

// line_at: the straight line through (x1, y1) and (x2, y2) at x.
double line_at(double x1, double y1, double x2, double y2, double x) {
    return std_linlog_interpolate(x1, x2, y1, y2, x, STD_LINEAR);
}

} // namespace

double std_rectangular_interp(STDLIST* list, double x, double y) {
    SLOG("std_rectangular_interp", SLOG_ENTRY, "list %p, x %g, y %g", (void*)list, x, y);
    if (!list || !list->markers || list->num_points < 2) {
        SLOG("std_rectangular_interp", SLOG_EXIT, "fewer than 2 markers, 0.0");
        return 0.0;
    }
    if (!list->clean && !std_clean(list)) {
        SLOG("std_rectangular_interp", SLOG_EXIT, "list cannot be cleaned, -BIG");
        return -BIG;
    }
    int method = list->int_method;
    list->int_method_used = method;
    double result = -BIG;
    switch (method) {
    case STD_RECIPROCAL:
    case STD_LOG:
    case STD_LINEAR:
    case STD_EXPONENTIAL: {
        std::vector<double> p, v;
        row_tables(list, x, p, v);
        int rows = (int)p.size();
        if (rows < 2) break;
        if (method != STD_RECIPROCAL) {
            result = two_row_curve(list, method, p, v, y);
            break;
        }
        int last = rows - 1;
        bool rising = p[0] < p[(size_t)last];
        bool outside =
            rising ? (y < p[0] || y > p[(size_t)last]) : (y > p[0] || y < p[(size_t)last]);
        if (rows == 2 || (outside && list->extrap_method != STD_EXT_NONE)) {
            // the hyperbola needs three rows around y: Linear stands in
            list->int_method_used = STD_LINEAR;
            result = two_row_curve(list, STD_LINEAR, p, v, y);
        } else if (!outside) {
            result = std_reciprocal_interp(p.data(), v.data(), y, rows);
        }
        break;
    }
    case STD_ROBUST:
        result = std_robust_interpolation(list, x, y);
        break;
    case STD_REGRESSION:
        result = std_regress_interpolation(list, x, y);
        break;
    case STD_USER:
        result = std_user_interp(list, x, y);
        break;
    case STD_IMPURE_NONE:
    case STD_IMPURE_MIDPNT:
    case STD_IMPURE_MIDPNT_EXT:
        result = std_impure(list, x, y, method != STD_IMPURE_NONE, method == STD_IMPURE_MIDPNT_EXT);
        break;
    default:
        break;
    }
    result = finite_or_big(result);
    SLOG("std_rectangular_interp", SLOG_EXIT, "method %d, used %d, %.6f", method,
         list->int_method_used, result);
    return result;
}

double std_linlog_interpolate(double x1, double x2, double y1, double y2, double x, int method) {
    bool on_log = method == STD_LOG && y1 > 0 && y2 > 0; // else the Log form runs linear
    bool on_exp = method == STD_EXPONENTIAL;
    if (on_log) {
        y1 = std::log(y1);
        y2 = std::log(y2);
    } else if (on_exp) {
        y1 = std::exp(y1);
        y2 = std::exp(y2);
    }
    double r = x1 == x2 ? (y1 + y2) / 2 : y1 - (y1 - y2) * (x1 - x) / (x1 - x2);
    if (on_log) {
        r = std::exp(r);
    } else if (on_exp) {
        if (!(r > 0)) return -BIG; // no logarithm of a value <= 0 (nor of a NaN)
        r = std::log(r);
    }
    return finite_or_big(r);
}

double std_repeat_snap(double value, double row_a, double row_b, int length) {
    double d = std::trunc(row_a), e = std::trunc(row_b);
    if (d > e) std::swap(d, e);
    // the grid is computed, not listed: its values stay exact below 2^53
    if (length < 1 || !std::isfinite(value) || !(std::fabs(d) <= 1e14 && std::fabs(e) <= 1e14))
        return value;
    long long span = (long long)(e - d);
    long long count = span / length + 10 * span + 1;
    double start = 6 * d - 5 * e;
    auto grid = [&](long long k) { return start + (double)k * length; };
    // the nearest grid values lie around (value - start) / length; scanning
    // them upwards with a strict test keeps the lower of two equally near
    double k_real = std::floor((value - start) / length);
    long long k0 = k_real < 0 ? 0 : k_real > (double)(count - 1) ? count - 1 : (long long)k_real;
    double best = grid(0), best_d2 = 9999999;
    for (long long k = std::max(0LL, k0 - 1); k <= std::min(count - 1, k0 + 2); k++) {
        double d2 = (grid(k) - value) * (grid(k) - value);
        if (d2 < best_d2) {
            best_d2 = d2;
            best = grid(k);
        }
    }
    return best;
}

double std_impure(const STDLIST* list, double x, double y, int midpoints, int extension) {
    (void)x;
    SLOG("std_impure", SLOG_ENTRY, "y %g, midpoints %d, extension %d", y, midpoints, extension);
    if (!list || !list->markers || list->num_points < 1) {
        SLOG("std_impure", SLOG_EXIT, "no markers, %.2f", STD_IMPURE_NO_VALUE);
        return STD_IMPURE_NO_VALUE;
    }
    // a copy is sorted: the list keeps its order and links for its readers
    std::vector<MARKER> s(list->markers, list->markers + list->num_points);
    std::stable_sort(s.begin(), s.end(),
                     [](const MARKER& a, const MARKER& b) { return std_cmp_y(&a, &b) < 0; });
    // from the lowest standard upwards: the pair A (lower) and B (upper) holding y
    for (size_t i = s.size() - 1; i > 0; i--) {
        const MARKER& A = s[i];
        const MARKER& B = s[i - 1];
        if (!(A.y >= y && y > B.y)) continue;
        double result;
        if (!midpoints) {
            result = A.y - y <= y - B.y ? A.value : B.value;
        } else {
            double mid_y = (A.y + B.y) / 2, mean = (A.value + B.value) / 2;
            if (y > mid_y)
                result = A.y - y <= y - mid_y ? A.value : mean;
            else
                result = y - B.y >= mid_y - y ? mean : B.value;
        }
        SLOG("std_impure", SLOG_EXIT, "between %g and %g, %g", B.y, A.y, result);
        return result;
    }
    const MARKER& top = s[0];
    double result = STD_IMPURE_NO_VALUE;
    if (y == top.y) {
        result = top.value;
    } else if (midpoints && extension && y < top.y) {
        // towards the image top the top value fades: full, half, none
        double o = top.y, t = o / 2;
        if (y > t)
            result = y - t >= o - y ? top.value : top.value / 2;
        else
            result = y >= t - y ? top.value / 2 : 0;
    }
    // below the lowest standard no standard answers, extension or not
    SLOG("std_impure", SLOG_EXIT, "outside the standards, %g", result);
    return result;
}

void std_bracket(const double* array, double a, int n, int* hi, int* lo) {
    int h = -1, l = -1;
    if (array && n > 0) {
        if (array[n - 1] > array[0]) {
            for (int i = 0; i < n; i++) {
                if (h < 0 && array[i] >= a) h = i;
                if (array[i] <= a) l = i;
            }
        } else {
            for (int i = 0; i < n; i++) {
                if (array[i] >= a) h = i;
                if (l < 0 && array[i] <= a) l = i;
            }
        }
    }
    if (hi) *hi = h;
    if (lo) *lo = l;
}

double std_reciprocal_fit3(double pa, double pb, double pc, double va, double vb, double vc,
                           double y) {
    bool monotonic = (va > vb && vb > vc) || (va < vb && vb < vc);
    if (monotonic) {
        if (pb == pa) return -BIG; // two rows at one position
        double R = ((va - vb) / (vb - vc)) * ((pc - pb) / (pb - pa));
        if (!(0.99999999 < R && R < 1.00000001)) {
            double t = (pc - pa * R) / (1 - R);
            // on the asymptote, within the rounding of t: no value there
            double near =
                1e-9 * std::max({1.0, std::fabs(pa), std::fabs(pb), std::fabs(pc), std::fabs(y)});
            if (std::fabs(pa - t) <= near || std::fabs(pb - t) <= near || std::fabs(y - t) <= near)
                return -BIG;
            double divisor = 1 / (pa - t) - 1 / (pb - t);
            if (divisor == 0) return -BIG;
            double k = (va - vb) / divisor;
            return finite_or_big(va - k / (pa - t) + k / (y - t));
        }
        // the three lie on one straight line: the mean below is that line
    }
    double sum =
        line_at(pa, va, pb, vb, y) + line_at(pa, va, pc, vc, y) + line_at(pb, vb, pc, vc, y);
    return finite_or_big(sum / 3);
}

double std_reciprocal_interp(const double* p, const double* v, double y, int n) {
    if (!p || !v || n < 3) return -BIG;
    int hi, lo;
    std_bracket(p, y, n, &hi, &lo);
    if (hi == lo && lo >= 0) return v[lo];
    bool failed = false;
    auto fit = [&](int a, int b, int c) {
        double r = std_reciprocal_fit3(p[a], p[b], p[c], v[a], v[b], v[c], y);
        if (r == -BIG) failed = true;
        return r;
    };
    double g = -BIG;
    bool rising = p[n - 1] > p[0];
    // no row on one side of y: the three rows at that end of the positions
    if (hi == -1) g = rising ? fit(n - 3, n - 2, n - 1) : fit(0, 1, 2);
    if (lo == -1) g = rising ? fit(0, 1, 2) : fit(n - 3, n - 2, n - 1);
    double h = 0, l = 0;
    bool have_h = false, have_l = false;
    if (0 < hi && hi < n - 1) {
        h = g = fit(hi + 1, hi, hi - 1);
        have_h = true;
    }
    if (0 < lo && lo < n - 1) {
        l = g = fit(lo - 1, lo, lo + 1);
        have_l = true;
    }
    if (failed) return -BIG;
    if (have_h && have_l && h != 0 && l != 0) return line_at(p[lo], l, p[hi], h, y);
    return g;
}

double std_row_value(STDLIST* list, int r) {
    if (!list || !list->markers) return 0.0;
    if (!list->clean) std_clean(list);
    for (int i = 0; i < list->num_points; i++) {
        const MARKER& m = list->markers[i];
        if (m.row_num == r) return m.value == -BIG ? 0.0 : m.value;
    }
    return 0.0;
}

int std_num_rows(STDLIST* list) {
    if (!list) return 0;
    if (!list->clean && list->markers) std_clean(list);
    return list->num_rows;
}

STDLIST* std_value_line(STDLIST* list, double v, int width, int reserved) {
    (void)reserved;
    SLOG("std_value_line", SLOG_ENTRY, "list %p, v %g, width %d", (void*)list, v, width);
    if (!list || !list->markers || width < 1) {
        SLOG("std_value_line", SLOG_EXIT, "no list or no width, NULL");
        return nullptr;
    }
    if (!list->clean) std_clean(list);
    STDLIST* line = std_new_list();
    if (!line) {
        SLOG("std_value_line", SLOG_EXIT, "no new list, NULL");
        return nullptr;
    }
    // each lane's marker nearest in value to v (the first on ties), lanes in
    // the order the list holds them
    std::vector<int> lanes, nearest;
    for (int i = 0; i < list->num_points; i++) {
        const MARKER& m = list->markers[i];
        if (m.lane_num == 0) continue;
        auto at = std::find(lanes.begin(), lanes.end(), m.lane_num);
        if (at == lanes.end()) {
            lanes.push_back(m.lane_num);
            nearest.push_back(i);
        } else {
            int& best = nearest[(size_t)(at - lanes.begin())];
            if (std::fabs(m.value - v) < std::fabs(list->markers[best].value - v)) best = i;
        }
    }
    bool ok = true;
    for (int index : nearest) {
        MARKER from = list->markers[index];
        MARKER point{};
        point.x = from.x;
        point.y = std_rect_find_loc(list, from.x, v, 0);
        point.value = v;
        point.lane_num = from.lane_num;
        point.flags = from.flags & ~(uint32_t)MARKER_ACTIVE;
        // active only where an active standard already stands on the line
        int n = std_nearest_marker(list, point.x, point.y);
        if (n >= 0) {
            const MARKER& m = list->markers[n];
            if ((m.flags & MARKER_ACTIVE) && std::fabs(m.x - point.x) <= 0.1 &&
                std::fabs(m.y - point.y) <= 0.1)
                point.flags |= MARKER_ACTIVE;
        }
        ok = ok && std_add_marker(line, &point);
    }
    for (int end = 0; end < (width == 1 ? 1 : 2); end++) {
        MARKER point{};
        point.x = end == 0 ? 0 : width - 1;
        point.y = std_rect_find_loc(list, point.x, v, 0);
        point.value = v;
        ok = ok && std_add_marker(line, &point);
    }
    if (!ok) {
        std_free_list(line);
        SLOG("std_value_line", SLOG_EXIT, "a point could not be added, NULL");
        return nullptr;
    }
    std::stable_sort(line->markers, line->markers + line->num_points,
                     [](const MARKER& a, const MARKER& b) { return std_cmp_x(&a, &b) < 0; });
    SLOG("std_value_line", SLOG_EXIT, "%d points", line->num_points);
    return line;
}

int std_cmp_x(const void* a, const void* b) {
    double xa = ((const MARKER*)a)->x, xb = ((const MARKER*)b)->x;
    return (xa > xb) - (xa < xb);
}

int std_cmp_y(const void* a, const void* b) {
    double ya = ((const MARKER*)a)->y, yb = ((const MARKER*)b)->y;
    return (ya > yb) - (ya < yb);
}
