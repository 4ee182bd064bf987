// Opening and unloading the current image in a window laid out like the
// main window: the lock file made and removed; an image another run holds
// opened on Yes without a lock of this run (also when the load then fails)
// and not opened on No; unreadable images and locks that cannot be made;
// the fitted zoom (1 for strips); the analyses and the comment coming back,
// and a damaged analysis file kept aside by the next save; the Open
// sequence with its save question, its required ".tvi" and the "-image"
// path.

#include "core/mh_alert.h"
#include "core/ui_msg.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "display/ui/zo_dib.h"
#include "display/ui_illus.h"
#include "imagefiles/info/zo_store.h"
#include "imagefiles/io_pair.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_svc.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "platform/win/win_file.h"
#include "tests/mainwin/ui/image_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

bool exists(const std::string& p) {
    return std::filesystem::exists(p);
}

class ImageOpen : public RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        // the program's resources with the test window added
        std::string res = read_file(TARVEX_SOURCE_DIR "/resources/zo.dat");
        std::string win = read_file(TARVEX_TEST_DATA "/main_fixture.dat");
        size_t a = win.find("<module"), b = win.rfind("</module>") + 9;
        res.insert(res.rfind("</resources>"), win.substr(a, b - a) + "\n");
        write_file(res_dir.file("zo.dat"), res);
        ASSERT_TRUE(ndres_open("zo", res_dir.file("zo.dat").c_str()));
        window = ndvgm_load_window("tst", "tst_win");
        ASSERT_NE(window, nullptr);
        zo_dib_attach(window, 2, ndtkit_sarea_default);
        WIN_Init(window);
        ndvgm_window_show(window);
        ndvgm_flush();
        area = ndres_child(window, 2);
    }
    void TearDown() override {
        if (info->img_ptr && info->img_ptr->icon) zo_unload_image();
        ndvgm_window_destroy(window);
    }
    // image: gel12 of 300 x 200 in the folder, named in the record.
    std::string image(bool without_info = false) {
        std::string p = write_image(dir, "gel12", 300, 200, without_info);
        std::snprintf(info->img_path, sizeof info->img_path, "%s", p.c_str());
        std::snprintf(info->img_name, sizeof info->img_name, "gel12.tvx");
        return p;
    }
    bool loaded() const { return info->img_ptr && info->img_ptr->icon; }

    TempDir res_dir;
    ND_WIDGET window = nullptr, area = nullptr;
};

TEST_F(ImageOpen, LoadingLocksAndUnloadingUnlocks) {
    image();
    zo_load_image(window);
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_TRUE(exists(dir.file("gel12.lck")));
    IH_IMAGE* img = info->img_ptr;
    EXPECT_EQ(img->width, 300);
    EXPECT_EQ(img->file_width, 300);
    EXPECT_EQ(img->file_height, 200);
    EXPECT_STREQ(img->img_name, dir.file("gel12.tvx").c_str());
    EXPECT_NE(info->dib_info, nullptr);
    EXPECT_EQ(info->img_info->width, 300); // the ".tvi" was read
    EXPECT_EQ(info->busy, 0);
    // fitted to the view
    SAREA_SCROLL rec;
    ndtkit_sarea_get_scroll(area, &rec);
    EXPECT_EQ(img->new_zoom, zo_fit_zoom(300, 200, rec.view.w, rec.view.h));
    EXPECT_EQ(img->zoom, img->new_zoom);
    EXPECT_EQ(rec.view.x, 0);
    // the status line was cleared again
    char status[256];
    ndtkit_widget_text(ndres_child(window, 3), status, sizeof status);
    EXPECT_STREQ(status, "");

    zo_unload_image();
    EXPECT_FALSE(loaded());
    EXPECT_FALSE(exists(dir.file("gel12.lck")));
    EXPECT_EQ(info->img_path[0], 0);
    EXPECT_EQ(info->dib_info, nullptr);
    ASSERT_NE(info->img_ptr, nullptr); // a fresh record
    EXPECT_EQ(info->img_ptr->memory_image, nullptr);
    EXPECT_TRUE(exists(dir.file("gel12.tvx")));
}

