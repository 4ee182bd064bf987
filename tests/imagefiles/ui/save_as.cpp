// Save As and Export on an image loaded in a window, driven through the
// toolkit's test driver: the loaded image is never a destination, nor an
// image another run holds; the questions name what a replacement deletes; the original's files stay
// as last saved while the copy takes the unsaved analyses; onto an existing image the copy leaves
// nothing of the old one, and a failure leaves the old one whole; an export replaces the chosen
// file only by a whole new one, and every path leaves no temporary file.

#include "core/info/zo_init.h"
#include "core/io_del.h"
#include "core/io_temp.h"
#include "core/mh_alert.h"
#include "core/ui_msg.h"
#include "core/zo_msg.h"
#include "display/ui/zo_dib.h"
#include "imagefiles/info/zo_store.h"
#include "imagefiles/io_pair.h"
#include "imagefiles/ui/save_as.h"
#include "mainwin/ui/zo_image.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "platform/win/win_file.h"
#include "tests/imagefiles/import_util.h"
#include "tests/mainwin/ui/image_fixture.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

// the renames that fail: those onto a name ending with s_fail_suffix
std::string s_fail_suffix;
int failing_rename(const char* from, const char* to) {
    std::string t = to;
    if (t.size() >= s_fail_suffix.size() &&
        t.compare(t.size() - s_fail_suffix.size(), s_fail_suffix.size(), s_fail_suffix) == 0) {
        errno = EACCES;
        return -1;
    }
    return std::rename(from, to);
}

class SaveAs : public RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        std::string res = read_file(TARVEX_SOURCE_DIR "/resources/zo.dat");
        std::string win = read_file(TARVEX_SOURCE_DIR "/tests/mainwin/data/main_fixture.dat");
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
        io_set_temp_dir((temp.path() + "/").c_str());
    }
    void TearDown() override {
        win_set_rename(nullptr);
        if (info->img_ptr && info->img_ptr->icon) zo_unload_image();
        ndvgm_window_destroy(window);
    }
    // load: gel12 (300 x 200) loaded with a saved analysis, then changed
    // and not saved again
    void load() {
        original = write_image(dir, "gel12", 300, 200);
        std::snprintf(info->img_path, sizeof info->img_path, "%s", original.c_str());
        std::snprintf(info->img_name, sizeof info->img_name, "gel12.tvx");
        zo_load_image(window);
        ASSERT_TRUE(loaded());
        zo_set_comments("Saved comment.", 1);
        ASSERT_EQ(zo_prepare_and_write("Save", info->img_path, info->img_ptr, info, nullptr), 0);
        info->img_edited = 0;
        zo_set_comments("Unsaved comment.", 1);
        info->analysis_mode = ZO_BLOTS;
        ndtest_clear_alerts();
    }
    bool loaded() const { return info->img_ptr && info->img_ptr->icon; }
    // contents: every file of folder with its bytes
    static std::map<std::string, std::string> contents(const std::string& folder) {
        std::map<std::string, std::string> m;
        for (const auto& e : fs::directory_iterator(folder))
            m[e.path().filename().string()] = read_file(e.path().string());
        return m;
    }
    // reload: the image at path opened afresh
    void reload(const std::string& path) {
        if (loaded()) zo_unload_image();
        std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
        zo_load_image(window);
        ASSERT_TRUE(loaded());
    }
    std::string text(const char* module, int n, const std::string& a = "",
                     const std::string& b = "") {
        return text_of(module, n, a.c_str(), b.c_str());
    }

    TempDir res_dir, temp;
    ND_WIDGET window = nullptr;
    std::string original;
};

