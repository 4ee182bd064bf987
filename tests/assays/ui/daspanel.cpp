// The strip workflow's panels and roads through the test driver, over the
// flat8 blot with a strip layout made current: the cut-off panel's sliders
// and codes, the DAS buttons' help texts and report flags, the layout
// choice cancelled in a run and interactively, and a strip whose dots are
// not found getting its band-only row in the composite.

#include "tests/assays/ui/blot_window.h"

#include "assays/info/zo_composite.h"
#include "assays/ui/zo_blot_cmd.h"
#include "assays/ui/zo_daspanel.h"
#include "assays/zo_composite.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_razerir.h"
#include "core/ui_lang.h"
#include "imagefiles/io_jpeg.h"
#include "imagefiles/io_tvx.h"
#include "platform/toolkit/ndcore.h"
#include "mainwin/ui/tesk_ops.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "tests/assays/strip_state.h"
#include "tests/support/test_util.h"
#include "tests/support/write_faults.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class DasPanel : public BlotWindow {
  public:
    void SetUp() override {
        open_blot("flat8");
        strip_layout_current("apddbcrl", tens(6), 100);
    }
    void TearDown() override {
        S_tesk_mode = TESK_MODE_NONE;
        s_bOpenInTesk = 0;
        BlotWindow::TearDown();
        zo_ElisaDB_reset();
        s_iElisaDots = 0;
        s_bManual = 0;
    }
    std::string status() const {
        char t[256];
        ndtkit_widget_text(zo_get_status_line(), t, sizeof t);
        return t;
    }
    std::string text_of(ND_WIDGET w) const {
        char t[64];
        ndtkit_widget_text(w, t, sizeof t);
        return t;
    }
};

} // namespace

TEST_F(DasPanel, TheCutoffSlidersStoreCodesOnOk) {
    info->ADcutoff = 2;
    info->IMCcutoff = 0;
    info->MKGcutoff = 20;
    std::string shown[3];
    ndtest_answer_modal([&](ND_WIDGET w) {
        EXPECT_EQ(ndtkit_slider_get_value(ndres_child(w, 2)), 110);
        EXPECT_EQ(text_of(ndres_child(w, 11)), "200");
        ndtest_slide(ndres_child(w, 2), 137);
        ndtest_slide(ndres_child(w, 6), 100);
        ndtest_slide(ndres_child(w, 10), 199);
        shown[0] = text_of(ndres_child(w, 3));
        shown[1] = text_of(ndres_child(w, 7));
        shown[2] = text_of(ndres_child(w, 11));
        ndtest_press_child(w, 0);
    });
    EXPECT_NE(zo_das_positive_activate(win, info, 0), 0);
    EXPECT_EQ(shown[0], "135");
    EXPECT_EQ(shown[1], "100");
    EXPECT_EQ(shown[2], "195");
    EXPECT_EQ(info->ADcutoff, 7);
    EXPECT_EQ(info->IMCcutoff, 0);
    EXPECT_EQ(info->MKGcutoff, 19);
    EXPECT_EQ(traced("DAS Positive OK"), 0); // outside a run

    // Cancel changes no code
    ndtest_answer_modal([&](ND_WIDGET w) {
        ndtest_slide(ndres_child(w, 2), 180);
        ndtest_press_child(w, 1);
    });
    EXPECT_EQ(zo_das_positive_activate(win, info, 0), 0);
    EXPECT_EQ(info->ADcutoff, 7);
}

TEST_F(DasPanel, ButtonsShowTheirHelpAndSetTheReportFlag) {
    ND_WIDGET b = ndres_child(win, 0); // any button: the callbacks only read messages
    zo_status_clear();
    DasPanelStopNfy(b, 102);
    EXPECT_EQ(status(), "Stop processing Elisa samples");
    DasPanelManual(b, 102); // the line is in use: no new help
    EXPECT_EQ(status(), "Stop processing Elisa samples");
    DasPanelStopNfy(b, 103);
    EXPECT_EQ(status(), "");
    DasPanelPrevious(b, 102);
    EXPECT_EQ(status(), "Re-process previous Dot/Line sample");
    DasPanelPrevious(b, 103);
    EXPECT_EQ(status(), "");
    // what a press said stays when the pointer leaves the button
    DasPanelStopNfy(b, 102);
    zo_status_text("NSF composites written in /tmp/NSF/");
    DasPanelStopNfy(b, 103);
    EXPECT_EQ(status(), "NSF composites written in /tmp/NSF/");
}

