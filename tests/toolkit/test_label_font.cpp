// A control's own font: fetched, renamed and given back, without touching
// the fonts of other controls or the default font.

#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <array>

namespace {

std::array<int16_t, ND_FONT_METRICS> metrics(ND_FONT f) {
    std::array<int16_t, ND_FONT_METRICS> m{};
    ndvgm_font_metrics(f, m.data());
    return m;
}

} // namespace

TEST(LabelFont, RenamedFontReachesOnlyItsControl) {
    test_app();
    ASSERT_TRUE(ndres_open("zo", TARVEX_TEST_DATA "/fixture.dat"));
    ND_WIDGET win = ndvgm_load_window("tst", "tst_win");
    ASSERT_NE(win, nullptr);
    WIN_Init(win);
    ND_WIDGET label = ndres_child(win, 7);
    ND_WIDGET button = ndres_child(win, 0);
    const auto default_before = metrics(ndvgm_font_default());
    const auto button_before = metrics(ndtkit_label_get_font(button));

    ND_FONT font = ndtkit_label_get_font(label);
    ASSERT_NE(font, nullptr);
    ndvgm_font_set_name(font, "DejaVu Sans Mono");
    ndtkit_label_set_font(label, font);
    ND_FONT again = ndtkit_label_get_font(label);
    EXPECT_EQ(again, font) << "one object per control";
    const auto mono = metrics(again);
    // a fixed-width face: the average character is as wide as an M
    EXPECT_EQ(mono[5], mono[6]);
    EXPECT_EQ(metrics(ndvgm_font_default()), default_before);
    EXPECT_EQ(metrics(ndtkit_label_get_font(button)), button_before);
    EXPECT_NE(ndtkit_label_get_font(button), font);
    ndvgm_window_destroy(win);
    EXPECT_EQ(ndtkit_label_get_font(label), nullptr);
}