TEST_F(SaveAs, TheLoadedImageIsNeverTheDestination) {
    load();
    fs::create_symlink(original, dir.file("link.tvx"));
    auto before = contents(dir.path());
    for (const char* chosen : {"GEL12.tvx", "Gel12.TVX", "gel12.tif", "link.tvx"}) {
        SCOPED_TRACE(chosen);
        ndtest_clear_alerts();
        ndtest_answer_files({dir.file(chosen)});
        ndtest_answer_alert(MH_OK);
        EXPECT_EQ(zo_save_as_activate(SAVE_AS_NATIVE), 0);
        EXPECT_EQ(alert_texts(), std::vector<std::string>{text("ui_msg", UI_MSG_SAVE_AS_ITSELF)});
        EXPECT_EQ(contents(dir.path()), before);
        EXPECT_TRUE(loaded());
        EXPECT_STREQ(info->img_path, original.c_str());
    }
    // the picker proposes the image's own name in its folder
    const NdShownPicker& p = ndtest_pickers().back();
    EXPECT_EQ(p.title, "Save As Tarvex...");
    EXPECT_EQ(p.name, "gel12.tvx");
    EXPECT_EQ(fs::path(p.folder), fs::path(dir.path() + "/"));
}

TEST_F(SaveAs, ReplacingAnImageAsksFirst) {
    load();
    struct {
        const char* what;
        std::vector<std::string> exts; // the existing image's files
        bool names_others;
    } cases[] = {
        {"an image of this program", {".tvx", ".tvi", ".zo", ".cmt"}, false},
        {"analysed by another program", {".tvx", ".tvi", ".rq"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : c.exts)
            write_file(dir.file("old" + e), "old" + e);
        auto before = contents(dir.path());
        ndtest_clear_alerts();
        ndtest_answer_files({dir.file("old.tvx")});
        ndtest_answer_alert(MH_NO);
        EXPECT_EQ(zo_save_as_activate(SAVE_AS_NATIVE), 0);
        std::string dest = dir.file("old.tvx");
        EXPECT_EQ(alert_texts(), std::vector<std::string>{
                                     c.names_others ? text("ui_msg", UI_MSG_REPLACE_WITH_OTHERS,
                                                           dest, "Tarvex Nuvelle\n")
                                                    : text("ui_msg", UI_MSG_REPLACE_FILE, dest)});
        EXPECT_EQ(contents(dir.path()), before);
        EXPECT_TRUE(loaded());
        for (const auto& e : c.exts)
            fs::remove(dir.file("old" + e));
    }
    EXPECT_EQ(ndtest_pending(), 0);
}

TEST_F(SaveAs, TheCopyTakesTheUnsavedAnalyses) {
    load();
    auto before = contents(dir.path());
    before.erase("gel12.lck"); // this run's lock goes with the unload
    ndtest_answer_files({dir.file("copy")});
    ASSERT_EQ(zo_save_as_activate(SAVE_AS_NATIVE), 1);
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_STREQ(info->img_path, dir.file("copy.tvx").c_str());
    EXPECT_STREQ(info->img_name, "copy.tvx");
    EXPECT_FALSE(loaded());
    auto after = contents(dir.path());
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(after[name], bytes) << name;
    EXPECT_EQ(after["copy.tvx"], before["gel12.tvx"]);
    EXPECT_EQ(after.size(), before.size() + 4) << "copy.tvx, .tvi, .zo, .cmt and nothing else";
    EXPECT_TRUE(contents(temp.path()).empty());
    reload(dir.file("copy.tvx"));
    EXPECT_STREQ(info->img_comments, "Unsaved comment.");
    EXPECT_EQ(info->analysis_mode, ZO_BLOTS);
    // the original as last saved
    reload(original);
    EXPECT_STREQ(info->img_comments, "Saved comment.");
    EXPECT_EQ(info->analysis_mode, ZO_BANDS);
}

TEST_F(SaveAs, OntoAnExistingImageNothingOfItStays) {
    load();
    write_image(dir, "old", 7, 5, false, [](int, int) { return (uint8_t)9; });
    for (const char* e : {".zo", ".cmt", ".rq"})
        write_file(dir.file(std::string("old") + e), std::string("old") + e);
    ndtest_answer_files({dir.file("old.tvx")});
    ndtest_answer_alert(MH_YES);
    ASSERT_EQ(zo_save_as_activate(SAVE_AS_NATIVE), 1);
    auto after = contents(dir.path());
    std::set<std::string> olds;
    for (const auto& [name, bytes] : after)
        if (name.rfind("old", 0) == 0) olds.insert(name);
    EXPECT_EQ(olds, (std::set<std::string>{"old.tvx", "old.tvi", "old.zo", "old.cmt"}));
    EXPECT_EQ(after["old.tvx"], after["gel12.tvx"]);
    IMG_INFO ii{};
    ASSERT_TRUE(read_info(dir.file("old.tvx"), &ii));
    EXPECT_EQ(ii.width, 300);
    EXPECT_EQ(ii.height, 200);
    EXPECT_EQ(ii.x_resolution, 85);
    EXPECT_TRUE(read_tvi(dir.file("old.tvx")).has_lookup);
    reload(dir.file("old.tvx"));
    EXPECT_STREQ(info->img_comments, "Unsaved comment.");
    EXPECT_EQ(info->analysis_mode, ZO_BLOTS);
}

TEST_F(SaveAs, AnImageAnotherRunHoldsIsRefusedWithoutAQuestion) {
    // that run would save its analysis beside our pixels: the name is
    // refused, both images' files stay byte for byte
    load();
    write_image(dir, "old", 7, 5, false, [](int, int) { return (uint8_t)9; });
    for (const char* e : {".zo", ".cmt", ".lck"})
        write_file(dir.file(std::string("old") + e), std::string("other run's ") + e);
    auto before = contents(dir.path());
    const std::string dest = dir.file("old.tvx");
    ndtest_answer_files({dest});
    ndtest_answer_alert(MH_OK);
    EXPECT_EQ(zo_save_as_activate(SAVE_AS_NATIVE), 0);
    EXPECT_EQ(alert_texts(), std::vector<std::string>{text("zo_msg", ZO_MSG_IMAGE_HELD, dest)});
    EXPECT_EQ(contents(dir.path()), before);
    EXPECT_TRUE(contents(temp.path()).empty());
    EXPECT_TRUE(loaded());
    EXPECT_STREQ(info->img_path, original.c_str());
    EXPECT_STREQ(info->img_comments, "Unsaved comment.");
}

// A destination another Tarvex is changing (its mark held, here by this
// test, longer than the replace waits) is not written, and the alert says
// why and names the mark: the disk is not the cause. Its files stay.
TEST_F(SaveAs, AnImageAnotherTarvexIsChangingIsNotWrittenAndTheAlertSaysWhy) {
    load();
    write_image(dir, "old", 7, 5, false, [](int, int) { return (uint8_t)9; });
    const std::string dest = dir.file("old.tvx"), mark = dir.file("old.tvr");
    write_file(mark, "a change going on");
    const int hold = win_hold_file(mark.c_str(), 0);
    ASSERT_GE(hold, 0);
    auto before = contents(dir.path());
    const long long wait = io_pair_set_wait_ms(0);
    ndtest_answer_files({dest});
    ndtest_answer_alert(MH_YES);
    ndtest_answer_alert(MH_OK);
    EXPECT_EQ(zo_save_as_activate(SAVE_AS_NATIVE), 0);
    io_pair_set_wait_ms(wait);
    win_hold_release(hold);
    EXPECT_EQ(alert_texts(),
              (std::vector<std::string>{
                  text("ui_msg", UI_MSG_REPLACE_FILE, dest),
                  "\"" + dest +
                      "\" was not written: another Tarvex is changing it, or a change to it was "
                      "cut short and could not be finished or undone now.\nLeft beside it: " +
                      mark + "\nThe image there was not changed."}));
    EXPECT_EQ(contents(dir.path()), before);
    EXPECT_TRUE(loaded());
    EXPECT_STREQ(info->img_path, original.c_str());
}

// A destination whose change cut short can no longer be told (its mark
// records none of its files as they are, and their names do not tell: an
// older Tarvex's mark in a folder copied since) is not written, and the
// alert says so as the opening of that image does. Its files stay.
TEST_F(SaveAs, AnImageWhoseCutShortChangeCanNoLongerBeToldIsNotWritten) {
    load();
    write_image(dir, "old", 7, 5, false, [](int, int) { return (uint8_t)9; });
    const std::string dest = dir.file("old.tvx"), mark = dir.file("old.tvr");
    write_file(mark, "tarvex pair replace 1\ntarget old.tvx\nstate renaming\n"
                     "image 1:1 tvw12345.tmp\nheader 1:2 tvw12345.tvi\n"
                     "kept 1:3 tvw12345.tvk\nend\n");
    auto before = contents(dir.path());
    ndtest_answer_files({dest});
    ndtest_answer_alert(MH_YES);
    ndtest_answer_alert(MH_OK);
    EXPECT_EQ(zo_save_as_activate(SAVE_AS_NATIVE), 0);
    EXPECT_EQ(alert_texts(),
              (std::vector<std::string>{
                  text("ui_msg", UI_MSG_REPLACE_FILE, dest),
                  "\"" + dest +
                      "\" was not written: a change to it was cut short, and Tarvex can no "
                      "longer tell the files the change wrote.\nLeft beside it, with every file "
                      "it names: " +
                      mark +
                      "\nPut the image right by hand (see the README section \"Sticks, shares "
                      "and copied folders\"), or from a backup, then delete that file. The image "
                      "there was not changed."}));
    EXPECT_EQ(contents(dir.path()), before);
    EXPECT_TRUE(loaded());
    EXPECT_STREQ(info->img_path, original.c_str());
}

// A destination longer than an image path may be (256 characters) is
// refused with the pickers' message before anything is written: written
// whole and then opened under a cut name, it left the window empty with
// "cannot be read". An extension typed short ("x.t") that makes the image
// name too long is refused the same way, naming the image name.
TEST_F(SaveAs, ADestinationTooLongForAnImagePathIsRefusedBeforeAnythingIsWritten) {
    load();
    const struct {
        size_t length;    // of the path typed
        const char* name; // its last part
        size_t named;     // the length of the path the message names
    } cases[] = {{257, "plata.tvx", 257}, {300, "plata.tvx", 300}, {256, "plata.t", 258}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string typed = long_path(dir.path(), c.length, c.name);
        ASSERT_EQ(typed.size(), c.length);
        const std::string named = typed.substr(0, typed.rfind('.')) + ".tvx";
        ASSERT_EQ(named.size(), c.named);
        std::set<std::string> before;
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
            before.insert(e.path().string());
        ndtest_clear_alerts();
        ndtest_answer_files({typed});
        ndtest_answer_alert(MH_OK);
        EXPECT_EQ(zo_save_as_activate(SAVE_AS_NATIVE), 0);
        char said[1024];
        std::snprintf(said, sizeof said, zo_msg(ZO_MSG_NAME_TOO_LONG), named.c_str(), 256);
        EXPECT_EQ(alert_texts(), std::vector<std::string>{said});
        std::set<std::string> after;
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
            after.insert(e.path().string());
        EXPECT_EQ(after, before);
        EXPECT_TRUE(contents(temp.path()).empty());
        EXPECT_TRUE(loaded());
        EXPECT_STREQ(info->img_path, original.c_str());
        EXPECT_STREQ(info->img_comments, "Unsaved comment.");
        EXPECT_EQ(ndtest_pending(), 0);
    }
}

TEST_F(SaveAs, AFailedCopyLeavesTheExistingImageWhole) {
    // the header copy refused: nothing of the old image changes; the write
    // of the analyses into the copy refused: the loaded image keeps them
    load();
    write_image(dir, "old", 7, 5, false, [](int, int) { return (uint8_t)9; });
    for (const char* e : {".zo", ".cmt"})
        write_file(dir.file(std::string("old") + e), std::string("old") + e);
    std::string dest = dir.file("old.tvx");
    struct {
        const char* suffix;
        std::vector<std::string> alerts; // after the question
    } cases[] = {
        {".tvi", {dir.file("old.tvi") + ":\n" + text("ui_msg", UI_MSG_IMAGE_WRITE_FAILED)}},
        {".zo", {text("zo_msg", ZO_MSG_SAVE_NOT_WRITTEN, dir.file("old.zo"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        auto before = contents(dir.path());
        ndtest_clear_alerts();
        ndtest_answer_files({dest});
        ndtest_answer_alert(MH_YES);
        for (size_t i = 0; i < c.alerts.size(); i++)
            ndtest_answer_alert(MH_OK);
        s_fail_suffix = c.suffix;
        win_set_rename(failing_rename);
        int r = zo_save_as_activate(SAVE_AS_NATIVE);
        win_set_rename(nullptr);
        EXPECT_EQ(r, 0);
        std::vector<std::string> want = {text("ui_msg", UI_MSG_REPLACE_FILE, dest)};
        want.insert(want.end(), c.alerts.begin(), c.alerts.end());
        EXPECT_EQ(alert_texts(), want);
        if (std::string(c.suffix) == ".tvi")
            EXPECT_EQ(contents(dir.path()), before); // byte for byte, nothing beside
        else
            EXPECT_EQ(read_file(dest), before["gel12.tvx"]); // the copy is there
        // the loaded image stays, changed
        EXPECT_TRUE(loaded());
        EXPECT_STREQ(info->img_path, original.c_str());
        EXPECT_STREQ(info->img_name, "gel12.tvx");
        EXPECT_NE(info->img_edited, 0);
        EXPECT_STREQ(info->img_comments, "Unsaved comment.");
        for (const auto& [name, bytes] : contents(dir.path()))
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        EXPECT_TRUE(contents(temp.path()).empty());
    }
    EXPECT_EQ(ndtest_pending(), 0);
}

TEST_F(SaveAs, ACommentThatCannotBeCopiedLeavesTheExistingImageWhole) {
    // a full disk with room for the copy's pixels and header, not for its
    // comment: the copy is not put in place, so nothing of the image there
    // changes and nothing of the copy is left; the alert names the comment
    load();
    const std::string source_root = dir.file("gel12");
    FullDisk disk(Disk::SEAM, (long long)(read_file(source_root + ".tvx").size() +
                                          read_file(source_root + ".tvi").size() + 3));
    const std::string dest =
        write_image_in(disk.path(), "old", 7, 5, false, [](int, int) { return (uint8_t)9; });
    for (const char* e : {".zo", ".cmt"})
        write_file(disk.file(std::string("old") + e), std::string("old") + e);
    auto before = contents(disk.path());
    disk.fill();
    ndtest_answer_files({dest});
    ndtest_answer_alert(MH_YES);
    ndtest_answer_alert(MH_OK);
    EXPECT_EQ(zo_save_as_activate(SAVE_AS_NATIVE), 0);
    EXPECT_EQ(alert_texts(),
              (std::vector<std::string>{text("ui_msg", UI_MSG_REPLACE_FILE, dest),
                                        dest.substr(0, dest.size() - 4) + ".cmt:\n" +
                                            text("ui_msg", UI_MSG_IMAGE_WRITE_FAILED)}));
    EXPECT_EQ(contents(disk.path()), before);
    EXPECT_TRUE(loaded());
    EXPECT_STREQ(info->img_path, original.c_str());
}

// The copy and the image it replaces change places as one replace, whose
// mark can name at most io_pair_mark_room() comment and analysis files of
// the two: with a comment and every analysis kind on both sides Save As is
// refused before the question and before anything is written, with the
// count; with one fewer there it is made.
TEST_F(SaveAs, AReplaceWithMoreAnalysisFilesThanItsMarkCanNameIsRefused) {
    load();
    std::vector<std::string> exts = io_analysis_exts();
    exts.push_back(".cmt");
    for (const std::string& ext : exts)
        if (ext != ".zo" && ext != ".cmt") write_file(dir.file("gel12" + ext), "gel12" + ext);
    write_image(dir, "old", 7, 5, false, [](int, int) { return (uint8_t)9; });
    const std::string dest = dir.file("old.tvx");
    for (const bool all : {true, false}) {
        SCOPED_TRACE(all ? "every companion on both sides" : "one fewer there");
        for (const std::string& ext : exts)
            write_file(dir.file("old" + ext), "old" + ext);
        if (!all) fs::remove(dir.file("old.vy"));
        auto before = contents(dir.path());
        ndtest_clear_alerts();
        ndtest_answer_files({dest});
        ndtest_answer_alert(all ? MH_OK : MH_YES);
        const int r = zo_save_as_activate(SAVE_AS_NATIVE);
        ASSERT_EQ(alert_texts().size(), 1u);
        if (!all) {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(read_file(dest), before["gel12.tvx"]);
            EXPECT_EQ(read_file(dir.file("old.vy")), "gel12.vy");
            continue;
        }
        char said[2048];
        std::snprintf(said, sizeof said, ui_msg(UI_MSG_TOO_MANY_FILES), dest.c_str(), 16,
                      io_pair_mark_room());
        EXPECT_EQ(r, 0);
        EXPECT_EQ(alert_texts()[0], said);
        EXPECT_EQ(contents(dir.path()), before);
        EXPECT_TRUE(contents(temp.path()).empty());
        EXPECT_TRUE(loaded());
        EXPECT_STREQ(info->img_path, original.c_str());
    }
    EXPECT_EQ(ndtest_pending(), 0);
}

// A file of the loaded image that cannot be read is named as not read,
// with the file of the copy not written for it; the image there stays
// whole and the loaded one stays loaded.
TEST_F(SaveAs, AFileOfTheImageThatCannotBeReadIsNamedAsNotRead) {
    struct Unreadable {
        explicit Unreadable(const std::string& path) { ndcore_fail_read_of(path.c_str()); }
        ~Unreadable() { ndcore_fail_read_of(nullptr); }
    };
    load();
    write_image(dir, "old", 7, 5, false, [](int, int) { return (uint8_t)9; });
    for (const char* e : {".zo", ".cmt"})
        write_file(dir.file(std::string("old") + e), std::string("old") + e);
    const std::string dest = dir.file("old.tvx");
    for (const char* ext : {".zo", ".tvi"}) {
        SCOPED_TRACE(ext);
        auto before = contents(dir.path());
        ndtest_clear_alerts();
        ndtest_answer_files({dest});
        ndtest_answer_alert(MH_YES);
        ndtest_answer_alert(MH_OK);
        int r = 0;
        {
            Unreadable unreadable(dir.file(std::string("gel12") + ext));
            r = zo_save_as_activate(SAVE_AS_NATIVE);
        }
        char said[2048];
        std::snprintf(said, sizeof said, ui_msg(UI_MSG_NOT_READ),
                      dir.file(std::string("gel12") + ext).c_str(),
                      dir.file(std::string("old") + ext).c_str());
        EXPECT_EQ(r, 0);
        EXPECT_EQ(alert_texts(),
                  (std::vector<std::string>{text("ui_msg", UI_MSG_REPLACE_FILE, dest), said}));
        EXPECT_EQ(contents(dir.path()), before);
        EXPECT_TRUE(contents(temp.path()).empty());
        EXPECT_TRUE(loaded());
        EXPECT_STREQ(info->img_path, original.c_str());
    }
    EXPECT_EQ(ndtest_pending(), 0);
}

TEST_F(SaveAs, KilledAtEachStageTheImageOpenedNextIsTheOldOneOrTheCopyWithItsAnalysis) {
    // onto an image with an analysis, a comment and another program's
    // analysis, the command killed before the copy takes the image's name,
    // before the copy's analysis takes the image's, and before the unsaved
    // analysis does: the image opened next is the old one, byte for byte,
    // or the copy with the loaded image's analysis (as last saved, or as
    // shown), and nothing else of either is left once what a write cut off
    // left is old
    std::map<std::string, std::string> before;
    auto start = [&] {
        if (loaded()) zo_unload_image();
        for (const auto& e : fs::directory_iterator(dir.path()))
            fs::remove_all(e.path());
        load();
        write_image(dir, "old", 7, 5, false, [](int, int) { return (uint8_t)9; });
        for (const char* e : {".zo", ".cmt", ".pm"})
            write_file(dir.file(std::string("old") + e), std::string("old") + e);
        before = contents(dir.path());
        before.erase("gel12.lck"); // the loaded image's, which goes with it
    };
    auto save_as = [&] {
        ndtest_answer_files({dir.file("old.tvx")});
        ndtest_answer_alert(MH_YES);
        return zo_save_as_activate(SAVE_AS_NATIVE);
    };
    // the comment of the image opened next ("" for the old image, whole)
    auto opened = [&]() -> std::string {
        reload(dir.file("old.tvx"));
        const std::string comment = info->img_comments ? info->img_comments : "";
        zo_unload_image();
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("tvw", 0) == 0)
                fs::last_write_time(e.path(),
                                    fs::file_time_type::clock::now() - std::chrono::hours(1));
        io_temp_sweep_beside(dir.file("old.tvx").c_str());
        auto after = contents(dir.path());
        after.erase("gel12.lck");
        if (after["old.tvx"] == before["old.tvx"]) {
            EXPECT_EQ(after, before);
            return "";
        }
        EXPECT_EQ(after["old.tvx"], before["gel12.tvx"]);
        std::set<std::string> names;
        for (const auto& [name, bytes] : after)
            names.insert(name);
        EXPECT_EQ(names, (std::set<std::string>{"gel12.tvx", "gel12.tvi", "gel12.zo", "gel12.cmt",
                                                "old.tvx", "old.tvi", "old.zo", "old.cmt"}));
        return comment;
    };
    // the whole command, its steps counted
    start();
    int r = 0;
    const std::vector<std::string> steps = steps_of([&] { r = save_as(); });
    ASSERT_EQ(r, 1);
    EXPECT_EQ(opened(), "Unsaved comment.");
    // the stages: the step (from 1) and the comment then opened
    std::vector<std::pair<int, std::vector<std::string>>> stages;
    for (size_t k = 0; k < steps.size(); k++) {
        const std::string& s = steps[k];
        auto onto = [&](const std::string& name, const std::string& from_ext) {
            const std::string to = " " + dir.file(name);
            const size_t at = s.size() - to.size();
            return s.rfind("rename ", 0) == 0 && s.size() > to.size() &&
                   s.compare(at, to.size(), to) == 0 &&
                   s.compare(at - from_ext.size(), from_ext.size(), from_ext) == 0;
        };
        if (onto("old.tvx", ".tmp")) stages.push_back({(int)k + 1, {""}});
        if (onto("old.zo", ".zo")) stages.push_back({(int)k + 1, {"Saved comment."}});
        if (onto("old.zo", ".tmp"))
            stages.push_back({(int)k + 1, {"Saved comment.", "Unsaved comment."}});
    }
    ASSERT_EQ(stages.size(), 3u);
    for (const auto& [n, comments] : stages) {
        SCOPED_TRACE("killed at " + steps[(size_t)n - 1]);
        start();
        ASSERT_EQ(killed_at_any(n, [&] { save_as(); }), Killed::AT_STEP);
        const std::string comment = opened();
        EXPECT_NE(std::find(comments.begin(), comments.end(), comment), comments.end()) << comment;
    }
}

class Export : public SaveAs {
  protected:
    // the export dialog: OK on 8-bit grey TIFF, JPEG, or Cancel
    static void tiff() {
        ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 2); });
    }
    static void jpeg() {
        ndtest_answer_modal([](ND_WIDGET w) {
            ndtest_press_child(w, 5);
            ndtest_press_child(w, 2);
        });
    }
    static void cancel() {
        ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 3); });
    }
};

