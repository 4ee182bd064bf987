// Lane queries: the centre of a lane at a row, points in segments and
// lanes, the bands of a lane, the nearest band, and a band's values from
// its lane's profile.

#include "core/kx_mem.h"
#include "lanes/ln_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// make_lane: a lane with the given centre points and widths.
LANE* make_lane(std::vector<LN_POINT> points, int left, int right) {
    LANE* lane = ln_make_lane();
    lane->left_width = left;
    lane->right_width = right;
    lane->num_center_points = (int)points.size();
    if (!points.empty()) {
        lane->center_coords = (LN_POINT*)kx_alloc_msg((long)(points.size() * sizeof(LN_POINT)));
        for (size_t i = 0; i < points.size(); i++)
            lane->center_coords[i] = points[i];
    }
    return lane;
}

int32_t* ints(std::vector<int> v) {
    int32_t* a = (int32_t*)kx_alloc_msg((long)(v.size() * 4));
    for (size_t i = 0; i < v.size(); i++)
        a[i] = v[i];
    return a;
}

// Bands: a list head and bands at given centres, in list order.
struct Bands {
    SPOT* head = sp_make_spot();
    std::vector<SPOT*> all;
    SPOT* add(int x, int y) {
        SPOT* s = sp_make_spot();
        s->x = x;
        s->y = y;
        SPOT* tail = head;
        while (tail->next)
            tail = tail->next;
        tail->next = s;
        all.push_back(s);
        return s;
    }
    ~Bands() { sp_free_list(head); }
};

int x_is_100(SPOT* s) {
    return s->x == 100;
}

} // namespace

TEST(LaneQueries, CenterX) {
    // a bend with a fractional slope, a vertical run and a slope back left
    LANE* lane = make_lane({{100, 10}, {103, 20}, {103, 40}, {90, 60}}, 5, 6);
    struct Case {
        int y, x;
    } cases[] = {
        {-5, 100}, {10, 100}, {12, 101}, // 100.6 rounds up
        {15, 102},                       // 101.5 rounds up
        {20, 103}, {30, 103}, {50, 97},  // 96.5 rounds up
        {60, 90},  {500, 90},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ln_center_x(c.y, lane), c.x) << "y " << c.y;

    // the middle of the span: (left + right) / 2 + x - left
    struct Widths {
        int left, right, shift;
    } widths[] = {{5, 6, 0}, {4, 7, 1}, {6, 5, -1}, {5, 5, 0}, {0, 9, 4}};
    for (const Widths& w : widths) {
        lane->left_width = w.left;
        lane->right_width = w.right;
        EXPECT_EQ(ln_center_x(0, lane), 100 + w.shift) << w.left << "/" << w.right;
    }
    ln_free_lane(lane);

    EXPECT_EQ(ln_center_x(10, nullptr), -1);
    LANE* empty = make_lane({}, 5, 5);
    EXPECT_EQ(ln_center_x(10, empty), -1);
    ln_free_lane(empty);
    // one point: its x everywhere; equal rows never divide by zero
    LANE* one = make_lane({{7, 3}}, 0, 0);
    EXPECT_EQ(ln_center_x(100, one), 7);
    ln_free_lane(one);
    LANE* flat = make_lane({{10, 5}, {30, 5}, {50, 5}}, 0, 0);
    EXPECT_EQ(ln_center_x(5, flat), 10);
    EXPECT_EQ(ln_center_x(6, flat), 50);
    ln_free_lane(flat);
}

