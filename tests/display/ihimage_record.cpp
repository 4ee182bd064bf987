// The display record's reset: both toolkit images released with their
// pixel buffers (the leak checker of ./test sees any that is not), a fresh
// empty zoom image, and the fields the next image starts from.

#include "display/ih_image.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndvgm.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

ND_IMAGE image_with_pixels(int32_t w, int32_t h) {
    ND_IMAGE image = ndvgm_image_new();
    ndvgm_image_set_size(image, w, h);
    ndvgm_image_set_pixels(image, ndcore_huge_alloc((long long)w * h));
    return image;
}

TEST(DisplayRecord, ResetReleasesImagesAndKeepsIconNameAndRedisplay) {
    IH_IMAGE rec;
    std::memset(&rec, 0x5A, sizeof rec); // every field dirty
    ND_PIXMAP icon = ndvgm_pixmap_new();
    rec.icon = icon;
    std::strcpy(rec.img_name, "gel-07.tvx");
    rec.redisplay = 1;
    rec.zoom_image = image_with_pixels(30, 20);
    rec.memory_image = image_with_pixels(300, 200);
    rec.res_factor = 2.5;

    ih_image_reset(&rec);

    ASSERT_NE(rec.zoom_image, nullptr);
    EXPECT_EQ(ndvgm_image_pixels(rec.zoom_image), nullptr);
    int32_t w = -1, h = -1;
    ndvgm_image_get_size(rec.zoom_image, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(rec.memory_image, nullptr);
    EXPECT_EQ(rec.icon, icon);
    EXPECT_STREQ(rec.img_name, "gel-07.tvx");
    EXPECT_EQ(rec.redisplay, 1);
    const int32_t zeros[] = {rec.width,     rec.height,      rec.file_width, rec.file_height,
                             rec.view_x,    rec.view_x_prev, rec.view_y,     rec.view_y_prev,
                             rec.view_h,    rec.view_h_prev, rec.view_w,     rec.view_w_prev,
                             rec.cm_changed};
    for (int32_t v : zeros)
        EXPECT_EQ(v, 0);
    EXPECT_EQ(rec.depth, 8);
    EXPECT_EQ(rec.display_depth, 8);
    EXPECT_EQ(rec.res_factor, 1.0);
    EXPECT_EQ(rec.zoom, 1);
    EXPECT_EQ(rec.new_zoom, 1);
    EXPECT_EQ(rec.zoom_prev, 1);
    EXPECT_EQ(rec.cm_obj_list_head, nullptr);
    EXPECT_EQ(rec.cm_obj_list_tail, nullptr);
    EXPECT_EQ(rec.cm_curr_object, nullptr);

    // a second reset releases the fresh zoom image it made (else a leak)
    ih_image_reset(&rec);
    EXPECT_NE(rec.zoom_image, nullptr);
    ih_image_reset(nullptr);

    ndvgm_object_free(rec.zoom_image);
    ndres_pixmap_free(icon);
}

TEST(DisplayRecord, ResetOfAnEmptyRecord) {
    IH_IMAGE rec{};
    ih_image_reset(&rec);
    EXPECT_NE(rec.zoom_image, nullptr);
    EXPECT_EQ(rec.memory_image, nullptr);
    EXPECT_EQ(rec.zoom, 1);
    ndvgm_object_free(rec.zoom_image);
}

} // namespace
