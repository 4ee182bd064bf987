// Editing standards lists and the clean step: capacity through deletes,
// add-or-update, the two orders, rows and links, the fillers of missing
// rows and where they are placed, the monotonic check, the nesting guard,
// and the invariants of a clean list over seeded random lists.

#include "calibration/std_find.h"
#include "calibration/std_sort.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "platform/toolkit/ndcore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

MARKER mk(int lane, double x, double y, double value, uint32_t flags = MARKER_ACTIVE) {
    MARKER m{};
    m.lane_num = lane;
    m.x = x;
    m.y = y;
    m.value = value;
    m.flags = flags;
    return m;
}

// List: a list that frees itself.
struct List {
    STDLIST* l = std_new_list();
    ~List() { std_free_list(l); }
    List& add(const MARKER& m) {
        EXPECT_EQ(std_add_marker(l, &m), 1);
        return *this;
    }
    const MARKER& operator[](int i) const { return l->markers[i]; }
    // find: the index of the marker of lane and value, -1 when none
    int find(int lane, double value) const {
        for (int i = 0; i < l->num_points; i++)
            if (l->markers[i].lane_num == lane && l->markers[i].value == value) return i;
        return -1;
    }
};

constexpr uint32_t STD_FLAGS = MARKER_ACTIVE | MARKER_ASSIGNED;

} // namespace

TEST(StandardsEdit, CapacityThroughDeletes) {
    List list;
    for (int i = 0; i < 1025; i++)
        list.add(mk(1, 0, i, i));
    EXPECT_EQ(list.l->capacity, 2048); // the 1025th doubled it
    // deleting down to 512 markers keeps the array; the next delete shrinks it
    while (list.l->num_points > 512)
        ASSERT_EQ(std_del_marker(list.l, 0), 1);
    EXPECT_EQ(list.l->capacity, 2048);
    list.l->clean = 1;
    ASSERT_EQ(std_del_marker(list.l, 0), 1);
    EXPECT_EQ(list.l->num_points, 511);
    EXPECT_EQ(list.l->capacity, 512);
    EXPECT_EQ(list.l->clean, 0);
    EXPECT_EQ(list[0].value, 514); // order kept
    EXPECT_EQ(list[510].value, 1024);
    EXPECT_EQ(list[511].value, 0.0); // the freed slot is empty
    // at 1024 slots or less the array never shrinks
    while (list.l->num_points > 0)
        ASSERT_EQ(std_del_marker(list.l, list.l->num_points - 1), 1);
    EXPECT_EQ(list.l->capacity, 512);
    List small;
    small.add(mk(1, 0, 0, 1)).add(mk(1, 0, 1, 2));
    EXPECT_EQ(std_del_marker(small.l, 1), 1);
    EXPECT_EQ(small.l->capacity, 1024);
    // indices out of range change nothing
    for (int i : {-1, 1, 5})
        EXPECT_EQ(std_del_marker(small.l, i), 0) << i;
    EXPECT_EQ(small.l->num_points, 1);
    EXPECT_EQ(std_del_marker(nullptr, 0), 0);

    MARKER out;
    EXPECT_EQ(std_get_marker(small.l, 0, &out), 1);
    EXPECT_EQ(out.value, 1);
    EXPECT_EQ(std_get_marker(small.l, 1, &out), 0);
    EXPECT_EQ(std_get_marker(small.l, -1, &out), 0);
    std_clear_marker(&out);
    EXPECT_EQ(out.value + out.x + out.y + out.lane_num + out.flags, 0);
    EXPECT_EQ(out.next_val, nullptr);
}

