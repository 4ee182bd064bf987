// Stop of an NSF run in the main window of an NSF installation, over the
// folder of data/make_nsf_folder.py: the series' average and maximum
// composites get the run's analysis, whatever image the user opened after
// the run, and a Stop that could not write them (the folder's disk full)
// writes them once it can as a first Stop writes them; an image open
// where they go is settled before they are written. Pictures and
// composites measure in the installation's default resolution, whatever
// density the JPEGs carry. A picture of the user's own imported after the
// last picture leaves Stop the series' composites; a picker cancelled
// there leaves the last picture the run's, and no cancel there (a TIFF
// import, an Open without its ".tvi", a save question) takes Stop away.

#include "acquisition/tik_kit.h"
#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/ui_msg.h"
#include "core/zo_argv.h"
#include "display/ih_image.h"
#include "display/ui_illus.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_menu.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "platform/win/win_time.h"
#include "tests/imagefiles/import_util.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// the run's day: its composites are 20260305Avg and 20260305Max
void fixed_clock(WIN_SYSTEMTIME* out) {
    *out = WIN_SYSTEMTIME{2026, 3, 4, 5, 10, 30, 0, 0};
}

class NsfRun : public MainWindow {
  protected:
    void SetUp() override {
        ASSERT_TRUE(make_folder(0));
        old_clock = win_set_clock(fixed_clock);
        open(SM_2D, 0, 1);
        base = install->path() + "/Tarvex/NSF/";
        // the plan a lab sets for NSF series: no panel, report or filter,
        // the next image on Next
        TESK_PLAN& plan = zo_get_info_ptr()->tesk_plans[1];
        plan.Detect = 0;
        plan.EditObjs = 0;
        plan.Filter = 0;
        plan.Report_type = 0;
        plan.ucDelay = 0;
    }
    void TearDown() override {
        ndcore_fail_write_after(nullptr, -1);
        tik_set_default(default_res, default_scale);
        S_tesk_mode = TESK_MODE_NONE;
        MainWindow::TearDown();
        win_set_clock(old_clock);
    }
    // make_folder: the series' JPEG files written afresh, their headers
    // carrying dpi dots per inch (0: no density); false when not written.
    bool make_folder(int dpi) {
        std::string listing;
        if (run_command("/usr/bin/python3 " TARVEX_SOURCE_DIR
                        "/tests/spots/data/make_nsf_folder.py '" +
                            jpgs.path() + "' " + (dpi ? std::to_string(dpi) : ""),
                        &listing) != 0)
            return false;
        names.clear();
        std::istringstream in(listing);
        for (std::string n; std::getline(in, n);)
            names.push_back(n.substr(0, n.rfind('.')));
        return names.size() == 4u;
    }
    ND_WIDGET das() { return ndres_child(win, ZO_MAIN_DAS_PANEL); }
    // run: the series imported image by image, Next pressed after each
    // until the last (or, by_import, File > Import > JPEG: Ctrl-J); false
    // when the run did not end.
    bool run(bool by_import = false) {
        ndtest_answer_dir(jpgs.path().c_str());
        ndtest_menu(win, ZO_CMD_TESK_2D);
        for (size_t i = 0; i < names.size() && S_tesk_mode != TESK_MODE_NONE; i++) {
            if (by_import)
                ndtest_window_key(win, NDKEY_CHAR, 'j', NDMOD_CTRL);
            else
                ndtest_press_child(das(), 1);
        }
        return S_tesk_mode == TESK_MODE_NONE && ndtest_pending() == 0;
    }
    // analyses: the composites' analysis files, average then maximum
    std::vector<std::string> analyses() const {
        return {read_file(base + "20260305Avg.zo"), read_file(base + "20260305Max.zo")};
    }
    // open_other: File > Open of path; false when it is not open then.
    bool open_other(const std::string& path) {
        ndtest_answer_files({path});
        mainNfySelMenuBar(win, ZO_CMD_OPEN);
        return std::string(zo_get_info_ptr()->img_path) == path;
    }
    static std::vector<std::string> files_of(const std::string& root) {
        std::vector<std::string> bytes;
        for (const char* ext : {".tvx", ".tvi", ".zo", ".cmt"})
            bytes.push_back(read_file(root + ext));
        return bytes;
    }
    TempDir jpgs, others;
    std::vector<std::string> names;
    std::string base;
    WIN_CLOCK old_clock = nullptr;
    const int default_res = tik_get_default_res(), default_scale = tik_get_default_scale();
};

