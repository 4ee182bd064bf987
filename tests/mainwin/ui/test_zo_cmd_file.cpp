// The File menu's Delete, Save, Save As and Export on an open image,
// through the menu: one question before a delete, naming the other
// programs whose analysis lies beside the image, and No deletes nothing;
// Save writes nothing when nothing changed, and keeps the changed flags
// when the write fails, and never writes zeros over an image-information
// file that could not be read; Save As opens the copy it made; a cancelled
// export leaves everything as it was.

#include "core/info/zo_init.h"
#include "core/io_name.h"
#include "core/mh_alert.h"
#include "core/ui_msg.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "calibration/ih_luval.h"
#include "imagefiles/io_rdinf.h"
#include "display/ih_image.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndtest.h"
#include "tests/mainwin/ui/image_fixture.h"
#include "tests/mainwin/ui/mainwin_fixture.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace {

class FileCommands : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        path = write_image(dir, "gel", 40, 30);
        std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
        std::snprintf(info->img_name, sizeof info->img_name, "gel.tvx");
        zo_load_image(win);
        ASSERT_NE(info->img_ptr->icon, nullptr);
        ndtest_clear_alerts();
    }
    void TearDown() override {
        if (info->img_ptr && info->img_ptr->icon) zo_unload_image();
        EXPECT_EQ(ndtest_pending(), 0);
        MainWindow::TearDown();
    }
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    static std::string format(int n, const char* a, const char* b = "", const char* c = "") {
        char text[2048];
        std::snprintf(text, sizeof text, ui_msg(n), a, b, c);
        return text;
    }
    bool open_now() const { return info->img_ptr && info->img_ptr->icon; }

    TempDir dir;
    ZO_INFO* info = nullptr;
    std::string path;
};

TEST_F(FileCommands, DeleteAsksOnceAndOnlyYesDeletes) {
    const std::string nuvelle = io_analysis_product(AP_NUVELLE);
    struct Case {
        const char* what;
        bool others; // another program's analysis lies beside the image
        int answer;
    } cases[] = {
        {"alone, No", false, MH_NO},
        {"with another program's analysis, No", true, MH_NO},
        {"with another program's analysis, Yes", true, MH_YES},
        {"alone, Yes", false, MH_YES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!open_now()) {
            write_image(dir, "gel", 40, 30);
            std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
            std::snprintf(info->img_name, sizeof info->img_name, "gel.tvx");
            zo_load_image(win);
            ASSERT_TRUE(open_now());
        }
        write_file(dir.file("gel.cmt"), "comments");
        write_file(dir.file("gel.zo"), "analysis");
        if (c.others) write_file(dir.file("gel.rq"), "theirs");
        const std::set<std::string> before = files();
        ndtest_clear_alerts();
        ndtest_answer_alert(c.answer);
        ndtest_menu(win, ZO_CMD_DELETE_IMAGE);
        ASSERT_EQ(ndtest_alerts().size(), 1u);
        EXPECT_EQ(ndtest_alerts()[0].text,
                  c.others ? format(UI_MSG_DELETE_OTHERS, "gel.tvx", "gel.tvx", nuvelle.c_str())
                           : format(UI_MSG_DELETE_IMAGE, "gel.tvx"));
        if (c.answer == MH_NO) {
            EXPECT_EQ(files(), before);
            EXPECT_TRUE(open_now());
            EXPECT_EQ(std::string(info->img_path), path);
        } else {
            EXPECT_EQ(files(), std::set<std::string>{}) << "every file of the image goes";
            EXPECT_FALSE(open_now());
        }
    }
}

