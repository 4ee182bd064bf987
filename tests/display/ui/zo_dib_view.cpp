// The image display: the zoom that fits an image, the display bitmap's
// rows and colours, offscreen paints at magnifications and reductions
// (odd sizes, scrolled, beyond 32,767 window pixels) checked pixel by pixel
// against the coordinate rule the overlays and mouse handlers use, the
// extent of small images, keyboard scrolling, and fitting once a view that
// had no size is shown.

#include "core/mh_alert.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndtest.h"
#include "tests/display/ui/dib_view.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

uint8_t pattern(int32_t x, int32_t y) {
    return (uint8_t)((x * 37 + y * 101) % 256);
}

TEST(FitZoom, Table) {
    struct Case {
        int32_t W, H, V, U, zoom;
    } cases[] = {
        {1000, 800, 400, 300, -3},                          // 1000 / 400 + 1 = 3, 800 / 300 + 1 = 3
        {100, 50, 800, 300, 8},                             // magnified: the larger of 8 and 6
        {2000, 100, 800, 600, 1},                           // larger one way only
        {400, 300, 400, 300, 1},                            // the same size
        {30000, 200, 100, 100, -10},                        // capped at 10
        {10, 10, 800, 600, 10},      {0, 100, 800, 600, 1}, // no image
        {100, 100, 0, 600, 1},                              // a view without a size yet
        {100, 100, 800, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zo_fit_zoom(c.W, c.H, c.V, c.U), c.zoom) << c.W << "x" << c.H;
}

TEST_F(DibView, BitmapRowsAreBottomUpAndPaddedToFour) {
    load(101, 3, pattern);
    auto* d = (ZO_DIB_INFO*)info->dib_info;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(zo_dib_row_bytes(101), 104);
    EXPECT_EQ(d->header.size, 40u);
    EXPECT_EQ(d->header.width, 101);
    EXPECT_EQ(d->header.height, 3);
    EXPECT_EQ(d->header.planes, 1);
    EXPECT_EQ(d->header.bit_count, 8);
    EXPECT_EQ(d->header.compression, 0u);
    const auto* bits = (const uint8_t*)info->dib_bits;
    for (int32_t i = 0; i < 3; i++)
        for (int32_t x = 0; x < 101; x++)
            ASSERT_EQ(bits[(2 - i) * 104 + x], pattern(x, i)) << "row " << i << " x " << x;
    // the colour table and the palette follow the colour map
    auto* pal = (ZO_DIB_PALETTE*)info->dib_palette;
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(pal->count, 256);
    for (int i : {0, 1, 128, 255}) {
        const ZO_DIB_QUAD& q = d->colors[i];
        EXPECT_EQ(ndvgm_color_rgb(q.red, q.green, q.blue), colour(i)) << i;
        EXPECT_EQ(pal->colors[i], colour(i)) << i;
        EXPECT_EQ(q.reserved, 0);
    }
    // a new colour map reaches both
    ih_cmap_set(nullptr, CMAP_HEAT, 40, 60);
    zo_dib_make_palette(info);
    pal = (ZO_DIB_PALETTE*)info->dib_palette;
    EXPECT_EQ(pal->colors[200], colour(200));
    EXPECT_EQ(ndvgm_color_rgb(d->colors[200].red, d->colors[200].green, d->colors[200].blue),
              colour(200));
    zo_dib_free(info);
    EXPECT_EQ(info->dib_info, nullptr);
    EXPECT_EQ(info->dib_palette, nullptr);
    EXPECT_EQ(info->dib_bits, nullptr);
}

TEST_F(DibView, PaintsEveryZoomAsTheCoordinateRuleSays) {
    // odd sizes, so that reductions end in partial blocks both ways
    load(334, 251, pattern);
    struct Case {
        int32_t zoom, x, y;
    } cases[] = {{1, 0, 0},  {1, 17, 9}, {2, 0, 0},  {2, 131, 77}, {3, 5, 250},
                 {-2, 0, 0}, {-3, 0, 0}, {-7, 0, 0}, {-2, 3, 1}};
    for (const Case& c : cases) {
        show_at(c.zoom, c.x, c.y);
        SAREA_SCROLL rec = scroll();
        ASSERT_GT(rec.view.w, 100);
        EXPECT_EQ(mismatches(c.zoom), 0)
            << "zoom " << c.zoom << " at (" << rec.view.x << "," << rec.view.y << ")";
    }
}

TEST_F(DibView, ScrolledBeyondSixteenBitsAtZoomTen) {
    load(4000, 50, pattern);
    show_at(10, 35000, 120);
    SAREA_SCROLL rec = scroll();
    EXPECT_EQ(rec.extent.w, 40000);
    EXPECT_EQ(rec.view.x, 35000);
    EXPECT_EQ(rec.view.y, 120);
    EXPECT_EQ(mismatches(10), 0);
    // the far end of the image
    show_at(10, 40000, 0);
    rec = scroll();
    EXPECT_EQ(rec.view.x, 40000 - rec.view.w);
    EXPECT_EQ(at(rec.view.w - 1, 0), colour(pattern(3999, 0)));
    EXPECT_EQ(mismatches(10), 0);
}

TEST_F(DibView, TheExtentOfASmallImageIsTheView) {
    load(30, 20, pattern);
    zo_dib_zoom(view, 2);
    SAREA_SCROLL rec = scroll();
    EXPECT_EQ(rec.extent.w, rec.view.w);
    EXPECT_EQ(rec.extent.h, rec.view.h);
    // but the image is painted at its own size: white beside it
    show_at(2, 0, 0);
    EXPECT_EQ(at(59, 39), colour(pattern(29, 19)));
    EXPECT_EQ(at(60, 10), ndvgm_color_white());
    EXPECT_EQ(at(10, 40), ndvgm_color_white());
    // fitted, it is magnified by the larger factor
    EXPECT_EQ(zo_fullimage_zoom(view),
              std::max(std::min(rec.view.w / 30, 10), std::min(rec.view.h / 20, 10)));
    EXPECT_FALSE(zo_dib_refit_pending());
}

TEST_F(DibView, KeysScrollTheView) {
    load(2000, 1500, pattern);
    show_at(1, 0, 0);
    const SAREA_SCROLL start = scroll();
    const int32_t V = start.view.w, U = start.view.h;
    const int32_t hs = ndtkit_scrollbar_step(view, 0), vs = ndtkit_scrollbar_step(view, 1);
    struct Case {
        int key, mods;
        ND_POINT from, to;
    } cases[] = {
        {NDKEY_HOME, 0, {500, 400}, {0, 400}},
        {NDKEY_HOME, NDMOD_CTRL, {500, 400}, {500, 0}},
        {NDKEY_END, 0, {500, 400}, {2000 - V, 400}},
        {NDKEY_END, NDMOD_CTRL, {500, 400}, {500, 1500 - U}},
        {NDKEY_DOWN, 0, {500, 400}, {500, 400 + vs}},
        {NDKEY_UP, 0, {500, 400}, {500, 400 - vs}},
        {NDKEY_RIGHT, 0, {500, 400}, {500 + hs, 400}},
        {NDKEY_LEFT, 0, {500, 400}, {500 - hs, 400}},
        {NDKEY_PAGE_DOWN, 0, {500, 400}, {500, 400 + (int32_t)(0.9 * U)}},
        {NDKEY_PAGE_UP, 0, {500, 400}, {500, 400 - (int32_t)(0.9 * U)}},
        {NDKEY_PAGE_DOWN, NDMOD_CTRL, {500, 400}, {500 + (int32_t)(0.9 * U), 400}},
        {NDKEY_UP, 0, {0, 0}, {0, 0}}, // clamped at the top
    };
    for (const Case& c : cases) {
        ndtkit_sarea_set_origin(view, &c.from);
        fallback_messages().clear();
        ndtest_key(view, c.key, 0, c.mods);
        SAREA_SCROLL rec = scroll();
        EXPECT_EQ(rec.view.x, c.to.x) << "key " << c.key << " mods " << c.mods;
        EXPECT_EQ(rec.view.y, c.to.y) << "key " << c.key << " mods " << c.mods;
        EXPECT_EQ(fallback_messages()[NDMSG_KEY], 0);
        EXPECT_EQ(fallback_messages()[NDMSG_MOVE], 1); // the read-out follows
        // the display record follows the view
        EXPECT_EQ(info->img_ptr->view_x, rec.view.x);
        EXPECT_EQ(info->img_ptr->view_y, rec.view.y);
    }
    // any other key is the main window's
    fallback_messages().clear();
    ndtest_key(view, NDKEY_CHAR, '+');
    EXPECT_EQ(fallback_messages()[NDMSG_KEY], 1);
}

TEST_F(DibView, WithoutABitmapEveryMessageGoesToTheFallback) {
    load(200, 100, pattern, false);
    ndtkit_sarea_repaint(view, 1);
    ndtest_key(view, NDKEY_HOME);
    EXPECT_GE(fallback_messages()[NDMSG_PAINT], 1);
    EXPECT_GE(fallback_messages()[NDMSG_SAREA_PAINTED], 1);
    EXPECT_EQ(fallback_messages()[NDMSG_KEY], 1);
    // with one, painting is the display's
    zo_dib_create(info);
    fallback_messages().clear();
    ndtkit_sarea_repaint(view, 1);
    EXPECT_EQ(fallback_messages()[NDMSG_PAINT], 0);
    EXPECT_EQ(fallback_messages()[NDMSG_SAREA_PAINTED], 0);
    EXPECT_EQ(at(0, 0), colour(pattern(0, 0)));
}

TEST_F(DibView, NoMemoryForTheBitmapLeavesNone) {
    mh_set_suppress(1, 0); // the out-of-memory box
    for (int after : {0, 1}) {
        load(64, 64, pattern, false);
        ndcore_fail_alloc_after(after); // the header, then the pixel copy
        zo_dib_create(info);
        ndcore_fail_alloc_after(-1);
        EXPECT_EQ(info->dib_info, nullptr) << after;
        EXPECT_EQ(info->dib_bits, nullptr) << after;
        EXPECT_EQ(info->dib_palette, nullptr) << after;
        ndres_pixmap_free(info->img_ptr->icon);
        info->img_ptr->icon = nullptr;
        ih_image_reset(info->img_ptr);
    }
    mh_set_suppress(0, 0);
}

TEST_F(DibView, AViewWithoutASizeFitsWhenItGetsOne) {
    ND_WIDGET hidden = ndvgm_load_window("tst", "tst_win");
    ASSERT_NE(hidden, nullptr);
    zo_dib_attach(hidden, 0, counting_fallback);
    WIN_Init(hidden);
    ND_WIDGET area = ndres_child(hidden, 0);
    SAREA_SCROLL rec;
    ndtkit_sarea_get_scroll(area, &rec);
    ASSERT_EQ(rec.view.w, 0); // not shown yet
    load(1000, 800, pattern);
    IH_IMAGE* img = info->img_ptr;
    int32_t z = zo_fullimage_zoom(area); // as the loader does
    EXPECT_EQ(z, 1);
    EXPECT_TRUE(zo_dib_refit_pending());
    img->zoom = img->new_zoom = img->zoom_prev = z;
    zo_dib_zoom(area, z);
    ndvgm_window_show(hidden);
    ndvgm_flush();
    ndtkit_sarea_get_scroll(area, &rec);
    ASSERT_GT(rec.view.w, 0);
    EXPECT_FALSE(zo_dib_refit_pending());
    EXPECT_EQ(img->new_zoom, zo_fit_zoom(1000, 800, rec.view.w, rec.view.h));
    EXPECT_LT(img->new_zoom, -1);
    EXPECT_EQ(img->zoom, img->new_zoom);
    // a zoom the user chose is kept
    zo_fullimage_zoom(nullptr);
    EXPECT_TRUE(zo_dib_refit_pending());
    zo_dib_keep_zoom();
    EXPECT_FALSE(zo_dib_refit_pending());
    ndvgm_window_destroy(hidden);
}

} // namespace
