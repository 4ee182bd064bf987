// Tesk 1-D on the image that is open: a run clears the image's analysis,
// so with bands found it asks first, even when the plan saves the images
// it opens without asking; No leaves the bands and the image's files as
// they were. On the road gel of tests/mainwin/data/road_gel.py, lanes and
// bands made through the main window and saved; then a fresh image, where
// nothing is asked and the run starts.

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_wrinf.h"
#include "lanes/ln_util.h"
#include "lanes/ui/ln_panels.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/fd_bnd.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/teskhelp.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<int> s_sent; // the commands the run's steps sent
void Record(ND_WIDGET, int id, int) {
    s_sent.push_back(id);
}

class TeskOnOpenImage : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        area = zo_get_image_area();
        const std::string script = TARVEX_SOURCE_DIR "/tests/mainwin/data/road_gel.py";
        ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + dir.path() + "'").c_str()),
                  0);
        info->analysis_mode = ZO_BANDS;
    }
    void TearDown() override {
        zo_cmd_set_hook(nullptr);
        teskhelp_deactivate();
        S_tesk_mode = TESK_MODE_NONE;
        zo_close_all_panels();
        if (info->img_ptr && info->img_ptr->icon) {
            info->img_edited = 0;
            zo_unload_image();
        }
        MainWindow::TearDown();
    }
    // open_image: the image at path opened with the Open command, shown at
    // zoom 1 from its origin
    void open_image(const std::string& path) {
        IMG_INFO ii{};
        ii.width = ii.original_width = 360;
        ii.height = ii.original_height = 300;
        ii.bytes = 1;
        ii.x_resolution = ii.y_resolution = 85;
        ii.x_scale = ii.y_scale = -3;
        ii.max_value = 255;
        ANALYSIS_ITEM item{AT_IMG_INFO, &ii, nullptr};
        ANALYSIS_ITEM* list[] = {&item};
        ASSERT_EQ(io_write_inf(path.c_str(), list, 1), 0);
        ndtest_answer_files({path});
        ndtest_menu(win, ZO_CMD_OPEN);
        ASSERT_NE(info->img_ptr->icon, nullptr);
        mainNfySelMenuBar(win, ZO_CMD_ZOOM_1_1);
        ND_POINT o{0, 0};
        ndtkit_sarea_set_origin(area, &o);
        ndtest_clear_alerts();
    }
    // find_bands: a block of six lanes over the gel, its bands found
    void find_bands() {
        ndtest_answer_modal([](ND_WIDGET w) {
            ndtest_press(ndres_child(ndres_child(w, LN_INFO_CHOICE), 1));
            ndtest_type(ndres_child(w, LN_INFO_COUNT), "6");
            ndtkit_toggle_set(ndres_child(w, LN_INFO_EVENLY), 0);
            ndtest_press(ndres_child(w, LN_INFO_OK));
        });
        ndtest_menu(win, ZO_CMD_DEFINE);
        for (ND_POINT p : {ND_POINT{15, 30}, {345, 30}, {345, 285}, {15, 285}})
            ndtest_click(area, p);
        ASSERT_NE(zo_fd_band_window(), nullptr);
        ndtest_press_child(zo_fd_band_window(), 0);
        ASSERT_EQ(info->find_bands_done, 1);
    }
    // rows: every band's lane and row
    std::vector<std::pair<std::string, int>> rows() const {
        std::vector<std::pair<std::string, int>> v;
        for (LANE* l = info->lanes ? info->lanes->next_lane : nullptr; l; l = l->next_lane) {
            SPOT** in_lane = nullptr;
            const int n = ln_fdinlane(info->bands, &in_lane, l, nullptr, nullptr);
            for (int i = 0; i < n; i++)
                v.push_back({l->lane_name, in_lane[i]->y});
            kx_free(in_lane);
        }
        return v;
    }
    // files: the bytes of every file of the image's folder but its lock
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> m;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().extension() != ".lck")
                m[e.path().filename().string()] = read_file(e.path().string());
        return m;
    }
    void tesk_1d(int answer) {
        for (TESK_PLAN& p : info->tesk_plans)
            p.ucDataSave = 0; // images the run opens are saved without asking
        zo_cmd_set_hook(Record);
        s_sent.clear();
        if (answer) ndtest_answer_alert(answer);
        ndtest_clear_alerts();
        zo_cmd_tesk_result(win, ZO_CMD_TESK_1D, 0);
        EXPECT_EQ(ndtest_pending(), 0);
    }

    TempDir dir;
    ZO_INFO* info = nullptr;
    ND_WIDGET area = nullptr;
};

TEST_F(TeskOnOpenImage, AnalysedImageAsksAndNoKeepsItsAnalysisAndFiles) {
    open_image(dir.file("road.tvx"));
    find_bands();
    ndtest_menu(win, ZO_CMD_SAVE);
    ASSERT_EQ(info->img_edited, 0);
    const auto bands = rows();
    ASSERT_GE(bands.size(), 18u);
    const auto saved = files();
    ASSERT_GE(saved.size(), 3u); // the image, its information and its analysis

    tesk_1d(MH_NO);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, zo_msg(ZO_MSG_MAY_LOSE_BANDS));
    EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
    EXPECT_EQ(info->find_bands_done, 1);
    EXPECT_EQ(rows(), bands);
    EXPECT_EQ(info->img_edited, 0);
    EXPECT_EQ(files(), saved);

    // Yes starts the run on a cleared analysis
    tesk_1d(MH_YES);
    EXPECT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(S_tesk_mode, TESK_MODE_1D);
    EXPECT_TRUE(rows().empty());
}

TEST_F(TeskOnOpenImage, AFreshImageStartsWithoutAQuestion) {
    open_image(dir.file("road.tvx"));
    tesk_1d(0);
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_EQ(S_tesk_mode, TESK_MODE_1D);
}

} // namespace