// pixel_size: the pixel size the image at path stores in its ".tvi", as
// "mantissa exponent" (x, then y when it differs).
std::string pixel_size(const std::string& path) {
    IMG_INFO got{};
    if (!read_info(path, &got)) return "no header";
    std::string x = std::to_string(got.x_resolution) + " " + std::to_string(got.x_scale);
    std::string y = std::to_string(got.y_resolution) + " " + std::to_string(got.y_scale);
    return x == y ? x : x + ", " + y;
}

} // namespace

// The series run and stopped; an image of the series copied elsewhere,
// annotated by the user with labels of another job and saved, stands for
// another image. The series run and stopped again: the first success.
// Then run again: its Stop finds the folder's disk full, the user opens the
// annotated image while the disk is freed, and Stop again; and run a last
// time, the annotated image opened before the first Stop. Each time both
// composites' analyses are the first success's byte for byte, without the
// annotated image's labels, and that image's files stay as they were.
TEST_F(NsfRun, AStopWithAnotherImageOpenWritesTheRunsAnalysis) {
    ASSERT_TRUE(run());
    ndtest_press_child(das(), 2); // Stop
    const std::string other = others.file(names[0]);
    for (const char* ext : {".tvx", ".tvi"})
        fs::copy_file(base + names[0] + ext, other + ext);
    ASSERT_TRUE(open_other(other + ".tvx"));
    ZO_INFO* info = zo_get_info_ptr();
    ASSERT_NE(ui_illus_pub_obj_create(info->img_ptr, COMM_BOX, 0, 3, 5, 5), nullptr);
    ASSERT_NE(ui_illus_pub_obj_createDAS(info->img_ptr, 20, "Patient: P-4711", 3, 10, 30), nullptr);
    mainNfySelMenuBar(win, ZO_CMD_SAVE);
    const std::vector<std::string> annotated = files_of(other);
    ASSERT_FALSE(annotated[2].empty());
    mainNfySelMenuBar(win, ZO_CMD_CLOSE); // a run starts on no image of the user's

    ASSERT_TRUE(run());
    ndtest_press_child(das(), 2);
    const std::vector<std::string> first = analyses();
    ASSERT_FALSE(first[0].empty());
    ASSERT_FALSE(first[1].empty());

    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "a full disk at the first Stop" : "the image opened before Stop");
        ASSERT_TRUE(run());
        ndtest_clear_alerts();
        if (full) {
            ndcore_fail_write_after(base.c_str(), 0);
            ndtest_answer_alert(MH_OK); // the average not written
            ndtest_answer_alert(MH_OK); // the maximum not written
            ndtest_press_child(das(), 2);
            ASSERT_EQ(ndtest_alerts().size(), 2u);
        }
        ASSERT_TRUE(open_other(other + ".tvx"));
        ndcore_fail_write_after(nullptr, -1);
        ndtest_press_child(das(), 2);
        EXPECT_EQ(ndtest_pending(), 0);
        EXPECT_EQ(ndtest_alerts().size(), full ? 2u : 0u);
        EXPECT_TRUE(analyses() == first) << "the composites' analyses are not the run's";
        EXPECT_TRUE(files_of(other) == annotated) << "the image open was changed";
        // where they went is said, the retry's as the first Stop's
        char status[512] = "";
        ndtkit_widget_text(zo_get_status_line(), status, sizeof status);
        EXPECT_EQ(std::string(status).rfind("NSF composites written in ", 0), 0u) << status;
        ASSERT_NE(info->img_ptr->cm_obj_list_head, nullptr);
        EXPECT_NE(info->img_ptr->cm_obj_list_head->next, nullptr);
        mainNfySelMenuBar(win, ZO_CMD_CLOSE);
    }
}

