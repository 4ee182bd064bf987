// ln_clone.cpp - deep copies of lanes.
//
// The copy is built in a fresh zero-filled record and freed with
// ln_free_lane on any failure, so a half-made copy never escapes and never
// shares a block with the original.

#include "lanes/ln_clone.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"

#include <cstring>

namespace {

// copy_list: a copy of the list of head (head included); null when a node
// cannot be allocated (the nodes made are freed) or head is null.
FEATURE* copy_list(const FEATURE* head) {
    if (!head) return nullptr;
    FEATURE* first = nullptr;
    FEATURE** link = &first;
    for (const FEATURE* f = head; f; f = f->next) {
        FEATURE* n = (FEATURE*)kx_alloc_msg((long)sizeof(FEATURE));
        if (!n) {
            while (first) {
                FEATURE* next = first->next;
                kx_free(first);
                first = next;
            }
            return nullptr;
        }
        n->feat = f->feat;
        n->band_fw = f->band_fw;
        *link = n;
        link = &n->next;
    }
    return first;
}

// copy_block: a new block with count elements of size bytes from source;
// null with *ok untouched for a count of 0 or no source, null with *ok
// false when the block cannot be allocated.
void* copy_block(const void* source, long count, long size, bool* ok) {
    if (count <= 0 || !source) return nullptr;
    void* block = kx_alloc_msg(count * size);
    if (!block) {
        *ok = false;
        return nullptr;
    }
    std::memcpy(block, source, (size_t)(count * size));
    return block;
}

// copy_chars: the characteristic entries of lane into copy; on any failure
// the copy keeps none.
void copy_chars(const LANE* lane, LANE* copy) {
    int n = lane->lane_chars ? lane->num_lane_chars : 0;
    copy->num_lane_chars = 0;
    copy->num_labeled_chars = 0;
    if (n <= 0) return;
    SP_CHAR** list = (SP_CHAR**)kx_alloc_msg((long)n * (long)sizeof(SP_CHAR*));
    if (!list) return;
    for (int i = 0; i < n; i++) {
        list[i] = (SP_CHAR*)kx_alloc_msg((long)sizeof(SP_CHAR));
        if (!list[i]) {
            for (int k = 0; k < i; k++)
                kx_free(list[k]);
            kx_free(list);
            return;
        }
        if (const SP_CHAR* c = lane->lane_chars[i]) {
            std::strncpy(list[i]->label, c->label, sizeof list[i]->label - 1);
            std::strncpy(list[i]->value, c->value, sizeof list[i]->value - 1);
        }
    }
    copy->lane_chars = list;
    copy->num_lane_chars = n;
    copy->num_labeled_chars = lane->num_labeled_chars;
}

} // namespace

LANE* ln_clone_lane(const LANE* lane) {
    SLOG("ln_clone_lane", SLOG_ENTRY, "%p", (const void*)lane);
    if (!lane) {
        SLOG("ln_clone_lane", SLOG_EXIT, "no lane, NULL");
        return nullptr;
    }
    LANE* c = (LANE*)kx_alloc_msg((long)sizeof(LANE));
    if (!c) {
        SLOG("ln_clone_lane", SLOG_EXIT, "no memory for the lane, NULL");
        return nullptr;
    }
    bool ok = true;
    std::strncpy(c->lane_name, lane->lane_name, 21);
    c->lane_name[21] = '\0';
    c->lane_number = lane->lane_number;
    c->num_base_ptrs = lane->num_base_ptrs;
    c->base_ptrs = copy_list(lane->base_ptrs);
    ok = ok && (c->base_ptrs || !lane->base_ptrs);

    c->left_width = lane->left_width;
    c->right_width = lane->right_width;
    c->max_angle = lane->max_angle;
    c->bckgrnd_type = lane->bckgrnd_type;
    c->min_top_band_thick = lane->min_top_band_thick;
    c->min_bot_band_thick = lane->min_bot_band_thick;
    c->band_threshold = lane->band_threshold;
    c->band_threshold2 = lane->band_threshold2;
    c->lane_res = lane->lane_res;
    c->num_center_points = lane->center_coords ? lane->num_center_points : 0;
    if (ok)
        c->center_coords = (LN_POINT*)copy_block(lane->center_coords, c->num_center_points,
                                                 (long)sizeof(LN_POINT), &ok);

    // the profile and its background go together: a missing array or a
    // count of 0 gives neither
    c->num_data_values = lane->data_values ? lane->num_data_values : 0;
    if (c->num_data_values < 0) c->num_data_values = 0;
    if (ok)
        c->data_values =
            (int32_t*)copy_block(lane->data_values, c->num_data_values, (long)sizeof(int32_t), &ok);
    if (ok)
        c->baseline_values = (int32_t*)copy_block(lane->baseline_values, c->num_data_values,
                                                  (long)sizeof(int32_t), &ok);
    if (c->num_data_values > 0) {
        c->rows_above = lane->rows_above;
        c->rows_below = lane->rows_below;
    }

    if (ok) {
        c->peak = copy_list(lane->peak);
        c->valley = copy_list(lane->valley);
        c->infl_pt = copy_list(lane->infl_pt);
        ok = (c->peak || !lane->peak) && (c->valley || !lane->valley) &&
             (c->infl_pt || !lane->infl_pt);
    }
    if (!ok) {
        ln_free_lane(c);
        SLOG("ln_clone_lane", SLOG_EXIT, "no memory for an array or list, NULL");
        return nullptr;
    }

    c->lane_symbol = lane->lane_symbol;
    c->f = lane->f;
    c->max_detect = lane->max_detect;
    c->pct_threshold = lane->pct_threshold;
    c->tier_num = lane->tier_num;
    copy_chars(lane, c);
    c->num_alleles = lane->num_alleles;
    c->not_reported = lane->not_reported;
    c->norm_ii = lane->norm_ii;
    c->int_method = lane->int_method;
    SLOG("ln_clone_lane", SLOG_EXIT, "%p", (void*)c);
    return c;
}
