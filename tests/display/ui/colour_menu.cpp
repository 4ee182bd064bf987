// The colour option menu: its eleven entries, the button's colours after a
// choice, the one call of the owner, and the owner-drawn swatches of its
// pop-up with their highlight and chosen marks.

#include "display/ih_drw.h"
#include "display/ui/ui_color.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

int s_owner_calls = 0;
int32_t s_owner_code = -1;

int owner(ND_WIDGET option, int message) {
    s_owner_calls++;
    s_owner_code = ui_color_get(option);
    EXPECT_EQ(message, NDMSG_OPTION);
    return 0;
}

int s_previous_calls = 0;
int previous(ND_WIDGET, int) {
    s_previous_calls++;
    return 7;
}

class ColourMenu : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_TEST_DATA "/colour_menu.dat"));
        win = ndvgm_load_window("tst", "tst_win");
        ASSERT_NE(win, nullptr);
        option = ndres_child(win, 1);
        ndres_set_callback(option, ui_color_notify);
        ndres_set_callback(ndtkit_option_menu(option), previous);
        ui_color_create(option, owner);
        WIN_Init(win);
        ndvgm_window_show(win);
        s_owner_calls = 0;
    }
    void TearDown() override { ndvgm_window_destroy(win); }
    ND_WIDGET win = nullptr, option = nullptr;
};

TEST_F(ColourMenu, ChoosingBlackGivesABlackButtonWithWhiteTextAndOneOwnerCall) {
    ASSERT_EQ(ndtkit_option_count(option), 11);
    ndtest_choose(option, DRAW_BLACK);
    EXPECT_EQ(s_owner_calls, 1);
    EXPECT_EQ(s_owner_code, DRAW_BLACK);
    ND_COLOR bg, fg;
    ndtest_widget_colors(option, &bg, &fg);
    EXPECT_EQ(bg, ndvgm_color_black());
    EXPECT_EQ(fg, ndvgm_color_white());
    // as shown: mostly black, with the white name on it
    std::vector<ND_COLOR> px;
    int w = 0, h = 0;
    ASSERT_TRUE(ndtest_widget_pixels(option, &px, &w, &h));
    auto near = [](ND_COLOR c, int v) {
        int r = (int)(c >> 16) & 255, g = (int)(c >> 8) & 255, b = (int)c & 255;
        return std::abs(r - v) < 40 && std::abs(g - v) < 40 && std::abs(b - v) < 40;
    };
    long dark = std::count_if(px.begin(), px.end(), [&](ND_COLOR c) { return near(c, 0); });
    long light = std::count_if(px.begin(), px.end(), [&](ND_COLOR c) { return near(c, 255); });
    EXPECT_GT(dark, (long)px.size() / 2);
    EXPECT_GT(light, 10);
    char text[32];
    ndtkit_widget_text(option, text, sizeof text);
    EXPECT_STREQ(text, "Black");
}

TEST_F(ColourMenu, ButtonColoursByCode) {
    const struct {
        int32_t code;
        ND_COLOR bg, fg;
        int index; // selected entry afterwards
    } cases[] = {
        {DRAW_RED, 0xFF0000, 0xFFFFFF, 0},
        {DRAW_YELLOW, 0xFFFF00, 0x000000, 1},
        {DRAW_WHITE, 0xFFFFFF, 0x000000, 8},
        {DRAW_NONE, 0x808080, 0xFFFFFF, 10},
        {DRAW_LIGHT_GREY, 0xC0C0C0, 0x000000, 7},
        {0x123456, 0x123456, 0x000000, 7}, // a toolkit colour; the entry stays
    };
    for (const auto& c : cases) {
        ui_color_set(option, c.code);
        ND_COLOR bg, fg;
        ndtest_widget_colors(option, &bg, &fg);
        EXPECT_EQ(bg, c.bg) << c.code;
        EXPECT_EQ(fg, c.fg) << c.code;
        EXPECT_EQ(ui_color_get(option), c.index) << c.code;
    }
    EXPECT_EQ(s_owner_calls, 0); // setting is not choosing
    for (int i = 0; i < 11; i++)
        EXPECT_EQ(ndtkit_list_get_data(option, i), i);
}

TEST_F(ColourMenu, SwatchesAreOwnerDrawn) {
    std::vector<ND_COLOR> px;
    int w = 0, h = 0;
    const struct {
        int code;
        ND_COLOR swatch, text;
    } cases[] = {{DRAW_RED, 0xFF0000, 0xFFFFFF},
                 {DRAW_YELLOW, 0xFFFF00, 0x000000},
                 {DRAW_LIGHT_GREY, 0xC0C0C0, 0x000000},
                 {DRAW_NONE, 0x808080, 0xFFFFFF}};
    for (const auto& c : cases) {
        ASSERT_TRUE(ndtest_item_pixels(option, c.code, 0, &px, &w, &h));
        ASSERT_EQ(w, 100);
        ASSERT_EQ(h, 20);
        auto at = [&](int x, int y) { return px[(size_t)(y * w + x)]; };
        EXPECT_EQ(at(3, 3), c.swatch) << c.code; // inside the 2-pixel inset
        EXPECT_EQ(at(96, 16), c.swatch) << c.code;
        EXPECT_NE(at(1, 1), c.swatch) << c.code; // the inset is not painted
        long text = std::count(px.begin(), px.end(), c.text);
        EXPECT_GT(text, 5) << c.code;            // the name, centred
        if (c.code == DRAW_LIGHT_GREY) continue; // a name as wide as the swatch
        long left = 0;                           // centred: nothing at the swatch's left end
        for (int y = 2; y < h - 2; y++)
            for (int x = 2; x < 16; x++)
                left += at(x, y) == c.text;
        EXPECT_EQ(left, 0) << c.code;
    }
    // under the pointer: the item's rectangle inverted; chosen: the same
    std::vector<ND_COLOR> plain, marked, chosen;
    ASSERT_TRUE(ndtest_item_pixels(option, DRAW_BLUE, 0, &plain, &w, &h));
    ASSERT_TRUE(ndtest_item_pixels(option, DRAW_BLUE, 1, &marked, &w, &h));
    ASSERT_TRUE(ndtest_item_pixels(option, DRAW_BLUE, 2, &chosen, &w, &h));
    EXPECT_EQ(marked[0], plain[0] ^ 0xFFFFFF);
    EXPECT_EQ(marked[(size_t)(10 * w + 50)], plain[(size_t)(10 * w + 50)]);
    EXPECT_EQ(chosen, marked);

    // other messages reach the pop-up's callback from before, also when the
    // menu is built again
    EXPECT_EQ(ndvgm_send_message(ndtkit_option_menu(option), NDMSG_MOVE, 0), 7);
    EXPECT_EQ(s_previous_calls, 1);
    ui_color_create(option, owner);
    EXPECT_EQ(ndtkit_option_count(option), 11);
    EXPECT_EQ(ndvgm_send_message(ndtkit_option_menu(option), NDMSG_MOVE, 0), 7);
    EXPECT_EQ(s_previous_calls, 2);
}

} // namespace