TEST_F(FileCommands, ADeleteThatCannotRemoveTheImageSaysWhichFileAndKeepsEveryFile) {
    ReadOnlyFolder folder;
    if (!folder.ok()) GTEST_SKIP() << folder.why();
    zo_unload_image();
    const std::string image = write_image_in(folder.path(), "gel", 40, 30);
    write_file(folder.file("gel.cmt"), "comments");
    write_file(folder.file("gel.zo"), "analysis");
    std::snprintf(info->img_path, sizeof info->img_path, "%s", image.c_str());
    std::snprintf(info->img_name, sizeof info->img_name, "gel.tvx");
    zo_load_image(win);
    ASSERT_TRUE(open_now());
    std::set<std::string> before;
    for (const auto& e : std::filesystem::directory_iterator(folder.path()))
        before.insert(e.path().filename().string());
    ASSERT_TRUE(folder.seal());
    ndtest_clear_alerts();
    ndtest_answer_alert(MH_YES);
    ndtest_answer_alert(MH_OK);
    ndtest_menu(win, ZO_CMD_DELETE_IMAGE);
    ASSERT_EQ(ndtest_alerts().size(), 2u);
    EXPECT_EQ(ndtest_alerts()[1].kind, MH_ALERT_ERROR);
    EXPECT_EQ(ndtest_alerts()[1].text, format(UI_MSG_NOT_DELETED, image.c_str()));
    std::set<std::string> after;
    for (const auto& e : std::filesystem::directory_iterator(folder.path()))
        after.insert(e.path().filename().string());
    EXPECT_EQ(after, before) << "the image and every file of it are kept";
    EXPECT_EQ(read_file(folder.file("gel.zo")), "analysis");
}

TEST_F(FileCommands, SaveWritesOnlyAChangedImageAndClearsTheFlagsOnlyWhenWritten) {
    const std::string tvi = read_file(dir.file("gel.tvi"));
    // nothing changed: nothing written, nothing shown
    ndtest_menu(win, ZO_CMD_SAVE);
    EXPECT_FALSE(std::filesystem::exists(dir.file("gel.zo")));
    EXPECT_EQ(read_file(dir.file("gel.tvi")), tvi);
    EXPECT_TRUE(ndtest_alerts().empty());
    // a write that fails keeps the image marked changed
    std::filesystem::create_directory(dir.file("gel.zo"));
    info->img_edited = 1;
    ndtest_answer_alert(MH_OK);
    ndtest_menu(win, ZO_CMD_SAVE);
    EXPECT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(info->img_edited, 1);
    // written: the flags are cleared
    std::filesystem::remove(dir.file("gel.zo"));
    info->img_ptr->cm_changed = 1;
    ndtest_clear_alerts();
    ndtest_menu(win, ZO_CMD_SAVE);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("gel.zo")));
    EXPECT_EQ(info->img_edited, 0);
    EXPECT_EQ(info->img_ptr->cm_changed, 0);
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST_F(FileCommands, AFailedSaveShowsOneAlertNamingWhatWasNotWritten) {
    auto told = [](const std::string& files) {
        char text[4096];
        std::snprintf(text, sizeof text, zo_msg(ZO_MSG_SAVE_NOT_WRITTEN), files.c_str());
        return std::string(text);
    };
    // a folder where the analysis file goes: that file alone
    std::filesystem::create_directory(dir.file("gel.zo"));
    info->img_edited = 1;
    ndtest_answer_alert(MH_OK);
    ndtest_menu(win, ZO_CMD_SAVE);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].kind, MH_ALERT_ERROR);
    EXPECT_EQ(ndtest_alerts()[0].text, told(dir.file("gel.zo")));
    // a full disk: the analysis file and the image-information file, in
    // the one alert; nothing of either is lost
    zo_unload_image();
    FullDisk disk(Disk::SEAM);
    const std::string image =
        write_image_in(disk.path().substr(0, disk.path().size() - 1), "gel", 40, 30);
    const std::string tvi = read_file(disk.file("gel.tvi"));
    std::snprintf(info->img_path, sizeof info->img_path, "%s", image.c_str());
    zo_load_image(win);
    ASSERT_TRUE(open_now());
    info->img_edited = 1;
    disk.fill();
    ndtest_clear_alerts();
    ndtest_answer_alert(MH_OK);
    ndtest_menu(win, ZO_CMD_SAVE);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, told(disk.file("gel.zo") + "\n" + disk.file("gel.tvi")));
    EXPECT_EQ(info->img_edited, 1);
    EXPECT_EQ(read_file(disk.file("gel.tvi")), tvi);
    EXPECT_FALSE(std::filesystem::exists(disk.file("gel.zo")));
    zo_unload_image();
}

