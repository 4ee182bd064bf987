// std_rob.cpp - the robust sigmoid and the regression line over all rows of
// a standards list, with the 4 x 4 inverse, the selection step and the
// least-squares line they use.
//
// The robust fit is a Gauss-Newton iteration whose rows are weighted by
// how well each standard agrees with the current curve, so a misassigned
// standard stops pulling the curve. It works on at most a few hundred
// points and 100 rounds of a 4 x 4 system: its cost is the
// std_rect_find_loc of each row, not the arithmetic. Every result is
// checked to be finite: a curve that leaves the numbers is a failure, never
// a value in a report.

#include "calibration/std_rob.h"

#include "calibration/std_find.h"
#include "calibration/std_int.h"
#include "calibration/std_sort.h"
#include "core/kx_dbg.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Returned negated as the mark for no result, so callers compare against -BIG rather than test for
// an error code.
constexpr double BIG = STD_BIG_FLOAT;

bool all_finite(const double* v, int n) {
    for (int i = 0; i < n; i++)
        if (!std::isfinite(v[i])) return false;
    return true;
}

} // namespace

// The distinct row values become the fit's y and the positions std_rect_find_loc gives them at
// column x become its X. The curve fitted through those points is then read at the caller's y.
double std_robust_interpolation(STDLIST* list, double x, double y) {
    SLOG("std_robust_interpolation", SLOG_ENTRY, "list %p, x %g, y %g", (void*)list, x, y);
    if (!list || !list->markers || list->num_points < 2) {
        SLOG("std_robust_interpolation", SLOG_EXIT, "fewer than 2 markers, 0.0");
        return 0.0;
    }
    double ymax = list->markers[0].y;
    for (int i = 1; i < list->num_points; i++)
        ymax = std::max(ymax, list->markers[i].y);
    if (y > ymax) ymax = y;
    // Cleaning may append filler markers and reorder the array, so the loop below rereads
    // num_points and markers through the list. Fillers repeat values already present and add no
    // new point to the fit.
    if (!list->clean) std_clean(list);
    // the distinct values, from a sorted copy: the list keeps its order
    std::vector<double> values;
    // NaN is kept out because std::sort needs a consistent order and std::unique would never merge
    // two NaNs.
    for (int i = 0; i < list->num_points; i++)
        if (!std::isnan(list->markers[i].value)) values.push_back(list->markers[i].value);
    std::sort(values.begin(), values.end());
    // Rows are told apart by exact equality: one value held in three lanes gives one point here.
    values.erase(std::unique(values.begin(), values.end()), values.end());
    int n = (int)values.size();
    // ymax is the divisor of every position below, so zero or a non-finite value has to stop here.
    // One to three values pass this test but are refused by std_rob_fit, which also ends in -BIG.
    if (ymax == 0 || !std::isfinite(ymax) || n < 1) {
        SLOG("std_robust_interpolation", SLOG_EXIT, "no scale (ymax %g) or no value, -BIG", ymax);
        return -BIG;
    }
    // one work table: y values, x values, the query and its result
    double* work = (double*)kx_alloc_msg((long)(2 * n + 2) * (long)sizeof(double));
    if (!work) {
        SLOG("std_robust_interpolation", SLOG_EXIT, "no work table, 0.0");
        return 0.0;
    }
    std_rob_data request{};
    // With n = 5 the table holds y in slots 0 to 4, x in 5 to 9, the query in 10 and its result in
    // 11.
    request.y = work;
    request.x = work + n;
    request.query = work + 2 * n;
    request.results = work + 2 * n + 1;
    request.count = n;
    request.num_query = 1;
    for (int k = 0; k < n; k++) {
        // The order matters because std_rob_fit takes the first point as its origin. A row lying
        // more than 0.01 before it gets a negative X, whose logarithm is NaN, and the fit fails.
        double value = values[(size_t)(n - 1 - k)]; // largest value first
        request.x[k] = std_rect_find_loc(list, x, value, 0) / ymax;
        request.y[k] = value;
    }
    request.query[0] = y / ymax;
    double result = -BIG;
    // The result slot is written only by a successful fit, so the return value must be tested
    // first. The test for >= 0 also catches the -BIG of a query without a value.
    if (std_rob_fit(&request) && std::isfinite(request.results[0]) && request.results[0] >= 0)
        result = request.results[0];
    kx_free(work);
    SLOG("std_robust_interpolation", SLOG_EXIT, "%.6f", result);
    return result;
}

