// Pull-downs of a menu bar: their cursors, deletions and additions, labels
// and ids, the callback that hears 158 before a pull-down opens, and the
// shortcuts, on the tests' tools window (File: Import with TIFF..., Exit).

#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> s_chosen;
std::vector<std::string> s_opened; // the first item's label each callback saw

int WinNfy(ND_WIDGET w, int msg) {
    if (msg == NDMSG_MENUBAR) s_chosen.push_back(ndvgm_menu_selected_id(ndvgm_window_menubar(w)));
    return ndvgm_window_default(w, msg);
}

// Notes the first item of the pull-down that opens: the cursor stands
// before it when 158 arrives.
int PullNfy(ND_MENU menu, int msg) {
    if (msg == NDMSG_MENU_OPEN && ndvgm_menu_next(menu)) {
        char label[64];
        ndvgm_menu_get_label(menu, label, sizeof label);
        s_opened.push_back(label);
    }
    return ndvgm_menu_default(menu, msg);
}

class Menus : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_TEST_DATA "/fixture.dat"));
        win = ndvgm_load_window("tst", "tst_tools_win");
        ASSERT_NE(win, nullptr);
        ndres_set_callback(win, WinNfy);
        WIN_Init(win);
        bar = ndvgm_window_menubar(win);
        ASSERT_TRUE(ndvgm_menubar_goto(bar, 1));
        file = ndvgm_menubar_pulldown(bar);
        ASSERT_NE(file, nullptr);
        s_chosen.clear();
        s_opened.clear();
    }
    void TearDown() override { ndvgm_window_destroy(win); }
    std::vector<int> ids(int pos, int sub = 0) {
        std::vector<int> out;
        for (const auto& it : sub ? ndtest_open_submenu(win, sub) : ndtest_open_menu(win, pos))
            out.push_back(it.id);
        return out;
    }
    ND_WIDGET win = nullptr;
    ND_MENU bar = nullptr, file = nullptr;
};

TEST_F(Menus, CursorWalksDeletesAndAppends) {
    EXPECT_EQ(ndvgm_menu_count(file), 2);
    EXPECT_EQ(ndvgm_menu_prev(file), 0);
    ASSERT_EQ(ndvgm_menu_next(file), 1);
    ND_MENU import = ndvgm_menu_submenu(file);
    ASSERT_NE(import, nullptr);
    ASSERT_TRUE(ndvgm_menu_next(import));
    char label[8];
    EXPECT_EQ(ndvgm_menu_get_label(import, label, sizeof label), 7);
    EXPECT_STREQ(label, "TIFF...");
    EXPECT_EQ(ndvgm_menu_get_label(import, label, 5), 7);
    EXPECT_STREQ(label, "TIFF");

    // a new item, renumbered: found by its new id only
    ASSERT_EQ(ndvgm_menu_append(import, "BMP...", 1004), 1);
    ASSERT_TRUE(ndvgm_menu_goto_id(import, 1004));
    ndvgm_menu_set_item_id(import, 1005);
    EXPECT_FALSE(ndvgm_menu_find(bar, 1004));
    EXPECT_TRUE(ndvgm_menu_find(bar, 1005));
    ndtest_menu(win, 1005);
    EXPECT_EQ(s_chosen, std::vector<int>{1005});

    // past the last item nothing is deleted
    ASSERT_TRUE(ndvgm_menu_goto_id(file, 110));
    EXPECT_EQ(ndvgm_menu_next(file), 0);
    EXPECT_EQ(ndvgm_menu_delete(file), 0);
    EXPECT_EQ(ndvgm_menu_count(file), 2);

    // a cascade item goes with its submenu; the cursor steps back so that
    // the next item is the one that followed
    ASSERT_TRUE(ndvgm_menu_goto_id(file, 102));
    EXPECT_EQ(ndvgm_menu_delete(file), 1);
    EXPECT_FALSE(ndvgm_menu_find(bar, 1001));
    EXPECT_FALSE(ndvgm_menu_find(bar, 1005));
    EXPECT_EQ(ndvgm_menu_count(import), 0) << "the submenu's handle is stale";
    ASSERT_TRUE(ndvgm_menu_next(file));
    ndvgm_menu_get_label(file, label, sizeof label);
    EXPECT_STREQ(label, "Exit");
    EXPECT_EQ(ids(1), std::vector<int>{110});
}

