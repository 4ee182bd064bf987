// tq_quant.cpp - 2-D spot quantification and statistics.
//
// Per spot: one window load (tq_win), 36 rays (tq_bnds), one fill of the
// outline into a grid of the window's size, and one pass over the filled
// pixels with the optical-density lookup. The Gaussian volume is a fixed
// 0.25-step grid over one quadrant of the spot's ellipse, so its work grows
// with the square of the spot's extents; the extents are capped at 2.5
// window sizes so that an edge value just below the peak cannot make it
// run for minutes. Its exponentials, one per grid point, are most of a
// spot's time; they depend on the extents only, so the grids of the two
// extents used last are kept (GUI thread only) and a spot with the same
// extents sums their products with its peak, in the same order and so to
// the same bits.

#include "spots/tq_quant.h"

#include "core/sl_code.h"
#include "spots/tq_bnds.h"
#include "spots/tq_win.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

constexpr double ELLIPSE_RATIO = 1.15; // below: a faint spot gets the ellipse
constexpr double ESTIMATE_RATIO = 1.2; // below: a hand-placed spot keeps 1 mm
constexpr int GAP_POINTS = 5;          // consecutive missing points that give the ellipse
constexpr double EXTENT_CAP = 2.5;     // extents at most this many window sizes
constexpr int GAUSS_SIGMAS = 3;

double od(const IMGINTINFO* lookup, int v) {
    return ih_lookup_val(lookup, (uint32_t)v);
}

// faint_ratio: OD(sig_dv) / OD(back_dv), a background OD of 0 counting as 1.
double faint_ratio(const SPOT* spot, const IMGINTINFO* lookup) {
    const double s = od(lookup, spot->sig_dv);
    double b = od(lookup, spot->back_dv);
    if (b == 0) b = 1;
    return s / b;
}

// missing: point i of the result is not set.
bool missing(const TQ_RESULT* r, int i) {
    return r->bnd_x[i] == -1 || r->bnd_y[i] == -1;
}

// clamp_offset: an offset as the byte keeps it.
int8_t clamp_offset(int v) {
    return (int8_t)(v < -127 || v > 126 ? TQ_OFFSET_OUTSIDE : v);
}

// extent: the Gaussian extent of a side of size s whose edge lies at e of
// a peak of raw height h: 2.5 s when the fall cannot be used, else
// 2.5 s / sqrt(-2 ln(e / h)).
double extent(double s, int e, int h, bool edge_at_or_above_peak) {
    if (edge_at_or_above_peak || e <= 0 || h <= 0) return 2.5 * s;
    return 2.5 * s / std::sqrt(-2 * std::log((double)e / h));
}

// gauss_walk: the 0.25-step grid of one quadrant of the ellipse of
// half-axes A (> 0) and B, k sigmas to each half-axis: for each row u, in
// order, row(exp(-t^2 / 2)) with t = u / (A / k); then, when the row's half
// width L is positive, inner(exp(-q^2 / 2)) for each column w below L with
// q = (w + 1 / 8) / (L / k), and last done(columns) with the columns given
// (0 for a row without any).
template <class Row, class Inner, class Done>
void gauss_walk(double A, double B, int k, Row&& row, Inner&& inner, Done&& done) {
    const double s1 = A / k;
    for (long i = 0;; i++) {
        const double u = i * 0.25;
        if (!(u < A)) break;
        const double t = u / s1;
        row(std::exp(-0.5 * (t * t)));
        const double L = B * std::sqrt(1 - (u * u) / (A * A));
        int32_t columns = 0;
        if (L > 0) {
            const double s2 = L / k;
            for (long j = 0;; j++) {
                const double w = j * 0.25;
                if (!(w < L)) break;
                const double q = (w + 0.125) / s2;
                inner(std::exp(-0.5 * (q * q)));
                columns++;
            }
        }
        done(columns);
    }
}

