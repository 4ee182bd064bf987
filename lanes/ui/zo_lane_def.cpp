// zo_lane_def.cpp - making the lane set in the window (see zo_lane_def.h).
//
// A block of lanes is read from the native image at full resolution (the
// working image is 8 bits, the file may hold 16), reduced by a block mean
// so that a lane is about 20 pixels wide, and handed to the tracker. That
// read is most of the cost; the reduction is one pass over the pixels.
//
// A definition that cannot make its lanes ends there, as its Cancel ends
// it: lanes without centre points must never reach band finding, whose
// profiles and strips read the centre line.

#include "lanes/ui/zo_lane_def.h"

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/mh_stat.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "imagefiles/io_tvx.h"
#include "lanes/ln_band.h"
#include "lanes/ln_bandset.h"
#include "lanes/ln_define.h"
#include "lanes/ln_prof.h"
#include "lanes/ln_track.h"
#include "lanes/ln_util.h"
#include "lanes/ui/ln_panels.h"
#include "lanes/ui/zo_band_cmd.h"
#include "lanes/vy_result.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int PROFILE_PERCENT = 50; // the part of a lane's width its profile averages

void status(int text) {
    mh_status_message(zo_get_status_line(), 1, "%s", zo_msg(text));
}
void status_clear() {
    mh_status_clear(zo_get_status_line(), 1);
}

// file_part: the file name of path.
const char* file_part(const char* path) {
    if (!path) return "";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// lanes_failed: the lanes after the lane before could not be made: they
// are dropped and the user is told. When they are the record's, the
// definition ends as its Cancel ends it.
int lanes_failed(const char* caller, LANE* head, LANE* before, const char* path) {
    SLOG(caller, SLOG_WARNING, "the lanes of <%s> cannot be made", path ? path : "");
    LANE* l = before->next_lane;
    before->next_lane = nullptr;
    while (l) {
        LANE* next = l->next_lane;
        ln_free_lane(l);
        l = next;
    }
    status_clear();
    zo_unbusy();
    mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_LANES_NOT_FOUND), file_part(path));
    ZO_INFO* info = zo_get_info_ptr();
    if (head == info->lanes) {
        zo_band_find_cancel(info);
        zo_set_state(SELECTING);
    }
    SLOG(caller, SLOG_EXIT, "-1");
    return -1;
}

// free_image: a toolkit image with its pixels.
void free_image(ND_IMAGE image) {
    if (!image) return;
    ndvgm_image_free_pixels(image);
    ndvgm_object_free(image);
}

// track_block: reads the block from the image, reduces it and tracks the
// count lanes after before in it. 0, or -1.
int track_block(const int32_t* corners, int count, int edge_cutoff, LANE* before,
                const char* path) {
    const LN_BLOCK b = ln_block_rect(corners);
    const int f = ln_reduction_factor(b.width, count);
    int bits = 0;
    IO_SIZE size{};
    if (!io_query_image(path, &bits, &size) || b.width < 1 || b.height < 1) return -1;
    ND_IMAGE block = io_create_image({b.width, b.height}, bits);
    if (!block) return -1;
    const ND_RECT rect{b.left, b.top, b.width, b.height};
    if (!io_read_tvximage(path, block, &rect, 1.0)) {
        free_image(block);
        return -1;
    }
    int rw = 0, rh = 0;
    uint8_t* reduced = ln_reduce_block((const uint8_t*)ndvgm_image_pixels(block), b.width, b.height,
                                       bits / 8, f, &rw, &rh);
    free_image(block);
    if (!reduced) return -1;
    const LN_POINT pts[4] = {{corners[0], corners[1]},
                             {corners[2], corners[3]},
                             {corners[4], corners[5]},
                             {corners[6], corners[7]}};
    SLOG("zo_find_lanes", SLOG_DETAIL4, "block (%d, %d) %d x %d, f %d, reduced %d x %d", b.left,
         b.top, b.width, b.height, f, rw, rh);
    const int r = ln_track_lanes(before, count, reduced, b.height, b.width, bits / 8, pts, f,
                                 edge_cutoff, b.left, b.top);
    kx_huge_free_msg(reduced);
    return r == 0 ? 0 : -1;
}

// selection_follows: after bands were deleted, the band in hand is
// forgotten when it went and the selection is counted again.
void selection_follows(ZO_INFO* info) {
    if (info->curr_band && !ln_band_in_list(info->bands, info->curr_band))
        info->curr_band = nullptr;
    info->num_sel_bands = ln_count_selected(info->bands);
}