TEST_F(ImageOpen, ALockedImageIsOpenedOnlyOnYesAndItsLockIsLeftAlone) {
    image();
    write_file(dir.file("gel12.lck"), "held by another run");
    // No: nothing is opened
    ndtest_answer_alert(MH_NO);
    zo_load_image(window);
    EXPECT_FALSE(loaded());
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].kind, MH_ALERT_YES_NO);
    EXPECT_EQ(ndtest_alerts()[0].text, text_of("zo_msg", ZO_MSG_LOCKED));
    EXPECT_EQ(info->busy, 0);
    // Yes: opened, and the other run's lock stays when it is unloaded
    ndtest_answer_alert(MH_YES);
    zo_load_image(window);
    ASSERT_TRUE(loaded());
    zo_unload_image();
    EXPECT_EQ(read_file(dir.file("gel12.lck")), "held by another run");
    // Yes, then the image cannot be read: the lock still stays
    write_file(dir.file("gel12.tvx"), "not an image");
    std::snprintf(info->img_path, sizeof info->img_path, "%s", dir.file("gel12.tvx").c_str());
    ndtest_answer_alert(MH_YES);
    ndtest_answer_alert(MH_OK);
    zo_load_image(window);
    EXPECT_FALSE(loaded());
    EXPECT_EQ(read_file(dir.file("gel12.lck")), "held by another run");
    EXPECT_EQ(ndtest_pending(), 0);
}

TEST_F(ImageOpen, AnUnreadableImageLoadsNothingAndDropsItsLock) {
    image();
    write_file(dir.file("gel12.tvx"), "II garbage");
    ndtest_answer_alert(MH_OK);
    zo_load_image(window);
    EXPECT_FALSE(loaded());
    EXPECT_EQ(info->img_ptr->memory_image, nullptr);
    EXPECT_FALSE(exists(dir.file("gel12.lck")));
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text,
              text_of("zo_msg", ZO_MSG_CANNOT_READ, dir.file("gel12.tvx").c_str()));
    // a lock that cannot be made: told, nothing loaded
    std::snprintf(info->img_path, sizeof info->img_path, "%s", dir.file("none/gel12.tvx").c_str());
    ndtest_answer_alert(MH_OK);
    zo_load_image(window);
    EXPECT_FALSE(loaded());
    EXPECT_EQ(ndtest_alerts().back().text, text_of("zo_msg", ZO_MSG_NO_LOCK));
    EXPECT_EQ(info->busy, 0);
}

TEST_F(ImageOpen, AnImageWhoseChangeCannotBeSettledIsNotOpenedAndSaysWhatIsLeft) {
    // a change of gel12 that was cut short, whose mark another process
    // holds for longer than the opening waits: the image is not read as
    // if it were whole; the alert names it and the mark left beside it
    image();
    write_file(dir.file("gel12.tvr"), "a change cut short");
    const int hold = win_hold_file(dir.file("gel12.tvr").c_str(), 0);
    ASSERT_GE(hold, 0);
    const long long wait = io_pair_set_wait_ms(0);
    ndtest_answer_alert(MH_OK);
    zo_load_image(window);
    io_pair_set_wait_ms(wait);
    win_hold_release(hold);
    EXPECT_FALSE(loaded());
    EXPECT_FALSE(exists(dir.file("gel12.lck")));
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    const std::string text = ndtest_alerts()[0].text;
    EXPECT_EQ(text.find("\"" + dir.file("gel12.tvx") + "\" was not opened"), 0u) << text;
    EXPECT_NE(text.find("Left beside it: " + dir.file("gel12.tvr") + "\n"), std::string::npos)
        << text;
    // let go, it is settled (no mark at all: removed) and the image opens
    zo_load_image(window);
    EXPECT_TRUE(loaded());
    EXPECT_FALSE(exists(dir.file("gel12.tvr")));
}

