// Deep copies of lanes: the copy holds the same data as the lane and
// shares no block with it; every allocation that can fail is made to fail
// once, and the copy is then null (nothing left behind: the leak checker
// sees it) or, when only the characteristic entries fail, whole without
// them.

#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "lanes/ln_clone.h"
#include "platform/toolkit/ndcore.h"
#include "tests/lanes/lane_build.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace lane_build;

// full_lane: a lane with every field and list set to values of its own.
LANE* full_lane() {
    LANE* l = lane({{10, 5}, {12, 30}, {15, 60}}, 4, 6);
    std::strcpy(l->lane_name, "ABCDEFGHIJKLMNOPQRSTU"); // 21 characters
    l->lane_number = 7;
    fill(l->base_ptrs, {{3, 100}, {40, 120}});
    l->num_base_ptrs = 2;
    l->max_angle = 30;
    l->bckgrnd_type = 1;
    l->min_top_band_thick = 4;
    l->min_bot_band_thick = 6;
    l->band_threshold = 11;
    l->band_threshold2 = 12;
    l->lane_res = 13;
    std::vector<int> prof(56), base(56);
    for (int i = 0; i < 56; i++) {
        prof[i] = 1000 + 7 * i;
        base[i] = 900 + i;
    }
    set_profile(l, prof);
    l->baseline_values = ints(base);
    fill(l->peak, {{10, 0}, {30, 0}});
    l->peak->next->band_fw = 5;
    fill(l->valley, {{2, 0}, {20, 0}, {44, 0}});
    fill(l->infl_pt, {{8, 0}, {12, 0}, {28, 0}, {33, 0}});
    l->lane_symbol = 3;
    l->f = LANE_SPLIT_BANDS | LANE_SELECTED;
    l->max_detect = 5;
    l->pct_threshold = 20;
    l->tier_num = 2;
    l->num_lane_chars = 2;
    l->num_labeled_chars = 1;
    l->lane_chars = (SP_CHAR**)kx_alloc_msg(2 * (long)sizeof(SP_CHAR*));
    for (int i = 0; i < 2; i++) {
        l->lane_chars[i] = (SP_CHAR*)kx_alloc_msg((long)sizeof(SP_CHAR));
        std::snprintf(l->lane_chars[i]->label, 21, "label%d", i);
        std::snprintf(l->lane_chars[i]->value, 21, "value%d", i);
    }
    l->old_lane_chars[0] = (char*)kx_alloc_msg(20);
    l->lane_block = kx_alloc_msg(16);
    l->num_alleles = 9;
    l->not_reported = 1;
    l->norm_ii = 12.5;
    l->int_method = 4;
    return l;
}

// Lists as (feat.y, feat.x, band_fw) triples, head included.
std::vector<std::vector<int>> list_of(const FEATURE* head) {
    std::vector<std::vector<int>> v;
    for (const FEATURE* f = head; f; f = f->next)
        v.push_back({f->feat.y, f->feat.x, f->band_fw});
    return v;
}

// same: every copied field of a equals that of b.
void expect_same(const LANE* a, const LANE* b) {
    EXPECT_STREQ(a->lane_name, b->lane_name);
    EXPECT_EQ(a->lane_number, b->lane_number);
    EXPECT_EQ(a->num_base_ptrs, b->num_base_ptrs);
    EXPECT_EQ(list_of(a->base_ptrs), list_of(b->base_ptrs));
    EXPECT_EQ(a->left_width, b->left_width);
    EXPECT_EQ(a->right_width, b->right_width);
    EXPECT_EQ(a->max_angle, b->max_angle);
    EXPECT_EQ(a->bckgrnd_type, b->bckgrnd_type);
    EXPECT_EQ(a->min_top_band_thick, b->min_top_band_thick);
    EXPECT_EQ(a->min_bot_band_thick, b->min_bot_band_thick);
    EXPECT_EQ(a->band_threshold, b->band_threshold);
    EXPECT_EQ(a->band_threshold2, b->band_threshold2);
    EXPECT_EQ(a->lane_res, b->lane_res);
    ASSERT_EQ(a->num_center_points, b->num_center_points);
    for (int i = 0; i < a->num_center_points; i++) {
        EXPECT_EQ(a->center_coords[i].x, b->center_coords[i].x);
        EXPECT_EQ(a->center_coords[i].y, b->center_coords[i].y);
    }
    ASSERT_EQ(a->num_data_values, b->num_data_values);
    for (int i = 0; i < a->num_data_values; i++) {
        EXPECT_EQ(a->data_values[i], b->data_values[i]);
        EXPECT_EQ(a->baseline_values[i], b->baseline_values[i]);
    }
    EXPECT_EQ(list_of(a->peak), list_of(b->peak));
    EXPECT_EQ(list_of(a->valley), list_of(b->valley));
    EXPECT_EQ(list_of(a->infl_pt), list_of(b->infl_pt));
    EXPECT_EQ(a->lane_symbol, b->lane_symbol);
    EXPECT_EQ(a->f, b->f);
    EXPECT_EQ(a->max_detect, b->max_detect);
    EXPECT_EQ(a->pct_threshold, b->pct_threshold);
    EXPECT_EQ(a->tier_num, b->tier_num);
    ASSERT_EQ(a->num_lane_chars, b->num_lane_chars);
    EXPECT_EQ(a->num_labeled_chars, b->num_labeled_chars);
    for (int i = 0; i < a->num_lane_chars; i++) {
        EXPECT_STREQ(a->lane_chars[i]->label, b->lane_chars[i]->label);
        EXPECT_STREQ(a->lane_chars[i]->value, b->lane_chars[i]->value);
    }
    EXPECT_EQ(a->num_alleles, b->num_alleles);
    EXPECT_EQ(a->not_reported, b->not_reported);
    EXPECT_EQ(a->norm_ii, b->norm_ii);
    EXPECT_EQ(a->int_method, b->int_method);
}

