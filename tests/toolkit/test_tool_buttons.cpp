// A switch-on tool button (the main window's mode and selection buttons)
// keeps its text readable in every state it can be in: pressed or not,
// usable or greyed while a panel holds the program, with the style's own
// frame or with a drawn border.

#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

int grey(ND_COLOR c) {
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return (299 * r + 587 * g + 114 * b) / 1000;
}

// contrast: how far the darkest or lightest pixel of the button's middle
// (where its text is) stands from the colour most of the middle has.
int contrast(ND_WIDGET button) {
    std::vector<ND_COLOR> px;
    int w = 0, h = 0;
    if (!ndtest_widget_pixels(button, &px, &w, &h) || w < 8 || h < 8) return -1;
    std::map<int, int> counts;
    std::vector<int> middle;
    for (int y = h / 4; y < h - h / 4; y++)
        for (int x = 4; x < w - 4; x++) {
            const int v = grey(px[(size_t)y * w + x]);
            middle.push_back(v);
            counts[v]++;
        }
    const int ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                           return a.second < b.second;
                       })->first;
    int far = 0;
    for (int v : middle)
        far = std::max(far, std::abs(v - ground));
    return far;
}

} // namespace

TEST(ToolButtons, TheTextOfASwitchStaysReadablePressedOrGreyed) {
    test_app();
    ASSERT_TRUE(ndres_open("zo", TARVEX_TEST_DATA "/fixture.dat"));
    ND_WIDGET win = ndvgm_load_window("tst", "tst_tools_win");
    ASSERT_NE(win, nullptr);
    WIN_Init(win);
    ndvgm_window_show(win);
    ND_WIDGET tool = ndres_child(win, 0);
    for (int border : {-1, (int)ND_LINE_SOLID, (int)ND_LINE_DASHED})
        for (int pressed : {0, 1})
            for (int usable : {1, 0}) {
                SCOPED_TRACE(testing::Message() << "border " << border << ", pressed " << pressed
                                                << ", usable " << usable);
                if (border >= 0) ndvgm_set_border(tool, border);
                ndtkit_toggle_set(tool, pressed);
                ndvgm_set_sensitive(tool, usable);
                // a greyed text is lighter, but still one to read
                EXPECT_GE(contrast(tool), usable ? 120 : 70);
            }
    ndvgm_window_destroy(win);
}