TEST(StandardsEdit, SetMergesByLaneAndValue) {
    List list;
    list.add(mk(1, 10, 100, 50, STD_FLAGS)).add(mk(1, 12, 120, 50, MARKER_ACTIVE));
    list.add(mk(2, 30, 100, 50, MARKER_ACTIVE));
    list.l->markers[1].row_num = 7;
    list.l->clean = 1;

    // the last marker of the same lane and exact value takes the new position
    MARKER m = mk(1, 14, 140, 50, MARKER_ACTIVE | MARKER_SELECTED);
    m.ix = 3;
    m.iy = 4;
    m.row_num = 99;
    m.lane_num = 1;
    EXPECT_EQ(std_set_marker(list.l, &m), 1);
    EXPECT_EQ(list.l->num_points, 3);
    EXPECT_EQ(list.l->clean, 0);
    EXPECT_EQ(list[1].x, 14);
    EXPECT_EQ(list[1].y, 140);
    EXPECT_EQ(list[1].ix, 3);
    EXPECT_EQ(list[1].iy, 4);
    EXPECT_EQ(list[1].flags, (uint32_t)(MARKER_ACTIVE | MARKER_SELECTED));
    EXPECT_EQ(list[1].row_num, 7); // row and value stay
    EXPECT_EQ(list[0].y, 100);     // the earlier one is left alone
    EXPECT_EQ(m.flags & MARKER_ASSIGNED, 0u);

    // an assigned marker passes its flag 8 to the caller's record and keeps it
    MARKER a = mk(1, 16, 160, 50, MARKER_ACTIVE);
    list.l->markers[1].flags |= MARKER_ASSIGNED;
    EXPECT_EQ(std_set_marker(list.l, &a), 1);
    EXPECT_NE(a.flags & MARKER_ASSIGNED, 0u);
    EXPECT_EQ(list[1].flags, (uint32_t)STD_FLAGS);

    // appended: another value, another lane, and lane 0 always
    struct Case {
        MARKER m;
        int points;
    } cases[] = {
        {mk(1, 0, 0, 50.0000001), 4},
        {mk(3, 0, 0, 50), 5},
        {mk(0, 0, 1, 7), 6},
        {mk(0, 0, 2, 7), 7},
    };
    for (Case& c : cases) {
        EXPECT_EQ(std_set_marker(list.l, &c.m), 1);
        EXPECT_EQ(list.l->num_points, c.points);
    }
    EXPECT_EQ(std_set_marker(nullptr, &a), 0);
    EXPECT_EQ(std_set_marker(list.l, nullptr), 0);
}

// A full list whose array cannot grow: the append fails, std_set_marker
// says so and the list is as it was.
TEST(StandardsEdit, SetReportsAFailedAppend) {
    mh_set_suppress(1, 1);
    List list;
    for (int i = 0; i < 1024; i++)
        list.add(mk(1, 0, i, i));
    list.l->clean = 1;
    MARKER m = mk(2, 0, 0, 1);
    ndcore_fail_alloc_after(0);
    int r = std_set_marker(list.l, &m);
    ndcore_fail_alloc_after(-1);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(list.l->num_points, 1024);
    EXPECT_EQ(list.l->capacity, 1024);
    EXPECT_EQ(list.l->clean, 1);
    // an update needs no memory
    MARKER u = mk(1, 5, 5, 5);
    ndcore_fail_alloc_after(0);
    r = std_set_marker(list.l, &u);
    ndcore_fail_alloc_after(-1);
    EXPECT_EQ(r, 1);
}

TEST(StandardsEdit, DeleteSelected) {
    List list;
    const uint32_t sel = MARKER_ACTIVE | MARKER_SELECTED;
    // two selected in a row (the second moves into the freed index), one
    // inactive, the last selected
    uint32_t flags[] = {MARKER_ACTIVE, sel, sel, MARKER_ACTIVE, 0, MARKER_ACTIVE, sel};
    for (int i = 0; i < 7; i++)
        list.add(mk(1, 0, i, i, flags[i]));
    list.l->clean = 1;
    EXPECT_EQ(std_del_selected(list.l), 3);
    ASSERT_EQ(list.l->num_points, 3);
    EXPECT_EQ(list[0].value, 0);
    EXPECT_EQ(list[1].value, 3);
    EXPECT_EQ(list[2].value, 5);
    EXPECT_EQ(list.l->clean, 0);
    EXPECT_EQ(std_del_selected(list.l), 0);
    EXPECT_EQ(std_del_selected(nullptr), 0);
}

