// paint_fixture.h - the overlay painters on the program's image view: a
// fresh information record whose display record draws at zoom 1 over the
// view, with a colour of its own for every colour preference (so a table
// shows which one a mark took), and small makers of lanes, bands and spots.
#pragma once

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/zo_argv.h"
#include "display/ih_drw.h"
#include "display/ui/zo_paint.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mode.h"
#include "tests/display/draw_record.h"
#include "tests/display/view_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

class Painters : public ImageView {
  protected:
    void SetUp() override {
        ImageView::SetUp();
        info = zo_get_info_ptr();
        zo_info_defaults(info);
        fresh_record();
    }
    void TearDown() override {
        ASSERT_EQ(zo_info_init(info), 1);
        ImageView::TearDown();
    }
    // fresh_record: the record as an image without analyses leaves it,
    // drawing at zoom 1, with the colours and switches of the tests.
    void fresh_record() {
        ASSERT_EQ(zo_info_init(info), 1);
        IH_IMAGE* img = info->img_ptr;
        img->new_zoom = img->zoom = img->zoom_prev = 1;
        img->res_factor = 1.0;
        img->width = img->file_width = 400;
        img->height = img->file_height = 300;
        info->color_curr = DRAW_RED;
        info->color_unquant = DRAW_YELLOW;
        info->color_manquant = DRAW_CYAN;
        info->color_bands = DRAW_BLUE;
        info->color_spots = DRAW_WHITE;
        info->color_lanes = DRAW_GREEN;
        info->color_stds = DRAW_GREY;
        info->color_region = DRAW_LIGHT_GREY;
        info->band_stems = info->show_band_bounds = info->show_band_labels = 0;
        info->spot_circles = info->show_spot_bounds = info->show_spot_stds = 0;
        info->show_spot_numbers = info->show_spot_names = info->DASdots = 0;
        info->decimals = 2;
        g_bElisa = g_bDeveloper = 0;
    }

    // add_lane: a lane through the points, with half-widths L and R, last
    // in the lane list.
    LANE* add_lane(std::initializer_list<LN_POINT> points, int32_t L, int32_t R,
                   int32_t number = 1) {
        LANE* lane = ln_make_lane();
        EXPECT_NE(lane, nullptr);
        lane->center_coords = (LN_POINT*)kx_alloc_msg((long)points.size() * sizeof(LN_POINT));
        int i = 0;
        for (LN_POINT p : points)
            lane->center_coords[i++] = p;
        lane->num_center_points = (int32_t)points.size();
        lane->left_width = L;
        lane->right_width = R;
        lane->lane_number = number;
        LANE* tail = info->lanes;
        while (tail->next_lane)
            tail = tail->next_lane;
        tail->next_lane = lane;
        return lane;
    }
    // add_band: a band of kind and flags at (x, y), last in the band list.
    SPOT* add_band(int32_t x, int32_t y, uint32_t flags = SPOT_STATE_FOUND, uint32_t flags2 = 0,
                   int32_t number = 1) {
        SPOT* band = make_spot(x, y, flags, flags2, number);
        SPOT* tail = info->bands;
        while (tail->next)
            tail = tail->next;
        tail->next = band;
        return band;
    }
    static SPOT* make_spot(int32_t x, int32_t y, uint32_t flags = SPOT_STATE_FOUND,
                           uint32_t flags2 = 0, int32_t number = 1) {
        SPOT* s = sp_make_spot();
        EXPECT_NE(s, nullptr);
        s->x = x;
        s->y = y;
        s->flags = flags;
        s->flags2 = flags2;
        s->number = number;
        return s;
    }
    // marker: a marker of value at (x, y) added to list.
    static void marker(STDLIST* list, double x, double y, double value, uint32_t flags = 1,
                       int32_t lane = 0) {
        MARKER m{};
        m.x = x;
        m.y = y;
        m.value = value;
        m.flags = flags;
        m.lane_num = lane;
        ASSERT_EQ(std_add_marker(list, &m), 1);
    }

    ZO_INFO* info = nullptr;
};

// free_spot: a spot made here that no list owns.
inline void free_spot(SPOT* s) {
    sp_free_spot(s);
}