TEST_F(Menus, OpeningTellsThePullDownsCallbackTopDown) {
    ndvgm_menu_set_callback(file, PullNfy);
    ASSERT_TRUE(ndvgm_menu_goto_id(file, 102));
    ND_MENU import = ndvgm_menu_submenu(file);
    ndvgm_menu_set_callback(import, PullNfy);
    // the callback's own cursor moves do not stay for the next opening
    auto items = ndtest_open_submenu(win, 102);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, 1001);
    EXPECT_EQ(s_opened, (std::vector<std::string>{"Import", "TIFF..."}));
    ndtest_open_menu(win, 1);
    EXPECT_EQ(s_opened.back(), "Import");
}

TEST_F(Menus, RemovedEntryTakesItsItems) {
    ndvgm_menubar_set_label(bar, "Files");
    EXPECT_EQ(ndtest_menubar_labels(win), std::vector<std::string>{"Files"});
    ndvgm_menubar_remove(bar);
    EXPECT_TRUE(ndtest_menubar_labels(win).empty());
    EXPECT_FALSE(ndvgm_menu_find(bar, 110));
    EXPECT_FALSE(ndvgm_menu_find(bar, 1001));
    EXPECT_EQ(ndvgm_menubar_goto(bar, 1), 0);
    EXPECT_EQ(ndvgm_menubar_pulldown(bar), nullptr);
    EXPECT_EQ(ndvgm_menu_count(file), 0);
}

TEST_F(Menus, ShortcutReachesTheWindowWhateverItsItemShows) {
    ndvgm_window_show(win);
    ASSERT_TRUE(ndvgm_menu_goto_id(file, 102));
    ND_MENU import = ndvgm_menu_submenu(file);
    ASSERT_TRUE(ndvgm_menu_goto_id(import, 1001));
    ndvgm_menu_set_accel(import, ND_ACCEL_CHAR, NDMOD_CTRL, 't');
    ndvgm_menu_set_accel_text(import, "Ctrl-T");
    ndvgm_menu_set_label(import, "&TIFF...");
    ASSERT_TRUE(ndvgm_menu_goto_id(file, 110));
    ndvgm_menu_set_accel(file, ND_ACCEL_F1 + 9, 0, 0);

    auto items = ndtest_open_submenu(win, 102);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].label, "&TIFF...");
    EXPECT_EQ(items[0].shortcut, "Ctrl-T");
    EXPECT_EQ(ndtest_open_menu(win, 1).back().shortcut, ""); // a key shows no text of its own

    // the items' states are what their pull-downs last showed; the keys
    // are answered all the same, the submenu's too
    auto press = [&] {
        s_chosen.clear();
        ndtest_window_key(win, NDKEY_CHAR, 't', NDMOD_CTRL);
        ndtest_window_key(win, NDKEY_F1 + 9);
        ndtest_window_key(win, NDKEY_CHAR, 'x', NDMOD_CTRL);
        return s_chosen;
    };
    EXPECT_EQ(press(), (std::vector<int>{1001, 110}));
    ndvgm_menu_enable(bar, 1001, 0);
    ndvgm_menu_enable(bar, 102, 0);
    ndvgm_menu_set_visible(bar, 110, 0);
    EXPECT_EQ(press(), (std::vector<int>{1001, 110}));
    // a new id is the one answered; the key goes with its item
    ASSERT_TRUE(ndvgm_menu_goto_id(import, 1001));
    ndvgm_menu_set_item_id(import, 1004);
    EXPECT_EQ(press(), (std::vector<int>{1004, 110}));
    ASSERT_TRUE(ndvgm_menu_goto_id(import, 1004));
    ndvgm_menu_delete(import);
    ASSERT_TRUE(ndvgm_menu_goto_id(file, 110));
    ndvgm_menu_set_accel(file, 0, 0, 0);
    EXPECT_TRUE(press().empty());
}

TEST_F(Menus, ShortcutGoesWithItsEntry) {
    ndvgm_window_show(win);
    ASSERT_TRUE(ndvgm_menu_goto_id(file, 110));
    ndvgm_menu_set_accel(file, ND_ACCEL_CHAR, NDMOD_CTRL, 'q');
    ndvgm_menubar_remove(bar);
    ndtest_window_key(win, NDKEY_CHAR, 'q', NDMOD_CTRL);
    EXPECT_TRUE(s_chosen.empty());
}

} // namespace
