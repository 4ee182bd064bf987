// Where standard values lie: the nearest-marker queries, the standards
// lanes and the lane of a value, and the row of a value at a column by the
// fast search along equal values and the slow one between standards lanes.

#include "calibration/std_find.h"
#include "calibration/std_sort.h"
#include "core/mh_alert.h"
#include "platform/toolkit/ndcore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr uint32_t STD_FLAGS = MARKER_ACTIVE | MARKER_ASSIGNED;

MARKER mk(int lane, double x, double y, double value, uint32_t flags = STD_FLAGS) {
    MARKER m{};
    m.lane_num = lane;
    m.x = x;
    m.y = y;
    m.value = value;
    m.flags = flags;
    return m;
}

struct List {
    STDLIST* l = std_new_list();
    ~List() { std_free_list(l); }
    List& add(const MARKER& m) {
        EXPECT_EQ(std_add_marker(l, &m), 1);
        return *this;
    }
    const MARKER& operator[](int i) const { return l->markers[i]; }
};

// two_lanes: standards lanes at x 100 and 300 where 50 lies at y 200 and
// 260, 40 at 300 and 360.
void two_lanes(List& list, int method = 3) {
    list.add(mk(1, 100, 200, 50)).add(mk(1, 100, 300, 40));
    list.add(mk(3, 300, 260, 50)).add(mk(3, 300, 360, 40));
    list.l->int_method = method;
}

} // namespace

TEST(StandardsSearch, NearestMarker) {
    List list;
    list.add(mk(0, 10, 30, 1)).add(mk(0, 20, 10, 2)).add(mk(0, 0, 20, 3, 0));
    // cleans first: the index is that of the clean list (in y order)
    int i = std_nearest_marker(list.l, 10, 20);
    EXPECT_EQ(list.l->clean, 1);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(list[i].value, 3); // (0, 20) and (10, 30) are as near: the first
    EXPECT_EQ(list[std_nearest_marker(list.l, 19, 11)].value, 2);
    List empty;
    EXPECT_EQ(std_nearest_marker(empty.l, 0, 0), -1);
    EXPECT_EQ(std_nearest_marker(nullptr, 0, 0), -1);
    // nothing counts as near beyond 999999999.99
    List far;
    far.add(mk(1, 2e9, 0, 1));
    EXPECT_EQ(std_nearest_marker(far.l, 0, 0), -1);

    // integer positions of blot cells
    List blot;
    MARKER a = mk(0, 0, 0.5, 10), b = mk(0, 0, 0.7, 20);
    a.ix = 100;
    a.iy = 40;
    b.ix = 130;
    b.iy = 40;
    blot.add(a).add(b);
    EXPECT_EQ(blot[std_nearest_marker_int(blot.l, 120, 41)].value, 20);
    EXPECT_EQ(std_nearest_marker_int(empty.l, 0, 0), -1);

    // active ones only, without cleaning, and only nearer than the limit
    List act;
    act.add(mk(2, 0, 0, 1, 0)).add(mk(1, 10, 0, 2)).add(mk(1, 0, 9.9, 3));
    EXPECT_EQ(std_nearest_active(act.l, 0, 0, 10.0), 2);
    EXPECT_EQ(act.l->clean, 0);
    EXPECT_EQ(std_nearest_active(act.l, 0, -0.1, 10.0), -1); // exactly 10 away
    EXPECT_EQ(std_nearest_active(act.l, 0, -0.05, 10.0), 2);
    EXPECT_EQ(std_nearest_active(empty.l, 0, 0, 10.0), -1);
}

TEST(StandardsSearch, FindNearestMarkers) {
    List list;
    list.add(mk(1, 100, 10, 5)).add(mk(1, 100, 20, 7)).add(mk(1, 100, 30, 3));
    list.add(mk(2, 200, 10, 6)).add(mk(2, 200, 20, 4));
    list.l->clean = 1; // as it is: in lane and y order, no fillers
    struct Case {
        double x, c;
        int n, lane, side, by_value;
        std::vector<double> values; // of the markers found, in order
    } cases[] = {
        {100, 5, 3, 1, 0, 1, {5, 7, 3}},  // 7 and 3 as near: list order
        {100, 5, 5, 2, 0, 1, {6, 4}},     // as near: list order
        {150, 5, 5, 0, -1, 1, {5, 7, 3}}, // left of 150
        {150, 5, 5, 0, 1, 1, {6, 4}},     // right of 150
        {100, 5, 5, 0, 1, 1, {6, 4}},     // strictly right: the lane at 100 is not
        {200, 19, 2, 0, 0, 0, {4, 6}},    // by y in the plane: (200, 20), (200, 10)
        {100, 19, 2, 1, 0, 0, {7, 5}},    // by y in lane 1
        {0, 0, 0, 0, 0, 1, {}},
    };
    for (const Case& c : cases) {
        MARKER out[8];
        int n = std_find_nearest_markers(list.l, c.x, c.c, c.n, c.lane, out, c.side, c.by_value);
        std::vector<double> got;
        for (int k = 0; k < n; k++)
            got.push_back(out[k].value);
        EXPECT_EQ(got, c.values) << c.x << " " << c.c << " lane " << c.lane << " side " << c.side;
    }
}

