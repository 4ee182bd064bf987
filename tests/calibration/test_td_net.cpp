// Triangle networks: the square's two triangles and the order of equal
// keys, the angle limit taken inclusively, corner numbers and reference
// points, the lookup inside, on and outside the triangles, failed
// allocations, and seeded spot sets checked against the independent
// construction of td_net_check.py.

#include "calibration/td_net.h"
#include "core/mh_alert.h"
#include "lanes/sp_make.h"
#include "platform/toolkit/ndcore.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Point = std::pair<int, int>;

// Spots: zero-filled spot records at the given centres, numbered 1, 2, ...
struct Spots {
    std::vector<SPOT> records;
    std::vector<SPOT*> ptrs;
    explicit Spots(const std::vector<Point>& centres) : records(centres.size()) {
        for (size_t i = 0; i < centres.size(); i++) {
            records[i].x = centres[i].first;
            records[i].y = centres[i].second;
            records[i].colony_number = (int)i + 1;
            ptrs.push_back(&records[i]);
        }
    }
    int count() const { return (int)ptrs.size(); }
};

// Net: a network built over spots, freed with the object.
struct Net {
    TD_TRIANGLE** tri = nullptr;
    int count = 0;
    Net(const Spots& s, double angle, int type) {
        count = td_net_calc_network(s.ptrs.data(), s.count(), angle, type, &tri);
    }
    ~Net() { td_net_free(&tri); }
    Net(const Net&) = delete;
    Net& operator=(const Net&) = delete;
    // corners: the centres of triangle i's corners in order
    std::vector<Point> corners(int i) const {
        std::vector<Point> c;
        for (const SPOT* v : tri[i]->vertex)
            c.push_back({v->x, v->y});
        return c;
    }
};

SPOT at(int x, int y) {
    SPOT s{};
    s.x = x;
    s.y = y;
    return s;
}

} // namespace

