// Defining a lane set headless: the block rectangle and its reduction for
// the tracker (against a plain block mean computed here pixel by pixel),
// lanes appended and laid out evenly across straight and slanted blocks,
// single lanes put among the others from left to right with names and
// numbers that follow their places, and a corrected lane made symmetric.

#include "core/kx_mem.h"
#include "lanes/ln_define.h"

#include "tests/lanes/lane_build.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lanes: a lane set (head and lanes) freed at the end.
struct Lanes {
    LANE* head = ln_make_lane();
    ~Lanes() { ln_free_lanes(head); }
    void add(const std::vector<LN_POINT>& points, int left = 5, int right = 5) {
        LANE* tail = head;
        while (tail->next_lane)
            tail = tail->next_lane;
        tail->next_lane = lane_build::lane(points, left, right);
    }
    std::vector<LANE*> all() const {
        std::vector<LANE*> v;
        for (LANE* l = head->next_lane; l; l = l->next_lane)
            v.push_back(l);
        return v;
    }
    // names: each lane's name, its number and its first x, "name/number@x".
    std::vector<std::string> names() const {
        std::vector<std::string> v;
        for (LANE* l : all())
            v.push_back(std::string(l->lane_name) + "/" + std::to_string(l->lane_number) + "@" +
                        std::to_string(l->center_coords ? l->center_coords[0].x : -1));
        return v;
    }
};

// block_mean: the reduction computed the plain way, pixel by pixel.
std::vector<uint32_t> block_mean(const std::vector<uint32_t>& px, int w, int h, int f, int* W,
                                 int* H) {
    *W = (int)(w / (double)f + 0.5);
    *H = (int)(h / (double)f + 0.5);
    std::vector<uint32_t> out((size_t)*W * *H);
    for (int r = 0; r < *H; r++)
        for (int c = 0; c < *W; c++) {
            uint64_t s = 0, n = 0;
            for (int y = r * f; y < r * f + f && y < h; y++)
                for (int x = c * f; x < c * f + f && x < w; x++) {
                    s += px[(size_t)y * w + x];
                    n++;
                }
            out[(size_t)r * *W + c] = n ? (uint32_t)(s / n) : 0;
        }
    return out;
}

} // namespace

TEST(LaneDefine, BlockRectAndReductionFactor) {
    // a slanted block: corner 4 left of corner 1, corner 3 right of corner 2
    const int32_t c[8] = {40, 12, 140, 10, 150, 300, 30, 296};
    LN_BLOCK b = ln_block_rect(c);
    EXPECT_EQ(b.left, 30);
    EXPECT_EQ(b.top, 10);
    EXPECT_EQ(b.width, 120);
    EXPECT_EQ(b.height, 290);
    struct {
        int width, count, f;
    } cases[] = {{300, 5, 3},   {299, 5, 2},  {59, 1, 2}, {30, 5, 1},
                 {3996, 40, 4}, {1000, 0, 1}, {0, 6, 1}};
    for (const auto& k : cases)
        EXPECT_EQ(ln_reduction_factor(k.width, k.count), k.f) << k.width << " / " << k.count;
}

