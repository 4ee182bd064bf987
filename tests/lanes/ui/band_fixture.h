// band_fixture.h - the program's main window in the 1-D mode with a 400 x
// 300 image record at zoom 1 (a point of the image area is the image pixel
// of the same coordinates), and small makers of lanes and bands. Presses,
// double clicks and moves go through the image area, as the user's do, to
// the 1-D mouse handlers. The record's analysis is freed at the end.
#pragma once

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"
#include "lanes/ui/zo_band_mouse.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

class BandWindow : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        load_image(W, H, 1);
        info = zo_get_info_ptr();
        area = zo_get_image_area();
        info->analysis_mode = ZO_BANDS;
        info->selection_mode = ZO_SEL_OBJECTS;
        ndtest_clear_alerts();
    }
    void TearDown() override {
        zo_set_state(SELECTING);
        EXPECT_EQ(ndtest_pending(), 0);
        EXPECT_EQ(zo_info_init(info), 1); // the analysis freed
        MainWindow::TearDown();
    }

    // lane: a lane through the points with half-widths L and R, named and
    // numbered number, last in the lane list.
    LANE* lane(std::initializer_list<LN_POINT> points, int32_t L, int32_t R, int number = 1) {
        LANE* l = ln_make_lane();
        EXPECT_NE(l, nullptr);
        l->center_coords = (LN_POINT*)kx_alloc_msg((long)points.size() * (long)sizeof(LN_POINT));
        int i = 0;
        for (LN_POINT p : points)
            l->center_coords[i++] = p;
        l->num_center_points = (int32_t)points.size();
        l->left_width = L;
        l->right_width = R;
        l->lane_number = number;
        std::snprintf(l->lane_name, sizeof l->lane_name, "%d", number);
        LANE* tail = info->lanes;
        while (tail->next_lane)
            tail = tail->next_lane;
        tail->next_lane = l;
        if (info->lane_hdr) info->lane_hdr->num_lanes++;
        return l;
    }
    // band: a found band at (x, y), last in the band list.
    SPOT* band(int32_t x, int32_t y, bool selected = false) {
        SPOT* s = sp_make_spot();
        EXPECT_NE(s, nullptr);
        s->x = x;
        s->y = y;
        s->width = 20;
        s->height = 5;
        s->flags = SPOT_STATE_FOUND;
        if (selected) s->flags2 |= SPOT2_SELECTED;
        SPOT* tail = info->bands;
        while (tail->next)
            tail = tail->next;
        tail->next = s;
        return s;
    }
    int count_bands() const {
        int n = 0;
        for (SPOT* s = info->bands ? info->bands->next : nullptr; s; s = s->next)
            n++;
        return n;
    }
    bool has_band(const SPOT* b) const {
        for (SPOT* s = info->bands ? info->bands->next : nullptr; s; s = s->next)
            if (s == b) return true;
        return false;
    }

    // The user's pointer over the image area.
    void press(int x, int y, bool shift = false, int button = 1) {
        ndtest_click(area, {x, y}, button, shift ? NDMOD_SHIFT : 0);
    }
    void double_press(int x, int y, bool shift = false) {
        ndtest_click(area, {x, y}, 1, shift ? NDMOD_SHIFT : 0, true);
    }
    void move(int x, int y) { ndtest_move(area, {x, y}); }
    // press_pixel: a press the image area cannot give (off the image),
    // handed to the handler as the area hands it on.
    void press_pixel(int x, int y) {
        int32_t at[2] = {x, y};
        int32_t* was = info->event_point;
        info->event_point = at;
        zo_band_mouseclick(area, nullptr, info, 0);
        info->event_point = was;
    }
    void drag(const std::vector<ND_POINT>& points) { ndtest_drag(area, points); }

    // alerted: the texts of the alerts shown so far are those of the
    // messages, in order.
    std::vector<std::string> alerts() const {
        std::vector<std::string> v;
        for (const NdShownAlert& a : ndtest_alerts())
            v.push_back(a.text);
        return v;
    }
    static std::vector<std::string> texts(std::initializer_list<int> messages) {
        std::vector<std::string> v;
        for (int m : messages)
            v.push_back(zo_msg(m));
        return v;
    }
    // not_measured: the message that ends a quantifying command or click
    // when n of its bands could not be measured (none for a lane too wide).
    static std::string not_measured(int n) {
        char text[256];
        std::snprintf(text, sizeof text, zo_msg(ZO_MSG_BANDS_NOT_MEASURED), n);
        return text;
    }

    static constexpr int W = 400, H = 300;
    ZO_INFO* info = nullptr;
    ND_WIDGET area = nullptr;
};