TEST(TriangleNetwork, SquareGivesTwoTrianglesOnTheFirstDiagonal) {
    // both diagonals have one key: the one of the earlier pair is taken and
    // blocks the other
    Spots square({{0, 0}, {10, 0}, {0, 10}, {10, 10}});
    Net net(square, 10, 3);
    ASSERT_EQ(net.count, 2);
    EXPECT_EQ(net.corners(0), (std::vector<Point>{{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(net.corners(1), (std::vector<Point>{{0, 0}, {0, 10}, {10, 10}}));
    EXPECT_EQ(net.tri[2], nullptr);

    Spots turned({{10, 0}, {0, 0}, {10, 10}, {0, 10}}); // the other diagonal's pair first
    Net other(turned, 10, 3);
    ASSERT_EQ(other.count, 2);
    EXPECT_EQ(other.corners(0), (std::vector<Point>{{0, 0}, {0, 10}, {10, 0}}));
    EXPECT_EQ(other.corners(1), (std::vector<Point>{{0, 10}, {10, 0}, {10, 10}}));
}

TEST(TriangleNetwork, AngleLimitIsInclusive) {
    struct Case {
        std::vector<Point> spots;
        double angle;
        int want;
    } cases[] = {
        {{{0, 0}, {3, 0}, {0, 4}}, 90, 1},         // 3-4-5: cosine exactly 0, at the limit
        {{{0, 0}, {3, 0}, {0, 4}}, 91, 0},         // a degree past it
        {{{0, 0}, {100, 0}, {50, 4}}, 10, 0},      // 170.8 degrees at (50, 4)
        {{{0, 0}, {100, 0}, {50, 4}}, 9, 1},       // within 171
        {{{0, 0}, {10, 0}, {20, 0}}, 10, 0},       // in a row: 180 degrees
        {{{0, 0}, {10, 0}}, 10, 0},                // too few spots
        {{{5, 5}, {5, 5}, {5, 5}, {9, 5}}, 10, 0}, // one place: zero sides
    };
    for (const Case& c : cases) {
        Spots s(c.spots);
        Net net(s, c.angle, 3);
        EXPECT_EQ(net.count, c.want) << c.spots.size() << " spots, angle " << c.angle;
        EXPECT_EQ(net.tri == nullptr, c.want == 0); // no triangle: the network stays unset
    }
}

TEST(TriangleNetwork, CornerNumbersAndReferencePoints) {
    Spots s({{0, 0}, {10, 1}, {4, 9}});
    s.records[0].colony_number = 7;
    s.records[1].colony_number = 8;
    s.records[1].flags = TD_VERTEX_NEGATE | 0x3;
    s.records[2].colony_number = 9;
    s.records[2].flags = 0x800; // other bits leave the number alone
    Net net(s, 10, 3);
    ASSERT_EQ(net.count, 1);
    const TD_TRIANGLE* t = net.tri[0];
    EXPECT_EQ(t->vertex[0], &s.records[0]);
    EXPECT_EQ(t->vertex[1], &s.records[2]); // (4, 9) comes before (10, 1)
    EXPECT_EQ(t->vertex[2], &s.records[1]);
    EXPECT_EQ(t->vnum[0], 7);
    EXPECT_EQ(t->vnum[1], 9);
    EXPECT_EQ(t->vnum[2], -8);
    EXPECT_EQ(t->ref_x, 4); // 14 / 3 truncated
    EXPECT_EQ(t->ref_y, 3); // 10 / 3 truncated
}

TEST(TriangleNetwork, NoTriangleHoldsAnotherSpot) {
    // A wide triangle round (22, 37) is made of three taken edges and comes
    // before the small ones round that spot; it must not cover them.
    Spots s({{6, 39}, {16, 34}, {45, 38}, {22, 37}});
    for (int type = 1; type <= 3; type++) {
        Net net(s, 10, type);
        EXPECT_GE(net.count, 1) << "type " << type;
        for (int i = 0; i < net.count; i++)
            for (const SPOT& p : s.records) {
                bool corner = false;
                for (const SPOT* v : net.tri[i]->vertex)
                    corner = corner || (v->x == p.x && v->y == p.y);
                EXPECT_TRUE(corner || !td_net_inside(net.tri[i], p.x, p.y))
                    << "type " << type << ": (" << p.x << ", " << p.y << ") in triangle " << i;
            }
    }
}

TEST(TriangleNetwork, InsideCountsTheWholeBorder) {
    // a vertical side on the right, its opposite corner to the left, and a
    // vertical side on the left: a point on either side's line is on the border
    SPOT a = at(0, 0), b = at(10, 0), c = at(10, 10), d = at(0, 10);
    TD_TRIANGLE right{}, left{};
    right.vertex[0] = &a, right.vertex[1] = &b, right.vertex[2] = &c; // side x = 10
    left.vertex[0] = &a, left.vertex[1] = &d, left.vertex[2] = &c;    // side x = 0
    struct Case {
        const TD_TRIANGLE* t;
        int x, y, want;
    } cases[] = {
        {&right, 10, 5, 1}, {&right, 10, 0, 1}, {&right, 10, 11, 0}, {&right, 11, 5, 0},
        {&right, 7, 3, 1},  {&right, 5, 5, 1},  {&right, 3, 7, 0},   {&right, 5, 0, 1},
        {&left, 0, 5, 1},   {&left, -1, 5, 0},  {&left, 5, 10, 1},   {&left, 3, 7, 1},
        {&left, 7, 3, 0},   {&left, 5, 5, 1},   {&left, 0, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(td_net_inside(c.t, c.x, c.y), c.want)
            << (c.t == &right ? "right" : "left") << " (" << c.x << ", " << c.y << ")";
    // corners far out: 64-bit products
    SPOT p = at(-1000000000, -1000000000), q = at(1000000000, -1000000000), r = at(0, 1000000000);
    TD_TRIANGLE big{};
    big.vertex[0] = &p, big.vertex[1] = &q, big.vertex[2] = &r;
    EXPECT_EQ(td_net_inside(&big, 0, 0), 1);
    EXPECT_EQ(td_net_inside(&big, 999999999, 999999999), 0);
}

TEST(TriangleNetwork, LookupInsideThenNearestReference) {
    Spots square({{0, 0}, {10, 0}, {0, 10}, {10, 10}});
    Net net(square, 10, 3);
    ASSERT_EQ(net.count, 2);
    TD_TRIANGLE* t0 = net.tri[0]; // (0,0) (10,0) (10,10), reference (6, 3)
    TD_TRIANGLE* t1 = net.tri[1]; // (0,0) (0,10) (10,10), reference (3, 6)
    struct Case {
        int x, y;
        TD_TRIANGLE* want;
    } cases[] = {
        {8, 2, t0},  {2, 8, t1},   {5, 5, t0},  // on the shared diagonal: the first
        {0, 0, t0},  {0, 10, t1},  {20, 0, t0}, // outside: the nearest reference
        {0, 20, t1}, {-9, -9, t0},              // equally near both: the first
    };
    for (const Case& c : cases) {
        SPOT s = at(c.x, c.y);
        TD_TRIANGLE* got = nullptr;
        td_net_find_triangle(&s, net.tri, net.count, &got);
        EXPECT_EQ(got, c.want) << "(" << c.x << ", " << c.y << ")";
    }
    SPOT s = at(5, 5);
    TD_TRIANGLE* got = t0;
    td_net_find_triangle(&s, nullptr, 0, &got);
    EXPECT_EQ(got, nullptr);
    td_net_find_triangle(&s, net.tri, 1, &got); // a count below the array's
    EXPECT_EQ(got, t0);
    td_net_find_triangle(&s, net.tri + 1, 5, &got); // a count past the null entry
    EXPECT_EQ(got, t1);
}

TEST(TriangleNetwork, FailedAllocationLeavesNoNetwork) {
    // enough spots for the array to grow past its first 20 entries
    std::vector<Point> grid;
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 5; j++)
            grid.push_back({i * 10 + (j % 2), j * 10});
    Spots s(grid);
    Net whole(s, 10, 3);
    ASSERT_GT(whole.count, TD_NET_STEP);
    mh_set_suppress(1, 0);
    for (int n = 0;; n++) {
        TD_TRIANGLE** tri = nullptr;
        ndcore_fail_alloc_after(n);
        int count = td_net_calc_network(s.ptrs.data(), s.count(), 10, 3, &tri);
        ndcore_fail_alloc_after(-1);
        if (tri) { // every allocation went through
            EXPECT_EQ(count, whole.count) << n;
            for (int i = 0; i < count; i++)
                EXPECT_EQ(tri[i]->vertex[0], whole.tri[i]->vertex[0]) << n;
            td_net_free(&tri);
            EXPECT_GT(n, whole.count); // the lists, the arrays, every triangle
            break;
        }
        EXPECT_EQ(count, 0) << n;
    }
    mh_set_suppress(0, 0);
    TD_TRIANGLE** none = nullptr;
    td_net_free(&none); // null network and null pointer are ignored
    td_net_free(nullptr);
}

TEST(TriangleNetwork, SeededSetsMatchTheIndependentConstruction) {
    // Spot sets of 3 to 60 distinct centres on small and large grids (small
    // grids give many equal keys and spots in a row), each built with the
    // three key types; td_net_check.py rebuilds every network and checks
    // that no two triangles overlap.
    TempDir dir;
    std::string path = dir.file("nets.txt");
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::mt19937 rng(20240517);
    int sets = 0, triangles = 0;
    for (int n = 3; n <= 60; n += (n < 12 ? 1 : 6)) {
        for (int span : {8, 60, 2000}) {
            if (span == 8 && n > 40) continue; // fewer than n free places
            std::set<Point> used;
            std::vector<Point> centres;
            std::uniform_int_distribution<int> coord(0, span);
            while ((int)centres.size() < n) {
                Point p{coord(rng), coord(rng)};
                if (used.insert(p).second) centres.push_back(p);
            }
            Spots s(centres);
            for (int type = 1; type <= 3; type++) {
                double angle = type == 3 && span == 60 ? 30 : 10;
                Net net(s, angle, type);
                std::fprintf(f, "net %d %g %d\n", type, angle, n);
                for (const Point& p : centres)
                    std::fprintf(f, "%d %d\n", p.first, p.second);
                std::fprintf(f, "tri %d\n", net.count);
                for (int i = 0; i < net.count; i++) {
                    for (const Point& c : net.corners(i))
                        std::fprintf(f, "%d %d ", c.first, c.second);
                    std::fprintf(f, "%d %d\n", net.tri[i]->ref_x, net.tri[i]->ref_y);
                }
                sets++;
                triangles += net.count;
            }
        }
    }
    std::fclose(f);
    EXPECT_GT(triangles, 20 * sets); // the sets are not trivial
    std::string cmd = "/usr/bin/python3 " TARVEX_SOURCE_DIR "/tests/calibration/td_net_check.py '" +
                      path + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, got);
    EXPECT_EQ(pclose(p), 0) << out;
    EXPECT_NE(out.find(std::to_string(sets) + " passed, 0 failed"), std::string::npos) << out;
}
