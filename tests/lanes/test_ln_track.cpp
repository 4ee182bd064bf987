// Lane tracking: fragments of marked pixels, lanes followed on small
// synthetic reduced images (straight, tilted, curved, none), a fragment
// claimed by two lanes, extreme edge cut-offs, and work tables that cannot
// be allocated.

#include "core/mh_alert.h"
#include "lanes/ln_track.h"
#include "platform/toolkit/ndcore.h"
#include "tests/lanes/lane_build.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

using namespace lane_build;

namespace {

// LaneSet: a head with n fresh lanes.
struct LaneSet {
    LANE* head = ln_make_lane();
    std::vector<LANE*> lanes;
    explicit LaneSet(int n) {
        LANE* tail = head;
        for (int i = 0; i < n; i++) {
            tail->next_lane = ln_make_lane();
            tail = tail->next_lane;
            lanes.push_back(tail);
        }
    }
    ~LaneSet() { ln_free_lanes(head); }
};

// Reduced: a W x H reduced image of bytes_pp bytes, pixel(x, y) each.
struct Reduced {
    int W, H, bytes;
    std::vector<uint8_t> px;
    Reduced(int W_, int H_, int bytes_, const std::function<int(int, int)>& pixel)
        : W(W_), H(H_), bytes(bytes_), px((size_t)W_ * H_ * bytes_) {
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                int v = pixel(x, y);
                size_t i = ((size_t)y * W + x) * bytes;
                px[i] = (uint8_t)(v & 0xFF);
                if (bytes == 2) px[i + 1] = (uint8_t)(v >> 8);
            }
    }
    // track: the whole image is the region, f 1, no offsets
    int track(LaneSet& set, int n, int cutoff = 5) const {
        LN_POINT corners[4] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
        return ln_track_lanes(set.head, n, px.data(), H, W, bytes, corners, 1, cutoff, 0, 0);
    }
};

std::vector<uint8_t> marked(int W, int H, const std::vector<std::array<int, 4>>& boxes) {
    std::vector<uint8_t> img((size_t)W * H, 0);
    for (const auto& b : boxes) // x1, y1, x2, y2 inclusive
        for (int y = b[1]; y <= b[3]; y++)
            for (int x = b[0]; x <= b[2]; x++)
                img[(size_t)y * W + x] = LN_PSEUDO_MARKED;
    return img;
}

} // namespace

TEST(PseudoLanes, FragmentsOfMarkedPixels) {
    // min width 4, pitch 10: kept when 4 < x2 - x1 < 14 over two rows or more
    const int W = 80, H = 40;
    std::vector<uint8_t> img = marked(W, H,
                                      {
                                          {10, 20, 17, 22}, // kept: width 7, rows 20..22
                                          {30, 3, 36, 14},  // 12 rows: cut after 6 (3..8, 9..14)
                                          {50, 5, 70, 6},   // too wide (20), but the widest
                                          {2, 30, 6, 31},   // too narrow (4)
                                          {60, 30, 68, 30}, // one row
                                          {40, 0, 48, 2},   // row 0 starts nothing, but the
                                                            // fill from row 1 takes it
                                      });
    int count = -1, widest = -1;
    ASSERT_EQ(ln_find_pseudo(img.data(), W, H, &count, 4, 10, &widest), 0);
    EXPECT_EQ(widest, 20);
    ASSERT_EQ(count, 4);
    const PSEUDO_LANE* p = ln_pseudo_lanes();
    struct Box {
        int x1, x2, y1, y2;
    } want[] = {{40, 48, 0, 2}, {30, 36, 3, 8}, {30, 36, 9, 14}, {10, 17, 20, 22}}; // by top row
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(p[i].x1, want[i].x1) << i;
        EXPECT_EQ(p[i].x2, want[i].x2) << i;
        EXPECT_EQ(p[i].y1, want[i].y1) << i;
        EXPECT_EQ(p[i].y2, want[i].y2) << i;
        EXPECT_EQ(p[i].cx, (want[i].x1 + want[i].x2) / 2);
        EXPECT_EQ(p[i].cy, (want[i].y1 + want[i].y2) / 2);
        EXPECT_EQ(p[i].lane, -1);
    }
    // every fragment's pixels are visited; the single row and row 0 of
    // the one met from below too
    EXPECT_EQ(img[20 * W + 10], LN_PSEUDO_VISITED);
    EXPECT_EQ(img[30 * W + 60], LN_PSEUDO_VISITED);
    EXPECT_EQ(img[0 * W + 44], LN_PSEUDO_VISITED);
    ln_free_pseudo();
    EXPECT_EQ(ln_pseudo_lanes(), nullptr);
}