// Requests beyond the fixed tables rank every candidate: the same markers
// in the same order as the fixed tables give, up to 512 of them.
TEST(StandardsSearch, FindNearestMarkersLargeRequests) {
    std::mt19937 rng(7);
    List list;
    for (int i = 0; i < 700; i++) {
        // coarse values so that many distances are equal
        list.add(mk(1 + (int)(rng() % 4), (double)(rng() % 20), (double)(rng() % 50),
                    (double)(rng() % 30)));
    }
    ASSERT_EQ(std_clean(list.l), 1);
    std::vector<MARKER> big(1000), small(100);
    for (int lane : {0, 2}) {
        int nb = std_find_nearest_markers(list.l, 10, 15, 1000, lane, big.data(), 0, 1);
        int ns = std_find_nearest_markers(list.l, 10, 15, 100, lane, small.data(), 0, 1);
        int in_lane = 0;
        for (int i = 0; i < list.l->num_points; i++)
            in_lane += lane == 0 || list[i].lane_num == lane;
        EXPECT_EQ(nb, std::min(512, in_lane));
        ASSERT_EQ(ns, 100);
        for (int k = 0; k < ns; k++) {
            EXPECT_EQ(big[(size_t)k].x, small[(size_t)k].x) << k;
            EXPECT_EQ(big[(size_t)k].y, small[(size_t)k].y) << k;
            EXPECT_EQ(big[(size_t)k].value, small[(size_t)k].value) << k;
        }
        // nearest first, and equal distances in list order
        auto dist = [lane](const MARKER& m) {
            return lane ? std::fabs(15 - m.value) : std::hypot(10 - m.x, 15 - m.value);
        };
        for (int k = 1; k < nb; k++)
            EXPECT_LE(dist(big[(size_t)k - 1]), dist(big[(size_t)k]));
    }
    // a work table that cannot be had: reported, nothing found
    mh_set_suppress(1, 1);
    ndcore_fail_alloc_after(0);
    int n = std_find_nearest_markers(list.l, 10, 15, 200, 0, big.data(), 0, 1);
    ndcore_fail_alloc_after(-1);
    EXPECT_EQ(n, 0);
}

TEST(StandardsSearch, ClosestLaneMarker) {
    List list;
    list.add(mk(0, 190, 10, 1)).add(mk(0, 195, 20, 2)); // lane 0 is no lane
    list.add(mk(4, 205, 10, 1));                        // a single marker: no lane
    list.add(mk(1, 100, 10, 1)).add(mk(1, 102, 20, 2));
    list.add(mk(3, 300, 10, 1)).add(mk(3, 298, 20, 2));
    list.l->clean = 1; // as it is: a clean would complete lane 4
    struct Case {
        double x;
        int exclude, side;
        double at_x; // -1: none
    } cases[] = {
        {200, 0, 0, 102}, {200, 1, 0, 298}, {200, 0, 1, 298},
        {200, 3, 1, -1},  {90, 0, -1, -1},  {100, 0, 0, 100},
    };
    for (const Case& c : cases) {
        int i = std_closest_lane_marker(list.l, c.x, 0, c.exclude, c.side);
        EXPECT_EQ(i < 0 ? -1 : list[i].x, c.at_x) << c.x << " " << c.exclude << " " << c.side;
    }
}

TEST(StandardsSearch, LaneNumber) {
    List list;
    two_lanes(list);
    ASSERT_EQ(std_clean(list.l), 1);
    struct Case {
        double x, v;
        int lane;
    } cases[] = {
        {250, 50, 3}, // both lanes hold 50; lane 3 is nearer
        {150, 50, 1}, {290, 45, 3},
        {210, 35, 3}, // past the last marker of both lanes: the nearer one
        {110, 60, 1}, // beyond every lane's values (direction -1: above the first)
        {280, 35, 3}, // below the last marker of each lane
    };
    for (const Case& c : cases)
        EXPECT_EQ(std_find_lane_number(list.l, c.x, c.v), c.lane) << c.x << " " << c.v;
    List empty;
    EXPECT_EQ(std_find_lane_number(empty.l, 0, 1), -1);
}