// GAUSS_TABLE: the exponentials of gauss_walk for one (a, b, k). They do
// not depend on the peak, and neighbouring spots often share their
// extents (2.5 x their size when the fall cannot be used), so the two
// tables used last are kept: a spot that finds its extents there costs
// multiplications and additions instead of one exponential per grid point.
struct GAUSS_TABLE {
    double a = 0, b = 0;
    int k = 0;
    bool valid = false;
    std::vector<double> outer;  // per row: exp(-t^2 / 2)
    std::vector<int32_t> count; // per row: its columns
    std::vector<double> inner;  // the rows' exp(-q^2 / 2), one after another
};
constexpr double GAUSS_TABLE_POINTS = 1 << 20; // larger grids are walked directly
GAUSS_TABLE s_gauss[2];
int s_gauss_last = 0; // the table used last

// gauss_table: the table of (a, b, k), made when neither kept table is
// it; null when its grid is too large to keep.
const GAUSS_TABLE* gauss_table(double a, double b, int k) {
    for (int n = 0; n < 2; n++) {
        const GAUSS_TABLE& t = s_gauss[n];
        if (t.valid && t.a == a && t.b == b && t.k == k) {
            s_gauss_last = n;
            return &t;
        }
    }
    const double A = a / 2, B = b / 2;
    if (!(4 * A + 1 <= GAUSS_TABLE_POINTS / (4 * std::max(B, 0.0) + 1))) return nullptr;
    s_gauss_last = 1 - s_gauss_last;
    GAUSS_TABLE& t = s_gauss[s_gauss_last];
    t.valid = false;
    t.outer.clear();
    t.count.clear();
    t.inner.clear();
    gauss_walk(
        A, B, k, [&](double e) { t.outer.push_back(e); }, [&](double g) { t.inner.push_back(g); },
        [&](int32_t n) { t.count.push_back(n); });
    t.a = a;
    t.b = b;
    t.k = k;
    t.valid = true;
    return &t;
}

} // namespace

void tq_mm_per_pixel(const IMG_INFO* info, double* mmpp_x, double* mmpp_y) {
    const double x = info ? info->x_resolution * std::pow(10.0, info->x_scale) : 0;
    const double y = info ? info->y_resolution * std::pow(10.0, info->y_scale) : 0;
    if (mmpp_x) *mmpp_x = x;
    if (mmpp_y) *mmpp_y = y;
}

int tq_quantify_spot(SPOT* spot, const IMG_INFO* info, IMG_CACHE* cache, const IMGINTINFO* lookup,
                     int estimate) {
    SLOG("tq_quantify_spot", SLOG_ENTRY, "spot %d at %d %d, estimate %d", spot ? spot->number : 0,
         spot ? spot->x : 0, spot ? spot->y : 0, estimate);
    if (!spot) return 0;
    QT_WINDOW* shared = nullptr;
    const int loaded = tq_spot_load(cache, &shared, spot, info);
    if (loaded != 0) {
        spot->qt_status = (int8_t)loaded;
        spot->flags |= SPOT_QT_FAILED;
        SLOG("tq_quantify_spot", SLOG_EXIT, "no window, %d, 0", loaded);
        return 0;
    }
    if (!tq_attach_result(spot, shared)) {
        spot->qt_status = (int8_t)TQ_NO_WINDOW;
        spot->flags |= SPOT_QT_FAILED;
        SLOG("tq_quantify_spot", SLOG_EXIT, "no result, %d, 0", TQ_NO_WINDOW);
        return 0;
    }
    double mmpp_x, mmpp_y;
    tq_mm_per_pixel(info, &mmpp_x, &mmpp_y);
    const int r = tq_bound_spot(spot, lookup, mmpp_x, mmpp_y, info, cache, estimate);
    SLOG("tq_quantify_spot", SLOG_EXIT, "%d", r);
    return r;
}