TEST(PseudoLanes, ManyAndLargeFragments) {
    // 480 fragments grow the table past 100 and 400; one fragment 4000
    // pixels wide and 6 rows tall is filled without a deep recursion
    const int W = 4010, H = 200;
    std::vector<std::array<int, 4>> boxes;
    for (int i = 0; i < 480; i++)
        boxes.push_back(
            {1 + (i % 60) * 20, 10 + (i / 60) * 10, 1 + (i % 60) * 20 + 8, 10 + (i / 60) * 10 + 2});
    boxes.push_back({2, 100, 4002, 105});
    std::vector<uint8_t> img = marked(W, H, boxes);
    int count = 0, widest = 0;
    ASSERT_EQ(ln_find_pseudo(img.data(), W, H, &count, 4, 10, &widest), 0);
    EXPECT_EQ(count, 480);
    EXPECT_EQ(widest, 4000);
    for (int i = 1; i < count; i++)
        EXPECT_LE(ln_pseudo_lanes()[i - 1].y1, ln_pseudo_lanes()[i].y1);
    ln_free_pseudo();
}

TEST(LaneTracking, FollowsStraightTiltedAndCurvedLanes) {
    // four bright lanes 17 pixels wide, 25 apart, on a dark background;
    // tracked centres stay within a quarter of the pitch of the truth
    const int W = 100, H = 300, n = 4;
    struct Shape {
        const char* name;
        std::function<double(int k, int y)> centre;
        int bytes;
    } shapes[] = {
        {"straight", [](int k, int) { return 12.5 + 25 * k; }, 1},
        {"tilted", [](int k, int y) { return 6 + 25 * k + 0.04 * y; }, 2},
        {"curved", [](int k, int y) { return 12.5 + 25 * k + 5 * std::sin(y / 60.0); }, 1},
    };
    for (const Shape& s : shapes) {
        int hi = s.bytes == 1 ? 200 : 40000, lo = s.bytes == 1 ? 20 : 3000;
        Reduced img(W, H, s.bytes, [&](int x, int y) {
            for (int k = 0; k < n; k++)
                if (std::fabs(x - s.centre(k, y)) < 9) return hi;
            return lo;
        });
        LaneSet set(n);
        ASSERT_EQ(img.track(set, n), 0) << s.name;
        for (int k = 0; k < n; k++) {
            LANE* l = set.lanes[k];
            ASSERT_EQ(l->num_center_points, 4) << s.name; // H / (3 x 25) = 4
            EXPECT_GE(l->left_width, 6) << s.name;
            EXPECT_EQ(l->left_width, l->right_width);
            EXPECT_EQ(l->center_coords[0].y, 0);
            EXPECT_EQ(l->center_coords[3].y, H);
            for (int w = 0; w < 4; w++) {
                const LN_POINT& p = l->center_coords[w];
                EXPECT_NEAR(p.x, s.centre(k, std::min(p.y, H - 1)), 25 / 4.0)
                    << s.name << " lane " << k << " step " << w;
            }
        }
    }
}

TEST(LaneTracking, NoEdgesGiveEvenlySpacedLanes) {
    // a flat block reduced by 2 from a region at (10, 20): four vertical
    // lanes on the even slots, every point at x_off + f x centre, widths
    // (G / 2 x f) / 2 + 1 image pixels: G / 2 is a reduced width
    Reduced img(100, 150, 1, [](int, int) { return 90; });
    LaneSet set(4);
    LN_POINT corners[4] = {{10, 20}, {210, 20}, {210, 320}, {10, 320}};
    ASSERT_EQ(ln_track_lanes(set.head, 4, img.px.data(), 300, 200, 1, corners, 2, 5, 10, 20), 0);
    int ys[] = {20, 20 + 2 * 25, 20 + 2 * 75, 20 + 2 * 150}; // R = 50, steps at wR - R/2
    for (int k = 0; k < 4; k++) {
        LANE* l = set.lanes[k];
        ASSERT_EQ(l->num_center_points, 4); // 150 < 12 x 25 still gives 4 steps
        EXPECT_EQ(l->left_width, 13);
        EXPECT_EQ(l->right_width, 13);
        for (int w = 0; w < 4; w++) {
            EXPECT_EQ(l->center_coords[w].x, 10 + 2 * (25 * k + 12)) << k;
            EXPECT_EQ(l->center_coords[w].y, ys[w]) << k;
        }
    }
}

