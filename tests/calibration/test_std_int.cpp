// Standard curves: every method and extrapolation at points worked out by
// hand, the three-point hyperbola and its blending, repeat snapping, the
// impure methods, the row queries and the value line; and a sweep of
// seeded random lists in which no method ever gives a NaN or an infinity.
//
// The lists here are blot lists (lane 0, x 0) or lists of one lane: there
// the position of a row is the y of the marker carrying its value, so the
// expected values follow from the points alone.

#include "calibration/std_int.h"
#include "calibration/std_rob.h"
#include "calibration/std_sort.h"
#include "core/mh_alert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr double BIG = STD_BIG_FLOAT;
const double E1 = std::exp(1.0);

struct Row {
    double y, value;
};

// make_list: one active marker per (y, value), in lane `lane` at column x.
STDLIST* make_list(const std::vector<Row>& rows, int method, int extrap = STD_EXT_END, int lane = 0,
                   double x = 0) {
    STDLIST* list = std_new_list();
    for (const Row& r : rows) {
        MARKER m{};
        m.x = x;
        m.y = r.y;
        m.value = r.value;
        m.lane_num = lane;
        m.flags = MARKER_ACTIVE | MARKER_ASSIGNED;
        std_add_marker(list, &m);
    }
    list->int_method = method;
    list->extrap_method = extrap;
    return list;
}

// curve: the value of a new list of rows at y (blot list, column 0).
double curve(const std::vector<Row>& rows, int method, double y, int extrap = STD_EXT_END,
             int* used = nullptr) {
    STDLIST* list = make_list(rows, method, extrap);
    double v = std_rectangular_interp(list, 0, y);
    if (used) *used = list->int_method_used;
    std_free_list(list);
    return v;
}

double snapped(const std::vector<Row>& rows, int method, double y, int length) {
    STDLIST* list = make_list(rows, method);
    list->use_repeats = 1;
    list->repeat_length = length;
    double v = std_rectangular_interp(list, 0, y);
    std_free_list(list);
    return v;
}

const std::vector<Row> kLine = {{100, 1000}, {200, 500}};
const std::vector<Row> kImpure = {{100, 10}, {200, 20}};

} // namespace

// The numbers the curves are known by, each computed the way a caller gets it.
TEST(StandardCurves, KnownValues) {
    struct Case {
        const char* what;
        std::function<double()> run;
        double expected, tolerance;
    };
    const Case cases[] = {
        {"linear inside", [] { return curve(kLine, STD_LINEAR, 150); }, 750, 1e-12},
        {"linear beyond, end rows", [] { return curve(kLine, STD_LINEAR, 250); }, 250, 1e-12},
        {"linear beyond, none", [] { return curve(kLine, STD_LINEAR, 250, STD_EXT_NONE); }, -BIG,
         0},
        {"log",
         [] {
             return curve({{100, 1000}, {200, 100}}, STD_LOG, 150);
         },
         std::sqrt(1000.0 * 100), 1e-9},
        {"log of a row of value 0 runs linear",
         [] {
             return curve({{100, 1000}, {200, 0}}, STD_LOG, 150);
         },
         500, 1e-12},
        {"exponential",
         [] {
             return curve({{0, 1}, {1, 2}}, STD_EXPONENTIAL, 0.5);
         },
         std::log((E1 + E1 * E1) / 2), 1e-12},
        {"reciprocal of two rows is linear", [] { return curve(kLine, STD_RECIPROCAL, 150); }, 750,
         1e-12},
        {"snapped to the repeat grid",
         [] {
             return snapped({{100, 100}, {200, 200}}, STD_LINEAR, 151.2, 3);
         },
         152, 0},
        {"impure near the upper", [] { return curve(kImpure, STD_IMPURE_MIDPNT, 110); }, 10, 0},
        {"impure in the middle", [] { return curve(kImpure, STD_IMPURE_MIDPNT, 140); }, 15, 0},
        {"impure near the lower", [] { return curve(kImpure, STD_IMPURE_MIDPNT, 190); }, 20, 0},
        {"regression",
         [] {
             return curve({{0, 10}, {50, 20}, {100, 30}}, STD_REGRESSION, 75);
         },
         25, 1e-12},
        {"robust weight at scale 5.25",
         [] {
             double res[] = {1, 2, 3, 4}, abs_res[] = {4, 1, 3, 2}, w[4];
             std_rob_weights(4, w, abs_res, res);
             return w[0];
         },
         std::sin(1 / 5.25) * 5.25, 1e-15},
        {"three rows on a line",
         [] {
             return curve({{100, 30}, {150, 20}, {200, 10}}, STD_RECIPROCAL, 175);
         },
         15, 1e-12},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.run(), c.expected, c.tolerance) << c.what;

    int used = -1;
    curve(kLine, STD_RECIPROCAL, 150, STD_EXT_END, &used);
    EXPECT_EQ(used, STD_LINEAR);
    STDLIST* list = make_list(kLine, STD_LINEAR);
    EXPECT_EQ(std_row_value(list, 5), 0.0);
    std_free_list(list);
}

