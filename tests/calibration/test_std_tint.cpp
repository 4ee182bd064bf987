// Plane values of three 2-D standards: the worked example, equal values,
// markers in a line, the turns when the point's line to the third marker
// runs along the opposite side, failed interpolations, values beyond a
// network's triangles, seeded triangles checked against numpy's plane
// solve in td_net_check.py, and the markers found and deleted by position.

#include "calibration/std_tint.h"
#include "calibration/td_net.h"
#include "lanes/sp_make.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

MARKER mk(double x, double y, double value) {
    MARKER m{};
    m.x = x;
    m.y = y;
    m.value = value;
    m.flags = MARKER_ACTIVE;
    return m;
}

constexpr double NONE = -STD_BIG_FLOAT;

// run_check: runs td_net_check.py on path; its output, with the exit status
// checked.
std::string run_check(const std::string& path) {
    std::string cmd = "/usr/bin/python3 " TARVEX_SOURCE_DIR "/tests/calibration/td_net_check.py '" +
                      path + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run python3";
        return "";
    }
    std::string out;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, got);
    EXPECT_EQ(pclose(p), 0) << out;
    return out;
}

} // namespace

TEST(PlaneValue, WorkedExampleAndEqualValues) {
    MARKER a = mk(100, 100, 10), b = mk(300, 120, 20), c = mk(200, 300, 30);
    // through Q = (185.27..., 108.52...) on the first side; the plane gives 367 / 19
    EXPECT_NEAR(std_tint_plane_value(190, 170, &a, &b, &c, 3), 367.0 / 19, 1e-12);
    EXPECT_NEAR(std_tint_plane_value(190, 170, &a, &b, &c, 5), 367.0 / 19,
                1e-12); // 5 is linear too
    EXPECT_NEAR(std_tint_plane_value(190, 170, &c, &a, &b, 0), 367.0 / 19, 1e-12);
    EXPECT_EQ(std_tint_plane_value(100, 100, &a, &b, &c, 3), 10);

    // three equal values: that value anywhere, even for markers in a line
    MARKER p = mk(0, 0, 7.5), q = mk(10, 0, 7.5), r = mk(20, 0, 7.5);
    EXPECT_EQ(std_tint_plane_value(5, 50, &p, &q, &r, 3), 7.5);
    EXPECT_EQ(std_tint_plane_value(-1e6, 3, &p, &q, &r, 9), 7.5);

    EXPECT_EQ(std_tint_plane_value(1, 1, nullptr, &b, &c, 3), NONE);
    EXPECT_EQ(std_tint_plane_value(1, 1, &a, &b, nullptr, 3), NONE);
}

TEST(PlaneValue, MarkersNearlyInALineGiveNoValue) {
    struct Case {
        MARKER m1, m2, m3;
        double want; // NONE, or the plane's value at (50, 50)
    } cases[] = {
        // as seen from m1 the other two lie within 2 degrees
        {mk(0, 0, 1), mk(100, 50, 2), mk(200, 100, 3), NONE},
        {mk(0, 0, 1), mk(100, 3, 2), mk(100, 0, 3), NONE},  // 1.7 degrees apart
        {mk(0, 0, 1), mk(100, 4, 2), mk(100, 0, 3), -10.5}, // 2.3 degrees: a plane
        {mk(0, 0, 1), mk(0, 100, 2), mk(0, 50, 3), NONE},   // both sides vertical
        {mk(0, 0, 1), mk(0, 100, 2), mk(1, 101, 3), NONE},  // vertical and slope 101
        {mk(0, 0, 1), mk(1, 101, 2), mk(0, 100, 3), NONE},  // slope 101 and vertical
        {mk(0, 0, 1), mk(0, 100, 2), mk(1, 99, 3), 52},     // vertical and slope 99: a plane
    };
    for (const Case& c : cases) {
        double got = std_tint_plane_value(50, 50, &c.m1, &c.m2, &c.m3, 3);
        if (c.want == NONE)
            EXPECT_EQ(got, NONE) << c.m2.x << "," << c.m2.y << " " << c.m3.x << "," << c.m3.y;
        else
            EXPECT_NEAR(got, c.want, 1e-9)
                << c.m2.x << "," << c.m2.y << " " << c.m3.x << "," << c.m3.y;
    }
}