// Shifts and scales the positions, takes start values from a linear least-squares problem, then
// refines them by weighted Gauss-Newton steps. Since x is overwritten, a second call on the same
// request would transform it again; refill x first.
int std_rob_fit(std_rob_data* request) {
    if (!request || !request->x || !request->y || request->count < 4) {
        // three points or fewer cannot fix four parameters
        SLOG("std_rob_fit", SLOG_EXIT, "fewer than 4 points, 0");
        return 0;
    }
    int n = request->count;
    double* xs = request->x;
    const double* ys = request->y;
    // Saved before the loop overwrites xs[0]; the queries at the end need the same origin.
    double x0 = xs[0];
    // The first point lands on X = 1 rather than 0, which keeps its logarithm finite. A point 0.25
    // further on becomes (0.25 + 0.01) x 100 = 26.
    for (int i = 0; i < n; i++)
        xs[i] = (xs[i] - x0 + 0.01) * 100;

    // start values: with d = 1 the model rearranges to X y = const + a X - y / c,
    // a least-squares plane in the centred quantities
    double my = 0, mX = 0, mZ = 0;
    for (int i = 0; i < n; i++) {
        my += ys[i];
        mX += xs[i];
        mZ += xs[i] * ys[i];
    }
    my /= n;
    mX /= n;
    mZ /= n;
    // Centring removes the constant of the plane, leaving two unknowns: the coefficient of y and
    // that of X.
    double Syy = 0, SXX = 0, SyX = 0, SZy = 0, SZX = 0;
    for (int i = 0; i < n; i++) {
        double yc = ys[i] - my, Xc = xs[i] - mX, Zc = xs[i] * ys[i] - mZ;
        Syy += yc * yc;
        SXX += Xc * Xc;
        SyX += yc * Xc;
        SZy += Zc * yc;
        SZX += Zc * Xc;
    }
    // The determinant of the 2 x 2 system. It is zero when the points lie exactly on a straight
    // line or share one position, and then no single plane fits.
    double D = SXX * Syy - SyX * SyX;
    if (D == 0 || !std::isfinite(D)) {
        SLOG("std_rob_fit", SLOG_EXIT, "no start values (D %g), 0", D);
        return 0;
    }
    // Cramer's rule: E is the coefficient of y, equal to -1/c, and F is the coefficient of X,
    // equal to a.
    double E = (SZy * SXX - SZX * SyX) / D;
    double F = (SZX * Syy - SZy * SyX) / D;
    if (E == 0 || !std::isfinite(E)) {
        SLOG("std_rob_fit", SLOG_EXIT, "no start values (E %g), 0", E);
        return 0;
    }
    double p[4]; // a, b, c, d
    // Points (1, 50), (3, 25), (4, 20), (9, 10) give X y = 50, 75, 80, 90, which is 100 - y. So E
    // = -1 and F = 0, hence a = 0 and c = 1, and the mean below gives b = 100.
    p[0] = F;
    p[2] = -1 / E;
    double sum = 0;
    for (int i = 0; i < n; i++)
        sum += (xs[i] - E) * (ys[i] - p[0]);
    // With a and c known, each point gives its own b = (y - a)(1 + c X), which equals -(X - E)(y -
    // a) / E; the start value is their mean.
    p[1] = -(sum / n) / E;
    p[3] = 1;
    if (!all_finite(p, 4)) {
        SLOG("std_rob_fit", SLOG_EXIT, "start values not finite, 0");
        return 0;
    }

    std::vector<double> res((size_t)n), abs_res((size_t)n), w((size_t)n), jac((size_t)n * 4);
    double kept[4] = {p[0], p[1], p[2], p[3]};
    int round = 0;
    for (; round < 100; round++) {
        // The queries are evaluated with kept, not p, so after the last round they use the
        // parameters that round started from. Running out of rounds is no failure: the fit still
        // returns 1.
        std::copy(p, p + 4, kept);
        double a = p[0], b = p[1], c = p[2], d = p[3];
        for (int i = 0; i < n; i++) {
            double I = std::pow(xs[i], d), K = 1 + c * I;
            res[(size_t)i] = ys[i] - (a + b / K);
            abs_res[(size_t)i] = std::fabs(res[(size_t)i]);
            // Row i of the Jacobian: the derivatives of the model by a, b, c and d. At the first
            // point X = 1, so its logarithm is 0 and that point says nothing about d.
            double* J = &jac[(size_t)i * 4];
            J[0] = 1;
            J[1] = 1 / K;
            J[2] = -b * I / (K * K);
            J[3] = -b * c * I * std::log(xs[i]) / (K * K);
        }
        // This sorts abs_res, so its entries no longer belong to their points afterwards; the sums
        // below must use res.
        std_rob_weights(n, w.data(), abs_res.data(), res.data());
        // The weighted normal equations, rebuilt from zero each round: M is the sum of w J J^T, g
        // the sum of w J res, and the step is the inverse of M times g.
        double M[4][4] = {}, g[4] = {};
        for (int i = 0; i < n; i++) {
            const double* J = &jac[(size_t)i * 4];
            for (int r = 0; r < 4; r++) {
                g[r] += w[(size_t)i] * J[r] * res[(size_t)i];
                for (int s = 0; s < 4; s++)
                    M[r][s] += w[(size_t)i] * J[r] * J[s];
            }
        }
        double inv[4][4];
        // Points of weight 0 drop out of M, so with fewer than four left it has no inverse. A NaN
        // from any point is also refused here, even at weight 0, since 0 times NaN is NaN.
        if (!mt_invert4(M, inv)) {
            SLOG("std_rob_fit", SLOG_EXIT, "singular in round %d, 0", round);
            return 0;
        }
        double moved = 0;
        bool zero = false; // a parameter at 0 has no relative step: not settled
        for (int r = 0; r < 4; r++) {
            double step = 0;
            for (int s = 0; s < 4; s++)
                step += inv[r][s] * g[s];
            p[r] += step;
            if (kept[r] == 0)
                zero = true;
            else
                moved += std::fabs(step / kept[r]);
        }
        if (!all_finite(p, 4)) {
            SLOG("std_rob_fit", SLOG_EXIT, "parameters not finite in round %d, 0", round);
            return 0;
        }
        // The sum runs over all four parameters: a step of 0.0005 on a parameter of 100 uses up
        // 5e-6 of the 1e-5 allowed.
        if (!zero && moved <= 1e-5) break;
    }

    for (int q = 0; q < request->num_query; q++) {
        double H = (request->query[q] - x0 + 0.01) * 100;
        // A negative H has no real power for a general d. A query 0.005 before the first point
        // still gives H = 0.5 and a value, while one 0.02 before gives -1 and -BIG.
        double v = H < 0 ? -BIG : kept[0] + kept[1] / (1 + kept[2] * std::pow(H, kept[3]));
        request->results[q] = std::isfinite(v) ? v : -BIG;
    }
    SLOG("std_rob_fit", SLOG_EXIT, "rounds %d, a %g, b %g, c %g, d %g, 1", round, kept[0], kept[1],
         kept[2], kept[3]);
    return 1;
}