TEST_F(ImageOpen, AChangeWhoseFilesCanNoLongerBeToldIsSaidSoAtEveryOpening) {
    // the mark of a change cut short none of whose files is as it records
    // them, and whose names do not tell either (here an older Tarvex's,
    // which recorded no size or time of its files, in a folder copied
    // since): no opening settles it. The alert says what is known, names
    // the mark and where the README shows how to put the image right; the
    // mark stays, and the next opening says the same
    image();
    const std::string mark = dir.file("gel12.tvr");
    write_file(mark, "tarvex pair replace 1\ntarget gel12.tvx\nstate renaming\n"
                     "image 1:1 tvw12345.tmp\nheader 1:2 tvw12345.tvi\n"
                     "kept 1:3 tvw12345.tvk\nend\n");
    const std::string said =
        "\"" + dir.file("gel12.tvx") +
        "\" was not opened: a change to it was cut short, and Tarvex can no longer tell the "
        "files the change wrote.\nLeft beside it, with every file it names: " +
        mark +
        "\nPut the image right by hand (see the README section \"Sticks, shares and copied "
        "folders\"), or from a backup, then delete that file.";
    for (int opening = 0; opening < 2; opening++) {
        ndtest_answer_alert(MH_OK);
        zo_load_image(window);
        EXPECT_FALSE(loaded());
        ASSERT_EQ(ndtest_alerts().size(), (size_t)opening + 1);
        EXPECT_EQ(ndtest_alerts().back().text, said);
        EXPECT_TRUE(exists(mark));
    }
}

TEST_F(ImageOpen, TheImageBlocksAreFreedWithEverythingTheyHold) {
    image();
    zo_load_image(window);
    ASSERT_TRUE(loaded());
    ASSERT_NE(info->dib_info, nullptr);
    IH_IMAGE* img = info->img_ptr;
    CM_OBJ* text = ui_illus_pub_obj_create(img, COMM_TEXT, 0, 1, 5, 5);
    ASSERT_NE(text, nullptr);
    ui_illus_pub_obj_create(img, COMM_BOX, 1, 2, 5, 5);
    zo_set_comments("to be freed", 0);
    // the blocks alone, as an unload frees them (LeakSanitizer sees the rest)
    zo_misc_destroy(info);
    EXPECT_EQ(info->img_ptr, nullptr);
    EXPECT_EQ(info->img_int_info, nullptr);
    EXPECT_EQ(info->img_info, nullptr);
    EXPECT_EQ(info->img_comments, nullptr);
    EXPECT_EQ(info->dib_info, nullptr);
    EXPECT_EQ(info->dib_bits, nullptr);
    EXPECT_EQ(info->dib_palette, nullptr);
    zo_misc_destroy(info); // twice is harmless
    ASSERT_EQ(zo_info_init(info), 1);
    // the lock this run made goes with the next unload
    zo_unload_image();
    EXPECT_FALSE(exists(dir.file("gel12.lck")));
}

TEST_F(ImageOpen, StripsAreShownAtZoomOne) {
    image();
    g_bElisa = 1;
    zo_load_image(window);
    g_bElisa = 0;
    ASSERT_TRUE(loaded());
    EXPECT_EQ(info->img_ptr->new_zoom, 1);
    EXPECT_FALSE(zo_dib_refit_pending());
}

TEST_F(ImageOpen, TheAnalysesComeBackWithTheImage) {
    image();
    zo_load_image(window);
    ASSERT_TRUE(loaded());
    zo_set_comments("Gel 12, second run.", 1);
    info->analysis_mode = ZO_BLOTS;
    ASSERT_EQ(zo_prepare_and_write("Save", info->img_path, info->img_ptr, info, nullptr), 0);
    info->img_edited = 0;
    std::string path = info->img_path;
    zo_unload_image();
    EXPECT_EQ(info->img_comments, nullptr);
    info->analysis_mode = ZO_BANDS;
    std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
    zo_load_image(window);
    ASSERT_TRUE(loaded());
    EXPECT_STREQ(info->img_comments, "Gel 12, second run.");
    EXPECT_EQ(info->img_edited, 0);
    EXPECT_EQ(info->analysis_mode, ZO_BLOTS);
}