// end_bounds: what ends a lane-bounds correction either way.
void end_bounds(ZO_INFO* info) {
    kx_free(info->saved_center_coords);
    info->saved_center_coords = nullptr;
    kx_free(info->saved_lane_bands);
    info->saved_lane_bands = nullptr;
    info->saved_lane_nbands = 0;
    info->edit_lane = nullptr;
}

} // namespace

int zo_find_lanes(const int32_t* corners, int count, int edge_cutoff, LANE* head,
                  const char* path) {
    SLOG("zo_find_lanes", SLOG_ENTRY, "count %d, cut-off %d, <%s>", count, edge_cutoff,
         path ? path : "");
    if (!corners || !head || count < 1) return -1;
    status(ZO_MSG_FINDING_LANES);
    zo_busy();
    LANE* before = head;
    while (before->next_lane)
        before = before->next_lane;
    if (ln_append_lanes(head, count, nullptr) != 0 ||
        track_block(corners, count, edge_cutoff, before, path) != 0)
        return lanes_failed("zo_find_lanes", head, before, path);
    status_clear();
    zo_unbusy();
    zo_inval_img("zo_find_lanes");
    SLOG("zo_find_lanes", SLOG_EXIT, "0");
    return 0;
}

int zo_find_lanes_nonauto(const int32_t* corners, int count, int edge_cutoff, LANE* head,
                          ZO_INFO* info) {
    SLOG("zo_find_lanes_nonauto", SLOG_ENTRY, "count %d, cut-off %d", count, edge_cutoff);
    if (!corners || !head || count < 1) return -1;
    status(ZO_MSG_FINDING_LANES);
    zo_busy();
    LANE* before = head;
    while (before->next_lane)
        before = before->next_lane;
    LANE* first = nullptr;
    if (ln_append_lanes(head, count, &first) != 0 || ln_even_lanes(first, count, corners) != 0)
        return lanes_failed("zo_find_lanes_nonauto", head, before, info ? info->img_path : nullptr);
    if (info && info->lane_hdr) info->lane_hdr->num_tiers = 1;
    status_clear();
    zo_unbusy();
    zo_inval_img("zo_find_lanes_nonauto");
    SLOG("zo_find_lanes_nonauto", SLOG_EXIT, "0");
    return 0;
}

int zo_band_def_lanes_done(ZO_INFO* info, int finish) {
    SLOG("zo_band_def_lanes_done", SLOG_ENTRY, "finish %d, points %d, lanes %d", finish,
         info ? info->num_lane_pts : -1, info ? info->num_sel_lanes : -1);
    if (!info) return 0;
    if (finish) {
        if (info->num_sel_lanes == 0) {
            mh_alert(MH_ALERT_ERROR, "%s", zo_msg(ZO_MSG_NO_LANE_DRAWN));
            zo_band_find_cancel(info);
            SLOG("zo_band_def_lanes_done", SLOG_EXIT, "no lane drawn, 0");
            return 0;
        }
        info->num_lane_pts = 0;
        zo_inval_img("zo_band_def_lanes_done");
        SLOG("zo_band_def_lanes_done", SLOG_EXIT, "1");
        return 1;
    }
    if (info->num_lane_pts < 2 || !info->lane_pts) {
        mh_alert(MH_ALERT_ERROR, "%s", zo_msg(ZO_MSG_LANE_POINTS));
        SLOG("zo_band_def_lanes_done", SLOG_EXIT, "too few points, 0");
        return 0;
    }
    LANE* lane = ln_single_lane(info->lanes, info->lane_pts, info->num_lane_pts);
    LN_POINT* fresh = (LN_POINT*)kx_alloc_msg((long)sizeof(LN_POINT));
    if (!lane || !fresh || !info->lanes) {
        ln_free_lane(lane);
        kx_free(fresh);
        mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_LANES_NOT_FOUND), info->img_name);
        SLOG("zo_band_def_lanes_done", SLOG_EXIT, "no memory, 0");
        return 0;
    }
    const int number = ln_insert_lane(info->lanes, lane);
    kx_free(info->lane_pts);
    info->lane_pts = fresh;
    info->num_lane_pts = 0;
    zo_inval_img("zo_band_def_lanes_done");
    SLOG("zo_band_def_lanes_done", SLOG_EXIT, "lane %d, 1", number);
    return 1;
}