// A series run to Stop whose JPEGs carry a density (72 or 300 dpi): every
// picture and both composites measure in the installation's default
// resolution, as those of a series without one do. Each picture, combined
// 2 x 2, stores twice the default's pixel size; the composites, made of the
// full pictures, the default's. A default typed before the run (600 dpi,
// kept as 0.042 mm) is what all of them get. One typed during the run, its
// picture closed, is what the pictures imported after it get and what the
// composites get (Stop writes them), while the pictures written before
// keep theirs.
TEST_F(NsfRun, PicturesAndCompositesMeasureInTheDefaultResolutionWhateverTheJpegsSay) {
    const struct {
        int dpi;   // of the JPEG headers
        int typed; // 600 dpi typed after that many pictures, -1 never
        const char *picture, *composite;
    } cases[] = {
        {72, -1, "170 -3", "85 -3"}, // 0.085 mm, untouched
        {72, 2, "170 -3", "42 -3"},  // the pictures after it "84 -3"
        {300, 0, "84 -3", "42 -3"},
    };
    int made = 0; // the density of the folder's JPEGs
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, 600 typed after " + std::to_string(c.typed));
        tik_set_default(default_res, default_scale);
        if (c.dpi != made) {
            ASSERT_TRUE(make_folder(made = c.dpi));
        }
        ndtest_answer_dir(jpgs.path().c_str());
        for (int done = 0; done <= (int)names.size(); done++) {
            if (done == c.typed) {
                // the default as a user types it, with no image open
                mainNfySelMenuBar(win, ZO_CMD_CLOSE);
                ASSERT_EQ(zo_get_info_ptr()->img_path[0], '\0');
                ndtest_answer_modal([](ND_WIDGET w) {
                    ndtest_type(ndres_child(w, 0), "600");
                    ndtest_press_child(w, 2);
                });
                mainNfySelMenuBar(win, ZO_CMD_RESOLUTION);
            }
            if (done == 0)
                ndtest_menu(win, ZO_CMD_TESK_2D);
            else if (done < (int)names.size())
                ndtest_press_child(das(), 1); // Next
        }
        EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
        ndtest_press_child(das(), 2); // Stop
        EXPECT_EQ(ndtest_pending(), 0);
        for (int i = 0; i < (int)names.size(); i++)
            EXPECT_EQ(pixel_size(base + names[i] + ".tvx"),
                      c.typed > 0 && i >= c.typed ? "84 -3" : c.picture)
                << names[i];
        for (const char* kind : {"Avg", "Max"})
            EXPECT_EQ(pixel_size(base + "20260305" + kind + ".tvx"), c.composite) << kind;
        mainNfySelMenuBar(win, ZO_CMD_CLOSE);
    }
}

