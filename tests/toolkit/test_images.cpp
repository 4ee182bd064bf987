// Toolkit images, pixmaps and indexed bitmaps drawn on a port.

#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"
#include "tests/toolkit/fixture_window.h"

#include <gtest/gtest.h>

namespace {

// Checks an image's attributes without drawing it: sizes beyond the limits are cut down, and a
// second image takes over the attributes and the palette through two separate copies.
TEST(Images, AttributesPaletteAndBuffer) {
    ND_IMAGE a = ndvgm_image_new();
    ndvgm_image_set_size(a, 40000, 10); // sizes are limited to 32,767
    int32_t w, h;
    ndvgm_image_get_size(a, &w, &h);
    EXPECT_EQ(w, 32767);
    ndvgm_image_set_depth(a, 16);
    ndvgm_image_set_model(a, 4);
    ndvgm_image_set_palette_size(a, 300);
    EXPECT_EQ(ndvgm_image_palette_size(a), 256);
    ND_RGB16 c{0x1200, 0x3400, 0x5600, 0};
    ndvgm_image_set_palette_entry(a, 7, &c);
    ndvgm_image_set_palette_entry(a, 256, &c); // out of range: ignored

    ND_IMAGE b = ndvgm_image_new();
    ndvgm_image_copy_attrs(b, a);
    ndvgm_image_copy_palette(b, a);
    EXPECT_EQ(ndvgm_image_get_depth(b), 16);
    EXPECT_EQ(ndvgm_image_get_model(b), 4);
    ND_RGB16 got;
    // Read from the copy, so this covers both storing entry 7 and copying the palette. Channels
    // have 16 bits and come back unscaled.
    ndvgm_image_get_palette_entry(b, 7, &got);
    EXPECT_EQ(got.green, 0x3400);

    ndvgm_image_set_pixels(a, ndcore_huge_alloc(16));
    // Frees the buffer and also clears the image's pointer. The pixels go before the object, since
    // they are reached through it.
    ndvgm_image_free_pixels(a);
    EXPECT_EQ(ndvgm_image_pixels(a), nullptr);
    ndvgm_object_free(a);
    ndvgm_object_free(b);
}

using Ports = FixtureWindow;

TEST_F(Ports, IndexedBitmapScalesAndFlips) {
    // 3 x 2 image, values 0..5, palette value v -> grey 10 v
    const uint8_t px[] = {0, 1, 2, 3, 4, 5};
    ND_COLOR pal[256];
    for (int i = 0; i < 256; i++)
        pal[i] = ndvgm_color_rgb(10 * i, 10 * i, 10 * i);
    // Six columns for three pixels, starting at -2, so port column 0 is the third column of the
    // target and shows source column 1.
    ND_RECT dest{-2, 4, 6, 4}; // zoom 2, partly off the port on the left
    EXPECT_EQ(ndvgm_draw_indexed(canvas, &dest, px, 3, 2, 3, 0, pal), 0); // no bracket open
    ASSERT_TRUE(ndvgm_draw_begin(canvas, nullptr));
    // The result counts source rows, 2, and not the four port rows they cover. It is 0 when
    // drawing has not begun.
    EXPECT_EQ(ndvgm_draw_indexed(canvas, &dest, px, 3, 2, 3, 0, pal), 2); // every line drawn
    ND_RECT off{5000, 5000, 6, 4};
    EXPECT_EQ(ndvgm_draw_indexed(canvas, &off, px, 3, 2, 3, 0, pal), 2); // off the port: drawn
    ndvgm_draw_end(canvas);
    EXPECT_EQ(ndvgm_port_pixel(canvas, 0, 4), ndvgm_color_rgb(10, 10, 10)); // column 1 of row 0
    // Column (3 + 2) / 2 = 2 and row (7 - 4) / 2 = 1 give index 1 * 3 + 2 = 5, hence grey 50. The
    // target ends before column -2 + 6 = 4, which the next check probes.
    EXPECT_EQ(ndvgm_port_pixel(canvas, 3, 7), ndvgm_color_rgb(50, 50, 50)); // column 2 of row 1
    EXPECT_EQ(ndvgm_port_pixel(canvas, 4, 4),
              ndvgm_color_rgb(255, 255, 255)); // beyond dest: untouched

    ASSERT_TRUE(ndvgm_draw_begin(canvas, nullptr));
    ND_RECT same{0, 20, 3, 2};
    ndvgm_draw_indexed(canvas, &same, px, 3, 2, 3, 1, pal); // first stored row is the bottom one
    ndvgm_draw_end(canvas);
    // With the rows flipped, the top port row shows the second stored row, whose first value 3
    // gives grey 30.
    EXPECT_EQ(ndvgm_port_pixel(canvas, 0, 20), ndvgm_color_rgb(30, 30, 30));
    EXPECT_EQ(ndvgm_port_pixel(canvas, 0, 21), ndvgm_color_rgb(0, 0, 0));
}

TEST_F(Ports, PixmapShowsTheImageThroughItsPalette) {
    ND_IMAGE img = ndvgm_image_new();
    ndvgm_image_set_size(img, 2, 1);
    // The buffer is handed to the image and released later through ndvgm_image_free_pixels, not
    // directly.
    auto* px = (uint8_t*)ndcore_huge_alloc(2);
    px[0] = 0;
    px[1] = 1;
    ndvgm_image_set_pixels(img, px);
    ndvgm_image_set_palette_size(img, 2);
    // Channels run to 0xFFFF here, while port colours have 8 bits each, so full red must come out
    // as plain red.
    ND_RGB16 red{0xFFFF, 0, 0, 0}, blue{0, 0, 0xFFFF, 0};
    ndvgm_image_set_palette_entry(img, 0, &red);
    ndvgm_image_set_palette_entry(img, 1, &blue);
    ND_PIXMAP pm = ndvgm_pixmap_new();
    ASSERT_TRUE(ndvgm_pixmap_load(pm, img));
    int32_t w, h;
    ndvgm_pixmap_size(pm, &w, &h);
    EXPECT_EQ(w, 2);
    // Two pixels stretched over four columns: 10 and 11 show the red one, 12 and 13 the blue one.
    // The probes sit on either side of the boundary.
    ND_RECT r{10, 10, 4, 2};
    ASSERT_TRUE(ndvgm_draw_begin(canvas, nullptr));
    ndvgm_draw_image(canvas, &r, pm);
    ndvgm_draw_end(canvas);
    EXPECT_EQ(ndvgm_port_pixel(canvas, 11, 11), ndvgm_color_red());
    EXPECT_EQ(ndvgm_port_pixel(canvas, 12, 10), ndvgm_color_blue());
    ndres_pixmap_free(pm);
    ndvgm_image_free_pixels(img);
    ndvgm_object_free(img);
}

} // namespace
