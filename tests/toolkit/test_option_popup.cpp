// Option menus: entries filled through the list cursor with their data, and
// the owner-drawn pop-up, whose callback measures, paints, marks and shows
// chosen each item (153, 154, 156, 155).

#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/toolkit/fixture_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class OptionPopup : public FixtureWindow {
  protected:
    void SetUp() override {
        FixtureWindow::SetUp();
        option = ndres_child(win, 4);
        ASSERT_NE(option, nullptr);
    }
    ND_WIDGET option = nullptr;
};

TEST_F(OptionPopup, ListCursorInsertsAfterItselfAndKeepsData) {
    ndtkit_option_clear(option);
    EXPECT_EQ(ndtkit_list_first(option), 0); // empty: the cursor is before the first
    ndtkit_list_insert(option, "one");
    ndtkit_list_set_data(option, 10);
    ndtkit_list_insert(option, "three");
    ndtkit_list_set_data(option, 30);
    EXPECT_EQ(ndtkit_list_first(option), 1);
    ndtkit_list_insert(option, "two"); // after the first entry
    ndtkit_list_set_data(option, 20);
    ASSERT_EQ(ndtkit_option_count(option), 3);
    const char* names[] = {"one", "two", "three"};
    for (int i = 0; i < 3; i++) {
        ndtkit_option_set_index(option, i);
        char text[16];
        ndtkit_widget_text(option, text, sizeof text);
        EXPECT_STREQ(text, names[i]);
        EXPECT_EQ(ndtkit_list_get_data(option, i), 10 * (i + 1));
    }
    EXPECT_EQ(ndtkit_list_get_data(option, 7), 0);
    EXPECT_EQ(ndtkit_option_menu(canvas), nullptr); // only option menus have one
}

// What the owner of the pop-up saw, in order.
std::vector<int> s_seen;

int owner(ND_WIDGET popup, int msg) {
    int i = ndvgm_item_index(popup);
    switch (msg) {
    case NDMSG_MENU_MEASURE:
        s_seen.push_back(msg);
        ndvgm_item_set_size(popup, 100, 20);
        return 0;
    case NDMSG_MENU_DRAW: {
        s_seen.push_back(msg);
        ND_RECT r;
        ndvgm_item_get_rect(popup, &r);
        if (ndvgm_draw_begin(popup, nullptr)) {
            ndvgm_port_set_colors(popup, i == 0 ? ndvgm_color_red() : ndvgm_color_blue(),
                                  ndvgm_color_none());
            ndvgm_fill_rect(popup, &r);
            ndvgm_draw_end(popup);
        }
        return 0;
    }
    case NDMSG_MENU_CHOSEN:
    case NDMSG_MENU_HILITE: {
        s_seen.push_back(msg);
        ND_RECT r;
        ndvgm_item_get_rect(popup, &r);
        if (ndvgm_draw_begin(popup, nullptr)) {
            ndvgm_port_set_colors(popup, ndvgm_color_xor(), ndvgm_color_none());
            ndvgm_draw_rect(popup, &r);
            ndvgm_draw_end(popup);
        }
        return 0;
    }
    default:
        return ndtkit_option_default(popup, msg);
    }
}

