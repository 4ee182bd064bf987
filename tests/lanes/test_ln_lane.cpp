// Lane records: a new lane's list heads, and freeing lanes with everything
// they own (the leak checker of ./test sees any block left behind).

#include "core/kx_mem.h"
#include "lanes/ln_lane.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// add_nodes: appends n nodes at y = 1..n after head.
void add_nodes(FEATURE* head, int n) {
    FEATURE* tail = head;
    for (int i = 1; i <= n; i++) {
        tail->next = ln_make_node();
        tail = tail->next;
        tail->feat.y = i;
    }
}

// filled_lane: a lane owning one block of every kind.
LANE* filled_lane() {
    LANE* lane = ln_make_lane();
    add_nodes(lane->base_ptrs, 3);
    add_nodes(lane->peak, 2);
    add_nodes(lane->valley, 1);
    add_nodes(lane->infl_pt, 4);
    lane->num_center_points = 2;
    lane->center_coords = (LN_POINT*)kx_alloc_msg(2 * (long)sizeof(LN_POINT));
    lane->num_data_values = 10;
    lane->data_values = (int32_t*)kx_alloc_msg(10 * 4);
    lane->baseline_values = (int32_t*)kx_alloc_msg(10 * 4);
    lane->num_lane_chars = 2;
    lane->lane_chars = (SP_CHAR**)kx_alloc_msg(2 * (long)sizeof(SP_CHAR*));
    lane->lane_chars[0] = (SP_CHAR*)kx_alloc_msg((long)sizeof(SP_CHAR));
    lane->lane_chars[1] = (SP_CHAR*)kx_alloc_msg((long)sizeof(SP_CHAR));
    for (int i = 0; i < 10; i++)
        lane->old_lane_chars[i] = (char*)kx_alloc_msg(20);
    lane->lane_block = kx_alloc_msg(64);
    return lane;
}

} // namespace

TEST(LaneRecords, NewNodeAndLane) {
    FEATURE* node = ln_make_node();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->feat.x, -1);
    EXPECT_EQ(node->feat.y, -1);
    EXPECT_EQ(node->band_fw, 0);
    EXPECT_EQ(node->next, nullptr);
    kx_free(node);

    LANE* lane = ln_make_lane();
    ASSERT_NE(lane, nullptr);
    for (FEATURE* head : {lane->base_ptrs, lane->peak, lane->valley, lane->infl_pt}) {
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->feat.x, -1);
        EXPECT_EQ(head->feat.y, -1);
        EXPECT_EQ(head->next, nullptr);
    }
    EXPECT_NE(lane->base_ptrs, lane->peak);
    EXPECT_EQ(lane->num_center_points + lane->num_data_values + lane->num_lane_chars, 0);
    EXPECT_EQ(lane->center_coords, nullptr);
    EXPECT_EQ(lane->lane_block, nullptr);
    EXPECT_EQ(lane->next_lane, nullptr);
    // a lane whose lists are empty frees its four heads
    ln_free_lane(lane);
}

TEST(LaneRecords, FreeFeaturesKeepsTheHead) {
    FEATURE* head = ln_make_node();
    add_nodes(head, 5);
    ln_free_features(head);
    EXPECT_EQ(head->next, nullptr);
    EXPECT_EQ(head->feat.y, -1);
    ln_free_features(head); // already empty
    ln_free_features(nullptr);
    kx_free(head);
}

TEST(LaneRecords, FreeLanesWithEverythingTheyOwn) {
    LANE* head = ln_make_lane();
    LANE* tail = head;
    for (int i = 0; i < 3; i++) {
        tail->next_lane = filled_lane();
        tail = tail->next_lane;
    }
    ln_free_lanes(head);
    ln_free_lanes(nullptr);
    ln_free_lane(nullptr);
}