TEST(StandardsOrder, Comparators) {
    struct Case {
        MARKER a, b;
        int value, lane_y; // sign of each comparator
    } cases[] = {
        // five decimals equal: the exact value decides
        {mk(1, 0, 0, 1.000004), mk(1, 0, 0, 1.000001), 1, 0},
        {mk(1, 0, 0, 1.0), mk(1, 0, 0, 1.0), 0, 0},
        // keys beyond 32 bits (x 100000)
        {mk(1, 0, 0, 30000.5), mk(1, 0, 0, 21474.9), 1, 0},
        {mk(1, 0, 0, 5.0e12), mk(1, 0, 0, 4.0e12), 1, 0},
        {mk(1, 0, 0, -STD_BIG_FLOAT), mk(1, 0, 0, 0.0), -1, 0},
        {mk(1, 0, 0, NAN), mk(1, 0, 0, 1e300), 1, 0},
        // lanes stay apart beyond y 10000 and for any lane number
        {mk(1, 0, 15000, 0), mk(2, 0, 100, 0), 0, -1},
        {mk(INT_MAX, 0, 0, 0), mk(-INT_MAX, 0, 0, 0), 0, 1},
        // within a lane: the whole rows, then the fraction
        {mk(3, 0, 20000.5, 0), mk(3, 0, 20000.25, 0), 0, 1},
        {mk(3, 0, 99.9, 0), mk(3, 0, 100.1, 0), 0, -1},
        {mk(3, 0, -0.5, 0), mk(3, 0, 0.5, 0), 0, -1},
    };
    auto sign = [](int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(std_cmp_value(&c.a, &c.b)), c.value) << c.a.value << " " << c.b.value;
        EXPECT_EQ(sign(std_cmp_value(&c.b, &c.a)), -c.value);
        EXPECT_EQ(sign(std_cmp_lane_y(&c.a, &c.b)), c.lane_y) << c.a.y << " " << c.b.y;
        EXPECT_EQ(sign(std_cmp_lane_y(&c.b, &c.a)), -c.lane_y);
    }
}

TEST(StandardsClean, RowsAndValueLinks) {
    // values equal to five decimals are still two rows, and stay together
    // however they came in
    List a;
    a.add(mk(0, 0, 0, 1.000001)).add(mk(0, 0, 1, 1.000004)).add(mk(0, 0, 2, 1.000001));
    ASSERT_EQ(std_clean(a.l), 1);
    EXPECT_EQ(a.l->num_rows, 2);
    EXPECT_EQ(a.l->clean, 1);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(a[i].row_num, a[i].value == 1.000001 ? 0 : 1);
    EXPECT_EQ(std_clean(a.l), 1); // a clean list at once

    // 1.0005 and 1.0009 are two rows but one value chain; 1.002 is apart
    List b;
    b.add(mk(0, 0, 0, 1.0005)).add(mk(0, 0, 1, 1.0009)).add(mk(0, 0, 2, 1.002));
    ASSERT_EQ(std_clean(b.l), 1);
    EXPECT_EQ(b.l->num_rows, 3);
    EXPECT_EQ(b[0].next_val, &b.l->markers[1]);
    EXPECT_EQ(b[1].prev_val, &b.l->markers[0]);
    EXPECT_EQ(b[1].next_val, nullptr);
    EXPECT_EQ(b[2].prev_val, nullptr);
    EXPECT_EQ(b[0].next_y, nullptr); // lane 0 has no y chain

    // lanes apart beyond y 10000, each lane chained in y order
    List c;
    c.add(mk(2, 0, 50, 1)).add(mk(1, 0, 20000, 1)).add(mk(1, 0, 10, 2)).add(mk(2, 0, 12000, 2));
    ASSERT_EQ(std_clean(c.l), 1);
    int lanes[] = {1, 1, 2, 2};
    double ys[] = {10, 20000, 50, 12000};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(c[i].lane_num, lanes[i]);
        EXPECT_EQ(c[i].y, ys[i]);
    }
    EXPECT_EQ(c[0].next_y, &c.l->markers[1]);
    EXPECT_EQ(c[1].next_y, nullptr);
    EXPECT_EQ(c[2].prev_y, nullptr);
    EXPECT_EQ(c[3].prev_y, &c.l->markers[2]);
    EXPECT_EQ(std_clean(nullptr), 0);
}