// The copy's own blocks: changing every one of them leaves the lane as
// its first copy shows it.
TEST(LnClone, CopyIsWholeAndIndependent) {
    LANE* lane = full_lane();
    LANE* before = ln_clone_lane(lane);
    LANE* copy = ln_clone_lane(lane);
    ASSERT_TRUE(before && copy);
    expect_same(lane, copy);
    EXPECT_EQ(copy->old_lane_chars[0], nullptr);
    EXPECT_EQ(copy->lane_block, nullptr);
    EXPECT_EQ(copy->next_lane, nullptr);

    std::strcpy(copy->lane_name, "other");
    copy->lane_number++;
    for (FEATURE* head : {copy->base_ptrs, copy->peak, copy->valley, copy->infl_pt})
        for (FEATURE* f = head; f; f = f->next) {
            f->feat.x += 1;
            f->feat.y += 1;
            f->band_fw += 1;
        }
    ln_free_features(copy->valley);
    for (int i = 0; i < copy->num_center_points; i++)
        copy->center_coords[i].x += 3;
    for (int i = 0; i < copy->num_data_values; i++) {
        copy->data_values[i] = -1;
        copy->baseline_values[i] = -2;
    }
    copy->left_width = copy->right_width = 99;
    copy->max_angle = copy->bckgrnd_type = copy->band_threshold = 0;
    std::strcpy(copy->lane_chars[0]->label, "x");
    std::strcpy(copy->lane_chars[1]->value, "y");
    copy->norm_ii = 0;
    expect_same(lane, before);

    ln_free_lane(copy);
    expect_same(lane, before); // and nothing of the lane went with the copy
    ln_free_lane(before);
    ln_free_lane(lane);
}

TEST(LnClone, LaneWithoutProfileOrLists) {
    EXPECT_EQ(ln_clone_lane(nullptr), nullptr);
    LANE* lane = lane_build::lane({{1, 1}});
    lane->num_data_values = 40; // a count without its array
    LANE* copy = ln_clone_lane(lane);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->num_data_values, 0);
    EXPECT_EQ(copy->data_values, nullptr);
    EXPECT_EQ(copy->baseline_values, nullptr);
    EXPECT_EQ(list_of(copy->peak).size(), 1u); // the head only
    ln_free_lane(copy);

    // a lane made without its list heads gives a copy without them
    LANE bare{};
    std::strcpy(bare.lane_name, "bare");
    copy = ln_clone_lane(&bare);
    ASSERT_TRUE(copy);
    EXPECT_STREQ(copy->lane_name, "bare");
    EXPECT_EQ(copy->peak, nullptr);
    ln_free_lane(copy);
    ln_free_lane(lane);
}

// Allocation k of the copy fails, for every k: the lane record, 3 + 3
// baseline nodes... in the order the copy makes them. Up to the
// characteristic array the copy is null; from it on the copy is whole
// without characteristics; past the last one it is whole.
TEST(LnClone, EveryFailedAllocation) {
    LANE* lane = full_lane();
    const int nodes = 3 + 3 + 4 + 5;        // the four lists with their heads
    const int before_chars = 1 + nodes + 3; // + lane, centre line, profile, baseline
    const int all = before_chars + 1 + 2;   // + the entry array, two entries
    mh_set_suppress(1, 0);
    for (int k = 0; k <= all; k++) {
        ndcore_fail_alloc_after(k);
        LANE* copy = ln_clone_lane(lane);
        ndcore_fail_alloc_after(-1);
        if (k < before_chars) {
            EXPECT_EQ(copy, nullptr) << k;
            continue;
        }
        ASSERT_NE(copy, nullptr) << k;
        if (k < all) {
            EXPECT_EQ(copy->num_lane_chars, 0) << k;
            EXPECT_EQ(copy->num_labeled_chars, 0) << k;
            EXPECT_EQ(copy->lane_chars, nullptr) << k;
            copy->num_lane_chars = lane->num_lane_chars; // the rest must match
            copy->num_labeled_chars = lane->num_labeled_chars;
            copy->lane_chars = lane->lane_chars;
            expect_same(lane, copy);
            copy->lane_chars = nullptr;
            copy->num_lane_chars = 0;
        } else {
            expect_same(lane, copy);
        }
        ln_free_lane(copy);
    }
    mh_set_suppress(0, 0);
    ln_free_lane(lane);
}

} // namespace