// The day's first series stopped; a second series of the same day run,
// the day's first average opened, a comment given to it and saved, then
// changed again, and the day's first maximum deleted. Stop writes the
// series' composites over the image open, so it settles that image first,
// as any replace of it does: Cancel keeps the image open and Stop offered,
// writing nothing; Yes (after Cancel) and No close it and write both
// composites' four files as the first Stop wrote them, and nothing of the
// image open's record reaches them later.
TEST_F(NsfRun, AStopOverTheCompositeOpenSettlesThatImageFirst) {
    ASSERT_TRUE(run());
    ndtest_press_child(das(), 2); // Stop
    const std::string avg = base + "20260305Avg", max = base + "20260305Max";
    const std::vector<std::string> first_avg = files_of(avg), first_max = files_of(max);
    ASSERT_FALSE(first_avg[2].empty());

    for (const std::vector<int>& answers : {std::vector<int>{MH_CANCEL, MH_YES}, {MH_NO}}) {
        SCOPED_TRACE(answers.front());
        ASSERT_TRUE(run());
        ASSERT_TRUE(open_other(avg + ".tvx"));
        zo_set_comments("Saved by hand", 1);
        mainNfySelMenuBar(win, ZO_CMD_SAVE);
        const std::vector<std::string> earlier = files_of(avg);
        ASSERT_NE(earlier[3], first_avg[3]);
        zo_set_comments("Typed since", 1);
        for (const char* ext : {".tvx", ".tvi", ".zo", ".cmt"})
            fs::remove(max + ext);

        ZO_INFO* info = zo_get_info_ptr();
        for (int answer : answers) {
            ndtest_clear_alerts();
            ndtest_answer_alert(answer);
            ndtest_press_child(das(), 2); // Stop
            EXPECT_EQ(ndtest_pending(), 0);
            ASSERT_EQ(ndtest_alerts().size(), 1u);
            EXPECT_EQ(ndtest_alerts()[0].text, ui_msg(UI_MSG_SAVE_CHANGES));
            if (answer != MH_CANCEL) break;
            EXPECT_EQ(std::string(info->img_path), avg + ".tvx");
            EXPECT_TRUE(info->img_edited);
            EXPECT_TRUE(ndvgm_is_visible(ndres_child(das(), 2))) << "Stop no longer offered";
            EXPECT_TRUE(files_of(avg) == earlier) << "written on Cancel";
            EXPECT_FALSE(fs::exists(max + ".tvx")) << "written on Cancel";
        }
        EXPECT_EQ(std::string(info->img_path), "");
        mainNfySelMenuBar(win, ZO_CMD_CLOSE); // nothing is left to ask
        EXPECT_EQ(ndtest_alerts().size(), 1u);
        EXPECT_TRUE(files_of(avg) == first_avg) << "not the first Stop's average";
        EXPECT_TRUE(files_of(max) == first_max) << "not the first Stop's maximum";
    }
}

// A series waiting after its first picture; its next picture cannot be
// imported when the user opens another image (a copy of the first
// picture), so the run ends with that image open, and the user annotates
// it. Stop, offered again by the Tesk menu, writes both composites as a
// Stop without that image writes them, byte for byte: the image lends them
// neither its record nor its annotation. Close then asks about the
// annotation, as for any image the user opened, and Yes keeps it, where
// the run's plan would drop it unasked.
TEST_F(NsfRun, AnImageTheUserOpensWhileTheRunWaitsStaysTheUsers) {
    ASSERT_EQ(zo_menu_config(win, zo_get_info_ptr()), 0);
    ndtest_answer_dir(jpgs.path().c_str());
    ndtest_menu(win, ZO_CMD_TESK_2D);
    ASSERT_NE(S_tesk_mode, TESK_MODE_NONE) << "the run does not wait";
    ndtest_answer_alert(MH_OK); // the run stopped
    ndtest_press_child(das(), 2);
    const std::string avg = base + "20260305Avg", max = base + "20260305Max";
    const std::vector<std::string> first_avg = files_of(avg), first_max = files_of(max);
    ASSERT_FALSE(first_avg[2].empty());
    const std::string other = others.file(names[0]);
    for (const char* ext : {".tvx", ".tvi"})
        fs::copy_file(base + names[0] + ext, other + ext);

    ndtest_clear_alerts();
    ndtest_answer_dir(jpgs.path().c_str());
    ndtest_menu(win, ZO_CMD_TESK_2D);
    ASSERT_TRUE(fs::remove(jpgs.file(names[1] + ".JPG")));
    ndtest_answer_alert(MH_OK); // the picture not imported
    ndtest_answer_alert(MH_OK); // the run ends
    ASSERT_TRUE(open_other(other + ".tvx"));
    EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
    ZO_INFO* info = zo_get_info_ptr();
    ASSERT_NE(ui_illus_pub_obj_create(info->img_ptr, COMM_BOX, 0, 3, 5, 5), nullptr);

    ndtest_clear_alerts();
    ndtest_open_menu(win, 9); // the Tesk menu
    ASSERT_TRUE(ndvgm_is_visible(das()) && ndvgm_is_visible(ndres_child(das(), 2))) << "no Stop";
    ndtest_press_child(das(), 2);
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_TRUE(files_of(avg) == first_avg) << "not the average of a Stop";
    EXPECT_TRUE(files_of(max) == first_max) << "not the maximum of a Stop";
    EXPECT_EQ(std::string(info->img_path), other + ".tvx");

    ndtest_answer_alert(MH_YES);
    mainNfySelMenuBar(win, ZO_CMD_CLOSE);
    EXPECT_EQ(ndtest_pending(), 0) << "the annotation was not asked about";
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, ui_msg(UI_MSG_SAVE_CHANGES));
    EXPECT_FALSE(read_file(other + ".zo").empty()) << "the annotation was lost";
}