TEST(PlaneValue, TurnsWhenThePointRunsAlongTheOppositeSide) {
    // the plane v = 1 + 0.1 x + 0.2 y through a right triangle
    auto plane = [](double x, double y) { return 1 + 0.1 * x + 0.2 * y; };
    MARKER a = mk(0, 0, plane(0, 0)), b = mk(100, 0, plane(100, 0)), c = mk(0, 100, plane(0, 100));
    MARKER v1 = mk(0, 0, plane(0, 0)), v2 = mk(0, 100, plane(0, 100)),
           v3 = mk(100, 50, plane(100, 50));
    struct Case {
        const MARKER *m1, *m2, *m3;
        double x, y;
    } cases[] = {
        {&a, &b, &c, 70, 100},     // along the horizontal side a-b from c
        {&a, &b, &c, 300, 102},    // within 4 degrees of it
        {&a, &b, &c, 30, 40},      // an ordinary point: no turn
        {&v1, &v2, &v3, 100, 80},  // vertical side m1-m2, vertical line to m3
        {&v1, &v2, &v3, 101, 200}, // vertical side, line to m3 steeper than 100 (150)
        {&v1, &v2, &v3, 102, 200}, // slope 75: no turn
        {&v3, &v1, &v2, 250, 20},  // the same markers in another order
    };
    for (const Case& t : cases)
        EXPECT_NEAR(std_tint_plane_value(t.x, t.y, t.m1, t.m2, t.m3, 3), plane(t.x, t.y), 1e-9)
            << "(" << t.x << ", " << t.y << ")";

    // a line to the third marker vertical, the side m1-m2 steeper than 100
    MARKER s1 = mk(0, 0, plane(0, 0)), s2 = mk(1, 150, plane(1, 150)),
           s3 = mk(60, 40, plane(60, 40));
    EXPECT_NEAR(std_tint_plane_value(60, 90, &s1, &s2, &s3, 3), plane(60, 90), 1e-9);

    // a flat triangle (2.005 degrees at its two ends) seen from far along
    // its length: every marker's line runs along the side opposite
    MARKER f1 = mk(0, 0, 1), f2 = mk(1000, 0, 2), f3 = mk(500, 17.5, 3);
    EXPECT_EQ(std_tint_plane_value(100000, 0, &f1, &f2, &f3, 3), NONE);
    EXPECT_EQ(std_tint_plane_value(-90000, 10, &f3, &f1, &f2, 3), NONE);
    EXPECT_NE(std_tint_plane_value(500, 5000, &f1, &f2, &f3, 3), NONE); // across it: a value
}

TEST(PlaneValue, LogarithmicAndExponentialMethods) {
    // method 6 is the plane of ln v, 9 the plane of exp v
    MARKER a = mk(0, 0, 10), b = mk(100, 0, 1000), c = mk(0, 100, 100);
    EXPECT_NEAR(std_tint_plane_value(50, 50, &a, &b, &c, 6), std::sqrt(1000.0 * 100), 1e-8);
    EXPECT_NEAR(std_tint_plane_value(25, 0, &a, &b, &c, 6), std::pow(10, 1.5), 1e-9);
    MARKER d = mk(0, 0, 0), e = mk(100, 0, 1), f = mk(0, 100, 2);
    EXPECT_NEAR(std_tint_plane_value(50, 50, &d, &e, &f, 9),
                std::log((std::exp(1) + std::exp(2)) / 2), 1e-12);
    // the exponential form beyond the markers runs below 0: no value, no NaN
    MARKER g = mk(0, 0, 5), h = mk(10, 0, 0), i = mk(0, 10, 0);
    EXPECT_EQ(std_tint_plane_value(20, 0, &g, &h, &i, 9), NONE);
    EXPECT_EQ(std_tint_plane_value(30, 1, &g, &h, &i, 9), NONE);
    EXPECT_NEAR(std_tint_plane_value(20, 0, &g, &h, &i, 3), -5, 1e-12);
}