TEST(LaneDefine, ReduceBlockIsTheBlockMean) {
    // 8 and 16 bits; sizes that round up (partial blocks at the right and
    // bottom), round down (the last pixels left out) and f 1 (a copy)
    struct {
        int w, h, f, bytes;
    } cases[] = {{23, 17, 3, 1}, {23, 17, 3, 2}, {22, 16, 4, 1}, {10, 7, 1, 2}, {5, 5, 5, 2}};
    for (const auto& k : cases) {
        std::vector<uint32_t> px((size_t)k.w * k.h);
        std::vector<uint8_t> bytes(px.size() * k.bytes);
        for (size_t i = 0; i < px.size(); i++) {
            px[i] = (uint32_t)((i * 7919 + 13) % (k.bytes == 1 ? 256 : 65536));
            bytes[i * k.bytes] = (uint8_t)(px[i] & 0xFF);
            if (k.bytes == 2) bytes[i * 2 + 1] = (uint8_t)(px[i] >> 8);
        }
        int W = 0, H = 0, rw = 0, rh = 0;
        const std::vector<uint32_t> want = block_mean(px, k.w, k.h, k.f, &W, &H);
        uint8_t* got = ln_reduce_block(bytes.data(), k.w, k.h, k.bytes, k.f, &rw, &rh);
        ASSERT_NE(got, nullptr);
        ASSERT_EQ(rw, W);
        ASSERT_EQ(rh, H);
        for (int i = 0; i < W * H; i++) {
            const uint32_t v = k.bytes == 1 ? got[i] : (uint32_t)(got[2 * i] | got[2 * i + 1] << 8);
            ASSERT_EQ(v, want[(size_t)i]) << k.w << "x" << k.h << " f " << k.f << " pixel " << i;
        }
        kx_huge_free_msg(got);
    }
    int w = 0, h = 0;
    uint8_t one = 0;
    EXPECT_EQ(ln_reduce_block(&one, 1, 1, 3, 1, &w, &h), nullptr);
    EXPECT_EQ(ln_reduce_block(&one, 1, 1, 1, 0, &w, &h), nullptr);
    EXPECT_EQ(ln_reduce_block(&one, 1, 1, 1, 3, &w, &h), nullptr); // reduces to nothing
}

TEST(LaneDefine, AppendedLanesAreNamedByPlace) {
    Lanes set;
    LANE* first = nullptr;
    ASSERT_EQ(ln_append_lanes(set.head, 3, &first), 0);
    ASSERT_EQ(first, set.head->next_lane);
    ASSERT_EQ(ln_append_lanes(set.head, 2, &first), 0);
    ASSERT_EQ(ln_lane_count(set.head), 5);
    EXPECT_EQ(first, set.all()[3]);
    for (int k = 0; k < 5; k++) {
        EXPECT_EQ(set.all()[(size_t)k]->lane_number, k + 1);
        EXPECT_EQ(std::string(set.all()[(size_t)k]->lane_name), std::to_string(k + 1));
    }
}

TEST(LaneDefine, EvenlySpacedLanes) {
    // top edge 100 wide, bottom edge 90 wide, 10 lanes: half width
    // min(10, 9) / 2 = 4; 8 points from the top row to the bottom row
    Lanes set;
    const int32_t c[8] = {50, 20, 150, 20, 145, 300, 55, 300};
    LANE* first = nullptr;
    ASSERT_EQ(ln_append_lanes(set.head, 10, &first), 0);
    ASSERT_EQ(ln_even_lanes(first, 10, c), 0);
    const std::vector<LANE*> lanes = set.all();
    for (int q = 0; q < 10; q++) {
        const LANE* l = lanes[(size_t)q];
        SCOPED_TRACE(q);
        EXPECT_EQ(l->lane_number, q + 1);
        EXPECT_EQ(l->left_width, 4);
        EXPECT_EQ(l->right_width, 4);
        ASSERT_EQ(l->num_center_points, 8);
        const int top_x = 50 + 10 * q + 4, bottom_x = 55 + 9 * q + 4;
        EXPECT_EQ(l->center_coords[0].x, top_x);
        EXPECT_EQ(l->center_coords[0].y, 20);
        EXPECT_EQ(l->center_coords[7].x, bottom_x);
        EXPECT_EQ(l->center_coords[7].y, 300);
        for (int i = 0; i < 8; i++) {
            EXPECT_EQ(l->center_coords[i].x,
                      top_x + (int)std::floor(i * (bottom_x - top_x) / 7.0 + 0.5));
            EXPECT_EQ(l->center_coords[i].y, 20 + (int)std::floor(i * 280 / 7.0 + 0.5));
        }
    }
    EXPECT_EQ(lanes[0]->center_coords[0].x, 54); // x1 + 4
}