// A series taken on after each picture by the DAS panel's Next and
// stopped, then run again and taken on by File > Import > JPEG (Ctrl-J):
// a JPEG imported while the run waits is the run's next picture, no
// picker opens, and the picture is counted once, so that Stop writes both
// composites as the Next run's, byte for byte (counted twice, a picture
// moved the average).
TEST_F(NsfRun, AJpegImportedWhileTheRunWaitsIsItsNextPictureCountedOnce) {
    ASSERT_EQ(zo_menu_config(win, zo_get_info_ptr()), 0);
    const std::string avg = base + "20260305Avg", max = base + "20260305Max";
    ASSERT_TRUE(run());
    ndtest_press_child(das(), 2); // Stop
    const std::vector<std::string> by_next_avg = files_of(avg), by_next_max = files_of(max);
    ASSERT_FALSE(by_next_avg[0].empty());
    mainNfySelMenuBar(win, ZO_CMD_CLOSE);

    ndtest_clear_alerts();
    const size_t pickers = ndtest_pickers().size();
    ASSERT_TRUE(run(true));
    EXPECT_EQ(ndtest_pickers().size(), pickers) << "a picker opened";
    EXPECT_EQ(std::string(zo_get_info_ptr()->img_name), names.back() + ".tvx");
    ndtest_press_child(das(), 2); // Stop
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_TRUE(files_of(avg) == by_next_avg) << "not the average of the Next run";
    EXPECT_TRUE(files_of(max) == by_next_max) << "not the maximum of the Next run";
}

// A command (View > Zoom 1:1) run while the series waits after each
// picture, and after its last: Next stays while a picture follows the one
// done, the last one included (the run then already points at it), and
// goes once none does; Stop stays throughout.
TEST_F(NsfRun, NextStaysWhileAPictureFollowsWhateverCommandComesBetween) {
    ASSERT_EQ(zo_menu_config(win, zo_get_info_ptr()), 0);
    ndtest_answer_dir(jpgs.path().c_str());
    ndtest_menu(win, ZO_CMD_TESK_2D);
    for (size_t done = 1; done < names.size(); done++) {
        ASSERT_NE(S_tesk_mode, TESK_MODE_NONE) << done;
        ndtest_menu(win, ZO_CMD_ZOOM_1_1);
        EXPECT_TRUE(ndvgm_is_visible(ndres_child(das(), 1))) << "no Next after picture " << done;
        EXPECT_TRUE(ndvgm_is_visible(ndres_child(das(), 2))) << "no Stop after picture " << done;
        ndtest_press_child(das(), 1); // Next
    }
    ASSERT_EQ(S_tesk_mode, TESK_MODE_NONE);
    EXPECT_EQ(std::string(zo_get_info_ptr()->img_name), names.back() + ".tvx");
    ndtest_menu(win, ZO_CMD_ZOOM_1_1);
    EXPECT_FALSE(ndvgm_is_visible(ndres_child(das(), 1))) << "Next after the last picture";
    EXPECT_TRUE(ndvgm_is_visible(ndres_child(das(), 2)));
    ndtest_press_child(das(), 2); // Stop
    EXPECT_FALSE(files_of(base + "20260305Avg")[2].empty());
    EXPECT_EQ(ndtest_pending(), 0);
}