int zo_band_lane_bounds(ND_WIDGET main_window, ZO_INFO* info) {
    if (!info) return 0;
    LANE* lane = info->lanes ? info->lanes->next_lane : nullptr;
    while (lane && !(lane->f & LANE_SELECTED))
        lane = lane->next_lane;
    SLOG("zo_band_lane_bounds", SLOG_ENTRY, "lane %p", (void*)lane);
    if (!lane) return 0;
    end_bounds(info);
    SPOT** saved = nullptr;
    const int n = ln_fdinlane(info->bands, &saved, lane, nullptr, nullptr);
    info->saved_lane_bands = saved;
    info->saved_lane_nbands = n > 0 ? n : 0;
    const int points = lane->num_center_points;
    if (points > 0 && lane->center_coords) {
        info->saved_center_coords = (LN_POINT*)kx_alloc_msg((long)points * (long)sizeof(LN_POINT));
        if (!info->saved_center_coords) {
            end_bounds(info);
            SLOG("zo_band_lane_bounds", SLOG_EXIT, "no memory, 0");
            return 0;
        }
        std::memcpy(info->saved_center_coords, lane->center_coords,
                    (size_t)points * sizeof(LN_POINT));
    }
    info->edit_lane = lane;
    info->saved_left_width = lane->left_width;
    info->saved_right_width = lane->right_width;
    info->num_block_points = points;
    info->lane_handle = info->lane_point = -1;
    info->drag_x = info->drag_y = -1;
    zo_lane_bounds_activate(main_window);
    zo_set_state(MODIFYING_LANES);
    zo_inval_img("zo_band_lane_bounds");
    SLOG("zo_band_lane_bounds", SLOG_EXIT, "lane <%s>, %d bands, 1", lane->lane_name, n);
    return 1;
}

void zo_band_lane_bounds_ok() {
    ZO_INFO* info = zo_get_info_ptr();
    LANE* lane = info->edit_lane;
    SLOG("zo_band_lane_bounds_ok", SLOG_ENTRY, "lane %p", (void*)lane);
    if (!lane) {
        // no correction runs: only the state it would have set ends
        zo_set_state(SELECTING);
        return;
    }
    status(ZO_MSG_FINDING_BANDS);
    // the bands of the start go; one deleted meanwhile is passed over
    for (int i = 0; i < info->saved_lane_nbands; i++) {
        SPOT* band = info->saved_lane_bands[i];
        if (!ln_band_in_list(info->bands, band)) continue;
        vy_free_result(&band->result);
        sp_del_spot(band, info->bands);
    }
    end_bounds(info);
    ln_lane_symmetric(lane);
    LANE* one[1] = {lane};
    if (ln_load_data_values(info->img_path, one, 1, PROFILE_PERCENT)) {
        ln_auto_baselines(one, 1);
        if (info->bands) {
            ln_find_bands(one, 1, -1, -1, info->bands, 1);
            // the new bands' areas in the units of the others
            SPOT** in_lane = nullptr;
            const int n = ln_fdinlane(info->bands, &in_lane, lane, nullptr, nullptr);
            const double pixel_area = ln_pixel_area(info->img_info);
            for (int i = 0; i < n; i++)
                in_lane[i]->area = (double)in_lane[i]->width * in_lane[i]->height * pixel_area;
            kx_free(in_lane);
        }
    }
    selection_follows(info);
    status_clear();
    info->img_edited = 1;
    zo_set_state(SELECTING);
    zo_inval_img("zo_band_lane_bounds_ok");
    SLOG("zo_band_lane_bounds_ok", SLOG_EXIT, "lane <%s>, widths %d", lane->lane_name,
         lane->left_width);
}

void zo_lane_bounds_cancel() {
    ZO_INFO* info = zo_get_info_ptr();
    LANE* lane = info->edit_lane;
    SLOG("zo_lane_bounds_cancel", SLOG_ENTRY, "lane %p", (void*)lane);
    if (!lane) {
        zo_set_state(SELECTING);
        return;
    }
    lane->left_width = info->saved_left_width;
    lane->right_width = info->saved_right_width;
    if (info->saved_center_coords) {
        // the lane takes the saved copy itself: its own array may have
        // shrunk while points were dropped
        kx_free(lane->center_coords);
        lane->center_coords = info->saved_center_coords;
        lane->num_center_points = info->num_block_points;
        info->saved_center_coords = nullptr;
    }
    end_bounds(info);
    zo_set_state(SELECTING);
    zo_inval_img("zo_lane_bounds_cancel");
    status_clear();
    SLOG("zo_lane_bounds_cancel", SLOG_EXIT, "lane <%s>, %d points", lane->lane_name,
         lane->num_center_points);
}
