// Tesk 1-D on the image that is open: a run clears the image's analysis,
// so with bands found it asks first, even when the plan saves the images
// it opens without asking; No leaves the bands and the image's files as
// they were. On the road gel of tests/mainwin/data/road_gel.py, lanes and
// bands made through the main window and saved; then a fresh image, where
// nothing is asked and the run starts.

#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/zo_msg.h"
#include "lanes/ln_util.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/teskhelp.h"
#include "mainwin/ui/zo_cmd.h"
#include "platform/toolkit/ndtest.h"
#include "tests/mainwin/ui/road_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<int> s_sent; // the commands the run's steps sent
void Record(ND_WIDGET, int id, int) {
    s_sent.push_back(id);
}

class TeskOnOpenImage : public RoadGel {
  protected:
    void TearDown() override {
        zo_cmd_set_hook(nullptr);
        teskhelp_deactivate();
        S_tesk_mode = TESK_MODE_NONE;
        RoadGel::TearDown();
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
};

TEST_F(TeskOnOpenImage, AnalysedImageAsksAndNoKeepsItsAnalysisAndFiles) {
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
    tesk_1d(0);
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_EQ(S_tesk_mode, TESK_MODE_1D);
}

} // namespace