TEST(PlaneValue, NetworkValuesBeyondTheTrianglesAreExtrapolated) {
    // standards on the plane v = 1 + 2x + 3y at the corners of a square;
    // a spot outside both triangles takes the nearer triangle's plane
    auto plane = [](int x, int y) { return 1.0 + 2 * x + 3 * y; };
    int corners[4][2] = {{0, 0}, {100, 0}, {0, 100}, {100, 100}};
    SPOT spots[4] = {};
    SPOT* ptrs[4];
    STDLIST* list = std_new_list();
    ASSERT_NE(list, nullptr);
    for (int i = 3; i >= 0; i--) { // markers in another order than the spots
        MARKER m =
            mk(corners[i][0] + 0.6, corners[i][1] + 0.3, plane(corners[i][0], corners[i][1]));
        ASSERT_EQ(std_add_marker(list, &m), 1);
    }
    for (int i = 0; i < 4; i++) {
        spots[i].x = corners[i][0];
        spots[i].y = corners[i][1];
        ptrs[i] = &spots[i];
    }
    TD_TRIANGLE** net = nullptr;
    int count = td_net_calc_network(ptrs, 4, 10, 2, &net);
    ASSERT_EQ(count, 2);
    for (const auto& p : {std::pair{250, 40}, std::pair{-80, 170}, std::pair{60, 30}}) {
        SPOT s{};
        s.x = p.first;
        s.y = p.second;
        TD_TRIANGLE* t = nullptr;
        td_net_find_triangle(&s, net, count, &t);
        ASSERT_NE(t, nullptr);
        const MARKER* m[3];
        for (int k = 0; k < 3; k++) {
            m[k] = std_find_marker_xy(list, t->vertex[k]->x, t->vertex[k]->y);
            ASSERT_NE(m[k], nullptr);
        }
        // the markers lie 0.6 and 0.3 off the spots, on the same plane
        double want = plane(p.first, p.second) - 2 * 0.6 - 3 * 0.3;
        EXPECT_NEAR(std_tint_plane_value(s.x, s.y, m[0], m[1], m[2], 3), want, 1e-9)
            << "(" << p.first << ", " << p.second << ")";
    }
    td_net_free(&net);
    std_free_list(list);
}

TEST(PlaneValue, SeededTrianglesMatchNumpy) {
    // triangles with integer corners on small grids (vertical and level
    // sides come often) and large ones, no angle below 15 degrees, points
    // inside and around them; each method, against the plane numpy solves
    TempDir dir;
    std::string path = dir.file("planes.txt");
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::mt19937 rng(7041);
    int cases = 0;
    auto min_angle = [](const MARKER* m) {
        double best = 180;
        for (int i = 0; i < 3; i++) {
            const MARKER &r = m[i], &p = m[(i + 1) % 3], &q = m[(i + 2) % 3];
            double ux = p.x - r.x, uy = p.y - r.y, vx = q.x - r.x, vy = q.y - r.y;
            double cosine = (ux * vx + uy * vy) / std::hypot(ux, uy) / std::hypot(vx, vy);
            best = std::min(best, std::acos(std::clamp(cosine, -1.0, 1.0)) * 180 / M_PI);
        }
        return best;
    };
    for (int span : {6, 40, 3000}) {
        std::uniform_int_distribution<int> coord(0, span);
        for (int made = 0; made < 60;) {
            MARKER m[3];
            for (MARKER& k : m)
                k = mk(coord(rng), coord(rng), 0);
            if (min_angle(m) < 15) continue;
            made++;
            for (int method : {3, 6, 9}) {
                std::uniform_real_distribution<double> value(method == 9 ? 0.1 : 1,
                                                             method == 9 ? 3 : 1000);
                for (MARKER& k : m)
                    k.value = value(rng);
                for (int n = 0; n < 4; n++) {
                    // the exponential form needs the point inside (beyond, the plane of
                    // exp v may run below 0); the others go up to half the span beyond
                    double px, py;
                    if (method == 9 || n == 0) {
                        std::uniform_real_distribution<double> w(0, 1);
                        double s = w(rng), t = w(rng);
                        if (s + t > 1) s = 1 - s, t = 1 - t;
                        px = m[0].x + s * (m[1].x - m[0].x) + t * (m[2].x - m[0].x);
                        py = m[0].y + s * (m[1].y - m[0].y) + t * (m[2].y - m[0].y);
                    } else {
                        std::uniform_int_distribution<int> around(-span / 2, span + span / 2);
                        px = around(rng);
                        py = around(rng);
                    }
                    double v = std_tint_plane_value(px, py, &m[0], &m[1], &m[2], method);
                    std::fprintf(f, "plane %d %.17g %.17g", method, px, py);
                    for (const MARKER& k : m)
                        std::fprintf(f, " %.17g %.17g %.17g", k.x, k.y, k.value);
                    std::fprintf(f, " %.17g\n", v);
                    cases++;
                }
            }
        }
    }
    std::fclose(f);
    std::string out = run_check(path);
    EXPECT_NE(out.find(std::to_string(cases) + " passed, 0 failed"), std::string::npos) << out;
}

