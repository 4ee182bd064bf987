// The Image menu on an imported 16-bit image, end to end through the main
// window: a TIFF made by ImageMagick from numpy values (odd size, values
// above 32,767; tests/mainwin/data/tiff16_road.py) imported from the File
// menu, turned clockwise and inverted from the Image menu, exported as a
// 16-bit TIFF; tifffile reads exactly the numpy values turned clockwise.

#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/zo_argv.h"
#include "display/ih_image.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string run(const std::string& args) {
    std::string cmd = "/usr/bin/python3 " TARVEX_SOURCE_DIR "/tests/mainwin/data/tiff16_road.py " +
                      args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "python3 did not start";
    std::string out;
    char chunk[512];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, got);
    pclose(p);
    return out;
}

class ImageMenuRoad : public MainWindow {
  protected:
    void SetUp() override { open(SM_ALL); }
    void TearDown() override {
        ZO_INFO* info = zo_get_info_ptr();
        if (info->img_ptr && info->img_ptr->icon) zo_unload_image();
        MainWindow::TearDown();
    }
    TempDir dir;
};

TEST_F(ImageMenuRoad, ImportTurnInvertAndExportSixteenBits) {
    ASSERT_EQ(run("make '" + dir.path() + "'"), "ok\n");
    ZO_INFO* info = zo_get_info_ptr();
    // import: the source, then the destination image
    ndtest_answer_files({dir.file("source.tif")});
    ndtest_answer_files({dir.file("gel.tvx")});
    ndtest_menu(win, ZO_CMD_IMPORT_TIFF);
    ASSERT_TRUE(info->img_ptr && info->img_ptr->icon);
    ASSERT_EQ(std::string(info->img_path), dir.file("gel.tvx"));
    EXPECT_EQ(info->img_info->bytes, 2);
    // turned and inverted, each after its question
    for (int id : {ZO_CMD_ROTATE_CW, ZO_CMD_INVERT}) {
        ndtest_answer_alert(MH_YES);
        ndtest_menu(win, id);
        ASSERT_TRUE(info->img_ptr && info->img_ptr->icon) << id;
    }
    EXPECT_EQ(info->img_info->width, 23);
    EXPECT_EQ(info->img_info->height, 37);
    // exported as 16-bit grey
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_press_child(ndres_child(w, 0), 2);
        ndtest_press_child(w, 2);
    });
    ndtest_answer_files({dir.file("out")});
    ndtest_menu(win, ZO_CMD_EXPORT_IMAGE);
    EXPECT_EQ(ndtest_pending(), 0);
    EXPECT_EQ(ndtest_alerts().size(), 2u) << "only the two questions";
    EXPECT_EQ(run("check '" + dir.path() + "' '" + dir.file("out.tif") + "'"), "ok\n");
}

} // namespace