TEST_F(Export, WritesTheChosenFile) {
    load();
    struct {
        void (*dialog)();
        const char* typed;
        const char* file;
        const char* title;
        const char* filter;
        std::string magic;
    } cases[] = {
        {tiff, "out", "out.tif", "Save as TIFF...", "TIFF Files (*.tif)", std::string("II*\0", 4)},
        {jpeg, "out", "out.jpg", "Save as JPEG...", "JPEG Files (*.jpg)", "\xFF\xD8\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        c.dialog();
        ndtest_answer_files({dir.file(c.typed)});
        EXPECT_EQ(zo_save_as_activate(SAVE_AS_EXPORT), 1);
        EXPECT_EQ(read_file(dir.file(c.file)).rfind(c.magic, 0), 0u);
        const NdShownPicker& p = ndtest_pickers().back();
        EXPECT_EQ(p.title, c.title);
        EXPECT_EQ(p.filter, c.filter);
        EXPECT_EQ(p.name, "gel12" + std::string(c.file).substr(3));
        EXPECT_TRUE(contents(temp.path()).empty());
    }
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_TRUE(loaded());
    EXPECT_STREQ(info->img_path, original.c_str());
}

TEST_F(Export, CancelledOrFailedLeavesNoFile) {
    load();
    struct {
        const char* what;
        void (*dialog)();     // null: the image fails before the dialog
        bool picker_answered; // the picker cancelled
        bool image_gone;
        int result;
        int zo_text; // the alert's zo_msg text, or -1 for none
    } cases[] = {
        {"dialog cancelled", cancel, false, false, 1, -1},
        {"picker cancelled", tiff, true, false, 0, -1},
        {"image unreadable", nullptr, false, true, 0, ZO_MSG_NOT_EXPORTED},
    };
    auto before = contents(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ndtest_clear_alerts();
        size_t pickers = ndtest_pickers().size();
        if (c.image_gone) fs::rename(original, dir.file("aside"));
        if (c.dialog) c.dialog();
        if (c.picker_answered) ndtest_answer_files({});
        if (c.zo_text >= 0) ndtest_answer_alert(MH_OK);
        EXPECT_EQ(zo_save_as_activate(SAVE_AS_EXPORT), c.result);
        if (c.image_gone) fs::rename(dir.file("aside"), original);
        EXPECT_EQ(ndtest_pickers().size(), pickers + (c.picker_answered ? 1 : 0));
        EXPECT_EQ(alert_texts(), c.zo_text < 0
                                     ? std::vector<std::string>{}
                                     : std::vector<std::string>{text("zo_msg", c.zo_text)});
        EXPECT_EQ(contents(dir.path()), before);
        EXPECT_TRUE(contents(temp.path()).empty());
    }
    EXPECT_EQ(ndtest_pending(), 0);
}

TEST_F(Export, TheChosenFileIsReplacedOnlyByAWholeExport) {
    load();
    std::string chosen = dir.file("mine.tif");
    struct {
        const char* what;
        int answer;
        bool move_fails;
        int result;
        bool replaced;
    } cases[] = {
        {"kept on No", MH_NO, false, 1, false},
        {"kept when the move fails", MH_YES, true, 0, false},
        {"replaced on Yes", MH_YES, false, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(chosen, "the user's file");
        ndtest_clear_alerts();
        tiff();
        ndtest_answer_files({chosen});
        ndtest_answer_alert(c.answer);
        if (c.move_fails) ndtest_answer_alert(MH_OK);
        s_fail_suffix = "mine.tif";
        if (c.move_fails) win_set_rename(failing_rename);
        int r = zo_save_as_activate(SAVE_AS_EXPORT);
        win_set_rename(nullptr);
        EXPECT_EQ(r, c.result);
        std::vector<std::string> want = {text("ui_msg", UI_MSG_REPLACE_FILE, chosen)};
        if (c.move_fails) want.push_back(text("ui_msg", UI_MSG_IMAGE_WRITE_FAILED));
        EXPECT_EQ(alert_texts(), want);
        EXPECT_EQ(read_file(chosen) == "the user's file", !c.replaced);
        if (c.replaced) {
            EXPECT_EQ(read_file(chosen).rfind(std::string("II*\0", 4), 0), 0u);
        }
        EXPECT_TRUE(contents(temp.path()).empty());
        for (const auto& [name, bytes] : contents(dir.path()))
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
}

TEST_F(Export, TheLoadedImagesFilesAreRefused) {
    load();
    auto before = contents(dir.path());
    for (const char* name : {"gel12.tvx", "gel12.tvi"}) {
        SCOPED_TRACE(name);
        ndtest_clear_alerts();
        tiff();
        ndtest_answer_files({dir.file(name)});
        ndtest_answer_alert(MH_OK);
        EXPECT_EQ(zo_save_as_activate(SAVE_AS_EXPORT), 0);
        EXPECT_EQ(alert_texts(),
                  std::vector<std::string>{text("zo_msg", ZO_MSG_DEST_IS_CURRENT, dir.file(name))});
        EXPECT_EQ(contents(dir.path()), before);
        EXPECT_TRUE(contents(temp.path()).empty());
    }
}

} // namespace