TEST(StandardCurves, TwoPointForms) {
    struct Case {
        double x1, x2, y1, y2, x;
        int method;
        double expected;
    };
    const Case cases[] = {
        {0, 10, 0, 100, 2.5, STD_LINEAR, 25},
        {0, 10, 0, 100, -5, STD_LINEAR, -50}, // extended beyond the points
        {5, 5, 10, 30, 99, STD_LINEAR, 20},   // one position: the mean
        {0, 10, 1, 100, 5, STD_LOG, 10},      // on ln y
        {5, 5, 4, 16, 0, STD_LOG, 8},         // one position: the geometric mean
        {0, 10, -1, 100, 5, STD_LOG, 49.5},   // a value <= 0: linear
        {0, 10, 0, 100, 5, 4, 50},            // any other code: linear
        {0, 1, 1, 2, 0.5, STD_EXPONENTIAL, std::log((E1 + E1 * E1) / 2)},
        {0, 1, 1, 2, -10, STD_EXPONENTIAL, -BIG},       // exp line below 0: no logarithm
        {0, 1, 1000, 1001, 0.5, STD_EXPONENTIAL, -BIG}, // exp overflows
        {0, 1, 1e300, 1e-300, -1000, STD_LOG, -BIG},    // exp of the log line overflows
        {0, 1e-320, 0, 1e300, 1, STD_LINEAR, -BIG},     // not finite
    };
    for (const Case& c : cases) {
        double r = std_linlog_interpolate(c.x1, c.x2, c.y1, c.y2, c.x, c.method);
        EXPECT_NEAR(r, c.expected, 1e-12 * std::fabs(c.expected))
            << c.method << " at " << c.x << " on (" << c.x1 << ", " << c.y1 << ") (" << c.x2 << ", "
            << c.y2 << ")";
    }
}

TEST(StandardCurves, Bracket) {
    struct Case {
        std::vector<double> array;
        double a;
        int hi, lo;
    };
    const Case cases[] = {
        {{10, 20, 30}, 15, 1, 0},
        {{10, 20, 30}, 20, 1, 1},
        {{10, 20, 30}, 5, 0, -1},
        {{10, 20, 30}, 35, -1, 2},
        {{10, 20, 20, 30}, 20, 1, 2}, // increasing: first >= and last <=
        {{30, 20, 10}, 15, 1, 2},
        {{30, 20, 20, 10}, 20, 2, 1}, // decreasing: last >= and first <=
        {{30, 20, 10}, 35, -1, 0},
        {{30, 20, 10}, 5, 2, -1},
        {{7}, 7, 0, 0},
        {{7}, 8, -1, 0},
        {{}, 8, -1, -1},
    };
    for (const Case& c : cases) {
        int hi = 99, lo = 99;
        std_bracket(c.array.data(), c.a, (int)c.array.size(), &hi, &lo);
        EXPECT_EQ(hi, c.hi) << c.a << " in " << c.array.size() << " entries";
        EXPECT_EQ(lo, c.lo) << c.a << " in " << c.array.size() << " entries";
    }
}