TEST(LaneQueries, CenterIndex) {
    LANE* lane = make_lane({{0, 10}, {0, 20}, {0, 40}, {0, 60}}, 0, 0);
    struct Case {
        int y, index;
    } cases[] = {{5, 1}, {10, 1}, {20, 1}, {21, 2}, {40, 2}, {59, 3}, {60, 3}, {61, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ln_center_index(c.y, lane), c.index) << "y " << c.y;
    ln_free_lane(lane);
    LANE* one = make_lane({{0, 10}}, 0, 0);
    EXPECT_EQ(ln_center_index(5, one), -1);
    ln_free_lane(one);
    EXPECT_EQ(ln_center_index(5, nullptr), -1);
}

TEST(LaneQueries, PointInSegmentAndLane) {
    struct Case {
        int x, y, x1, y1, x2, y2, left, right, in;
    } cases[] = {
        {102, 15, 100, 10, 110, 20, 3, 4, 1}, // xc 105: 102..109
        {101, 15, 100, 10, 110, 20, 3, 4, 0},
        {109, 15, 100, 10, 110, 20, 3, 4, 1},
        {110, 15, 100, 10, 110, 20, 3, 4, 0},
        {100, 10, 100, 10, 110, 20, 3, 4, 1},
        {110, 20, 100, 10, 110, 20, 3, 4, 1},
        {100, 9, 100, 10, 110, 20, 3, 4, 0},
        {110, 21, 100, 10, 110, 20, 3, 4, 0},
        {97, 10, 100, 10, 200, 10, 3, 4, 1}, // a horizontal segment counts with slope 0
        {150, 10, 100, 10, 200, 10, 3, 4, 0},
        {100, 15, 100, 20, 100, 10, 3, 4, 0}, // the rows must run downwards
    };
    for (const Case& c : cases)
        EXPECT_EQ(ln_xyinseg(c.x, c.y, c.x1, c.y1, c.x2, c.y2, c.left, c.right), c.in)
            << c.x << "," << c.y;

    LANE* lane = make_lane({{100, 0}, {100, 50}, {150, 100}}, 5, 5);
    EXPECT_EQ(ln_xyinlane(104, 25, lane), 1);
    EXPECT_EQ(ln_xyinlane(130, 75, lane), 1);
    EXPECT_EQ(ln_xyinlane(100, 75, lane), 0);
    EXPECT_EQ(ln_xyinlane(100, 101, lane), 0);
    ln_free_lane(lane);
    LANE* one = make_lane({{100, 0}}, 5, 5);
    EXPECT_EQ(ln_xyinlane(100, 0, one), 0);
    ln_free_lane(one);
    EXPECT_EQ(ln_xyinlane(100, 0, nullptr), 0);
}

TEST(LaneQueries, LanesAndTheirBands) {
    // two overlapping vertical lanes: 90..110 and 105..125
    LANE* head = ln_make_lane();
    LANE* one = head->next_lane = make_lane({{100, 0}, {100, 100}}, 10, 10);
    LANE* two = one->next_lane = make_lane({{115, 0}, {115, 100}}, 10, 10);
    LANE* far = make_lane({{500, 0}, {500, 100}}, 10, 10);
    Bands b;
    SPOT* both = b.add(108, 30);
    SPOT* a50 = b.add(95, 50);
    SPOT* right = b.add(120, 20);
    SPOT* b50 = b.add(100, 50);
    SPOT* top = b.add(100, 10);

    LANE* first = nullptr;
    EXPECT_EQ(ln_lanes_at(108, 30, head, &first), 2);
    EXPECT_EQ(first, one);
    EXPECT_EQ(ln_lanes_at(120, 30, head, &first), 1);
    EXPECT_EQ(first, two);
    EXPECT_EQ(ln_lanes_at(300, 30, head, &first), 0);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(ln_lanes_at(108, 30, head, nullptr), 2);
    EXPECT_EQ(ln_lanes_at(108, 30, nullptr, &first), -1);

    struct Case {
        LANE* lane;
        LANE* lanes;
        SP_FILTER filter;
        std::vector<SPOT*> want;
    } cases[] = {
        // by row, equal rows in list order; the shared band only without a lane set
        {one, nullptr, nullptr, {top, both, a50, b50}},
        {one, head, nullptr, {top, a50, b50}},
        {one, nullptr, x_is_100, {top, b50}},
        {two, nullptr, nullptr, {right, both}},
        {two, head, nullptr, {right}},
        {far, head, nullptr, {}},
    };
    for (const Case& c : cases) {
        SPOT** found = (SPOT**)&first; // must be overwritten
        int n = ln_fdinlane(b.head, &found, c.lane, c.lanes, c.filter);
        ASSERT_EQ(n, (int)c.want.size());
        if (n == 0) {
            EXPECT_EQ(found, nullptr);
        }
        for (int i = 0; i < n; i++)
            EXPECT_EQ(found[i], c.want[i]) << i;
        kx_free(found);
    }
    SPOT** found = nullptr;
    EXPECT_EQ(ln_fdinlane(b.head, &found, nullptr, head, nullptr), -1);
    EXPECT_EQ(ln_fdinlane(nullptr, &found, one, nullptr, nullptr), 0);
    EXPECT_EQ(found, nullptr);

    ln_free_lane(far);
    ln_free_lanes(head);
}

TEST(LaneQueries, NearestBandInLane) {
    LANE* lane = make_lane({{100, 0}, {100, 100}}, 10, 10);
    LANE* empty = make_lane({{300, 0}, {300, 100}}, 10, 10);
    Bands b;
    SPOT* y50 = b.add(100, 50);
    SPOT* y30 = b.add(100, 30);
    b.add(100, 10);
    b.add(101, 50);
    // rows 30 and 50 are both 10 away from 40: the upper one wins
    EXPECT_EQ(sp_nearest_in_lane(lane, 40, -1, b.head), y30);
    // a band exactly at the limit is found, one row further is not
    EXPECT_EQ(sp_nearest_in_lane(lane, 40, 10, b.head), y30);
    EXPECT_EQ(sp_nearest_in_lane(lane, 40, 9, b.head), nullptr);
    EXPECT_EQ(sp_nearest_in_lane(lane, 49, 1, b.head), y50);
    EXPECT_EQ(sp_nearest_in_lane(lane, 90000, -1, b.head)->y, 50); // far below the lane
    EXPECT_EQ(sp_nearest_in_lane(empty, 40, -1, b.head), nullptr);
    EXPECT_EQ(sp_nearest_in_lane(nullptr, 40, -1, b.head), nullptr);
    ln_free_lane(lane);
    ln_free_lane(empty);
}

TEST(LaneQueries, SpotValuesFromTheProfile) {
    LANE* lane = make_lane({{100, 10}, {100, 14}}, 5, 5);
    lane->num_data_values = 5;
    lane->data_values = ints({50, 60, 70, 80, 90});
    lane->baseline_values = ints({55, 55, 55, 55, 95});
    lane->bckgrnd_type = 1;
    struct Case {
        int background, y, ok, sig, back;
    } cases[] = {
        {1, 10, 1, 55, 55}, // the signal is raised to the background
        {1, 12, 1, 70, 55},
        {1, 14, 1, 95, 95},
        {0, 10, 1, 50, 0},
        {0, 14, 1, 90, 0},
        // rows outside the profile leave the spot alone
        {1, 9, 0, 7, 7},
        {1, 15, 0, 7, 7},
        {0, -100000, 0, 7, 7},
    };
    SPOT* s = sp_make_spot();
    for (const Case& c : cases) {
        lane->bckgrnd_type = c.background;
        s->y = c.y;
        s->sig_dv = s->back_dv = 7;
        EXPECT_EQ(ln_set_spot_values(lane, s), c.ok) << "y " << c.y;
        EXPECT_EQ(s->sig_dv, c.sig) << "y " << c.y;
        EXPECT_EQ(s->back_dv, c.back) << "y " << c.y;
    }
    // a lane with a background but no baseline values yet, or no profile
    kx_free(lane->baseline_values);
    lane->baseline_values = nullptr;
    lane->bckgrnd_type = 1;
    s->y = 11;
    EXPECT_EQ(ln_set_spot_values(lane, s), 0);
    lane->bckgrnd_type = 0;
    EXPECT_EQ(ln_set_spot_values(lane, s), 1);
    EXPECT_EQ(s->sig_dv, 60);
    kx_free(lane->data_values);
    lane->data_values = nullptr;
    EXPECT_EQ(ln_set_spot_values(lane, s), 0);
    EXPECT_EQ(ln_set_spot_values(nullptr, s), 0);
    sp_free_spot(s);
    ln_free_lane(lane);
}

// The band on the line of one standard value: the line's markers left and
// right of the lane's centre give the row there, and the band nearest to
// that point within the limit is the one.
TEST(LaneQueries, StandardBand) {
    auto value_line = [](std::vector<MARKER> points) {
        STDLIST* list = std_new_list();
        for (const MARKER& m : points)
            std_add_marker(list, &m);
        return list;
    };
    auto mk = [](int lane, double x, double y, double value) {
        MARKER m{};
        m.lane_num = lane;
        m.x = x;
        m.y = y;
        m.value = value;
        m.flags = MARKER_ACTIVE;
        return m;
    };
    // where 50 runs: at the image's edges (lane 0) and in lanes 1 and 3
    std::vector<MARKER> line = {mk(0, 0, 180, 50), mk(1, 100, 200, 50), mk(3, 300, 240, 50),
                                mk(0, 599, 299.8, 50)};
    Bands bands;
    bands.add(200, 223);
    bands.add(200, 240);
    bands.add(50, 199);
    bands.add(650, 305);
    bands.add(400, 270);
    struct Case {
        int lane_x, x, y, found;
    } cases[] = {
        {200, 200, 223, 1}, // between lanes 1 and 3: row 220
        {50, 50, 199, 1},   // between the edge and lane 1: row 190, the band 9 away
        {650, 650, 305, 1}, // right of the last point: its row, 300
        {400, -1, -1, 0},   // row 260: the band at 270 is 10 away
    };
    for (const Case& c : cases) {
        STDLIST* list = value_line(line);
        LANE* lane = make_lane({{c.lane_x, 0}, {c.lane_x, 1000}}, 10, 10);
        int x = 0, y = 0, found = -1;
        ln_std_band(lane, &x, &y, 10, &found, list, bands.head);
        EXPECT_EQ(found, c.found) << c.lane_x;
        EXPECT_EQ(x, c.x) << c.lane_x;
        EXPECT_EQ(y, c.y) << c.lane_x;
        ln_free_lane(lane);
        std_free_list(list);
    }
    // markers of two values on the two sides give no row
    STDLIST* mixed = value_line({mk(1, 100, 200, 50), mk(3, 300, 240, 60)});
    LANE* lane = make_lane({{200, 0}, {200, 1000}}, 10, 10);
    int x = 0, y = 0, found = -1;
    ln_std_band(lane, &x, &y, 10, &found, mixed, bands.head);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    STDLIST* empty = std_new_list();
    found = -1;
    ln_std_band(lane, &x, &y, 10, &found, empty, bands.head);
    EXPECT_EQ(found, 0);
    found = -1;
    ln_std_band(nullptr, &x, &y, 10, &found, mixed, bands.head);
    EXPECT_EQ(found, 0);
    ln_free_lane(lane);
    std_free_list(mixed);
    std_free_list(empty);
}