// The location of a value: the figures of two standards lanes at x 100 and
// 300 where the value lies at y 200 and 260.
TEST(StandardsSearch, RectFindLocTwoLanes) {
    List list;
    two_lanes(list);
    struct Case {
        double x, v;
        int lane;
        double y;
    } cases[] = {
        {200, 50, 2, 230},                    // between the lanes
        {400, 50, 2, 290},                    // right of both: the line extended
        {0, 50, 2, 170},                      // left of both
        {250, 50, 0, 260},                    // lane 0: the nearer standards lane answers
        {150, 50, 0, 200}, {200, 50, 1, 200}, // the lane holds the value: its own y
        {150, 50, 3, 260}, {200, 45, 2, 280}, // no marker holds 45: between the lanes' own lines
        {100, 45, 2, 250},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(std_rect_find_loc(list.l, c.x, c.v, c.lane), c.y)
            << c.x << " " << c.v << " lane " << c.lane;
    EXPECT_EQ(list.l->clean, 1);

    // without a curve of its own the slow search gives nothing
    List other;
    two_lanes(other, 5);
    EXPECT_EQ(std_rect_find_loc(other.l, 200, 45, 2), -STD_BIG_FLOAT);
    EXPECT_DOUBLE_EQ(std_rect_find_loc(other.l, 200, 50, 2), 230); // the fast one still
}

TEST(StandardsSearch, RectFindLocOneSide) {
    // one standards lane: a value found in one marker on one side of x
    List list;
    list.add(mk(1, 100, 200, 50)).add(mk(1, 100, 250, 45)).add(mk(1, 100, 300, 40));
    ASSERT_EQ(std_clean(list.l), 1);
    int one = -1;
    EXPECT_EQ(std_rect_fastfind_loc(list.l, 300, 45, 2, &one), -STD_BIG_FLOAT);
    EXPECT_EQ(one, 1);
    EXPECT_DOUBLE_EQ(std_rect_find_loc(list.l, 300, 45, 2), 250);
    EXPECT_DOUBLE_EQ(std_rect_find_loc(list.l, 300, 47, 2), 230); // between its rows
    // two markers of the value on one side give the line through them
    List side;
    side.add(mk(1, 100, 200, 50)).add(mk(1, 100, 300, 40));
    side.add(mk(2, 200, 220, 50)).add(mk(2, 200, 320, 40));
    ASSERT_EQ(std_clean(side.l), 1);
    EXPECT_DOUBLE_EQ(std_rect_fastfind_loc(side.l, 300, 50, 3, &one), 240);
    EXPECT_EQ(one, 0);
    EXPECT_DOUBLE_EQ(std_rect_fastfind_loc(side.l, 0, 50, 3, &one), 180);
}

TEST(StandardsSearch, RectFindLocBlotsAndEmptyLists) {
    // blot standards: lane 0 at x 0; a value's position is its marker's y
    List blot;
    blot.add(mk(0, 0, 0.5, 10)).add(mk(0, 0, 2.0, 40)).add(mk(0, 0, 1.0, 20));
    for (double v : {10.0, 20.0, 40.0})
        EXPECT_EQ(std_rect_find_loc(blot.l, 0, v, 0), v / 20) << v;
    // no standards lane at all
    EXPECT_EQ(std_rect_find_loc(blot.l, 0, 30, 0), 0.0);
    List empty;
    EXPECT_EQ(std_rect_find_loc(empty.l, 10, 30, 0), 0.0);
    EXPECT_EQ(std_rect_find_loc(nullptr, 10, 30, 0), 0.0);
}

TEST(StandardsSearch, InverseLinear) {
    EXPECT_DOUBLE_EQ(std_inverse_linear(200, 300, 50, 40, 45), 250);
    EXPECT_DOUBLE_EQ(std_inverse_linear(200, 300, 50, 40, 60), 100);
    EXPECT_DOUBLE_EQ(std_inverse_linear(200, 300, 50, 50.000005, 45), 250); // values too close
    EXPECT_NEAR(std_inverse_linear(200, 300, 50, 50.00002, 50.00001), 250, 1e-6);
}
