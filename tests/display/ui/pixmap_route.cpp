// The pixmap route: the visible part of the image cut and sized for the
// screen, the image point kept in view across a zoom change, the paint
// that resamples only what changed (pixels checked against the coordinate
// rule), and a resample that finds no memory.

#include "core/mh_alert.h"
#include "display/ih_dpy.h"
#include "platform/toolkit/ndcore.h"
#include "tests/display/ui/dib_view.h"

#include <gtest/gtest.h>

namespace {

uint8_t pattern(int32_t x, int32_t y) {
    return (uint8_t)((x * 37 + y * 101) % 256);
}

SAREA_SCROLL view_of(int32_t x, int32_t y, int32_t w, int32_t h, int32_t ew = 100000,
                     int32_t eh = 100000) {
    SAREA_SCROLL rec{};
    rec.extent = rec.document = {0, 0, ew, eh};
    rec.view = {x, y, w, h};
    return rec;
}

TEST(PixmapCrop, Table) {
    struct Case {
        int32_t zoom, W, H;
        SAREA_SCROLL rec;
        ND_RECT src;
        int32_t ow, oh;
    } cases[] = {
        // a reduction by 2 takes twice the view
        {-2, 1000, 1000, view_of(0, 0, 300, 200), {0, 0, 600, 400}, 300, 200},
        // scrolled to the end: moved back into the image
        {-2, 1000, 1000, view_of(250, 350, 300, 200), {400, 600, 600, 400}, 300, 200},
        // wider than the image: all of it, shown at its reduced size
        {-3, 1000, 300, view_of(0, 0, 400, 300), {0, 0, 1000, 300}, 333, 100},
        // a magnification by 3 of a small image: all of it, cut to the image
        {3, 50, 50, view_of(0, 0, 300, 300), {0, 0, 50, 50}, 150, 150},
        // magnified and scrolled
        {2, 1000, 1000, view_of(101, 40, 300, 200), {51, 20, 150, 100}, 300, 200},
        // far beyond 16-bit window coordinates
        {10, 30000, 100, view_of(290000, 0, 400, 300), {29000, 0, 40, 30}, 400, 300},
    };
    for (const Case& c : cases) {
        ND_RECT src;
        int32_t ow, oh;
        ih_dpy_crop(&src, &c.rec, &ow, &oh, c.zoom, c.H, c.W);
        EXPECT_EQ(src.x, c.src.x) << c.zoom;
        EXPECT_EQ(src.y, c.src.y) << c.zoom;
        EXPECT_EQ(src.w, c.src.w) << c.zoom;
        EXPECT_EQ(src.h, c.src.h) << c.zoom;
        EXPECT_EQ(ow, c.ow) << c.zoom;
        EXPECT_EQ(oh, c.oh) << c.zoom;
    }
}

TEST(PixmapKeepPoint, ThePointComesToTheCentre) {
    // from 2 to 4 with the pointer on content (200, 100): image (100, 50)
    SAREA_SCROLL rec = view_of(150, 60, 300, 200);
    ih_dpy_keep_point(&rec, 5000, 5000, 2, 4, 200, 100);
    EXPECT_EQ(rec.view.x, 4 * 100 - 150);
    EXPECT_EQ(rec.view.y, 4 * 50 - 100);
    // without a pointer: the centre of the view, (150 + 150, 60 + 100) at
    // zoom 2 is image (150, 80); at -2 its content point is (75, 40)
    rec = view_of(150, 60, 300, 200);
    ih_dpy_keep_point(&rec, 5000, 5000, 2, -2, -1, -1);
    EXPECT_EQ(rec.view.x, 0); // 75 - 150 < 0
    EXPECT_EQ(rec.view.y, 0);
    rec = view_of(3000, 2000, 300, 200);
    ih_dpy_keep_point(&rec, 5000, 5000, 1, 3, -1, -1);
    EXPECT_EQ(rec.view.x, 3 * 3150 - 150);
    EXPECT_EQ(rec.view.y, 3 * 2100 - 100);
    // an image narrower than the view: its own centre, and no origin when
    // the zoom goes down
    rec = view_of(40, 0, 300, 200, 300, 5000);
    ih_dpy_keep_point(&rec, 5000, 100, 2, 1, -1, -1);
    EXPECT_EQ(rec.view.x, 0);
}

int pixmap_fallback(ND_WIDGET view, int message) {
    int r = ndtkit_sarea_default(view, message);
    if ((message == NDMSG_SAREA_PAINTED && ndtkit_sarea_phase(view) == 1))
        ih_dpy_paint(view, zo_get_info_ptr()->img_ptr, -1, -1);
    return r;
}

class PixmapView : public DibView {
  protected:
    void SetUp() override {
        DibView::SetUp();
        zo_dib_attach(win, 0, pixmap_fallback);
    }
    void paint_at(int32_t z, int32_t x, int32_t y) {
        IH_IMAGE* img = info->img_ptr;
        img->new_zoom = z;
        ND_POINT o{x, y};
        ndtkit_sarea_set_origin(view, &o);
        ndtkit_sarea_repaint(view, 1);
    }
};

TEST_F(PixmapView, PaintsTheVisiblePartAsTheCoordinateRuleSays) {
    load(1000, 800, pattern, false);
    ASSERT_EQ(info->dib_info, nullptr);
    IH_IMAGE* img = info->img_ptr;
    img->redisplay = 1;
    struct Case {
        int32_t zoom, x, y;
    } cases[] = {{1, 0, 0}, {1, 23, 41}, {-2, 0, 0}, {-2, 3, 1}, {2, 0, 0}, {-5, 0, 0}};
    for (const Case& c : cases) {
        paint_at(c.zoom, c.x, c.y);
        paint_at(c.zoom, c.x, c.y); // the first paint may have moved the origin
        SAREA_SCROLL rec = scroll();
        EXPECT_EQ(img->zoom, c.zoom);
        EXPECT_EQ(img->zoom_prev, c.zoom);
        EXPECT_EQ(img->view_x, rec.view.x);
        EXPECT_EQ(img->view_w, rec.view.w);
        EXPECT_EQ(rec.extent.w, std::max(rec.view.w, c.zoom > 0 ? 1000 * c.zoom : 1000 / -c.zoom));
        EXPECT_EQ(mismatches(c.zoom), 0) << "zoom " << c.zoom;
    }
}

TEST_F(PixmapView, AtZoomOneAnUnchangedViewIsNotRebuilt) {
    load(600, 500, pattern, false);
    IH_IMAGE* img = info->img_ptr;
    img->redisplay = 1;
    paint_at(1, 0, 0);
    ASSERT_EQ(at(0, 0), colour(pattern(0, 0)));
    // the working image changes behind the pixmap's back
    ((uint8_t*)ndvgm_image_pixels(img->memory_image))[0] = (uint8_t)(pattern(0, 0) + 128);
    paint_at(1, 0, 0);
    EXPECT_EQ(at(0, 0), colour(pattern(0, 0))); // nothing was loaded again
    img->redisplay = 1;                         // as after a palette change
    paint_at(1, 0, 0);
    EXPECT_EQ(at(0, 0), colour((uint8_t)(pattern(0, 0) + 128)));
    EXPECT_EQ(img->redisplay, 0);
}

TEST_F(PixmapView, NoMemoryForTheZoomedPartShowsNothingAndRetries) {
    load(600, 500, pattern, false);
    IH_IMAGE* img = info->img_ptr;
    img->redisplay = 1;
    paint_at(-2, 0, 0);
    ASSERT_EQ(at(1, 1), colour(pattern(2, 2)));
    // a direct resample without memory leaves no freed buffer behind
    mh_set_suppress(1, 0);
    ND_RECT src{0, 0, 100, 100};
    ndvgm_image_set_size(img->zoom_image, 50, 50);
    ndcore_fail_alloc_after(0);
    EXPECT_EQ(ih_dpy_resample(img->zoom_image, img->memory_image, &src), -1);
    ndcore_fail_alloc_after(-1);
    EXPECT_EQ(ndvgm_image_pixels(img->zoom_image), nullptr);
    int32_t w = -1, h = -1;
    ndvgm_image_get_size(img->zoom_image, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // a paint that cannot rebuild shows nothing of the old view
    img->redisplay = 1;
    ndcore_fail_alloc_after(0);
    paint_at(-2, 40, 20);
    ndcore_fail_alloc_after(-1);
    mh_set_suppress(0, 0);
    EXPECT_EQ(at(1, 1), ndvgm_color_white());
    EXPECT_EQ(img->redisplay, 1);
    paint_at(-2, 40, 20); // the next paint tries again
    EXPECT_EQ(mismatches(-2), 0);
    // bad rectangles are refused
    ND_RECT outside{550, 0, 100, 10};
    EXPECT_EQ(ih_dpy_resample(img->zoom_image, img->memory_image, &outside), -1);
    EXPECT_EQ(ih_dpy_resample(img->zoom_image, nullptr, &src), -1);
}

} // namespace