TEST(LaneTracking, LanesNarrowerThanHalfThePitchKeepTheirWidth) {
    // six lanes of 101 pixels at a pitch of 220, as imagers write ladders:
    // too narrow for a fragment (the minimum is half the pitch), so the
    // width comes from the pitch rule, which must be in image pixels at
    // every reduction factor
    const int n = 6, pitch = 220, body = 50, W = n * pitch, H = 400;
    auto pixel = [&](int x) {
        const int d = std::abs(x % pitch - pitch / 2);
        return d <= body ? 200 : 30;
    };
    for (int f : {W / n / 20, 5}) {
        const int rw = (2 * W + f) / (2 * f), rh = (2 * H + f) / (2 * f);
        Reduced img(rw, rh, 1, [&](int x, int) {
            int sum = 0;
            for (int k = 0; k < f; k++)
                sum += pixel(std::min(x * f + k, W - 1));
            return sum / f;
        });
        LaneSet set(n);
        LN_POINT corners[4] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
        ASSERT_EQ(ln_track_lanes(set.head, n, img.px.data(), H, W, 1, corners, f, 5, 0, 0), 0);
        for (int k = 0; k < n; k++) {
            const int width = set.lanes[k]->left_width + set.lanes[k]->right_width + 1;
            EXPECT_NEAR(width, 2 * body + 1, 0.15 * (2 * body + 1)) << "f " << f << " lane " << k;
        }
    }
}
TEST(LaneTracking, AFragmentInTwoSlotsLeavesTheLeftLaneUnknown) {
    // two lanes (G 50) at 27 and 73 above row 20 and below row 80; between
    // them, in the second step's rows only, a block centred at 50 lies in
    // both lanes' slots (27 +- 25 and 73 +- 25). The left lane takes it, the
    // right one's claim makes the left one unknown, and the right one does
    // not count it: both keep their places instead of moving to 50
    Reduced img(100, 150, 1, [](int x, int y) {
        bool lanes = (y <= 20 || y >= 80) && ((x >= 10 && x <= 44) || (x >= 56 && x <= 90));
        bool block = y >= 35 && y <= 65 && x >= 35 && x <= 65;
        return lanes || block ? 200 : 20;
    });
    LaneSet set(2);
    ASSERT_EQ(img.track(set, 2), 0);
    ASSERT_EQ(set.lanes[0]->num_center_points, 4);
    int left = set.lanes[0]->center_coords[1].x, right = set.lanes[1]->center_coords[1].x;
    EXPECT_NEAR(left, 27, 2);
    EXPECT_NEAR(right, 73, 2);
    EXPECT_EQ(set.lanes[0]->center_coords[2].x, left);
    EXPECT_EQ(set.lanes[1]->center_coords[2].x, right);
}

TEST(LaneTracking, EdgeCutOffsAndSmallImages) {
    // the threshold walk stays inside the histogram whatever the cut-off,
    // on 8 and 16 bits, and blocks too small for a gradient still track
    struct Case {
        int W, H, bytes, cutoff;
    } cases[] = {
        {100, 150, 1, 0},  {100, 150, 1, 100}, {100, 150, 2, 100}, {100, 150, 1, 1000},
        {100, 150, 2, 99}, {100, 9, 1, 50},    {3, 150, 1, 50},    {1, 1, 2, 50},
    };
    for (const Case& c : cases) {
        Reduced img(c.W, c.H, c.bytes, [](int x, int y) { return (x * 13 + y * 7) % 200; });
        LaneSet set(3);
        ASSERT_EQ(img.track(set, 3, c.cutoff), 0) << c.W << "x" << c.H << " " << c.cutoff;
        EXPECT_GE(set.lanes[2]->num_center_points, 4);
    }
    // nothing to track
    Reduced img(10, 10, 1, [](int, int) { return 0; });
    LaneSet set(1);
    LN_POINT corners[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(ln_track_lanes(set.head, 0, img.px.data(), 10, 10, 1, corners, 1, 5, 0, 0), -1);
    EXPECT_EQ(ln_track_lanes(set.head, 1, img.px.data(), 10, 10, 1, corners, 0, 5, 0, 0), -1);
    EXPECT_EQ(set.lanes[0]->num_center_points, 0);
}

TEST(LaneTracking, NoMemoryLeavesTheLanesUnchanged) {
    Reduced img(100, 150, 1, [](int x, int) { return x % 25 < 16 ? 200 : 20; });
    mh_set_suppress(1, 0);
    int failures = 0;
    for (int after = 0; after < 50; after++) {
        LaneSet set(4);
        set.lanes[1]->center_coords = (LN_POINT*)kx_alloc_msg(sizeof(LN_POINT));
        set.lanes[1]->num_center_points = 1;
        set.lanes[1]->left_width = 3;
        ndcore_fail_alloc_after(after);
        int r = img.track(set, 4);
        ndcore_fail_alloc_after(-1);
        if (r == 0) break;
        failures++;
        EXPECT_EQ(r, -1) << after;
        EXPECT_EQ(set.lanes[0]->num_center_points, 0) << after;
        EXPECT_EQ(set.lanes[0]->center_coords, nullptr) << after;
        EXPECT_EQ(set.lanes[1]->num_center_points, 1) << after;
        EXPECT_EQ(set.lanes[1]->left_width, 3) << after;
    }
    mh_set_suppress(0, 0);
    EXPECT_GE(failures, 5); // gradient, histogram, pseudo image, fragments, control, points
}