void std_rob_weights(int n, double* weights, double* abs_residuals, const double* residuals) {
    if (n < 1 || !weights || !abs_residuals || !residuals) return;
    // Pass i puts the smallest of the remaining entries at index i and leaves the earlier ones
    // alone.
    for (int i = 0; i < n; i++)
        mt_find_kth(i, n - 1, 1, abs_residuals);
    double median =
        n % 2 ? abs_residuals[n / 2] : (abs_residuals[n / 2 - 1] + abs_residuals[n / 2]) / 2;
    // The cutoff at pi x s is about 6.6 medians. For absolute residuals 1, 2, 4, 10 the median is
    // 3 and s is 6.3, so the residual of 10 has u = 1.59 and weight 0.63; one of 20 would get 0.
    double s = 2.1 * median;
    for (int i = 0; i < n; i++) {
        double r = residuals[i];
        // Tested before s, since a zero residual would otherwise lead to 0 / 0. When the median is
        // 0, only points exactly on the curve keep a weight.
        if (r == 0) {
            weights[i] = 1;
        } else if (s == 0) {
            weights[i] = 0; // |u| is infinite
        } else {
            double u = r / s;
            weights[i] = std::fabs(u) > std::numbers::pi ? 0 : std::sin(u) / u;
        }
    }
}