// The hyperbola q + k / (p - t) with q 10, k 1000, t 50 through three rows
// is found again wherever it is asked; degenerate rows fail instead of
// giving an infinity.
TEST(StandardCurves, ReciprocalThroughThreeRows) {
    auto h = [](double p) { return 10 + 1000 / (p - 50); };
    struct Case {
        const char* what;
        double pa, pb, pc, va, vb, vc, y, expected, tolerance;
    };
    const Case cases[] = {
        {"between", 100, 150, 200, h(100), h(150), h(200), 175, h(175), 1e-12},
        {"reversed order", 200, 150, 100, h(200), h(150), h(100), 120, h(120), 1e-12},
        {"extended", 100, 150, 200, h(100), h(150), h(200), 400, h(400), 1e-12},
        {"on a straight line", 100, 150, 200, 30, 20, 10, 175, 15, 1e-12},
        {"nearly on a line", 100, 150, 200, 30, 20, 20 - 10 / (1 + 1e-7), 175, 15, 1e-5},
        {"not monotonic: mean of the three lines", 0, 10, 20, 0, 10, 0, 5, (5.0 + 0.0 + 15.0) / 3,
         1e-12},
        {"two rows at one position", 100, 100, 200, 30, 20, 10, 150, -BIG, 0},
        {"y on the asymptote", 100, 150, 200, h(100), h(150), h(200), 50, -BIG, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(std_reciprocal_fit3(c.pa, c.pb, c.pc, c.va, c.vb, c.vc, c.y), c.expected,
                    c.tolerance * std::fabs(c.expected))
            << c.what;
}

TEST(StandardCurves, ReciprocalOverTheRows) {
    auto h = [](double p) { return 10 + 1000 / (p - 50); };
    std::vector<Row> rows;
    for (double p : {100, 150, 200, 300, 400})
        rows.push_back({p, h(p)});
    // every three rows lie on the one hyperbola, so its value comes back
    // wherever the fits around y are blended
    for (double y : {100.0, 120.0, 150.0, 175.0, 250.0, 333.0, 400.0}) {
        int used = -1;
        EXPECT_NEAR(curve(rows, STD_RECIPROCAL, y, STD_EXT_END, &used), h(y), 1e-9 * h(y)) << y;
        EXPECT_EQ(used, STD_RECIPROCAL) << y;
    }
    // outside the rows Reciprocal runs as Linear on the end rows, or not at all
    int used = -1;
    double line = std_linlog_interpolate(300, 400, h(300), h(400), 450, STD_LINEAR);
    EXPECT_NEAR(curve(rows, STD_RECIPROCAL, 450, STD_EXT_END, &used), line, 1e-12);
    EXPECT_EQ(used, STD_LINEAR);
    EXPECT_EQ(curve(rows, STD_RECIPROCAL, 450, STD_EXT_NONE), -BIG);
    EXPECT_EQ(curve(rows, STD_RECIPROCAL, 90, STD_EXT_NONE), -BIG);

    // positions running against the values bracket the other way round
    std::vector<Row> down;
    for (double p : {100, 150, 200, 300})
        down.push_back({p, 1000 - 2 * p - 1000 / (p - 50)});
    double p[] = {300, 200, 150, 100}, v[4];
    for (int i = 0; i < 4; i++)
        v[i] = 1000 - 2 * p[i] - 1000 / (p[i] - 50);
    EXPECT_NEAR(std_reciprocal_interp(p, v, 175, 4), curve(down, STD_RECIPROCAL, 175), 1e-9);

    // a fit through two rows at one position fails the whole value
    double pp[] = {100, 150, 150, 200}, vv[] = {40, 30, 20, 10};
    EXPECT_EQ(std_reciprocal_interp(pp, vv, 120, 4), -BIG);
    EXPECT_EQ(std_reciprocal_interp(pp, vv, 150, 4), -BIG);
    EXPECT_EQ(std_reciprocal_interp(pp, vv, 100, 4), 40); // a row hit exactly
    EXPECT_EQ(std_reciprocal_interp(pp, vv, 120, 2), -BIG);
}

// Before and beyond the rows, by method and extrapolation code, with the
// positions running either way.
TEST(StandardCurves, Extrapolation) {
    // the rows' positions fall as their values rise (up) or rise with them (down)
    const std::vector<Row> up = {{100, 100}, {200, 50}, {400, 40}};
    const std::vector<Row> down = {{400, 100}, {200, 50}, {100, 40}};
    auto lin = [](double x1, double y1, double x2, double y2, double x) {
        return std_linlog_interpolate(x1, x2, y1, y2, x, STD_LINEAR);
    };
    auto lg = [](double x1, double y1, double x2, double y2, double x) {
        return std_linlog_interpolate(x1, x2, y1, y2, x, STD_LOG);
    };
    struct Case {
        const std::vector<Row>* rows;
        int method, extrap;
        double y, expected;
    };
    const Case cases[] = {
        {&up, STD_LINEAR, STD_EXT_END, 50, lin(100, 100, 200, 50, 50)},
        {&up, STD_LINEAR, STD_EXT_END, 500, lin(200, 50, 400, 40, 500)},
        {&up, STD_LINEAR, STD_EXT_LINE, 50, lin(100, 100, 400, 40, 50)},
        {&up, STD_LINEAR, STD_EXT_LINE, 500, lin(100, 100, 400, 40, 500)},
        {&up, STD_LINEAR, 5, 500, lin(200, 50, 400, 40, 500)}, // other codes act as END
        {&up, STD_LINEAR, STD_EXT_NONE, 50, -BIG},
        {&up, STD_LINEAR, STD_EXT_NONE, 300, lin(200, 50, 400, 40, 300)},
        {&up, STD_LOG, STD_EXT_END, 500, lg(200, 50, 400, 40, 500)},
        {&up, STD_LOG, STD_EXT_LINE, 0, lg(100, 100, 400, 40, 0)},
        {&up, STD_EXPONENTIAL, STD_EXT_NONE, 500, -BIG},
        {&up, STD_EXPONENTIAL, STD_EXT_END, 1000, -BIG}, // exp line below 0
        {&down, STD_LINEAR, STD_EXT_END, 50, lin(200, 50, 100, 40, 50)},
        {&down, STD_LINEAR, STD_EXT_END, 500, lin(400, 100, 200, 50, 500)},
        {&down, STD_LINEAR, STD_EXT_LINE, 50, lin(100, 40, 400, 100, 50)},
        {&down, STD_LINEAR, STD_EXT_NONE, 500, -BIG},
        {&down, STD_LINEAR, STD_EXT_NONE, 150, 45},
        {&down, STD_LINEAR, STD_EXT_NONE, 400, 100}, // on the end row
    };
    for (const Case& c : cases)
        EXPECT_NEAR(curve(*c.rows, c.method, c.y, c.extrap), c.expected,
                    1e-12 * std::fabs(c.expected))
            << "method " << c.method << ", extrap " << c.extrap << ", y " << c.y
            << (c.rows == &up ? " up" : " down");
}

// Lists that give no curve: too few markers, one row, unknown methods.
TEST(StandardCurves, NoCurve) {
    EXPECT_EQ(std_rectangular_interp(nullptr, 0, 1), 0.0);
    EXPECT_EQ(curve({{100, 5}}, STD_LINEAR, 100), 0.0);
    // two markers of one value are one row: nothing to join
    for (STD_METHOD method : {STD_RECIPROCAL, STD_LOG, STD_LINEAR, STD_EXPONENTIAL}) {
        for (double y : {50.0, 100.0, 150.0, 200.0, 250.0})
            EXPECT_EQ(curve({{100, 5}, {200, 5}}, method, y), -BIG) << method << " at " << y;
    }
    for (int method : {5, 6, 9, (int)STD_MOLE_WGT, (int)STD_IEF, 15, -1}) {
        int used = -99;
        EXPECT_EQ(curve(kLine, method, 150, STD_EXT_END, &used), -BIG) << method;
        EXPECT_EQ(used, method);
    }
}

TEST(StandardCurves, RepeatSnapping) {
    struct Case {
        double value, row_a, row_b;
        int length;
        double expected;
    };
    const Case cases[] = {
        {151.2, 100, 200, 3, 152},     // grid -400, -397, ...
        {151.2, 200, 100, 3, 152},     // rows either way
        {150.5, 100.9, 200.7, 1, 150}, // rows truncated; a tie takes the lower
        {150.6, 100, 200, 1, 151},
        {-400.2, 100, 200, 3, -400}, // the first grid value
        {-9000, 100, 200, 3, -400},  // nothing near: the first grid value
        {9000, 100, 200, 3, -400},   // even above the grid
        {700, 100, 200, 1, 700},     // the last grid value: 6e - 5d
        {1100, 100, 200, 1, 700},
        {-99.7, -100, -100, 5, -100}, // one value: the grid is that value
        {151.2, 100, 200, 0, 151.2},  // no step: unchanged
        {5e15, 4e15, 6e15, 3, 5e15},  // grid too large to hold exactly: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(std_repeat_snap(c.value, c.row_a, c.row_b, c.length), c.expected)
            << c.value << " on " << c.row_a << ".." << c.row_b << " step " << c.length;

    // snapping follows the interpolation of every two-row method, on the two
    // rows used, and never touches a failed value
    EXPECT_EQ(snapped({{100, 100}, {200, 200}}, STD_LOG, 150, 5), 140); // 141.42 on -400 + 5k
    EXPECT_EQ(snapped({{100, 100}, {200, 200}, {300, 1000}}, STD_LINEAR, 251.2, 7), 610);
    EXPECT_EQ(snapped({{0, 1}, {1, 2}}, STD_EXPONENTIAL, -10, 1), -BIG);
}

TEST(StandardCurves, Impure) {
    const std::vector<Row> three = {{200, 20}, {100, 10}, {400, 40}}; // not in y order
    struct Case {
        int method;
        double y, expected;
    };
    const Case cases[] = {
        {STD_IMPURE_NONE, 140, 10},
        {STD_IMPURE_NONE, 150, 20}, // a tie takes the lower standard
        {STD_IMPURE_NONE, 160, 20},
        {STD_IMPURE_NONE, 200, 20},
        {STD_IMPURE_NONE, 299, 20},
        {STD_IMPURE_NONE, 301, 40},
        {STD_IMPURE_MIDPNT, 125, 15}, // the upper quarter's boundary belongs to the middle,
        {STD_IMPURE_MIDPNT, 124, 10},
        {STD_IMPURE_MIDPNT, 175, 20}, // the lower one's to the lower standard
        {STD_IMPURE_MIDPNT, 174, 15},
        {STD_IMPURE_MIDPNT, 300, 30},
        {STD_IMPURE_MIDPNT, 100, 10}, // the top standard itself
        {STD_IMPURE_MIDPNT, 400, 40},
        {STD_IMPURE_NONE, 99, STD_IMPURE_NO_VALUE},
        {STD_IMPURE_MIDPNT, 50, STD_IMPURE_NO_VALUE},
        // above the top standard (y 100) the extension fades towards row 0
        {STD_IMPURE_MIDPNT_EXT, 80, 10},
        {STD_IMPURE_MIDPNT_EXT, 75, 10},
        {STD_IMPURE_MIDPNT_EXT, 60, 5},
        {STD_IMPURE_MIDPNT_EXT, 30, 5},
        {STD_IMPURE_MIDPNT_EXT, 20, 0},
        {STD_IMPURE_MIDPNT_EXT, 0, 0},
        // below the lowest standard no method answers
        {STD_IMPURE_NONE, 401, STD_IMPURE_NO_VALUE},
        {STD_IMPURE_MIDPNT, 401, STD_IMPURE_NO_VALUE},
        {STD_IMPURE_MIDPNT_EXT, 401, STD_IMPURE_NO_VALUE},
        {STD_IMPURE_MIDPNT_EXT, 5000, STD_IMPURE_NO_VALUE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(curve(three, c.method, c.y), c.expected) << c.method << " at " << c.y;

    // the markers are taken in y order from a copy: the list keeps its order
    STDLIST* list = make_list(three, STD_IMPURE_MIDPNT);
    ASSERT_EQ(std_clean(list), 1);
    std::vector<double> before;
    for (int i = 0; i < list->num_points; i++)
        before.push_back(list->markers[i].y);
    EXPECT_EQ(std_rectangular_interp(list, 0, 300), 30);
    EXPECT_EQ(list->clean, 1);
    for (int i = 0; i < list->num_points; i++)
        EXPECT_EQ(list->markers[i].y, before[(size_t)i]) << i;
    std_free_list(list);
    EXPECT_EQ(std_impure(nullptr, 0, 10, 1, 1), STD_IMPURE_NO_VALUE);
}

TEST(StandardCurves, RowQueries) {
    STDLIST* list = make_list({{300, 30}, {100, -BIG}, {200, 20}, {250, 20}}, STD_LINEAR);
    EXPECT_EQ(list->clean, 0);
    EXPECT_EQ(std_num_rows(list), 3); // cleans first
    EXPECT_EQ(list->clean, 1);
    EXPECT_EQ(std_row_value(list, 0), 0.0); // a value that cannot be computed reads 0
    EXPECT_EQ(std_row_value(list, 1), 20);
    EXPECT_EQ(std_row_value(list, 2), 30);
    EXPECT_EQ(std_row_value(list, 3), 0.0);
    EXPECT_EQ(std_row_value(list, -1), 0.0);
    MARKER m{};
    m.value = 25;
    m.flags = MARKER_ACTIVE;
    std_add_marker(list, &m);
    EXPECT_EQ(std_row_value(list, 2), 25); // a dirty list is cleaned again
    EXPECT_EQ(std_num_rows(list), 4);
    std_free_list(list);
    EXPECT_EQ(std_row_value(nullptr, 0), 0.0);
    EXPECT_EQ(std_num_rows(nullptr), 0);
}

TEST(StandardCurves, ValueLine) {
    // one standards lane at column 50, a lane-0 point of a value line beside it
    STDLIST* list = make_list({{100, 10}, {200, 20}, {300, 30}}, STD_LINEAR, STD_EXT_END, 3, 50);
    list->markers[2].flags = MARKER_ASSIGNED; // inactive

    STDLIST* line = std_value_line(list, 20, 640, 0);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->num_points, 3);
    const double xs[] = {0, 50, 639};
    const int lanes[] = {0, 3, 0};
    const uint32_t flags[] = {0, MARKER_ACTIVE | MARKER_ASSIGNED, 0};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(line->markers[i].x, xs[i]) << i;
        EXPECT_EQ(line->markers[i].y, 200) << i;
        EXPECT_EQ(line->markers[i].value, 20) << i;
        EXPECT_EQ(line->markers[i].lane_num, lanes[i]) << i;
        EXPECT_EQ(line->markers[i].flags, flags[i]) << i;
    }
    std_free_list(line);

    // the standard of the lane on the line is inactive: so is the point
    line = std_value_line(list, 30, 1, 0);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->num_points, 2); // width 1: one end point
    EXPECT_EQ(line->markers[0].x, 0);
    EXPECT_EQ(line->markers[1].x, 50);
    EXPECT_EQ(line->markers[1].y, 300);
    EXPECT_EQ(line->markers[1].flags, (uint32_t)MARKER_ASSIGNED);
    std_free_list(line);

    EXPECT_EQ(std_value_line(list, 20, 0, 0), nullptr);
    EXPECT_EQ(std_value_line(nullptr, 20, 10, 0), nullptr);
    std_free_list(list);

    // a blot list has no lane: the line is its two ends
    list = make_list({{1.5, 10}, {2.5, 20}}, STD_LINEAR);
    line = std_value_line(list, 20, 8, 0);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->num_points, 2);
    EXPECT_EQ(line->markers[0].x, 0);
    EXPECT_EQ(line->markers[1].x, 7);
    EXPECT_EQ(line->markers[1].y, 2.5);
    EXPECT_EQ(line->markers[1].lane_num, 0);
    std_free_list(line);
    std_free_list(list);

    MARKER m{};
    m.x = 7;
    m.y = 150;
    EXPECT_EQ(std_cmp_x(&m, &m), 0);
    MARKER right = m;
    right.x = 8;
    right.y = 100;
    EXPECT_LT(std_cmp_x(&m, &right), 0);
    EXPECT_GT(std_cmp_y(&m, &right), 0);
}

// Lists of more rows than the old fixed tables held: every row takes part.
TEST(StandardCurves, ManyRows) {
    std::vector<Row> rows;
    for (int i = 0; i < 420; i++)
        rows.push_back({(double)i, 5000 - 2.0 * i});
    for (int method : {STD_LINEAR, STD_RECIPROCAL}) {
        STDLIST* list = make_list(rows, method);
        EXPECT_EQ(std_num_rows(list), 420);
        EXPECT_NEAR(std_rectangular_interp(list, 0, 410.5), 4179, 1e-6) << method;
        EXPECT_NEAR(std_rectangular_interp(list, 0, 425), 4150, 1e-6) << method;
        std_free_list(list);
    }
}

// Seeded random blot lists, every method and extrapolation at points
// before, on, between and beyond the rows: every value is finite.
TEST(StandardCurves, EveryValueFinite) {
    mh_set_suppress(1, 0);
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> unit(0, 1);
    const int methods[] = {0, 1, 2, 3, 4, 8, 12, 13, 14};
    for (int trial = 0; trial < 300; trial++) {
        int n = 1 + (int)(unit(rng) * 7);
        std::vector<Row> rows;
        for (int i = 0; i < n; i++) {
            double y = std::floor(unit(rng) * 400);
            double v = trial % 3 == 0 ? std::floor(unit(rng) * 5) - 1 // zeros, negatives, repeats
                                      : std::exp(unit(rng) * 12);
            if (trial % 7 == 0 && i == 1) y = rows[0].y; // two rows at one position
            rows.push_back({y, v});
        }
        for (int method : methods) {
            for (int extrap : {0, 1, 2}) {
                STDLIST* list = make_list(rows, method, extrap);
                list->use_repeats = trial % 2;
                list->repeat_length = 1 + trial % 5;
                for (double y : {-50.0, 0.0, rows[0].y, 123.4, 200.0, 399.0, 800.0}) {
                    double v = std_rectangular_interp(list, 0, y);
                    ASSERT_TRUE(std::isfinite(v)) << "trial " << trial << ", method " << method
                                                  << ", extrap " << extrap << ", y " << y;
                }
                std_free_list(list);
            }
        }
    }
}
