// dib_view.h - a window holding one scrolled image area whose callback is
// the display's (its fallback counts what it receives), and a working image
// of known pixels loaded into the information record as an image loader
// leaves it. Pixels are read back from the view's port.
#pragma once

#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "display/ih_cmap.h"
#include "display/ui/zo_dib.h"
#include "imagefiles/io_tvx.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

inline std::map<int, int>& fallback_messages() {
    static std::map<int, int> seen;
    return seen;
}

inline int counting_fallback(ND_WIDGET view, int message) {
    fallback_messages()[message]++;
    return ndtkit_sarea_default(view, message);
}

class DibView : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        fallback_messages().clear();
        ASSERT_TRUE(ndres_open("zo", TARVEX_TEST_DATA "/dib_view.dat"));
        win = ndvgm_load_window("tst", "tst_win");
        ASSERT_NE(win, nullptr);
        zo_dib_attach(win, 0, counting_fallback);
        WIN_Init(win);
        ndvgm_window_show(win);
        ndvgm_flush();
        view = ndres_child(win, 0);
        info = zo_get_info_ptr();
        zo_info_defaults(info);
        ASSERT_EQ(zo_info_init(info), 1);
        ih_cmap_set(nullptr, CMAP_GREY, 50, 100);
    }
    void TearDown() override {
        zo_dib_free(info);
        IH_IMAGE* img = info->img_ptr;
        if (img && img->icon) ndres_pixmap_free(img->icon);
        if (img) img->icon = nullptr;
        ASSERT_EQ(zo_info_init(info), 1);
        ndvgm_window_destroy(win);
    }

    // load: a W x H working image whose pixel (x, y) is value(x, y), shown
    // (its pixmap made) with the display bitmap built, at zoom 1.
    void load(int32_t W, int32_t H, std::function<uint8_t(int32_t, int32_t)> value,
              bool bitmap = true) {
        IH_IMAGE* img = info->img_ptr;
        ND_IMAGE mem = io_create_image(IO_SIZE{W, H}, 8);
        ASSERT_NE(mem, nullptr);
        auto* px = (uint8_t*)ndvgm_image_pixels(mem);
        for (int32_t y = 0; y < H; y++)
            for (int32_t x = 0; x < W; x++)
                px[(size_t)y * W + x] = value(x, y);
        ih_cmap_load(mem);
        img->memory_image = mem;
        img->width = img->file_width = W;
        img->height = img->file_height = H;
        ndvgm_image_copy_attrs(img->zoom_image, mem);
        ndvgm_image_copy_palette(img->zoom_image, mem);
        img->icon = ndvgm_pixmap_new();
        ndvgm_pixmap_set_option(img->icon, 1);
        if (bitmap) zo_dib_create(info);
        pixels = value;
    }
    // show_at: zoom z, origin (x, y), repainted now.
    void show_at(int32_t z, int32_t x, int32_t y) {
        IH_IMAGE* img = info->img_ptr;
        img->zoom = img->new_zoom = z;
        zo_dib_zoom(view, z);
        ND_POINT o{x, y};
        ndtkit_sarea_set_origin(view, &o);
        ndtkit_sarea_repaint(view, 1);
    }
    SAREA_SCROLL scroll() const {
        SAREA_SCROLL rec;
        ndtkit_sarea_get_scroll(view, &rec);
        return rec;
    }
    // colour: what display index v looks like under the current map.
    static ND_COLOR colour(int v) {
        RGB16 c;
        ih_cmap_rgb(&c, v);
        return ndvgm_color_rgb(c.red >> 8, c.green >> 8, c.blue >> 8);
    }
    ND_COLOR at(int32_t x, int32_t y) const { return ndvgm_port_pixel(view, x, y); }

    // expect_view: every window pixel of the visible part shows the image
    // pixel the coordinate rule gives (z > 0: content / z; -n: content x n),
    // white beyond the image. Returns the number of mismatches.
    int mismatches(int32_t z) const {
        SAREA_SCROLL rec = scroll();
        const IH_IMAGE* img = info->img_ptr;
        int bad = 0;
        for (int32_t wy = 0; wy < rec.view.h; wy++)
            for (int32_t wx = 0; wx < rec.view.w; wx++) {
                int64_t cx = (int64_t)rec.view.x + wx, cy = (int64_t)rec.view.y + wy;
                int64_t ix = z > 0 ? cx / z : cx * -z, iy = z > 0 ? cy / z : cy * -z;
                ND_COLOR want = ix < img->width && iy < img->height
                                    ? colour(pixels((int32_t)ix, (int32_t)iy))
                                    : ndvgm_color_white();
                if (at(wx, wy) != want && bad++ < 5)
                    ADD_FAILURE() << "zoom " << z << " got " << std::hex << at(wx, wy) << " want "
                                  << want << std::dec << " window (" << wx << "," << wy
                                  << ") image (" << ix << "," << iy << ")";
            }
        return bad;
    }

    ND_WIDGET win = nullptr, view = nullptr;
    ZO_INFO* info = nullptr;
    std::function<uint8_t(int32_t, int32_t)> pixels;
};