// Inverts in place on a local copy and writes result only at the end, so a failure leaves it
// unchanged and both arguments may be the same array.
int mt_invert4(const double matrix[4][4], double result[4][4]) {
    if (!matrix || !result) return 0;
    double a[4][4];
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
            a[r][c] = matrix[r][c];
            if (!std::isfinite(a[r][c])) return 0;
        }
    int index_r[4], index_c[4], pivoted[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; i++) {
        // the largest entry among the rows and columns not yet pivoted
        double big = 0;
        int row = -1, col = -1;
        for (int j = 0; j < 4; j++) {
            if (pivoted[j]) continue;
            for (int k = 0; k < 4; k++)
                if (!pivoted[k] && std::fabs(a[j][k]) >= big) {
                    big = std::fabs(a[j][k]);
                    row = j;
                    col = k;
                }
        }
        // The limit is absolute, not relative to the size of the entries, so a matrix of very
        // small numbers is refused too. The row stays -1 only if every candidate has become NaN.
        if (row < 0 || big <= 1e-15) return 0;
        // The row exchange below brings the pivot onto the diagonal at (col, col), so one flag
        // marks both its row and its column as used.
        pivoted[col] = 1;
        if (row != col)
            for (int l = 0; l < 4; l++)
                std::swap(a[row][l], a[col][l]);
        index_r[i] = row;
        index_c[i] = col;
        double pivot_inv = 1 / a[col][col];
        // The column of the pivot is reused for the inverse: putting 1 here before scaling leaves
        // 1 / pivot, so a pivot of 4 leaves 0.25.
        a[col][col] = 1;
        for (int l = 0; l < 4; l++)
            a[col][l] *= pivot_inv;
        for (int ll = 0; ll < 4; ll++) {
            if (ll == col) continue;
            double factor = a[ll][col];
            // Cleared after factor is saved, so that the subtraction leaves this entry of the
            // inverse: with pivot 4 and factor 2 it becomes 0 - 0.25 x 2 = -0.5.
            a[ll][col] = 0;
            for (int l = 0; l < 4; l++)
                a[ll][l] -= a[col][l] * factor;
        }
    }
    // undo the row exchanges as column exchanges, last first
    for (int l = 3; l >= 0; l--)
        if (index_r[l] != index_c[l])
            for (int k = 0; k < 4; k++)
                std::swap(a[k][index_r[l]], a[k][index_c[l]]);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            result[r][c] = a[r][c];
    return 1;
}

double mt_find_kth(int left, int right, int k, double* array) {
    if (!array || left < 0 || k < 1 || k > right - left + 1) return 0.0;
    int target = left + k - 1;
    int l = left, r = right;
    while (l < r) {
        // Copied by value, since the exchanges below may move the element itself.
        double pivot = array[target];
        int i = l, j = r;
        do {
            // the pivot itself stops both scans, so neither leaves [l, r]
            while (array[i] < pivot)
                i++;
            while (pivot < array[j])
                j--;
            // Equal indices count too: both must step past each other or the loop would not end.
            if (i <= j) {
                std::swap(array[i], array[j]);
                i++;
                j--;
            }
        } while (i <= j);
        // Now l to j holds nothing above the pivot and i to r nothing below it. Only the part with
        // the target is searched on; if the target lies between j and i, both lines apply, l
        // passes r and the search ends.
        if (j < target) l = i;
        if (target < i) r = j;
    }
    return array[target];
}