TEST_F(OptionPopup, OwnerMeasuresPaintsAndMarksItems) {
    ND_WIDGET popup = ndtkit_option_menu(option);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(ndtkit_option_menu(option), popup);   // made once
    EXPECT_FALSE(ndvgm_draw_begin(popup, nullptr)); // no item is being painted
    EXPECT_EQ(ndvgm_item_index(popup), -1);
    ndres_set_callback(popup, owner);

    std::vector<ND_COLOR> px;
    int w = 0, h = 0;
    s_seen.clear();
    ASSERT_TRUE(ndtest_item_pixels(option, 1, 0, &px, &w, &h)); // "Black", painted blue
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(s_seen, (std::vector<int>{NDMSG_MENU_MEASURE, NDMSG_MENU_DRAW}));
    EXPECT_EQ(px[0], ndvgm_color_blue());
    EXPECT_EQ(px[(size_t)(10 * w + 50)], ndvgm_color_blue());
    EXPECT_EQ(ndvgm_item_index(popup), -1); // forgotten after the delivery

    // under the pointer: marked after painting; the mark inverts the edge
    s_seen.clear();
    ASSERT_TRUE(ndtest_item_pixels(option, 0, 1, &px, &w, &h));
    EXPECT_EQ(s_seen, (std::vector<int>{NDMSG_MENU_MEASURE, NDMSG_MENU_DRAW, NDMSG_MENU_HILITE}));
    EXPECT_EQ(px[0], 0x00FFFFu); // red inverted
    EXPECT_EQ(px[(size_t)(10 * w + 50)], ndvgm_color_red());

    // chosen: shown chosen, not marked
    s_seen.clear();
    ASSERT_TRUE(ndtest_item_pixels(option, 0, 2, &px, &w, &h));
    EXPECT_EQ(s_seen, (std::vector<int>{NDMSG_MENU_MEASURE, NDMSG_MENU_DRAW, NDMSG_MENU_CHOSEN}));
    EXPECT_FALSE(ndvgm_draw_begin(popup, nullptr));
}

TEST_F(OptionPopup, DefaultPaintingShowsTheItemLabel) {
    ND_WIDGET popup = ndtkit_option_menu(option);
    ASSERT_NE(popup, nullptr);
    std::vector<ND_COLOR> plain, labelled;
    int w = 0, h = 0;
    ASSERT_TRUE(ndtest_item_pixels(option, 0, 0, &plain, &w, &h));
    EXPECT_GT(h, 0);
    EXPECT_TRUE(std::any_of(plain.begin(), plain.end(), [](ND_COLOR c) { return c != 0xFFFFFF; }))
        << "the entry's text is painted";
    ndvgm_item_set_label(popup, 0, "");
    ndvgm_item_set_data(popup, 0, 42);
    ASSERT_TRUE(ndtest_item_pixels(option, 0, 0, &labelled, &w, &h));
    EXPECT_NE(labelled, plain); // an empty label paints no text
    EXPECT_EQ(ndtkit_list_get_data(option, 0), 42);
    char text[16];
    ndtkit_option_set_index(option, 0);
    ndtkit_widget_text(option, text, sizeof text);
    EXPECT_STREQ(text, "Red"); // the entry keeps its own text
}

} // namespace

namespace {

// What the option menu's callback saw, and the entry it disables when the
// pop-up is about to open.
std::vector<int> s_opening_seen;
int s_opening_disable = -1;
int option_callback(ND_WIDGET w, int message) {
    s_opening_seen.push_back(message);
    if (message == NDMSG_OPTION_OPENING)
        for (int i = 0; i < ndtkit_option_count(w); i++)
            ndtkit_option_enable(w, i, i != s_opening_disable);
    return ndtkit_option_default(w, message);
}

} // namespace

TEST_F(OptionPopup, OpeningAsksTheCallbackToEnableEachEntry) {
    s_opening_seen.clear();
    ndres_set_callback(option, option_callback);
    EXPECT_EQ(ndtkit_option_is_enabled(option, 0), 1); // every entry starts enabled
    EXPECT_EQ(ndtkit_option_is_enabled(option, 2), 0); // no such entry
    s_opening_disable = 1;
    ndtest_open_option(option);
    ASSERT_FALSE(s_opening_seen.empty());
    EXPECT_EQ(s_opening_seen.front(), NDMSG_OPTION_OPENING);
    EXPECT_EQ(ndtkit_option_is_enabled(option, 0), 1);
    EXPECT_EQ(ndtkit_option_is_enabled(option, 1), 0);

    // a choice opens the pop-up first, so each entry is enabled anew
    s_opening_seen.clear();
    ndtest_choose(option, 0);
    EXPECT_EQ(s_opening_seen, (std::vector<int>{NDMSG_OPTION_OPENING, NDMSG_OPTION}));
    EXPECT_EQ(ndtkit_option_get_index(option), 0);
    s_opening_disable = 0;
    s_opening_seen.clear();
    ndtest_choose(option, 1);
    EXPECT_EQ(s_opening_seen, (std::vector<int>{NDMSG_OPTION_OPENING, NDMSG_OPTION}));
    EXPECT_EQ(ndtkit_option_get_index(option), 1);
}