int tq_bound_spot(SPOT* spot, const IMGINTINFO* lookup, double mmpp_x, double mmpp_y,
                  const IMG_INFO* info, IMG_CACHE* cache, int estimate) {
    TQ_RESULT* r = spot ? (TQ_RESULT*)spot->result : nullptr;
    if (!r) {
        if (spot) spot->flags |= SPOT_QT_FAILED;
        return 0;
    }
    int gap_check = 0;
    if (faint_ratio(spot, lookup) < ELLIPSE_RATIO) {
        tq_ellipse_bounds(spot, r);
    } else {
        tq_FdBnds(spot, estimate);
        gap_check = 1;
    }
    if (estimate) return 1;
    if (!tq_quant_spot(spot, gap_check, lookup, mmpp_x, mmpp_y, info, cache)) {
        spot->flags |= SPOT_QT_FAILED;
        return 0;
    }
    return 1;
}

int tq_quant_spot(SPOT* spot, int gap_check, const IMGINTINFO* lookup, double mmpp_x, double mmpp_y,
                  const IMG_INFO* info, IMG_CACHE* cache) {
    if (!spot) return 0;
    TQ_RESULT* r = (TQ_RESULT*)spot->result;
    if (!r || !r->spot_win) {
        spot->left_ext = (int8_t)TQ_NO_GRID;
        return 0;
    }
    if (gap_check) tq_ckbnd(spot);
    RUN_TABLE runs;
    const int a = tq_area(spot, r->spot_win, &runs, info, cache);
    if (a != 1) {
        spot->left_ext = (int8_t)a;
        SLOG("tq_quant_spot", SLOG_DETAIL4, "spot %d: outline failed, %d", spot->number, a);
        return 0;
    }
    tq_stat(r->spot_win, &runs, spot, lookup, mmpp_x, mmpp_y);
    tq_check(spot, 2);
    return 1;
}

void tq_ellipse_bounds(const SPOT* spot, TQ_RESULT* r) {
    if (!spot || !r) return;
    const QT_WINDOW* w = r->spot_win;
    const int left = w ? w->cx - w->size / 2 : 0, top = w ? w->cy - w->size / 2 : 0;
    for (int i = 0; i < TQ_POINTS; i++) {
        const double a = 2 * M_PI * i / 36;
        r->bnd_x[i] = (int32_t)std::floor(std::cos(a) * spot->width / 2 + 0.5) + r->cx;
        r->bnd_y[i] = (int32_t)std::floor(std::sin(a) * spot->height / 2 + 0.5) + r->cy;
        r->img_bnd_x[i] = r->bnd_x[i] + left;
        r->img_bnd_y[i] = r->bnd_y[i] + top;
    }
}

int tq_ckbnd(SPOT* spot) {
    TQ_RESULT* r = spot ? (TQ_RESULT*)spot->result : nullptr;
    if (!r) return 0;
    int run = 0;
    for (int i = 0; i < TQ_POINTS; i++) {
        run = missing(r, i) ? run + 1 : 0;
        if (run >= GAP_POINTS) {
            tq_ellipse_bounds(spot, r);
            return 1;
        }
    }
    return 0;
}