// Two standards lanes (1 at x 100, 3 at x 300) with three rows; a sample
// lane 2 holds one standard of its own, 10 rows below where the standards
// lanes put it; lane 4 is a standards lane short of its middle row.
TEST(StandardsClean, FillersOfMissingRows) {
    List list;
    list.add(mk(1, 100, 300, 10, STD_FLAGS)).add(mk(1, 100, 200, 20, STD_FLAGS));
    list.add(mk(1, 100, 100, 30, STD_FLAGS));
    list.add(mk(3, 300, 320, 10, STD_FLAGS)).add(mk(3, 300, 220, 20, STD_FLAGS));
    list.add(mk(3, 300, 120, 30, STD_FLAGS));
    list.add(mk(2, 200, 230, 20, MARKER_ACTIVE));
    list.add(mk(4, 400, 340, 10, STD_FLAGS)).add(mk(4, 400, 140, 30, STD_FLAGS));
    ASSERT_EQ(std_clean(list.l), 1);
    EXPECT_EQ(list.l->clean, 1);
    EXPECT_EQ(list.l->num_points, 12);
    EXPECT_EQ(list.l->num_rows, 3);

    struct Filler {
        int lane;
        double value, x, y;
        uint32_t flags;
    } fillers[] = {
        // the standards lanes place 10 at 310 and 30 at 110 at x 200; lane 2's
        // own standard lies 20 below where they put 20 (210)
        {2, 10, 200, 330, 0},
        {2, 30, 200, 130, 0},
        // a standards lane takes the row of the nearest standard of the value
        {4, 20, 400, 220, STD_FLAGS},
    };
    for (const Filler& f : fillers) {
        int i = list.find(f.lane, f.value);
        ASSERT_GE(i, 0) << f.lane << " " << f.value;
        EXPECT_DOUBLE_EQ(list[i].x, f.x);
        EXPECT_DOUBLE_EQ(list[i].y, f.y) << f.lane << " " << f.value;
        EXPECT_EQ(list[i].flags, f.flags);
        EXPECT_EQ(list[i].row_num, f.value / 10 - 1);
    }
    EXPECT_EQ(list.l->extrap_method, 1);

    // the fillers go with the inactive markers
    std_purge_inactive(list.l);
    EXPECT_EQ(list.l->num_points, 10);
}

// Where a lane's own standards have no assigned standards of their values
// to relate to, its fillers lie where the standards lanes put the value; a
// standards lane's fillers take the rows of the nearest standards; a value
// no assigned standard carries, or one the lane carries elsewhere, has no
// place.
TEST(StandardsClean, MissingLocationWithoutShift) {
    List list;
    list.add(mk(1, 100, 300, 10, STD_FLAGS)).add(mk(1, 100, 200, 20, STD_FLAGS));
    list.add(mk(2, 200, 250, 15, MARKER_ACTIVE)).add(mk(2, 200, 150, 25, MARKER_ACTIVE));
    ASSERT_EQ(std_clean(list.l), 1);
    EXPECT_EQ(list.l->num_points, 8);
    struct Filler {
        int lane;
        double value, y;
        uint32_t flags;
    } fillers[] = {
        {1, 15, 250, STD_FLAGS},
        {1, 25, 150, STD_FLAGS},
        {2, 10, 300, 0},
        {2, 20, 200, 0},
    };
    for (const Filler& f : fillers) {
        int i = list.find(f.lane, f.value);
        ASSERT_GE(i, 0);
        EXPECT_EQ(list[i].y, f.y) << f.lane << " " << f.value;
        EXPECT_EQ(list[i].flags, f.flags) << f.lane << " " << f.value;
    }
    EXPECT_EQ(std_find_missing_loc(list.l, 200, 17, 2), -STD_BIG_FLOAT);    // no standard of 17
    EXPECT_EQ(std_find_missing_loc(list.l, 210, 15, 2), -STD_BIG_FLOAT);    // lane 2 has 15 at 200
    EXPECT_EQ(std_find_missing_loc(list.l, 200.05, 15, 2), -STD_BIG_FLOAT); // on one side only
    EXPECT_EQ(std_find_missing_loc(list.l, 200, 15, 2), 250);               // at x: both sides
    EXPECT_EQ(std_find_missing_loc(nullptr, 0, 1, 1), -STD_BIG_FLOAT);

    // without any assigned standard the fillers are inactive and unplaced
    List plain;
    plain.add(mk(1, 0, 10, 1)).add(mk(2, 50, 20, 2));
    ASSERT_EQ(std_clean(plain.l), 1);
    ASSERT_EQ(plain.l->num_points, 4);
    for (int i = 0; i < 4; i++)
        if (plain[i].flags == 0) EXPECT_EQ(plain[i].y, -STD_BIG_FLOAT);
}