double std_regress_interpolation(STDLIST* list, double x, double y) {
    SLOG("std_regress_interpolation", SLOG_ENTRY, "list %p, x %g, y %g", (void*)list, x, y);
    if (!list || !list->markers) {
        SLOG("std_regress_interpolation", SLOG_EXIT, "no list, -BIG");
        return -BIG;
    }
    double ymin = 0, ymax = 0;
    for (int i = 0; i < list->num_points; i++) {
        double r = std::floor(list->markers[i].y + 0.5);
        if (i == 0 || r < ymin) ymin = r;
        // ymax starts at 0 and so never falls below it, while ymin takes the first marker's y even
        // when that is above 0.
        ymax = std::max(ymax, r);
    }
    // Truncation only widens the range; the query itself keeps its fraction. With markers at 40
    // and 200 and y = 230.7 the range is 40 to 230, and the query lands at 190.7 / 190, slightly
    // above 1.
    double ty = std::trunc(y);
    if (list->num_points == 0 || ty < ymin) ymin = ty;
    ymax = std::max(ymax, ty);
    int rows = std_num_rows(list);
    double range = ymax - ymin;
    if (rows < 1 || !(range != 0) || !std::isfinite(range)) {
        SLOG("std_regress_interpolation", SLOG_EXIT, "rows %d, range %g, -BIG", rows, range);
        return -BIG;
    }
    double* rfs = (double*)kx_alloc_msg((long)rows * (long)sizeof(double));
    if (!rfs) kx_dbg("std_regress_interpolation", "std_rfs");
    // Each table is requested only if the one before it was obtained, so a non-null mws below
    // proves that all three exist.
    double* data = rfs ? (double*)kx_alloc_msg((long)sizeof(double)) : nullptr;
    if (rfs && !data) kx_dbg("std_regress_interpolation", "std_data");
    double* mws = data ? (double*)kx_alloc_msg((long)rows * (long)sizeof(double)) : nullptr;
    if (data && !mws) kx_dbg("std_regress_interpolation", "std_mws");
    double result = -BIG;
    if (mws) {
        for (int r = 0; r < rows; r++) {
            double value = std_row_value(list, r);
            rfs[r] = (std_rect_find_loc(list, x, value, 0) - ymin) / range;
            mws[r] = value;
        }
        data[0] = (y - ymin) / range;
        double* out = nullptr;
        // mt_regress nulls out before anything else, so out[0] may be read only after it returns
        // 1. The table then belongs to this function.
        if (mt_regress(rfs, mws, rows, data, &out, 1) && std::isfinite(out[0])) result = out[0];
        kx_free(out);
    }
    kx_free(mws);
    kx_free(data);
    kx_free(rfs);
    SLOG("std_regress_interpolation", SLOG_EXIT, "%.6f", result);
    return result;
}

int mt_regress(const double* rf, const double* v, int n, const double* query, double** results,
               int num_query) {
    // Done before the arguments are checked, so the caller never holds a stale pointer after a
    // failure.
    if (results) *results = nullptr;
    if (!rf || !v || n <= 0 || !results || num_query < 0 || (num_query > 0 && !query)) return 0;
    double Sr = 0, Sv = 0, Srr = 0, Srv = 0;
    for (int i = 0; i < n; i++) {
        Sr += rf[i];
        Sv += v[i];
        Srr += rf[i] * rf[i];
        Srv += rf[i] * v[i];
    }
    // This is n times the sum of squared distances from the mean position, so a single point gives
    // 0 and no line. For rf 0, 0.5, 1 and v 10, 20, 30 it is 3 x 1.25 - 1.5 x 1.5 = 1.5, giving B
    // = 20 and A = 10.
    double den = n * Srr - Sr * Sr;
    // equal positions leave only rounding in the denominator: no line
    if (!(den > 1e-12 * n * Srr)) return 0;
    double B = (n * Srv - Sr * Sv) / den;
    double A = Sv / n - B * (Sr / n);
    if (!std::isfinite(A) || !std::isfinite(B)) return 0;
    // Room for at least one value, so that zero queries do not ask for an empty block.
    double* out = (double*)kx_alloc_msg((long)std::max(num_query, 1) * (long)sizeof(double));
    if (!out) return 0;
    for (int k = 0; k < num_query; k++)
        out[k] = A + B * query[k];
    *results = out;
    return 1;
}