// A layout choice cancelled in a run leaves the strip without results, but
// its band of the composite taken, as the composite image holds it.
TEST_F(DasPanel, ALayoutChoiceCancelledInARunKeepsTheStripsBand) {
    ASSERT_EQ(zo_elisa_compositeini(2), 1);
    // no current assay: the run's strip has no layout
    ndtest_answer_alert(1); // text 13
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 2); });
    ndtest_answer_alert(1); // the cancel alert
    EXPECT_EQ(zo_elisa_define_grid_control(win, 1, info), 0);
    ASSERT_EQ(ndtest_alerts().size(), 2u);
    char format[UI_LANG_TEXT_SIZE], text[UI_LANG_TEXT_SIZE];
    ui_lang_string(13, "", format, sizeof format);
    std::snprintf(text, sizeof text, format, "");
    EXPECT_EQ(ndtest_alerts()[0].text, text);
    EXPECT_EQ(ndtest_alerts()[1].text,
              "User canceled Layout selection. Cannot analyze this sample");
    EXPECT_EQ(zo_elisa_composite_row(0)->loaded, 0);
    EXPECT_EQ(zo_elisa_composite_why(0), ELISA_NO_LAYOUT);
    EXPECT_EQ(zo_elisa_composite_next_row(), 25 + info->img_info->original_height + 40);
    EXPECT_EQ(traced("DAS Grid failed"), 0);

    // interactively a cancelled choice just ends
    ndtest_clear_alerts();
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 2); });
    EXPECT_EQ(zo_elisa_define_grid_control(win, 0, info), 0);
    EXPECT_TRUE(ndtest_alerts().empty());
}

// Stop during a run that builds NSF composites: each composite image gets
// the run's analysis under its own name, never on the strip composite's
// files; a save that fails leaves no part-written file, tells the user and
// does not keep the other composite from its analysis.
TEST_F(DasPanel, StopSavesTheAnalysisBesideEachNsfComposite) {
    s_bOpenInTesk = 1; // the image open stands for the run's last one
    for (int fail_avg = 0; fail_avg < 2; fail_avg++) {
        TempDir dir;
        ASSERT_EQ(io_jpeg_nsfinit(8, 6, "run", dir.path().c_str()), 1);
        char path[300];
        EXPECT_EQ(io_jpeg_nsfpath(1, path, sizeof path), 0); // nothing written yet
        if (fail_avg) {
            // a folder where the analysis file goes: its rename cannot land
            ASSERT_EQ(mkdir(dir.file("runAvg.zo").c_str(), 0700), 0);
            write_file(dir.file("runAvg.zo/keep"), "x");
            ndtest_answer_alert(1); // the failed file
            ndtest_answer_alert(1); // the failed save
        }
        ndtest_clear_alerts();
        ND_WIDGET b = ndres_child(win, 0);
        DasPanelStopNfy(b, 150); // pressed
        for (const char* kind : {"Avg", "Max"}) {
            const std::string root = dir.file(std::string("run") + kind);
            EXPECT_TRUE(std::filesystem::exists(root + ".tvx")) << kind;
            const bool failed = fail_avg && kind[0] == 'A';
            EXPECT_EQ(std::filesystem::is_regular_file(root + ".zo"), !failed) << kind;
        }
        EXPECT_EQ(io_jpeg_nsfpath(0, path, sizeof path), 1);
        EXPECT_EQ(std::string(path), dir.file("runMax.tvx"));
        // only the images, their analyses and the blocking folder are there
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
            const std::string n = e.path().filename().string();
            EXPECT_EQ(n.find("tmp"), std::string::npos) << n;
        }
        EXPECT_EQ(ndtest_alerts().empty(), !fail_avg);
        // the images are written: nothing more of them to finish
        EXPECT_EQ(io_jpeg_nsffini(1), 0);
        EXPECT_EQ(zo_elisa_composite_unwritten(), fail_avg);
        if (fail_avg) {
            // the analysis that could not be written: once it can, Stop
            // writes it, and only it
            std::filesystem::remove_all(dir.file("runAvg.zo"));
            const std::string max_zo = read_file(dir.file("runMax.zo"));
            ndtest_clear_alerts();
            DasPanelStopNfy(b, 150);
            EXPECT_TRUE(ndtest_alerts().empty());
            EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("runAvg.zo")));
            EXPECT_EQ(read_file(dir.file("runMax.zo")), max_zo);
            EXPECT_EQ(zo_elisa_composite_unwritten(), 0);
        }
    }
}