int tq_area(SPOT* spot, const QT_WINDOW* window, RUN_TABLE* runs, const IMG_INFO* info,
            IMG_CACHE* cache) {
    const TQ_RESULT* r = spot ? (const TQ_RESULT*)spot->result : nullptr;
    if (runs) runs->count = 0;
    if (!r || !window || !window->rows || !runs) return TQ_NO_GRID;
    // the outline completed from the points present
    int first = 0;
    while (first < TQ_POINTS && missing(r, first))
        first++;
    if (first == TQ_POINTS) return TQ_INVALID_BOUNDS;
    int32_t xs[TQ_POINTS], ys[TQ_POINTS];
    int32_t lx = r->bnd_x[first], ly = r->bnd_y[first];
    for (int i = 0; i < TQ_POINTS; i++) {
        if (!missing(r, i)) {
            lx = r->bnd_x[i];
            ly = r->bnd_y[i];
        }
        xs[i] = lx;
        ys[i] = ly;
    }
    QT_WINDOW* grid = tq_copy_window(window);
    if (!grid) return TQ_NO_GRID;
    qt_perim_draw(grid, xs, ys, TQ_POINTS);
    const int n = grid->size, cx = r->cx, cy = r->cy;
    auto cell = [&](int row) { return grid->rows[row][cx]; };
    int result = 1, seed = cy;
    if (cx < 0 || cx >= n || cy < 0 || cy >= n) {
        result = TQ_INVALID_BOUNDS;
    } else {
        // down the centre column: outline, inside, outline
        int row = 0;
        while (row < n && cell(row) == 0)
            row++;
        while (row < n && cell(row) != 0)
            row++;
        const int b = row - 1;
        while (row < n && cell(row) == 0)
            row++;
        const int c = row;
        if (row >= n)
            result = TQ_INVALID_BOUNDS;
        else if (cell(cy) == 0 && (cy < b || cy > c))
            result = TQ_INVALID_BOUNDS; // the centre lies outside the outline
        else if (!(b < cy && cy < c))
            seed = b + (c - b) / 2;
    }
    if (result == 1) {
        qt_recur_fill(grid, cx, seed);
        if (!qt_fill_runs(grid, seed, runs)) result = TQ_TOO_MANY_RUNS;
    }
    tq_free_window(grid, info, cache);
    return result;
}

int tq_run_end_value(const QT_WINDOW* window, const RUN_TABLE* runs, int row, int limit_column,
                     int use_limit) {
    if (!window || !window->rows || !runs || row < 0 || row >= window->size) return 0;
    int lo = INT_MAX, hi = -1, best = -1;
    for (int k = 0; k < runs->count; k++) {
        if (runs->row[k] != row) continue;
        lo = std::min(lo, (int)runs->first[k]);
        hi = std::max(hi, (int)runs->last[k]);
        const int c = std::min((int)runs->last[k], limit_column);
        if (c >= runs->first[k]) best = std::max(best, c);
    }
    if (hi < 0) return 0;
    const int32_t* cells = window->rows[row];
    if (use_limit && best >= 0) return cells[best];
    return std::min(cells[lo], cells[hi]);
}

