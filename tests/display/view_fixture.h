// view_fixture.h - the program's main window (from its own resource file,
// so the annotation fonts are there) with its image view, and an image
// record to draw through. Pixels are read back from the view's port.
#pragma once

#include "display/ih_image.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <vector>

class ImageView : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
        win = ndvgm_load_window("zo_main", "zo_main_win");
        ASSERT_NE(win, nullptr);
        WIN_Init(win);
        ndvgm_window_show(win);
        view = ndres_child(win, 2); // the image area
        ASSERT_NE(view, nullptr);
        image.new_zoom = image.zoom = image.zoom_prev = 1;
        image.res_factor = 1.0;
        image.width = 1000;
        image.height = 800;
        scroll_to(0, 0);
        clear();
    }
    void TearDown() override { ndvgm_window_destroy(win); }

    // scroll_to: a document far larger than the view, seen from (x, y).
    void scroll_to(int32_t x, int32_t y) {
        SAREA_SCROLL rec{};
        rec.extent = {0, 0, 200000, 200000};
        rec.view = {x, y, 0, 0};
        ndtkit_sarea_set_extent(view, &rec);
    }
    // clear: the whole port white.
    void clear() { fill({0, 0, W, H}, ndvgm_color_white()); }
    // fill: a rectangle of the port in c; the port keeps its colours.
    void fill(ND_RECT r, ND_COLOR c) {
        ND_COLOR fg, bg;
        ndvgm_port_get_colors(view, &fg, &bg);
        ASSERT_TRUE(ndvgm_draw_begin(view, nullptr));
        ndvgm_port_set_colors(view, c, ND_COLOR_NONE);
        ndvgm_fill_rect(view, &r);
        ndvgm_draw_end(view);
        ndvgm_port_set_colors(view, fg, bg);
    }
    // stripes: a background of several colours, so that inversion shows
    // everywhere.
    void stripes() {
        for (int i = 0; i < H / 10; i++)
            fill({0, i * 10, W, 10}, ndvgm_color_rgb(37 * i % 256, 255 - 23 * i % 256, 90));
    }
    std::vector<ND_COLOR> pixels() const {
        std::vector<ND_COLOR> v;
        v.reserve((size_t)W * H);
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                v.push_back(ndvgm_port_pixel(view, x, y));
        return v;
    }
    ND_COLOR at(int x, int y) const { return ndvgm_port_pixel(view, x, y); }
    int count_not_white(ND_RECT r) const {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; y++)
            for (int x = r.x; x < r.x + r.w; x++)
                n += at(x, y) != ndvgm_color_white();
        return n;
    }

    static constexpr int W = 400, H = 300; // the part of the port the tests look at
    ND_WIDGET win = nullptr, view = nullptr;
    IH_IMAGE image{};
};