// A series run to its last picture, then a picture of the user's own
// imported (File > Import > JPEG by Ctrl-J, TIFF or Bitmap, a destination
// given), the day's composites of an earlier series there or not: Stop
// writes both composites of this series as a Stop without the import
// writes them, byte for byte, over the earlier ones, and the picture stays
// the user's: open, and its files as the import left them.
TEST_F(NsfRun, APictureOfTheUsersOwnAfterTheLastLeavesStopTheSeriesComposites) {
    ASSERT_EQ(zo_menu_config(win, zo_get_info_ptr()), 0);
    TempDir src; // the user's pictures: grey.jpg, grey.tif, colour.bmp
    ASSERT_EQ(run_command("/usr/bin/python3 " TARVEX_SOURCE_DIR
                          "/tests/imagefiles/data/import_fixtures.py '" +
                              src.path() + "'",
                          nullptr),
              0);
    const std::string avg = base + "20260305Avg", max = base + "20260305Max";
    // the folders the user's imports start in, which the run's record (and
    // so the composites' analysis) carries: each run starts with these
    ZO_INFO* info = zo_get_info_ptr();
    const std::string loc_import = info->loc_import, loc_images = info->loc_images;
    ASSERT_TRUE(run());
    ndtest_press_child(das(), 2); // Stop
    const std::vector<std::string> want_avg = files_of(avg), want_max = files_of(max);
    ASSERT_FALSE(want_avg[2].empty());
    mainNfySelMenuBar(win, ZO_CMD_CLOSE);

    const struct {
        int command; // 0: Ctrl-J
        const char* source;
        bool earlier; // the day's composites of an earlier series there
    } cases[] = {
        {0, "grey.jpg", false},
        {0, "grey.jpg", true},
        {ZO_CMD_IMPORT_TIFF, "grey.tif", true},
        {ZO_CMD_IMPORT_BMP, "colour.bmp", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + (c.earlier ? ", earlier composites" : ""));
        for (const std::string& root : {avg, max})
            for (const char* ext : {".tvx", ".tvi", ".zo", ".cmt"}) {
                fs::remove(root + ext);
                if (c.earlier) write_file(root + ext, std::string("earlier") + ext);
            }
        ndcore_strlcpy(info->loc_import, loc_import.c_str(), sizeof info->loc_import);
        ndcore_strlcpy(info->loc_images, loc_images.c_str(), sizeof info->loc_images);
        ASSERT_TRUE(run());
        const std::string mine = others.file("mine" + std::to_string(&c - cases));
        ndtest_clear_alerts();
        ndtest_answer_files({src.file(c.source)});
        // a colour bitmap's channel, asked of the user
        if (c.command == ZO_CMD_IMPORT_BMP)
            ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 1); });
        ndtest_answer_files({mine + ".tvx"});
        if (c.command)
            mainNfySelMenuBar(win, c.command);
        else
            ndtest_window_key(win, NDKEY_CHAR, 'j', NDMOD_CTRL);
        ASSERT_EQ(std::string(info->img_path), mine + ".tvx");
        const std::vector<std::string> imported = files_of(mine);

        ndtest_press_child(das(), 2); // Stop
        EXPECT_EQ(ndtest_pending(), 0);
        EXPECT_TRUE(ndtest_alerts().empty()) << ndtest_alerts()[0].text;
        EXPECT_TRUE(files_of(avg) == want_avg) << "not the series' average";
        EXPECT_TRUE(files_of(max) == want_max) << "not the series' maximum";
        EXPECT_EQ(std::string(info->img_path), mine + ".tvx");
        EXPECT_TRUE(files_of(mine) == imported) << "the user's picture was changed";
        char status[512] = "";
        ndtkit_widget_text(zo_get_status_line(), status, sizeof status);
        EXPECT_EQ(std::string(status), "NSF composites written in " + base);
        unload_unsaved();
    }
}