TEST_F(FileCommands, ADamagedImageInformationFileIsNeverSavedOverWithZeros) {
    // gel.tvi with its lookup, the lookup cut short, opened again
    zo_unload_image();
    IMG_INFO ii{};
    ii.width = 40;
    ii.height = 30;
    ii.bytes = 1;
    ii.x_resolution = ii.y_resolution = 85;
    ii.x_scale = ii.y_scale = -3;
    int32_t dig[2] = {0, 255};
    double od[2] = {0.0, 3.0};
    IMGINTINFO lookup{};
    lookup.interp_type = 1;
    lookup.version = 1;
    lookup.wedge_count = 2;
    lookup.dig_values = dig;
    lookup.wedge_values = od;
    ANALYSIS_ITEM head{AT_IMG_INFO, &ii, nullptr}, look{AT_IMG_LOOKUP, &lookup, nullptr};
    ANALYSIS_ITEM* list[] = {&head, &look};
    ASSERT_EQ(io_write_inf(path.c_str(), list, 2), 0);
    const std::string tvi = dir.file("gel.tvi");
    std::string damaged = read_file(tvi);
    damaged.resize(damaged.size() - 8);
    write_file(tvi, damaged);
    ndtest_answer_files({path});
    ndtest_answer_alert(MH_OK); // the container's: the file is damaged
    ndtest_menu(win, ZO_CMD_OPEN);
    ASSERT_TRUE(open_now());
    auto told = [](int n, const std::string& what) {
        char text[2048];
        std::snprintf(text, sizeof text, zo_msg(n), what.c_str());
        return std::string(text);
    };
    // a changed analysis is saved; the image information is not
    info->img_edited = 1;
    ndtest_clear_alerts();
    ndtest_answer_alert(MH_OK);
    ndtest_menu(win, ZO_CMD_SAVE);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, told(ZO_MSG_INFO_NOT_SAVED, tvi));
    EXPECT_EQ(read_file(tvi), damaged);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("gel.zo")));
    EXPECT_EQ(info->img_edited, 0);
    // a resolution the user gives is saved, the damaged file kept aside
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_type(ndres_child(w, 0), "300");
        ndtest_type(ndres_child(w, 1), "300");
        ndtest_press_child(w, 2);
    });
    ndtest_menu(win, ZO_CMD_RESOLUTION);
    ndtest_clear_alerts();
    ndtest_answer_alert(MH_OK);
    ndtest_menu(win, ZO_CMD_SAVE);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, told(ZO_MSG_INFO_KEPT, tvi + ".unreadable"));
    EXPECT_EQ(read_file(tvi + ".unreadable"), damaged);
    ANALYSIS_ITEM** got = nullptr;
    int n = io_read_inf(path.c_str(), &got);
    ASSERT_GE(n, 1);
    ASSERT_EQ(got[0]->analysis_type, AT_IMG_INFO);
    EXPECT_EQ(((IMG_INFO*)got[0]->analysis_ptr)->x_resolution, 84666);
    io_free_item_list(got, n);
}

TEST_F(FileCommands, SaveAsOpensTheCopyAndExportKeepsTheOpenImage) {
    const std::string original = read_file(path);
    ndtest_answer_files({dir.file("copy.tvx")});
    ndtest_menu(win, ZO_CMD_SAVE_AS);
    ASSERT_TRUE(open_now());
    EXPECT_EQ(std::string(info->img_path), dir.file("copy.tvx"));
    EXPECT_EQ(read_file(dir.file("copy.tvx")), original);
    EXPECT_EQ(read_file(path), original);
    // an export cancelled in its dialog writes nothing and keeps the copy open
    const std::set<std::string> before = files();
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 3); });
    ndtest_menu(win, ZO_CMD_EXPORT_IMAGE);
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(open_now());
    EXPECT_EQ(std::string(info->img_path), dir.file("copy.tvx"));
    EXPECT_TRUE(ndtest_alerts().empty());
}

} // namespace