TEST(LaneDefine, SlantedBlockMovesTheCentreLinearly) {
    // corner 4 left of corner 1 by 21 pixels: every lane's centre moves 3
    // pixels left per step of the 7 steps from top to bottom
    Lanes set;
    const int32_t c[8] = {100, 10, 160, 12, 139, 150, 79, 151};
    LANE* first = nullptr;
    ASSERT_EQ(ln_append_lanes(set.head, 3, &first), 0);
    ASSERT_EQ(ln_even_lanes(first, 3, c), 0);
    for (LANE* l : set.all()) {
        EXPECT_EQ(l->left_width, 10);
        for (int i = 1; i < 8; i++)
            EXPECT_EQ(l->center_coords[i].x - l->center_coords[i - 1].x, -3) << i;
        EXPECT_EQ(l->center_coords[0].y, 10);
        EXPECT_EQ(l->center_coords[7].y, 151);
    }
    // fewer lanes in the list than asked, and no lanes asked for
    EXPECT_EQ(ln_even_lanes(first, 4, c), -1);
    EXPECT_EQ(ln_even_lanes(first, 0, c), -1);
}

TEST(LaneDefine, SingleLanesTakeTheirPlaceFromLeftToRight) {
    Lanes set;
    // the first lane: widths 10 and 10, lane 1
    const LN_POINT a[] = {{100, 10}, {102, 200}};
    LANE* l = ln_single_lane(set.head, a, 2);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->left_width, 10);
    EXPECT_EQ(ln_insert_lane(set.head, l), 1);
    set.all()[0]->left_width = 6;
    set.all()[0]->right_width = 7;
    // right of it: lane 2, the first lane's widths
    const LN_POINT b[] = {{200, 12}, {201, 150}, {203, 210}};
    l = ln_single_lane(set.head, b, 3);
    EXPECT_EQ(l->left_width, 6);
    EXPECT_EQ(l->right_width, 7);
    EXPECT_EQ(ln_insert_lane(set.head, l), 2);
    // left of every lane: lane 1, the others renamed and renumbered
    const LN_POINT c[] = {{40, 15}, {41, 190}};
    EXPECT_EQ(ln_insert_lane(set.head, ln_single_lane(set.head, c, 2)), 1);
    EXPECT_EQ(set.names(), (std::vector<std::string>{"1/1@40", "2/2@100", "3/3@200"}));
    // between the second and the third
    const LN_POINT d[] = {{150, 5}, {150, 100}};
    EXPECT_EQ(ln_insert_lane(set.head, ln_single_lane(set.head, d, 2)), 3);
    // right of all of them
    const LN_POINT e[] = {{300, 5}, {300, 100}};
    EXPECT_EQ(ln_insert_lane(set.head, ln_single_lane(set.head, e, 2)), 5);
    EXPECT_EQ(set.names(),
              (std::vector<std::string>{"1/1@40", "2/2@100", "3/3@150", "4/4@200", "5/5@300"}));
    // a lane beginning below the end of every lane walks on to the last
    // lane and goes before it
    const LN_POINT f[] = {{60, 260}, {60, 400}};
    EXPECT_EQ(ln_insert_lane(set.head, ln_single_lane(set.head, f, 2)), 5);
    EXPECT_EQ(set.names()[4], "5/5@60");
    EXPECT_EQ(set.names()[5], "6/6@300");

    // fewer than two points make no lane
    EXPECT_EQ(ln_single_lane(set.head, a, 1), nullptr);
    EXPECT_EQ(ln_insert_lane(set.head, nullptr), 0);
}

TEST(LaneDefine, CorrectedLaneBecomesSymmetric) {
    struct {
        int left, right, width, shift;
    } cases[] = {{7, 5, 6, 0}, {5, 7, 6, 1}, {5, 8, 7, 2}, {4, 4, 4, 0}, {9, 2, 6, -3}};
    for (const auto& k : cases) {
        LANE* l = lane_build::lane({{50, 0}, {53, 40}, {57, 80}}, k.left, k.right);
        ln_lane_symmetric(l);
        EXPECT_EQ(l->left_width, k.width) << k.left << "/" << k.right;
        EXPECT_EQ(l->right_width, k.width) << k.left << "/" << k.right;
        EXPECT_EQ(l->center_coords[0].x, 50 + k.shift) << k.left << "/" << k.right;
        EXPECT_EQ(l->center_coords[2].x, 57 + k.shift) << k.left << "/" << k.right;
        ln_free_lane(l);
    }
}
