// A RazeRir strip run opened end to end in the main window of a strip
// installation, on a job written by tests/assays/data/make_strips.py (three
// strip JPEGs, a job whose assays name a layout of the database, one of its
// aliases and nothing known, and the layout database). Command 12 with the
// picker answered makes the output folders, reads the job (three images)
// and imports strip 1 with its layout current; stepping on as the DAS
// panel's Next does, strip 2 matches by alias and strip 3 finds no layout;
// the run's composite then holds the three strips with their pads. A strip
// made long before the job keeps the run from starting, and the job given
// with "-xrazerir" opens without the picker with the same folders.

#include "assays/info/zo_razerir_open.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_elisadb_match.h"
#include "assays/zo_razerir.h"
#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/zo_argv.h"
#include "imagefiles/ui/zo_import.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndtest.h"
#include "tests/assays/strip_install.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kPython = "/usr/bin/python3 ";

// rows: the height of a native image as an independent reader of its
// 12-byte header ("II", bytes per pixel, width, height) and numpy see it
int rows(const std::string& tvx) {
    int status = -1;
    const std::string out =
        shell(kPython +
                  "-c 'import sys, struct, numpy as np; d = open(sys.argv[1], \"rb\").read(); "
                  "bo, bpp, w, h = struct.unpack(\"<2sHII\", d[:12]); a = np.frombuffer(d[12:12 + "
                  "w * h * bpp], dtype=np.uint8 if bpp == 1 else \"<u2\").reshape(h, w); "
                  "print(a.shape[0])' " +
                  tvx + " 2>&1",
              &status);
    return status == 0 ? std::atoi(out.c_str()) : -1;
}

class RazeRirJob : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_BLOT, 1);
        strips = install->file("strips");
        shell(kPython + TARVEX_SOURCE_DIR "/tests/assays/data/make_strips.py " + strips);
        job = strips + "/Runs/R1/Out/RazeRir0815.xml";
        write_file(install->file("writeable/tarvexw.ini"), strip_job_ini(strips));
        zo_ElisaDB_reset();
        zo_razerir_reset();
        ASSERT_EQ(zo_ElisaDB_init((strips + "/layoutDB.bdb").c_str()), 2);
        zo_get_info_ptr()->DASprompt = 1;
    }
    void TearDown() override {
        // the strips' report windows close as their Close button does
        while (ND_WIDGET rep = ndtest_find_window("ui_rep", "ui_rep_win"))
            ndtest_press_child(rep, 2);
        S_tesk_mode = TESK_MODE_NONE;
        g_cXMLRazerir[0] = 0;
        zo_ElisaDB_reset();
        MainWindow::TearDown();
    }
    // answer_no_layout: the alerts and the layout choice of a strip whose
    // layout is unknown, the choice cancelled
    static void answer_no_layout() {
        ndtest_answer_alert(MH_OK);
        ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 2); });
        ndtest_answer_alert(MH_OK);
    }
    static void make_current(int index) {
        char path[RAZERIR_PATH_SIZE], name[RAZERIR_PATH_SIZE];
        int dots = 0;
        zo_razerir_imagepath("test", index, path, sizeof path, name, sizeof name, &dots);
    }
    std::string strips, job;
};

TEST_F(RazeRirJob, AStripRunOpensItsJobAndImportsItsStrips) {
    ndtest_answer_files({job});
    mainNfySelMenuBar(win, 12);
    // the picker started in the host folder's longest existing part
    ASSERT_EQ(ndtest_pickers().size(), 1u);
    EXPECT_EQ(ndtest_pickers()[0].title, "Select a RazeRir XML file...");
    EXPECT_EQ(ndtest_pickers()[0].folder, strips + "/Runs/");
    for (const char* f : {"results/xml", "results/img", "results/txt"})
        EXPECT_TRUE(fs::is_directory(strips + "/" + f)) << f;
    EXPECT_EQ(std::string(zo_get_info_ptr()->loc_layoutadd), strips + "/Runs/R1/Out/");
    ASSERT_NE(S_tesk_ptr, nullptr);
    EXPECT_EQ(S_tesk_ptr->iNumImages, 3u);
    EXPECT_EQ(S_tesk_mode, TESK_MODE_BLOT);

    // strip 1: imported with its pads, its layout current
    const int h = 80; // the strip pictures' rows
    ZO_INFO* info = zo_get_info_ptr();
    EXPECT_EQ(std::string(info->img_path), strips + "/Runs/R1/img/strip1.tvx");
    EXPECT_EQ(rows(info->img_path), h + 65);
    EXPECT_EQ(s_iElisaDots, 14);
    ASSERT_NE(zo_elisa_current_layout(), nullptr);
    EXPECT_STREQ(zo_elisa_current_layout()->cLayout, "ANA-12");
    EXPECT_EQ(zo_elisa_layout_found(), 1);

    // on to strip 2 (by an alias) and strip 3 (no layout), as Next does
    const char* layouts[] = {"ANA-12", nullptr};
    for (int strip = 2; strip <= 3; strip++) {
        S_tesk_ptr->iCurrImage = (uint32_t)(strip - 1);
        S_curr_op = 0;
        if (!layouts[strip - 2]) {
            answer_no_layout();
            ndtest_answer_alert(
                MH_OK); // the last strip: the run is done, one strip without results
        }
        tesk_dispatch("Start");
        EXPECT_EQ(std::string(info->img_path),
                  strips + "/Runs/R1/img/strip" + std::to_string(strip) + ".tvx");
        // the run went on past the strip's grid: its assay made current again
        make_current(strip - 1);
        EXPECT_EQ(zo_elisa_layout_found(), layouts[strip - 2] != nullptr) << strip;
        if (layouts[strip - 2]) {
            ASSERT_NE(zo_elisa_current_layout(), nullptr);
            EXPECT_STREQ(zo_elisa_current_layout()->cLayout, layouts[strip - 2]);
        } else {
            EXPECT_EQ(zo_elisa_current_layout(), nullptr);
        }
    }
    EXPECT_EQ(rows(strips + "/results/img/0815.tvx"), 3 * (h + 65));
    ASSERT_FALSE(ndtest_alerts().empty());
    EXPECT_EQ(
        ndtest_alerts().back().text,
        "The run is done; these strips have no results:\n"
        "Strip 3 (Nothing Known, Patient: P-0815): not analysed: the layout was not chosen\n");
    EXPECT_EQ(ndtest_pending(), 0);
}