TEST(StandardsClean, FillerStopsWhenMemoryRunsOut) {
    mh_set_suppress(1, 1);
    List list;
    list.add(mk(1, 100, 300, 10, STD_FLAGS)).add(mk(1, 100, 200, 20, STD_FLAGS));
    list.add(mk(2, 200, 230, 20, STD_FLAGS));
    ndcore_fail_alloc_after(0); // the filler array
    int r = std_clean_sort(list.l);
    ndcore_fail_alloc_after(-1);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(list.l->num_points, 3);
    EXPECT_EQ(list.l->clean, 1);
}

TEST(StandardsCheck, Monotonic) {
    auto lane_list = [](std::vector<MARKER> ms) {
        auto* l = new List;
        for (const MARKER& m : ms)
            l->add(m);
        return l;
    };
    const uint32_t off = 0; // inactive markers do not count
    struct Case {
        const char* what;
        std::vector<MARKER> a, b;
        bool has_marker;
        MARKER marker;
        int result;
    } cases[] = {
        {"nothing", {}, {}, false, {}, 0},
        {"down a lane", {mk(1, 0, 100, 30), mk(1, 0, 200, 20)}, {}, false, {}, 0},
        {"up a lane", {mk(1, 0, 200, 20), mk(1, 0, 100, 10)}, {}, false, {}, 4},
        {"lane 0 is a lane", {mk(0, 0, 100, 10), mk(0, 0, 200, 20)}, {}, false, {}, 4},
        {"equal values in lane 0", {mk(0, 0, 100, 10), mk(0, 0, 200, 10)}, {}, false, {}, 3},
        {"equal values in a lane merge",
         {mk(1, 0, 100, 10), mk(1, 0, 200, 10), mk(1, 0, 300, 20)},
         {},
         false,
         {},
         4},
        {"lanes disagree",
         {mk(1, 0, 100, 10), mk(1, 0, 200, 20), mk(2, 0, 100, 20), mk(2, 0, 200, 10)},
         {},
         false,
         {},
         3},
        {"one y, once a direction is fixed",
         {mk(1, 0, 100, 10), mk(1, 0, 200, 20), mk(1, 0, 200, 25)},
         {},
         false,
         {},
         3},
        {"one y before any direction",
         {mk(1, 0, 100, 10), mk(1, 0, 100, 20), mk(2, 0, 100, 10), mk(2, 0, 200, 20)},
         {},
         false,
         {},
         4},
        {"inactive ignored",
         {mk(1, 0, 100, 10), mk(1, 0, 200, 5, off), mk(1, 0, 300, 20)},
         {},
         false,
         {},
         4},
        {"b breaks a",
         {mk(1, 0, 100, 10), mk(1, 0, 200, 20)},
         {mk(2, 0, 100, 20), mk(2, 0, 200, 10)},
         false,
         {},
         2},
        {"b continues a lane of a",
         {mk(1, 0, 100, 10), mk(1, 0, 200, 20)},
         {mk(1, 0, 300, 30)},
         false,
         {},
         4},
        {"the new marker goes down where all go up",
         {mk(1, 0, 100, 10), mk(1, 0, 200, 20)},
         {mk(2, 0, 100, 10), mk(2, 0, 200, 20)},
         true,
         mk(2, 0, 300, 5),
         1},
        {"a lone new marker has no pair",
         {mk(1, 0, 100, 10), mk(1, 0, 200, 20)},
         {},
         true,
         mk(3, 0, 300, 5),
         4},
        {"the new marker breaks its lane",
         {mk(1, 0, 100, 10), mk(1, 0, 200, 20)},
         {},
         true,
         mk(1, 0, 300, 5),
         1},
        {"the new marker moves a standard",
         {mk(1, 0, 100, 10), mk(1, 0, 200, 20), mk(1, 0, 300, 30)},
         {},
         true,
         mk(1, 0, 350, 20),
         1},
        {"the new marker alone fixes the direction", {}, {}, true, mk(1, 0, 300, 5), 0},
        {"the new marker keeps the order", {mk(1, 0, 100, 10)}, {}, true, mk(1, 0, 300, 30), 4},
    };
    for (const Case& c : cases) {
        List* a = lane_list(c.a);
        List* b = c.b.empty() ? nullptr : lane_list(c.b);
        int r = std_check_monotonic(a->l, b ? b->l : nullptr, c.has_marker ? &c.marker : nullptr);
        EXPECT_EQ(r, c.result) << c.what;
        EXPECT_EQ(a->l->num_points, (int)c.a.size()) << c.what; // the lists stay as they were
        delete a;
        delete b;
    }
    // a new marker going the other way than a lane's pair makes 1, found
    // only once the lanes of a and b fixed the direction
    List up;
    up.add(mk(1, 0, 100, 10)).add(mk(1, 0, 200, 20));
    MARKER down = mk(2, 0, 300, 5);
    MARKER down2 = mk(2, 0, 400, 1);
    List two;
    two.add(down);
    EXPECT_EQ(std_check_monotonic(up.l, two.l, &down2), 1);
    EXPECT_EQ(std_check_monotonic(nullptr, nullptr, nullptr), 0);
}