// A Stop with nothing to write (the run's composites written by the Stop
// before it) says so in the status line, and writes nothing.
TEST_F(DasPanel, AStopWithNothingToWriteSaysSo) {
    s_bOpenInTesk = 1; // the image open stands for the run's last one
    TempDir dir;
    ASSERT_EQ(io_jpeg_nsfinit(8, 6, "run", dir.path().c_str()), 1);
    ND_WIDGET b = ndres_child(win, 0);
    DasPanelStopNfy(b, 150);
    EXPECT_EQ(status(), "NSF composites written in " + dir.path() + "/");
    const std::string avg = read_file(dir.file("runAvg.zo"));
    ASSERT_FALSE(avg.empty());
    std::filesystem::remove(dir.file("runMax.zo"));
    DasPanelStopNfy(b, 150);
    EXPECT_EQ(status(),
              "Stop wrote nothing: the run holds no composite that is still to be written.");
    EXPECT_EQ(read_file(dir.file("runAvg.zo")), avg);
    EXPECT_FALSE(std::filesystem::exists(dir.file("runMax.zo")));
    EXPECT_TRUE(ndtest_alerts().empty());
}

// Stop during an NSF run whose folder is full: the earlier composites of
// the same day (an earlier run's) stay byte for byte, each composite not
// written is named, and no file of them is left behind. The composites are
// held: once the disk has room, Stop writes them with their analyses.
TEST_F(DasPanel, AStopThatCannotWriteKeepsTheDaysEarlierComposites) {
    FullDisk disk(Disk::SEAM);
    ASSERT_TRUE(disk.ok()) << disk.why();
    std::vector<std::string> earlier;
    for (const char* kind : {"Avg", "Max"})
        for (const char* ext : {".tvx", ".tvi", ".zo", ".cmt"}) {
            earlier.push_back(disk.file(std::string("run") + kind + ext));
            write_file(earlier.back(), "earlier " + earlier.back());
        }
    ASSERT_EQ(io_jpeg_nsfinit(8, 6, "run", disk.path().c_str()), 1);
    s_bOpenInTesk = 1; // the image open stands for the run's last one
    disk.fill();
    ndtest_clear_alerts();
    ndtest_answer_alert(1);
    ndtest_answer_alert(1);
    DasPanelStopNfy(ndres_child(win, 0), 150);
    EXPECT_EQ(ndtest_pending(), 0);
    ASSERT_EQ(ndtest_alerts().size(), 2u);
    EXPECT_EQ(ndtest_alerts()[0].text.rfind(disk.file("runMax.tvx") + ":\n", 0), 0u)
        << ndtest_alerts()[0].text;
    EXPECT_EQ(ndtest_alerts()[1].text.rfind(disk.file("runAvg.tvx") + ":\n", 0), 0u)
        << ndtest_alerts()[1].text;
    for (const std::string& f : earlier)
        EXPECT_EQ(read_file(f), "earlier " + f) << f;
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(disk.path())) {
        (void)e;
        files++;
    }
    EXPECT_EQ(files, earlier.size());
    EXPECT_EQ(zo_elisa_composite_unwritten(), 1);

    ndcore_fail_write_after(nullptr, -1); // room again
    ndtest_clear_alerts();
    DasPanelStopNfy(ndres_child(win, 0), 150);
    EXPECT_TRUE(ndtest_alerts().empty());
    for (const std::string& f : earlier)
        EXPECT_NE(read_file(f), "earlier " + f) << f;
    for (const char* kind : {"Avg", "Max"}) {
        int bits = 0;
        IO_SIZE size{};
        ASSERT_TRUE(
            io_query_image(disk.file(std::string("run") + kind + ".tvx").c_str(), &bits, &size))
            << kind;
        EXPECT_EQ(size.width, 8);
        EXPECT_EQ(size.height, 6);
    }
    EXPECT_EQ(zo_elisa_composite_unwritten(), 0);
}
