// The folder of an NSF run chosen through the directory chooser (answered
// by the test driver): cancelled, a folder of JPEGs listed with its native
// images under the home folder's Tarvex/NSF/, a folder without JPEGs; and
// the spot Define command of an NSF installation in a run, which makes the
// "z-level" region and tells the run.

#include "spots/ui/zo_nsf_folder.h"

#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndtest.h"
#include "spots/zo_nsf.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class NsfInstallation : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_2D, 0, 1);
        info = zo_get_info_ptr();
    }
    ZO_INFO* info = nullptr;
};

TEST_F(NsfInstallation, TheChosenFolderIsListed) {
    const std::string home = std::getenv("HOME");
    TempDir jpgs, empty;
    for (const char* f : {"b.jpg", "a.jpg", "notes.txt"})
        write_file(jpgs.file(f), "");

    ndtest_answer_dir(nullptr);
    EXPECT_EQ(zo_get_nsffolder(win, info), NSF_CANCELLED);
    EXPECT_EQ(zo_nsf_num_images(), 0);

    ndtest_answer_dir(jpgs.path().c_str());
    EXPECT_EQ(zo_get_nsffolder(win, info), NSF_OK);
    ASSERT_EQ(zo_nsf_num_images(), 2);
    EXPECT_TRUE(fs::is_directory(home + "/Tarvex/NSF"));
    char path[1024], image[1024];
    zo_nsf_imagepath("test", 1, path, sizeof path, image, sizeof image);
    EXPECT_EQ(std::string(path), jpgs.file("b.jpg"));
    EXPECT_EQ(std::string(image), home + "/Tarvex/NSF/b.tvx");

    ndtest_clear_alerts();
    ndtest_answer_alert(MH_OK);
    ndtest_answer_dir(empty.path().c_str());
    EXPECT_EQ(zo_get_nsffolder(win, info), NSF_NO_JPEGS);
    EXPECT_EQ(zo_nsf_num_images(), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, "The specified folder has no JPG files");
    EXPECT_EQ(ndtest_pending(), 0);
}

TEST_F(NsfInstallation, DefineInARunMakesTheRegionAndTellsTheRun) {
    load_image(1024, 768, 1);
    info->img_info->width = 1024;
    info->img_info->height = 768;
    TESK_PLAN plan{};
    const int32_t mode = S_tesk_mode;
    TESK_PLAN* const ptr = S_tesk_ptr;
    S_tesk_mode = TESK_MODE_2D;
    S_tesk_ptr = &plan;
    S_curr_op = S_max_op = 0; // a run with no step left
    SlogIni(install->file("SLOG").c_str());
    write_file(install->file("SLOG/slglog.txt"), "");
    ndtest_menu(win, ZO_CMD_DEFINE);
    S_tesk_mode = mode;
    S_tesk_ptr = ptr;
    const SPOT_REGION* r = info->spot_region_hdr;
    EXPECT_EQ(r->x_loc, 2);
    EXPECT_EQ(r->y_loc, 2);
    EXPECT_EQ(r->width, 1020);
    EXPECT_EQ(r->height, 764);
    EXPECT_STREQ(r->name, "z-level");
    EXPECT_EQ(info->spot_region_done, 1);
    EXPECT_NE(install->trace().find("after <Spots Define region done>"), std::string::npos);
}

} // namespace