// Cleans nest: a clean of the same list inside its pass returns at once,
// a second list cleans, and a third nested pass is refused untouched.
namespace {
STDLIST* s_nest[3];
int s_nest_results[3];
int s_nest_depth = 0;
void nest_hook(STDLIST* list) {
    if (list == s_nest[0] && s_nest_depth == 0) {
        s_nest_depth = 1;
        s_nest_results[0] = std_clean_sort(s_nest[0]); // says clean already
        s_nest_results[1] = std_clean(s_nest[1]);
    } else if (list == s_nest[1] && s_nest_depth == 1) {
        s_nest_depth = 2;
        s_nest_results[2] = std_clean(s_nest[2]);
    }
}
} // namespace

TEST(StandardsClean, NestingGuard) {
    List a, b, c;
    a.add(mk(1, 0, 20, 2)).add(mk(1, 0, 10, 1));
    b.add(mk(1, 0, 20, 2)).add(mk(1, 0, 10, 1));
    c.add(mk(1, 0, 20, 2)).add(mk(1, 0, 10, 1));
    s_nest[0] = a.l;
    s_nest[1] = b.l;
    s_nest[2] = c.l;
    std_set_clean_hook(nest_hook);
    int r = std_clean(a.l);
    std_set_clean_hook(nullptr);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(s_nest_results[0], 1);
    EXPECT_EQ(s_nest_results[1], 1);
    EXPECT_EQ(b.l->clean, 1);
    EXPECT_EQ(b[0].y, 10);
    EXPECT_EQ(s_nest_results[2], 0); // the third pass
    EXPECT_EQ(c.l->clean, 0);
    EXPECT_EQ(c[0].y, 20); // untouched
    EXPECT_EQ(c[0].row_num, 0);
    // the guard counts passes running, not passes made
    EXPECT_EQ(std_clean(c.l), 1);
    EXPECT_EQ(c[0].y, 10);
}

