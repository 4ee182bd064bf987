// Robust and regression fits: the 4 x 4 inverse against the identity, the
// selection step as a sort and as a selection, the sine weights, the
// sigmoid found again from points on it (and despite a wrong standard),
// the regression line, and the guards that turn a degenerate fit into
// -STD_BIG_FLOAT.

#include "calibration/std_int.h"
#include "calibration/std_rob.h"
#include "calibration/std_sort.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "platform/toolkit/ndcore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double BIG = STD_BIG_FLOAT;

// The sigmoid the robust fit is tried on, in its transformed position X.
struct Sigmoid {
    double a, b, c, d;
    double at(double X) const { return a + b / (1 + c * std::pow(X, d)); }
};
const Sigmoid kSigmoid = {5, 200, 0.05, 1.2};

// points: relative positions 0.1, 0.2, ... (X = 1, 11, 21, ...) with the
// sigmoid's values, largest first as the curves hand them over.
void points(int n, std::vector<double>& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    for (int i = 0; i < n; i++) {
        x.push_back(0.1 + 0.1 * i);
        y.push_back(kSigmoid.at(1 + 10.0 * i));
    }
}

double fit_at(std::vector<double> x, std::vector<double> y, double q, int* ok = nullptr) {
    double result = 12345;
    std_rob_data request{y.data(), x.data(), (int32_t)x.size(), 1, &q, &result};
    int r = std_rob_fit(&request);
    if (ok) *ok = r;
    return result;
}

STDLIST* blot_list(const std::vector<double>& ys, const std::vector<double>& values, int method) {
    STDLIST* list = std_new_list();
    for (size_t i = 0; i < ys.size(); i++) {
        MARKER m{};
        m.y = ys[i];
        m.value = values[i];
        m.flags = MARKER_ACTIVE;
        std_add_marker(list, &m);
    }
    list->int_method = method;
    return list;
}

} // namespace

TEST(RobustFit, InvertFourByFour) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int trial = 0; trial < 50; trial++) {
        double m[4][4], inv[4][4];
        for (auto& row : m)
            for (double& v : row)
                v = u(rng);
        for (int i = 0; i < 4; i++)
            m[i][i] += trial % 2 ? 3 : 0; // well and less well conditioned
        ASSERT_EQ(mt_invert4(m, inv), 1);
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++) {
                double s = 0;
                for (int k = 0; k < 4; k++)
                    s += m[r][k] * inv[k][c];
                EXPECT_NEAR(s, r == c ? 1 : 0, 1e-10) << trial << ": " << r << ", " << c;
            }
    }
    // a zero diagonal needs the pivots taken elsewhere: a permutation's
    // inverse is its transpose
    double perm[4][4] = {{0, 1, 0, 0}, {0, 0, 0, 2}, {4, 0, 0, 0}, {0, 0, 8, 0}};
    double inv[4][4];
    ASSERT_EQ(mt_invert4(perm, inv), 1);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(inv[r][c], perm[c][r] == 0 ? 0 : 1 / perm[c][r]) << r << ", " << c;

    // singular, nearly singular and not finite: refused, result untouched
    double singular[4][4] = {{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 1}, {1, 0, 1, 0}};
    double tiny[4][4] = {{1e-16, 0, 0, 0}, {0, 1e-16, 0, 0}, {0, 0, 1e-16, 0}, {0, 0, 0, 1e-16}};
    double nan[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, NAN, 0}, {0, 0, 0, 1}};
    for (auto* m : {singular, tiny, nan}) {
        double out[4][4] = {{7}};
        EXPECT_EQ(mt_invert4(m, out), 0);
        EXPECT_EQ(out[0][0], 7);
    }
}

TEST(RobustFit, FindKth) {
    std::mt19937 rng(5);
    for (int n : {1, 2, 3, 10, 31}) {
        std::vector<double> a((size_t)n);
        for (double& v : a)
            v = (double)(rng() % 7); // many repeats
        std::vector<double> sorted = a;
        std::sort(sorted.begin(), sorted.end());
        // as a selection: the k-th smallest in place, smaller before, larger after
        for (int k = 1; k <= n; k++) {
            std::vector<double> b = a;
            EXPECT_EQ(mt_find_kth(0, n - 1, k, b.data()), sorted[(size_t)k - 1]);
            EXPECT_EQ(b[(size_t)k - 1], sorted[(size_t)k - 1]);
            for (int i = 0; i < n; i++)
                EXPECT_TRUE(i < k - 1 ? b[(size_t)i] <= b[(size_t)k - 1]
                                      : b[(size_t)i] >= b[(size_t)k - 1]);
        }
        // as a sort: the smallest of the rest moved to each index in turn
        for (int i = 0; i < n; i++)
            mt_find_kth(i, n - 1, 1, a.data());
        EXPECT_EQ(a, sorted) << n;
    }
    double a[] = {3, 1, 2};
    EXPECT_EQ(mt_find_kth(0, 2, 4, a), 0.0); // no 4th of three
    EXPECT_EQ(mt_find_kth(0, 2, 0, a), 0.0);
    EXPECT_EQ(mt_find_kth(0, 2, 1, nullptr), 0.0);
    EXPECT_EQ(a[0], 3);
}

