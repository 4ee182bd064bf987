// The shortcuts a technician uses on the road gel of tests/mainwin/data/
// road_gel.py, in a window started with no image whose pull-downs were all
// looked at then (their items disabled): File > Open through its pull-down,
// lanes defined and bands found, then Ctrl-S writes the analysis (Exit asks
// nothing after it), Ctrl-P prints, Ctrl-F, Ctrl-E and Ctrl-A open their
// panels and Ctrl-V switches the overlays, none of their pull-downs opened
// again; after File > Close, Ctrl-O opens the gel with its bands back, and
// Ctrl-S saves a change again.

#include "mainwin/ui/zo_menu.h"
#include "platform/toolkit/ndtest.h"
#include "tests/mainwin/ui/road_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class ShortcutRoad : public RoadGel {
  protected:
    void ctrl(char ch) { ndtest_window_key(win, NDKEY_CHAR, ch, NDMOD_CTRL); }
    // modal_answered: key opens a modal panel, closed by Escape
    bool modal_answered(char key) {
        bool opened = false;
        ndtest_answer_modal([&opened](ND_WIDGET w) {
            opened = true;
            ndtest_key(w, NDKEY_ESCAPE);
        });
        ctrl(key);
        return opened && ndtest_pending() == 0;
    }
};

TEST_F(ShortcutRoad, KeysReachTheirCommandsWhateverTheirItemsLastShowed) {
    ASSERT_EQ(zo_menu_config(win, info), 0);
    ndvgm_window_show(win);
    unload_unsaved();
    for (int pos : {1, 2, 3, 4, 5, 6, 7, 9})
        ndtest_open_menu(win, pos);
    // File > Open: its pull-down shows Save and Print disabled
    for (const NDTEST_MENU_ITEM& it : ndtest_open_menu(win, 1)) {
        if (it.id == ZO_CMD_SAVE || it.id == ZO_CMD_PRINT_IMAGE) {
            EXPECT_FALSE(it.enabled) << it.id;
        }
    }
    ASSERT_NO_FATAL_FAILURE(open_image(path));
    ndtest_open_menu(win, 4); // Analysis, to reach Define
    ASSERT_NO_FATAL_FAILURE(find_bands());
    const std::string analysis = dir.file("road.zo");
    ASSERT_FALSE(fs::exists(analysis));

    ctrl('s');
    EXPECT_TRUE(fs::exists(analysis)) << "Ctrl-S saved nothing";
    EXPECT_EQ(info->img_edited, 0);
    ndtest_answer_print(0, 0);
    ctrl('p');
    EXPECT_EQ(ndtest_pending(), 0) << "Ctrl-P opened no print dialog";
    EXPECT_TRUE(modal_answered('f')) << "Ctrl-F opened no finder";
    EXPECT_TRUE(modal_answered('e')) << "Ctrl-E opened no display enhancement";
    const int annotations = info->annot_off;
    ctrl('v');
    EXPECT_NE(info->annot_off, annotations) << "Ctrl-V did not switch the overlays";
    ctrl('v');
    ctrl('a');
    EXPECT_EQ(zo_get_state(), ADDING) << "Ctrl-A opened no add panel";
    zo_close_all_panels();
    EXPECT_EQ(ndtest_alerts().size(), 0u);

    // Close through the File pull-down, then the gel again by Ctrl-O
    ndtest_open_menu(win, 1);
    ndtest_menu(win, ZO_CMD_CLOSE);
    ASSERT_EQ(info->img_ptr->icon, nullptr) << "a question kept the image";
    ndtest_answer_files({path});
    ctrl('o');
    ASSERT_NE(info->img_ptr->icon, nullptr) << "Ctrl-O opened nothing";
    EXPECT_EQ(info->find_bands_done, 1) << "the saved bands did not come back";
    ASSERT_TRUE(modal_answered('f'));
    info->img_edited = 1;
    fs::remove(analysis);
    ctrl('s');
    EXPECT_EQ(info->img_edited, 0);
    EXPECT_TRUE(fs::exists(analysis)) << "Ctrl-S after Ctrl-O saved nothing";
    EXPECT_EQ(ndtest_pending(), 0);
}

} // namespace