// Seeded random lists: standards lanes of assigned markers, sample lanes
// with a few of their own, blot-like lane 0 markers, rows beyond y 10000.
// After a clean: rows increase with value, every lane but 0 holds one marker
// per row, the y chains run in y order through each lane, every link points
// into the array, and each lane's markers lie together.
TEST(StandardsClean, InvariantsOfRandomLists) {
    for (unsigned seed = 1; seed <= 40; seed++) {
        std::mt19937 rng(seed);
        auto uni = [&](double lo, double hi) {
            return std::uniform_real_distribution<double>(lo, hi)(rng);
        };
        int pool_size = 2 + (int)(rng() % 12);
        std::vector<double> pool;
        for (int i = 0; i < pool_size; i++)
            pool.push_back(std::round(uni(1, 300) * 1000) / 1000);
        List list;
        int lanes = 1 + (int)(rng() % 8);
        for (int lane = 1; lane <= lanes; lane++) {
            bool standards = rng() % 2 == 0;
            double x = lane * 100 + uni(-10, 10);
            std::vector<double> vs = pool;
            std::shuffle(vs.begin(), vs.end(), rng);
            int take = standards ? (int)vs.size() - (int)(rng() % 2) : 1 + (int)(rng() % 3);
            take = std::min(take, (int)vs.size());
            for (int k = 0; k < take; k++) {
                double y = uni(0, 32767);
                list.add(mk(lane * 7, x + uni(-2, 2), y, vs[(size_t)k],
                            standards ? STD_FLAGS : MARKER_ACTIVE));
            }
        }
        for (int k = 0; k < 3; k++)
            list.add(mk(0, 0, uni(0, 5), pool[(size_t)k % pool.size()]));
        ASSERT_EQ(std_clean(list.l), 1) << seed;
        ASSERT_EQ(list.l->clean, 1) << seed;
        const STDLIST* l = list.l;
        const MARKER* base = l->markers;
        auto inside = [&](const MARKER* p) {
            return p == nullptr || (p >= base && p < base + l->num_points);
        };
        std::map<int, std::set<int>> rows_of_lane;
        std::map<int, int> markers_of_lane;
        std::set<double> values;
        for (int i = 0; i < l->num_points; i++)
            values.insert(base[i].value);
        EXPECT_EQ(l->num_rows, (int)values.size()) << seed;
        for (int i = 0; i < l->num_points; i++) {
            const MARKER& m = base[i];
            EXPECT_EQ(m.row_num, (int)std::distance(values.begin(), values.find(m.value))) << seed;
            EXPECT_TRUE(inside(m.next_val) && inside(m.prev_val) && inside(m.next_y) &&
                        inside(m.prev_y))
                << seed;
            if (i > 0) {
                // lanes together, in increasing lane order, each in y order
                EXPECT_LE(base[i - 1].lane_num, m.lane_num) << seed;
                if (base[i - 1].lane_num == m.lane_num) EXPECT_LE(base[i - 1].y, m.y) << seed;
            }
            if (m.lane_num == 0) {
                EXPECT_EQ(m.next_y, nullptr);
                EXPECT_EQ(m.prev_y, nullptr);
                continue;
            }
            rows_of_lane[m.lane_num].insert(m.row_num);
            markers_of_lane[m.lane_num]++;
            bool first = i == 0 || base[i - 1].lane_num != m.lane_num;
            bool last = i + 1 == l->num_points || base[i + 1].lane_num != m.lane_num;
            EXPECT_EQ(m.prev_y, first ? nullptr : &base[i - 1]) << seed;
            EXPECT_EQ(m.next_y, last ? nullptr : &base[i + 1]) << seed;
            if (m.next_val) {
                EXPECT_GT(m.next_val, &m);
                EXPECT_LT(std::fabs(m.next_val->value - m.value), 0.001);
            }
        }
        for (const auto& [lane, rows] : rows_of_lane) {
            EXPECT_EQ((int)rows.size(), l->num_rows) << seed << " lane " << lane;
            EXPECT_EQ(markers_of_lane[lane], l->num_rows) << seed << " lane " << lane;
        }
    }
}