TEST_F(RazeRirJob, AStripMadeLongBeforeTheJobKeepsTheRunFromStarting) {
    shell(kPython +
          "-c 'import os, sys, time; t = time.time() - 200 * 60; os.utime(sys.argv[1], "
          "(t, t))' " +
          strips + "/Runs/R1/img/strip2.jpg");
    ndtest_answer_files({job});
    ndtest_answer_alert(MH_OK);
    ndtest_clear_alerts();
    mainNfySelMenuBar(win, 12);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text,
              "Some image strips are older than the RazeRir.xml file.\nPlease ensure you have "
              "loaded the correct RazeRir.xml file.");
    EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
    EXPECT_EQ(ndtest_pending(), 0);
}

TEST_F(RazeRirJob, TheCommandLinesJobOpensWithoutThePicker) {
    zo_get_info_ptr()->DASprompt = 0;
    ndcore_strlcpy(g_cXMLRazerir, job.c_str(), sizeof g_cXMLRazerir);
    mainNfySelMenuBar(win, 12);
    EXPECT_TRUE(ndtest_pickers().empty());
    EXPECT_EQ(std::string(zo_razerir_imgroot()), strips + "/Runs/R1/img/");
    char path[RAZERIR_PATH_SIZE];
    zo_razerir_xmlpath(path, sizeof path);
    EXPECT_EQ(std::string(path), strips + "/results/xml/zo0815.xml");
    EXPECT_TRUE(fs::is_directory(strips + "/results/txt"));
    EXPECT_EQ(S_tesk_ptr->iNumImages, 3u);
    EXPECT_EQ(std::string(zo_get_info_ptr()->img_path), strips + "/Runs/R1/img/strip1.tvx");
    EXPECT_EQ(ndtest_pending(), 0);
}

// A strip the run imported before (Previous, or Next onto a strip already
// done) is not imported again: it is the native image kept, with the dot
// count saved once its positive control was found (a layout chosen for it
// included), or, when none was saved (its positive control never found),
// its layout's count as its first import had it, never none: its
// automatic grid would fail for want of dots, whatever count an earlier
// strip left.
TEST_F(RazeRirJob, AStripImportedBeforeKeepsItsDotCount) {
    ZO_INFO* info = zo_get_info_ptr();
    ASSERT_EQ(zo_razerir_open(job.c_str(), info), ELISA_OK);
    const std::string kept = strips + "/Runs/R1/img/strip2.tvx";
    zo_elisa_dasalready_save(1, kept.c_str(), "strip2.tvx");
    S_tesk_ptr->iCurrImage = 1; // strip2: ANA-12 by its alias, 14 dots
    const struct { int saved, dots; } cases[] = {{0, 14}, {9, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        if (c.saved) zo_elisa_dasalready_savedots(1, c.saved);
        s_iElisaDots = 11; // the strip before's
        info->img_path[0] = 0;
        EXPECT_EQ(zo_get_jpeg(1, 1, 0), 1);
        EXPECT_EQ(s_iElisaDots, c.dots);
        EXPECT_EQ(std::string(info->img_path), kept);
    }
    EXPECT_EQ(ndtest_pending(), 0);
}

// A strip installation whose layout database is damaged does not start:
// the program ends with status 1 and says why in its trace.
TEST(StripStart, ARefusedDatabaseEndsTheProgramWithStatusOne) {
    TestInstall inst;
    write_file(inst.file("writeable/layoutDB.bdb"), std::string("\0\0\0\0\x15\0\0\0", 8));
    int status = -1;
    shell("cd '" + inst.path() + "' && HOME='" + inst.path() + "' timeout 120 '" +
              TARVEX_BINARY_DIR "/app/tarvex' -mode elisa > output.txt 2>&1",
          &status);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(inst.trace().find("LayoutDB init error"), std::string::npos);
    EXPECT_EQ(inst.trace().find(">>zo_main_activate"), std::string::npos);
}

} // namespace