TEST(RobustFit, Weights) {
    struct Case {
        std::vector<double> residuals;
        std::vector<double> weights;
    };
    auto sine = [](double r, double s) { return std::sin(r / s) / (r / s); };
    const Case cases[] = {
        // median 2.5: scale 5.25
        {{1, -2, 3, 4}, {sine(1, 5.25), sine(-2, 5.25), sine(3, 5.25), sine(4, 5.25)}},
        // 20 / 5.25 > pi: no weight; a residual of 0 weighs 1
        {{1, 2, 0, 20, 3, 4}, {sine(1, 5.25), sine(2, 5.25), 1, 0, sine(3, 5.25), sine(4, 5.25)}},
        // odd count: the middle one, 5, gives the scale 10.5
        {{-5, 1, 3, 9, 40}, {sine(-5, 10.5), sine(1, 10.5), sine(3, 10.5), sine(9, 10.5), 0}},
        // a scale of 0: the points off the curve weigh nothing
        {{0, 0, 0, 5}, {1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        int n = (int)c.residuals.size();
        std::vector<double> w((size_t)n, -1), abs_res((size_t)n);
        for (int i = 0; i < n; i++)
            abs_res[(size_t)i] = std::fabs(c.residuals[(size_t)i]);
        std_rob_weights(n, w.data(), abs_res.data(), c.residuals.data());
        for (int i = 0; i < n; i++)
            EXPECT_NEAR(w[(size_t)i], c.weights[(size_t)i], 1e-15) << n << " residuals, " << i;
        EXPECT_TRUE(std::is_sorted(abs_res.begin(), abs_res.end()));
    }
}

TEST(RobustFit, FindsTheSigmoidAgain) {
    std::vector<double> x, y;
    points(9, x, y);
    for (double q : {0.1, 0.15, 0.45, 0.9, 0.95}) {
        double X = (q - 0.1 + 0.01) * 100;
        EXPECT_NEAR(fit_at(x, y, q), kSigmoid.at(X), 1e-6 * kSigmoid.at(X)) << q;
    }
    // a wrong standard loses its weight: the curve stays on the others
    std::vector<double> wrong = y;
    wrong[4] *= 1.3;
    for (double q : {0.15, 0.45, 0.75}) {
        double X = (q - 0.1 + 0.01) * 100;
        EXPECT_NEAR(fit_at(x, wrong, q), kSigmoid.at(X), 1e-5 * kSigmoid.at(X)) << q;
    }
    // the request's positions come back transformed
    std::vector<double> xs = x;
    double r;
    double q = 0.5;
    std_rob_data request{y.data(), xs.data(), 9, 1, &q, &r};
    ASSERT_EQ(std_rob_fit(&request), 1);
    EXPECT_NEAR(xs[0], 1, 1e-12);
    EXPECT_NEAR(xs[8], 81, 1e-12);
}

TEST(RobustFit, Failures) {
    std::vector<double> x, y;
    points(9, x, y);
    int ok = -1;
    // a query more than 0.01 before the first point has no value
    EXPECT_EQ(fit_at(x, y, 0.0899, &ok), -BIG);
    EXPECT_EQ(ok, 1);
    EXPECT_NE(fit_at(x, y, 0.0901), -BIG);

    // three points cannot fix four parameters
    points(3, x, y);
    EXPECT_EQ(fit_at(x, y, 0.2, &ok), 12345);
    EXPECT_EQ(ok, 0);
    // every point at one position: no start values
    EXPECT_EQ(fit_at({0.5, 0.5, 0.5, 0.5, 0.5}, {10, 20, 30, 40, 50}, 0.5, &ok), 12345);
    EXPECT_EQ(ok, 0);
    // a point before the first leaves the logarithm: the fit fails
    EXPECT_EQ(fit_at({0.5, 0.2, 0.6, 0.7, 0.8}, {90, 50, 40, 30, 25}, 0.6, &ok), 12345);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(std_rob_fit(nullptr), 0);
}

// Through the list: rows at image rows, divided by the largest marker y.
TEST(RobustFit, ThroughTheList) {
    std::vector<double> ys, values;
    for (int i = 0; i < 9; i++) {
        ys.push_back(100 + 100.0 * i); // relative positions 0.1 .. 0.9 of y 1000
        values.push_back(kSigmoid.at(1 + 10.0 * i));
    }
    ys.push_back(1000); // a last standard at the largest y fixes the scale
    values.push_back(kSigmoid.at(91));
    STDLIST* list = blot_list(ys, values, STD_ROBUST);
    for (double y : {150.0, 450.0, 1000.0}) {
        double X = (y / 1000 - 0.1 + 0.01) * 100;
        EXPECT_NEAR(std_rectangular_interp(list, 0, y), kSigmoid.at(X), 1e-6 * kSigmoid.at(X));
        EXPECT_EQ(list->int_method_used, STD_ROBUST);
    }
    EXPECT_EQ(std_robust_interpolation(list, 0, 80), -BIG); // H < 0
    EXPECT_EQ(list->clean, 1);
    std_free_list(list);

    // three rows are too few; a curve running below 0 is refused
    list = blot_list({100, 200, 300}, {30, 20, 10}, STD_ROBUST);
    EXPECT_EQ(std_rectangular_interp(list, 0, 150), -BIG);
    std_free_list(list);
    list = blot_list({100, 200, 300, 400, 500}, {40, 30, 20, 10, 0.01}, STD_ROBUST);
    EXPECT_NEAR(std_rectangular_interp(list, 0, 250), 25, 1); // the curve runs below 0 ...
    EXPECT_EQ(std_rectangular_interp(list, 0, 1000), -BIG);   // ... beyond the rows
    std_free_list(list);
    list = blot_list({100}, {30}, STD_ROBUST);
    EXPECT_EQ(std_robust_interpolation(list, 0, 150), 0.0);
    std_free_list(list);
    EXPECT_EQ(std_robust_interpolation(nullptr, 0, 150), 0.0);

    // the work table cannot be had: 0.0, as for a list without curve
    mh_set_suppress(1, 0);
    list = blot_list(ys, values, STD_ROBUST);
    std_clean(list);
    ndcore_fail_alloc_after(0);
    EXPECT_EQ(std_robust_interpolation(list, 0, 450), 0.0);
    ndcore_fail_alloc_after(-1);
    std_free_list(list);
}

TEST(Regression, Line) {
    struct Case {
        std::vector<double> rf, v;
        double q, expected;
    };
    const Case cases[] = {
        {{0, 0.5, 1}, {10, 20, 30}, 0.75, 25},
        {{0, 0.5, 1}, {10, 20, 30}, 2, 50},
        {{0.2, 0.8}, {5, 2}, 0.5, 3.5},
        {{0, 1, 2, 3}, {1, 3, 2, 4}, 1.5, 2.5}, // least squares: 1.3 + 0.8 rf
        {{0, 1, 2, 3}, {1, 3, 2, 4}, 0, 1.3},
    };
    for (const Case& c : cases) {
        double* out = nullptr;
        ASSERT_EQ(mt_regress(c.rf.data(), c.v.data(), (int)c.rf.size(), &c.q, &out, 1), 1);
        EXPECT_NEAR(out[0], c.expected, 1e-12) << c.q;
        kx_free(out);
    }
    double rf[] = {0.1, 0.1, 0.1}, v[] = {1, 2, 3}, q[] = {0.1, 0.5};
    double* out = q;                                // cleared on failure
    EXPECT_EQ(mt_regress(rf, v, 3, q, &out, 2), 0); // no spread of positions
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(mt_regress(rf, v, 1, q, &out, 2), 0);
    EXPECT_EQ(mt_regress(rf, v, 0, q, &out, 2), 0);
    double two[] = {0, 1};
    ASSERT_EQ(mt_regress(two, v, 2, q, &out, 2), 1);
    EXPECT_NEAR(out[0], 1.1, 1e-12);
    EXPECT_NEAR(out[1], 1.5, 1e-12);
    kx_free(out);
}

TEST(Regression, ThroughTheList) {
    // rows at y 20, 60, 100: rf from ymin 20 to ymax 100
    STDLIST* list = blot_list({60, 20, 100}, {20, 10, 30}, STD_REGRESSION);
    EXPECT_NEAR(std_rectangular_interp(list, 0, 80), 25, 1e-12);
    EXPECT_EQ(list->int_method_used, STD_REGRESSION);
    // a query outside the markers widens the range and is extended
    EXPECT_NEAR(std_rectangular_interp(list, 0, 140.7), 40.175, 1e-12);
    EXPECT_NEAR(std_rectangular_interp(list, 0, 0), 5, 1e-12);
    std_free_list(list);

    // no range, one row: no line
    list = blot_list({0, 0, 0.2}, {10, 20, 30}, STD_REGRESSION);
    EXPECT_EQ(std_rectangular_interp(list, 0, 0), -BIG);
    std_free_list(list);
    list = blot_list({10, 90}, {10, 10}, STD_REGRESSION);
    EXPECT_EQ(std_rectangular_interp(list, 0, 50), -BIG);
    std_free_list(list);
    EXPECT_EQ(std_regress_interpolation(nullptr, 0, 50), -BIG);

    // each work table that cannot be had is reported and fails the value
    mh_set_suppress(1, 0);
    list = blot_list({60, 20, 100}, {20, 10, 30}, STD_REGRESSION);
    std_clean(list);
    for (int n = 0; n < 4; n++) {
        ndcore_fail_alloc_after(n);
        double v = std_regress_interpolation(list, 0, 80);
        ndcore_fail_alloc_after(-1);
        EXPECT_EQ(v, -BIG) << n;
    }
    EXPECT_NEAR(std_regress_interpolation(list, 0, 80), 25, 1e-12);
    std_free_list(list);
}