// A series run to its last picture, then File > Import > JPEG (Ctrl-J)
// with its picker cancelled: the last picture stays the run's, so Exit
// asks nothing about it and writes nothing beside it.
TEST_F(NsfRun, ACancelledImportAfterTheLastPictureLeavesItTheRuns) {
    ASSERT_EQ(zo_menu_config(win, zo_get_info_ptr()), 0);
    ASSERT_TRUE(run());
    const std::string last = base + names.back();
    ASSERT_EQ(std::string(zo_get_info_ptr()->img_path), last + ".tvx");
    ndtest_clear_alerts();
    const size_t pickers = ndtest_pickers().size();
    ndtest_answer_files({}); // cancelled
    ndtest_window_key(win, NDKEY_CHAR, 'j', NDMOD_CTRL);
    EXPECT_EQ(ndtest_pickers().size(), pickers + 1) << "no picker opened";
    EXPECT_EQ(std::string(zo_get_info_ptr()->img_path), last + ".tvx");
    ndtest_menu(win, ZO_CMD_EXIT);
    EXPECT_FALSE(ndvgm_window_is_alive(win)) << "Exit was kept";
    EXPECT_TRUE(ndtest_alerts().empty()) << ndtest_alerts()[0].text;
    EXPECT_FALSE(fs::exists(last + ".zo"));
    EXPECT_FALSE(fs::exists(last + ".cmt"));
}

