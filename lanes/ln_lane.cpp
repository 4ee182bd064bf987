// ln_lane.cpp - constructors and destructors of lanes and feature lists.
//
// A lane owns every block it points to; ln_free_lane releases them all, so
// unloading an image frees a lane set with one ln_free_lanes. Lists are
// freed iteratively: a profile can hold thousands of feature nodes.

#include "lanes/ln_lane.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"

namespace {

// free_list: frees head and every node after it.
void free_list(FEATURE* head) {
    while (head) {
        FEATURE* next = head->next;
        kx_free(head);
        head = next;
    }
}

} // namespace

FEATURE* ln_make_node() {
    SLOG("ln_make_node", SLOG_ENTRY, " ");
    FEATURE* node = (FEATURE*)kx_alloc_msg((long)sizeof(FEATURE));
    if (node) node->feat.x = node->feat.y = -1;
    SLOG("ln_make_node", SLOG_EXIT, "%p", (void*)node);
    return node;
}

LANE* ln_make_lane() {
    SLOG("ln_make_lane", SLOG_ENTRY, " ");
    LANE* lane = (LANE*)kx_alloc_msg((long)sizeof(LANE));
    if (!lane) {
        SLOG("ln_make_lane", SLOG_EXIT, "no memory for the lane, NULL");
        return nullptr;
    }
    lane->base_ptrs = ln_make_node();
    lane->peak = ln_make_node();
    lane->valley = ln_make_node();
    lane->infl_pt = ln_make_node();
    if (!lane->base_ptrs || !lane->peak || !lane->valley || !lane->infl_pt) {
        ln_free_lane(lane);
        SLOG("ln_make_lane", SLOG_EXIT, "no memory for a list head, NULL");
        return nullptr;
    }
    SLOG("ln_make_lane", SLOG_EXIT, "%p", (void*)lane);
    return lane;
}

void ln_free_features(FEATURE* head) {
    SLOG("ln_free_features", SLOG_ENTRY, "head %p", (void*)head);
    if (!head) return;
    free_list(head->next);
    head->next = nullptr;
    SLOG("ln_free_features", SLOG_EXIT, "OK");
}

void ln_free_lane(LANE* lane) {
    SLOG("ln_free_lane", SLOG_ENTRY, "%p", (void*)lane);
    if (!lane) return;
    free_list(lane->base_ptrs);
    free_list(lane->peak);
    free_list(lane->valley);
    free_list(lane->infl_pt);
    kx_free(lane->center_coords);
    kx_free(lane->data_values);
    kx_free(lane->baseline_values);
    if (lane->lane_chars) {
        for (int i = 0; i < lane->num_lane_chars; i++)
            kx_free(lane->lane_chars[i]);
        kx_free(lane->lane_chars);
    }
    for (char* text : lane->old_lane_chars)
        kx_free(text);
    kx_free(lane->lane_block);
    kx_free(lane);
    SLOG("ln_free_lane", SLOG_EXIT, "OK");
}

void ln_free_lanes(LANE* head) {
    SLOG("ln_free_lanes", SLOG_ENTRY, "head %p", (void*)head);
    int n = 0;
    while (head) {
        LANE* next = head->next_lane;
        ln_free_lane(head);
        head = next;
        n++;
    }
    SLOG("ln_free_lanes", SLOG_EXIT, "%d records", n);
}