void tq_stat(const QT_WINDOW* window, const RUN_TABLE* runs, SPOT* spot, const IMGINTINFO* lookup,
             double mmpp_x, double mmpp_y) {
    if (!window || !window->rows || !runs || !spot || runs->count < 1) return;
    const int n = window->size, mid = n / 2;
    const int b = spot->back_dv;
    const double ob = od(lookup, b);
    const int weak_limit = (int)(b * 1.05 + 0.5);
    double sum = 0, peak = 0;
    int h = 0;
    long pixels = 0, weak = 0, back = 0;
    int64_t col_sum = 0, row_sum = 0;
    int lo = INT_MAX, hi = INT_MIN;
    int top = INT_MAX, bottom = INT_MIN, all_top = INT_MAX, all_bottom = INT_MIN;
    for (int k = 0; k < runs->count; k++) {
        const int row = runs->row[k], first = runs->first[k], last = runs->last[k];
        const int32_t* cells = window->rows[row];
        lo = std::min(lo, first);
        hi = std::max(hi, last);
        all_top = std::min(all_top, row);
        all_bottom = std::max(all_bottom, row);
        if (first < mid && mid < last) {
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
        for (int c = first; c <= last; c++) {
            const int v = cells[c];
            pixels++;
            col_sum += c;
            row_sum += row;
            const double d = od(lookup, v) - ob;
            if (d > 0) {
                sum += d;
                if (v < weak_limit) weak++;
                if (d > peak) {
                    peak = d;
                    h = v - b;
                }
            } else {
                back++;
            }
        }
    }
    if (top > bottom) {
        // no run holds the centre column inside it (a thin outline)
        top = all_top;
        bottom = all_bottom;
    }
    spot->num_pixels = (int32_t)pixels;
    spot->num_faint = (int32_t)weak;
    spot->num_back = (int32_t)back;
    spot->ii = sum * mmpp_x * mmpp_y;
    spot->area = pixels * mmpp_x * mmpp_y;
    spot->width = hi - lo + 1;
    spot->height = bottom - top + 1;
    spot->left_ext = clamp_offset((int)std::floor((double)col_sum / (double)pixels + 0.5) - n / 2);
    spot->right_ext = clamp_offset((int)std::floor((double)row_sum / (double)pixels + 0.5) - n / 2);

    // Gaussian extents: across from the middle row's ends, down from the
    // top and bottom rows at the middle column
    const int G = tq_run_end_value(window, runs, (top + bottom) / 2, 0, 0) - b;
    const int limit = (lo + hi) / 2;
    const int M = tq_run_end_value(window, runs, top, limit, 1) - b;
    const int N = tq_run_end_value(window, runs, bottom, limit, 1) - b;
    const int O = std::min(M, N);
    const double cap = EXTENT_CAP * n;
    const double across = std::min(extent(spot->width, G, h, h <= G), cap);
    const double down = std::min(extent(spot->height, O, h, O >= h), cap);
    spot->ii2 =
        peak <= 0 ? 0 : mmpp_x * mmpp_y * tq_gauss_integral(down, across, peak, GAUSS_SIGMAS);
    SLOG("tq_stat", SLOG_DETAIL5, "spot %d: %ld pixels, ii %g, extents %g x %g, ii2 %g",
         spot->number, pixels, spot->ii, down, across, spot->ii2);
}

void tq_check(SPOT* spot, int limit) {
    if (!spot) return;
    const int x = spot->left_ext, y = spot->right_ext;
    if (x > limit || x < -limit || y > limit || y < -limit) {
        const int d = -(int)std::floor(std::sqrt((double)(x * x + y * y)) + 0.5);
        spot->right_ext = (int8_t)std::max(d, -128);
    }
}

double tq_gauss_integral(double a, double b, double p, int k) {
    const double A = a / 2, B = b / 2;
    if (!(A > 0)) return 0;
    const GAUSS_TABLE* t = gauss_table(a, b, k);
    double sum = 0;
    if (t) {
        // the same products in the same order as the direct walk below
        const double* g = t->inner.data();
        for (size_t i = 0; i < t->outer.size(); i++) {
            const double e = p * t->outer[i];
            const int32_t n = t->count[i];
            for (int32_t j = 0; j < n; j++)
                sum += e * g[j] * 0.0625;
            g += n;
        }
        return 4 * sum;
    }
    double e = 0;
    gauss_walk(
        A, B, k, [&](double outer) { e = p * outer; },
        [&](double inner) { sum += e * inner * 0.0625; }, [](int32_t) {});
    return 4 * sum;
}

int tq_estimate_size(SPOT* spot, const IMG_INFO* info, IMG_CACHE* cache, const IMGINTINFO* lookup) {
    SLOG("tq_estimate_size", SLOG_ENTRY, "spot %p", (void*)spot);
    if (!spot || !info) return 0;
    double mmpp_x, mmpp_y;
    tq_mm_per_pixel(info, &mmpp_x, &mmpp_y);
    // one millimetre in pixels, within the image
    auto pixels_per_mm = [](double mmpp, int size) {
        const double v = 1.0 / mmpp;
        if (!(v >= 1)) return 1;
        return v > size ? std::max(size, 1) : (int)v;
    };
    spot->height = pixels_per_mm(mmpp_y, info->height);
    spot->width = pixels_per_mm(mmpp_x, info->width);
    if (faint_ratio(spot, lookup) >= ESTIMATE_RATIO) {
        if (tq_quantify_spot(spot, info, cache, lookup, 1)) {
            const TQ_RESULT* r = (const TQ_RESULT*)spot->result;
            const int w = r->bnd_x[18] + r->bnd_x[0], h = r->bnd_x[27] + r->bnd_x[9];
            if (w >= 1) spot->width = w;
            if (h >= 1) spot->height = h;
        }
        tq_free_result(&spot->result, info, cache);
    }
    spot->area = (double)spot->height * spot->width * M_PI / 4 * mmpp_x * mmpp_y;
    SLOG("tq_estimate_size", SLOG_EXIT, "%d x %d, area %g, 0", spot->width, spot->height,
         spot->area);
    return 0;
}

int tq_size_from_points(SPOT* spot, int count, const int32_t (*points)[2]) {
    if (!spot || !points || count < 1) return -1;
    int x0 = points[0][0], x1 = x0, y0 = points[0][1], y1 = y0;
    for (int i = 1; i < count; i++) {
        x0 = std::min(x0, (int)points[i][0]);
        x1 = std::max(x1, (int)points[i][0]);
        y0 = std::min(y0, (int)points[i][1]);
        y1 = std::max(y1, (int)points[i][1]);
    }
    const long w = 2L * std::max((long)spot->x - x0, (long)x1 - spot->x) + 1;
    const long h = 2L * std::max((long)spot->y - y0, (long)y1 - spot->y) + 1;
    const long size = std::max(w, h) | 1;
    if (size > 256) return -1;
    spot->width = (int32_t)w;
    spot->height = (int32_t)h;
    return (int)size;
}

int tq_mbbnd(const SPOT* spot, TQ_RESULT* r, int count, const int32_t (*points)[2]) {
    if (!spot || !r) return count;
    const QT_WINDOW* w = r->spot_win;
    const int left = w ? w->cx - w->size / 2 : 0, top = w ? w->cy - w->size / 2 : 0;
    for (int i = 0; i < TQ_POINTS; i++) {
        if (points && i < count) {
            r->img_bnd_x[i] = points[i][0];
            r->img_bnd_y[i] = points[i][1];
            r->bnd_x[i] = points[i][0] - left;
            r->bnd_y[i] = points[i][1] - top;
        } else {
            r->bnd_x[i] = r->bnd_y[i] = r->img_bnd_x[i] = r->img_bnd_y[i] = -1;
        }
    }
    r->cx = spot->x - left;
    r->cy = spot->y - top;
    return count;
}

int tq_mbqnt(SPOT* spot, int count, const int32_t (*points)[2], const IMG_INFO* info,
             IMG_CACHE* cache, const IMGINTINFO* lookup) {
    SLOG("tq_mbqnt", SLOG_ENTRY, "spot %p, %d points", (void*)spot, count);
    if (!spot) return 0;
    auto fail = [&](int status) {
        if (status) spot->qt_status = (int8_t)status;
        spot->flags |= SPOT_QT_FAILED;
        SLOG("tq_mbqnt", SLOG_EXIT, "status %d, 0", status);
        return 0;
    };
    const int size = tq_size_from_points(spot, count, points);
    if (size < 0) return fail(TQ_MARKED_TOO_LARGE);
    QT_WINDOW* marked = nullptr;
    const int loaded = tq_mark_load(cache, &marked, spot, size, info);
    if (loaded != 0) return fail(loaded);
    spot->flags &= ~TQ_MARKED_CLEAR_BIT;
    spot->marked_word = 65535;
    TQ_RESULT* r = tq_attach_result(spot, marked);
    if (!r) return fail(TQ_NO_WINDOW);
    tq_mbbnd(spot, r, count, points);
    double mmpp_x, mmpp_y;
    tq_mm_per_pixel(info, &mmpp_x, &mmpp_y);
    if (!tq_quant_spot(spot, 0, lookup, mmpp_x, mmpp_y, info, cache)) return fail(0);
    SLOG("tq_mbqnt", SLOG_EXIT, "1");
    return 1;
}