// A series run to its last picture, the day's composites of an earlier
// series there, then a command that brings nothing in and so ends nothing
// (no run goes on): File > Import > TIFF with its picker cancelled; File >
// Open of a picture whose ".tvi" is missing (said, and the last picture
// unloaded); over a picture of the user's own with a comment typed, the
// save question of Import TIFF and of Open cancelled; the spot finder of
// Spots > Find cancelled, and closed by Escape; F8, the key of the next
// series, with its folder picker cancelled or a folder without pictures
// chosen. The panel stays with Stop,
// and Stop writes both composites over the earlier ones as a Stop right
// after the run writes them, byte for byte.
TEST_F(NsfRun, ACancelAfterTheLastPictureLeavesStopTheSeriesComposites) {
    ASSERT_EQ(zo_menu_config(win, zo_get_info_ptr()), 0);
    const std::string avg = base + "20260305Avg", max = base + "20260305Max";
    ZO_INFO* info = zo_get_info_ptr();
    const std::string loc_import = info->loc_import, loc_images = info->loc_images;
    ASSERT_TRUE(run());
    ndtest_press_child(das(), 2); // Stop
    const std::vector<std::string> want_avg = files_of(avg), want_max = files_of(max);
    ASSERT_FALSE(want_avg[2].empty());
    // a picture without its ".tvi", and one of the user's own
    const std::string bare = others.file("bare"), mine = others.file("mine");
    fs::copy_file(base + names[0] + ".tvx", bare + ".tvx");
    for (const char* ext : {".tvx", ".tvi"})
        fs::copy_file(base + names[0] + ext, mine + ext);
    mainNfySelMenuBar(win, ZO_CMD_CLOSE);

    enum {
        TIFF_PICKER,
        NO_INFO,
        SAVE_QUESTIONS,
        NEXT_PICKER,
        NEXT_EMPTY,
        FINDER_CANCEL,
        FINDER_ESCAPE
    };
    // (the finder's settings stay in the record for the cases after it)
    const struct {
        int cancel;
        const char* what;
    } cases[] = {
        {TIFF_PICKER, "the TIFF picker cancelled"},
        {NO_INFO, "an Open without its .tvi"},
        {SAVE_QUESTIONS, "the save questions cancelled"},
        {NEXT_PICKER, "F8, the next series' folder picker cancelled"},
        {NEXT_EMPTY, "F8, a folder without pictures for the next series"},
        {FINDER_CANCEL, "the spot finder cancelled"},
        {FINDER_ESCAPE, "the spot finder closed by Escape"},
    };
    const TempDir empty;
    auto stop_offered = [this] {
        return ndvgm_is_visible(das()) && ndvgm_is_visible(ndres_child(das(), 2));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& root : {avg, max})
            for (const char* ext : {".tvx", ".tvi", ".zo", ".cmt"})
                write_file(root + ext, std::string("earlier") + ext);
        ndcore_strlcpy(info->loc_import, loc_import.c_str(), sizeof info->loc_import);
        ndcore_strlcpy(info->loc_images, loc_images.c_str(), sizeof info->loc_images);
        ASSERT_TRUE(run());
        ASSERT_TRUE(stop_offered());
        ndtest_clear_alerts();
        switch (c.cancel) {
        case TIFF_PICKER:
            ndtest_answer_files({});
            mainNfySelMenuBar(win, ZO_CMD_IMPORT_TIFF);
            EXPECT_EQ(std::string(info->img_path), base + names.back() + ".tvx");
            EXPECT_TRUE(ndtest_alerts().empty()) << ndtest_alerts()[0].text;
            break;
        case NO_INFO:
            ndtest_answer_alert(MH_OK);
            EXPECT_FALSE(open_other(bare + ".tvx"));
            ASSERT_EQ(ndtest_alerts().size(), 1u);
            EXPECT_NE(ndtest_alerts()[0].text.find(bare + ".tvi"), std::string::npos)
                << ndtest_alerts()[0].text;
            break;
        default:
            ASSERT_TRUE(open_other(mine + ".tvx"));
            zo_set_comments("Typed by hand", 1);
            for (int command : {ZO_CMD_IMPORT_TIFF, ZO_CMD_OPEN}) {
                ndtest_answer_alert(MH_CANCEL);
                mainNfySelMenuBar(win, command);
                EXPECT_EQ(std::string(info->img_path), mine + ".tvx") << command;
                EXPECT_TRUE(stop_offered()) << "Stop gone after command " << command;
            }
            EXPECT_EQ(ndtest_alerts().size(), 2u);
            break;
        case NEXT_PICKER:
        case NEXT_EMPTY:
            // the key of the next series: no run starts, so the run before
            // keeps its Stop
            ndtest_answer_dir(c.cancel == NEXT_PICKER ? nullptr : empty.path().c_str());
            if (c.cancel == NEXT_EMPTY) ndtest_answer_alert(MH_OK);
            ndtest_window_key(win, NDKEY_F1 + 7);
            EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
            EXPECT_EQ(std::string(info->img_path), base + names.back() + ".tvx");
            EXPECT_EQ(ndtest_alerts().size(), c.cancel == NEXT_PICKER ? 0u : 1u);
            break;
        case FINDER_CANCEL:
        case FINDER_ESCAPE: {
            bool opened = false;
            const bool escape = c.cancel == FINDER_ESCAPE;
            ndtest_answer_modal([&opened, escape](ND_WIDGET w) {
                opened = true;
                if (escape)
                    ndtest_window_key(w, NDKEY_ESCAPE, 0, 0);
                else
                    ndtest_press_child(w, 1); // Cancel
            });
            ndtest_menu(win, ZO_CMD_FIND);
            EXPECT_TRUE(opened) << "no spot finder";
            EXPECT_EQ(std::string(info->img_path), base + names.back() + ".tvx");
            break;
        }
        }
        EXPECT_EQ(ndtest_pending(), 0);
        EXPECT_TRUE(stop_offered()) << "Stop gone";
        ndtest_clear_alerts();
        ndtest_press_child(das(), 2); // Stop
        EXPECT_EQ(ndtest_pending(), 0);
        EXPECT_TRUE(ndtest_alerts().empty()) << ndtest_alerts()[0].text;
        if (c.cancel == FINDER_CANCEL || c.cancel == FINDER_ESCAPE) {
            // the finder keeps the settings it showed in the record, as
            // every close of it does, so the analyses carry them: the
            // series' pixels, with an analysis of this run
            for (auto [root, want] : {std::pair{avg, want_avg}, std::pair{max, want_max}}) {
                const std::vector<std::string> got = files_of(root);
                EXPECT_EQ(got[0], want[0]) << root << ": not the series' pixels";
                EXPECT_EQ(got[1], want[1]) << root;
                EXPECT_EQ(got[2].size(), want[2].size()) << root << ": no analysis of the run";
            }
        } else {
            EXPECT_TRUE(files_of(avg) == want_avg) << "not the series' average";
            EXPECT_TRUE(files_of(max) == want_max) << "not the series' maximum";
        }
        unload_unsaved();
    }
}