TEST_F(ImageOpen, ADamagedAnalysisIsKeptAsideByTheNextSave) {
    image();
    zo_load_image(window);
    ASSERT_TRUE(loaded());
    zo_set_comments("Gel 12, first run.", 1);
    ASSERT_EQ(zo_prepare_and_write("Save", info->img_path, info->img_ptr, info, nullptr), 0);
    info->img_edited = 0;
    std::string path = info->img_path, zo = dir.file("gel12.zo");
    zo_unload_image();
    // the image-state block, the file's only one, says a type nobody reads
    std::string bytes = read_file(zo);
    bytes[28] = 42;
    write_file(zo, bytes);

    // opened: the analysis is refused whole, the image comes without it
    std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
    ndtest_answer_alert(MH_OK);
    zo_load_image(window);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(alert_texts(),
              (std::vector<std::string>{text_of("ui_msg", UI_MSG_BAD_ANALYSIS, zo.c_str())}));
    EXPECT_EQ(info->img_comments, nullptr);
    // saved before the next image: the old file goes aside, and the user hears where
    ndtest_clear_alerts();
    zo_set_comments("Gel 12, second run.", 1);
    ndtest_answer_alert(MH_YES);
    ndtest_answer_alert(MH_OK);
    EXPECT_EQ(zo_save_ok_to_continue("Open"), 1);
    std::string aside = zo + ".unreadable\n" + dir.file("gel12.cmt") + ".unreadable";
    EXPECT_EQ(alert_texts().back(), text_of("zo_msg", ZO_MSG_KEPT_UNREADABLE, aside.c_str()));
    EXPECT_EQ(read_file(zo + ".unreadable"), bytes);
    EXPECT_EQ(read_file(dir.file("gel12.cmt.unreadable")), "Gel 12, first run.");
    zo_unload_image();
    std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
    zo_load_image(window);
    ASSERT_TRUE(loaded());
    EXPECT_STREQ(info->img_comments, "Gel 12, second run.");
    EXPECT_EQ(ndtest_pending(), 0);
}

TEST_F(ImageOpen, TheOpenSequence) {
    // nothing open: the chosen image opens
    image();
    info->img_path[0] = 0;
    ndtest_answer_files({dir.file("gel12.tvx")});
    EXPECT_EQ(zo_open_image(window), ZO_OPEN_DONE);
    EXPECT_TRUE(loaded());
    EXPECT_STREQ(info->img_name, "gel12.tvx");
    EXPECT_EQ(std::string(info->loc_images), dir.path() + "/");
    EXPECT_EQ(ndtest_pickers().back().title, "Select an existing image...");
    // a changed image and Cancel: it stays, nothing is chosen
    info->img_edited = 1;
    ndtest_answer_alert(MH_CANCEL);
    EXPECT_EQ(zo_open_image(window), ZO_OPEN_KEPT);
    EXPECT_TRUE(loaded());
    EXPECT_EQ(info->img_edited, 1);
    // No, then a picker cancelled: the image stays
    ndtest_answer_alert(MH_NO);
    ndtest_answer_files({});
    EXPECT_EQ(zo_open_image(window), ZO_OPEN_NONE);
    EXPECT_TRUE(loaded());
    EXPECT_EQ(std::string(info->img_path), dir.file("gel12.tvx"));
    // another image: the first is unloaded (its lock removed), the second opens
    write_image(dir, "gel13", 40, 30);
    info->img_edited = 0;
    ndtest_answer_files({dir.file("gel13.tvx")});
    EXPECT_EQ(zo_open_image(window), ZO_OPEN_DONE);
    EXPECT_FALSE(exists(dir.file("gel12.lck")));
    EXPECT_TRUE(exists(dir.file("gel13.lck")));
    EXPECT_EQ(info->img_ptr->width, 40);
    // an image without its ".tvi": told, and nothing is open
    write_image(dir, "gel14", 40, 30, true);
    ndtest_answer_files({dir.file("gel14.tvx")});
    ndtest_answer_alert(MH_OK);
    EXPECT_EQ(zo_open_image(window), ZO_OPEN_NO_INFO);
    EXPECT_FALSE(loaded());
    EXPECT_FALSE(exists(dir.file("gel13.lck")));
    EXPECT_EQ(ndtest_alerts().back().text,
              text_of("ui_msg", UI_MSG_NO_INFO_FILE, dir.file("gel14.tvi").c_str()));
    EXPECT_EQ(info->img_path[0], 0);
    // the "-image" path is taken without a picker, once
    std::snprintf(g_cAutoImage, sizeof g_cAutoImage, "%s", dir.file("gel13.tvx").c_str());
    EXPECT_EQ(zo_open_image(window), ZO_OPEN_DONE);
    EXPECT_EQ(g_cAutoImage[0], 0);
    EXPECT_EQ(info->img_ptr->width, 40);
    EXPECT_EQ(ndtest_pending(), 0);
}

} // namespace
