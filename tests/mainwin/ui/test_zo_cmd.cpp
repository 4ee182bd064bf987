// The command dispatcher: every command id's pre-check against the
// interaction state, an open image and a running Tesk run, and what reaches
// the handlers.

#include "mainwin/ui/zo_cmd.h"

#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

enum { IDLE, IMAGE, IDLE_IMAGE, REPORT, NONE };

// Every command id with its pre-check group, as the command table gives it.
const std::map<int, int> kGroups = [] {
    std::map<int, int> g;
    for (int id : {10, 11, 12, 13, 101, 115, 1001, 1003, 1004, 1011, 1012, 1013, 1014})
        g[id] = IDLE;
    for (int id : {1101, 1102, 1103})
        g[id] = IMAGE;
    for (int id = 10001; id <= 10018; id++)
        g[id] = IMAGE;
    for (int id : {151, 1111, 1112})
        g[id] = REPORT;
    for (int id : {110, 114, 128, 161, 162, 1120, 2181, 2182, 2184, 7161, 7162})
        g[id] = NONE;
    for (int id :
         {14,   103,  104,  105,  107,  108,  109,  112,  113,  119,  120,  123,  124,  125,
          126,  127,  129,  130,  133,  136,  137,  138,  140,  141,  142,  150,  153,  154,
          155,  156,  157,  163,  1002, 1031, 1032, 1041, 1042, 1051, 1052, 1053, 1054, 1061,
          1062, 1063, 1071, 1072, 1073, 1074, 1075, 1076, 1077, 1081, 1082, 1083, 1091, 1092,
          1093, 1094, 1114, 1115, 1127, 1129, 1130, 1131, 1132, 1370, 1530, 2014, 2171, 2172})
        g[id] = IDLE_IMAGE;
    return g;
}();

struct Reached {
    int id, overwrite;
};
std::vector<Reached> s_reached;
void Hook(ND_WIDGET, int id, int overwrite) {
    s_reached.push_back({id, overwrite});
}

class Dispatcher : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        info = zo_get_info_ptr();
        zo_info_defaults(info);
        zo_info_init(info);
        zo_cmd_set_hook(Hook);
        s_reached.clear();
    }
    void TearDown() override {
        zo_cmd_set_hook(nullptr);
        open_image(false);
        S_tesk_mode = TESK_MODE_NONE;
    }
    void open_image(bool open) {
        if (open && !info->img_ptr->icon) info->img_ptr->icon = ndvgm_pixmap_new();
        if (!open && info->img_ptr->icon) {
            ndres_pixmap_free(info->img_ptr->icon);
            info->img_ptr->icon = nullptr;
        }
    }
    bool runs(int id) {
        s_reached.clear();
        mainNfySelMenuBar(nullptr, id);
        return !s_reached.empty() && s_reached.back().id == id;
    }
    ZO_INFO* info = nullptr;
};

TEST_F(Dispatcher, EveryIdIsReachedOrRefusedByItsGroup) {
    std::vector<int> ids;
    for (auto& [id, group] : kGroups)
        ids.push_back(id);
    ids.push_back(3);    // not a command: checked as idle+image, does nothing
    ids.push_back(9999); //
    int count = 0;
    for (int tesk : {TESK_MODE_NONE, TESK_MODE_COLONY, TESK_MODE_1D})
        for (int mode : {ZO_BANDS, ZO_SPOTS, ZO_COLONIES, ZO_BLOTS})
            for (int elisa : {0, 1})
                for (int idle : {1, 0})
                    for (int image : {0, 1}) {
                        S_tesk_mode = tesk;
                        info->analysis_mode = mode;
                        g_bElisa = elisa;
                        info->zo_state = idle ? SELECTING : ADDING;
                        open_image(image);
                        for (int id : ids) {
                            auto it = kGroups.find(id);
                            int group = it == kGroups.end() ? IDLE_IMAGE : it->second;
                            bool want = false;
                            switch (group) {
                            case IDLE:
                                want = idle;
                                break;
                            case IMAGE:
                                want = image;
                                break;
                            case NONE:
                                want = true;
                                break;
                            case REPORT: {
                                bool run = tesk != TESK_MODE_NONE;
                                bool any_state =
                                    run && (mode == ZO_COLONIES || (mode == ZO_BLOTS && elisa));
                                want = any_state ? image : idle && image;
                                break;
                            }
                            default:
                                want = idle && image;
                            }
                            EXPECT_EQ(runs(id), want)
                                << "id " << id << " tesk " << tesk << " mode " << mode << " elisa "
                                << elisa << " idle " << idle << " image " << image;
                            EXPECT_EQ(zo_cmd_allowed(id), want ? 1 : 0);
                            count++;
                        }
                    }
    EXPECT_GT(count, 10000);
    g_bElisa = 0;
}

TEST_F(Dispatcher, OverwriteOnlyWhileATeskRunGoes) {
    open_image(true);
    zo_analysis_set(ZO_COLONIES, nullptr); // the colony plan is current
    for (int save : {0, 1, 2, 3}) {
        S_tesk_ptr->ucDataSave = (uint8_t)save;
        S_tesk_mode = TESK_MODE_NONE;
        ASSERT_TRUE(runs(1111));
        EXPECT_EQ(s_reached.back().overwrite, 0) << save;
        S_tesk_mode = TESK_MODE_COLONY;
        ASSERT_TRUE(runs(1111));
        EXPECT_EQ(s_reached.back().overwrite, save != 2) << save;
    }
}

TEST_F(Dispatcher, IdZeroIsTheItemChosenInTheMenuBar) {
    ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
    ND_WIDGET win = ndvgm_load_window("zo_main", "zo_main_win");
    ASSERT_NE(win, nullptr);
    ND_MENU bar = ndvgm_window_menubar(win);
    // the menu bar holds every command of the table
    for (auto& [id, group] : kGroups)
        EXPECT_TRUE(ndvgm_menu_find(bar, id)) << id;
    WIN_Init(win);
    ndtest_menu(win, 1001); // chosen; the window has no callback of its own here
    mainNfySelMenuBar(win, 0);
    ASSERT_EQ(s_reached.size(), 1u);
    EXPECT_EQ(s_reached[0].id, 1001);
    mainNfySelMenuBar(win, 162); // an explicit id is used as given
    EXPECT_EQ(s_reached.back().id, 162);
    ndvgm_window_destroy(win);
}

} // namespace