TEST(MarkerByPosition, FindsTheFirstByTruncatedPosition) {
    STDLIST* list = std_new_list();
    ASSERT_NE(list, nullptr);
    MARKER ms[] = {mk(10.7, 20.2, 1), mk(10.2, 20.9, 2), mk(-0.5, 3.9, 3), mk(-1.5, 3, 4),
                   mk(NAN, 5, 5),     mk(1e300, 5, 6),   mk(7, -1e300, 7)};
    for (MARKER& m : ms)
        ASSERT_EQ(std_add_marker(list, &m), 1);
    struct Case {
        int x, y, want; // the value of the marker found, 0 for none
    } cases[] = {{10, 20, 1}, {0, 3, 3}, {-1, 3, 4},        {11, 20, 0},      {10, 21, 0},
                 {-2, 3, 0},  {0, 5, 0}, {INT32_MAX, 5, 0}, {7, INT32_MIN, 0}};
    for (const Case& c : cases) {
        MARKER* got = std_find_marker_xy(list, c.x, c.y);
        if (c.want == 0) {
            EXPECT_EQ(got, nullptr) << c.x << "," << c.y;
            continue;
        }
        ASSERT_NE(got, nullptr) << c.x << "," << c.y;
        EXPECT_EQ(got->value, c.want) << c.x << "," << c.y;
        EXPECT_EQ(got - list->markers, c.want - 1); // a pointer into the list's array
    }
    EXPECT_EQ(std_find_marker_xy(nullptr, 10, 20), nullptr);
    std_free_list(list);
}

TEST(MarkerByPosition, DeletesOnlyTheFirstMatch) {
    STDLIST* list = std_new_list();
    ASSERT_NE(list, nullptr);
    MARKER ms[] = {mk(5, 5, 1), mk(10.7, 20.2, 2), mk(10.2, 20.9, 3), mk(6, 6, 4)};
    for (MARKER& m : ms)
        ASSERT_EQ(std_add_marker(list, &m), 1);
    list->clean = 1;
    EXPECT_EQ(std_del_marker_xy(list, 99, 99), 0); // no match: nothing changes
    EXPECT_EQ(list->num_points, 4);
    EXPECT_EQ(list->clean, 1);
    EXPECT_EQ(std_del_marker_xy(list, 10, 20), 0);
    ASSERT_EQ(list->num_points, 3);
    EXPECT_EQ(list->clean, 0);
    double left[] = {1, 3, 4};
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(list->markers[i].value, left[i]);
    EXPECT_EQ(std_del_marker_xy(list, 10, 20), 0); // then the second
    EXPECT_EQ(list->num_points, 2);
    EXPECT_EQ(std_find_marker_xy(list, 10, 20), nullptr);
    EXPECT_EQ(std_del_marker_xy(nullptr, 1, 1), 0);
    std_free_list(list);
}
