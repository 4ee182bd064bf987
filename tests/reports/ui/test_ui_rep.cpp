// The report and spreadsheet windows: each owns its report file (closing
// deletes it, Save As keeps a copy, a copy onto a full disk says so and
// keeps the window), strip mode's hundred windows, the cells a
// comma-separated file gives, and copying a selection.

#include "reports/ui/ui_rep.h"

#include "core/io_file.h"
#include "core/io_sweep.h"
#include "core/mh_alert.h"
#include "core/ui_msg.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// files_in: the names of the files in folder.
std::set<std::string> files_in(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

class ReportWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
        ui_rep_set_elisa(0);
        ui_rep_set_composite(0);
    }
    void TearDown() override {
        ui_rep_set_elisa(1);
        ui_rep_close_wins();
        ui_rep_set_elisa(0);
        ui_rep_set_composite(0);
        for (const char* m : {"ui_rep", "ui_ssht"})
            while (ND_WIDGET w = ndtest_find_window(m, (std::string(m) + "_win").c_str()))
                ndvgm_window_destroy(w);
        EXPECT_EQ(ndtest_pending(), 0);
    }
    // report: a report file of the given text in the test's folder
    std::string report(const std::string& text, const std::string& name = "rep.tmp") {
        std::string path = dir.file(name);
        write_file(path, text);
        return path;
    }
    ND_WIDGET open_rep(const std::string& path, const char* image = "/img/gel.TVX") {
        int before = ndtest_count_windows("ui_rep", "ui_rep_win");
        EXPECT_EQ(ui_rep_activate(nullptr, path.c_str(), image, dir.path().c_str(), nullptr), 0);
        if (ndtest_count_windows("ui_rep", "ui_rep_win") == before) return nullptr;
        return ndtest_find_window("ui_rep", "ui_rep_win");
    }
    ND_WIDGET open_ssht(const std::string& path, const char* image = "/img/gel.tvx") {
        if (!ui_ssht_activate(nullptr, path.c_str(), image, dir.path().c_str(), nullptr))
            return nullptr;
        return ndtest_find_window("ui_ssht", "ui_ssht_win");
    }
    static std::string title(ND_WIDGET w) {
        char t[256];
        ndvgm_window_get_title(w, t, sizeof t);
        return t;
    }
    TempDir dir;
};

TEST_F(ReportWindows, ReportWindowShowsItsFileAndDeletesItOnClose) {
    const std::string path = report("Band Report\r\nLane 1,  2\nlast line without end");
    ND_WIDGET win = open_rep(path);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(title(win), "Report : gel");
    EXPECT_EQ(ndtest_text_area(ndres_child(win, 1)),
              "Band Report\nLane 1,  2\nlast line without end\n");
    // the text report's columns are padded with blanks: they line up only
    // in a fixed-pitch font on unbroken lines
    EXPECT_EQ(ndtest_text_fixed_pitch(ndres_child(win, 1)), 1);
    EXPECT_TRUE(ndvgm_is_visible(ndres_child(win, 3)));
    EXPECT_TRUE(ndvgm_window_get_flag(win)); // kept above outside strip mode

    // Save As keeps a copy; the report itself goes with the window
    const std::string copy = dir.file("kept.txt");
    ndtest_answer_files({dir.file("kept")});
    ndtest_press_child(win, 3);
    ASSERT_EQ(ndtest_pickers().back().title, "Text File...");
    EXPECT_EQ(read_file(copy), read_file(path));
    ndtest_press_child(win, 2);
    EXPECT_FALSE(ndvgm_window_is_alive(win));
    EXPECT_FALSE(io_file_exists(path.c_str()));
    EXPECT_TRUE(io_file_exists(copy.c_str()));
}

// A copy that cannot be written is told, and the window stays open with
// its report, the only copy there is, for another try.
class SaveOntoAFullDisk : public ReportWindows, public ::testing::WithParamInterface<Disk> {};

TEST_P(SaveOntoAFullDisk, SaysSoAndKeepsTheWindowWithItsReport) {
    for (bool sheet : {false, true}) {
        SCOPED_TRACE(sheet ? "spreadsheet Save" : "report Save As");
        FullDisk disk(GetParam());
        if (!disk.ok()) GTEST_SKIP() << disk.why();
        disk.fill();
        const std::string text = "Lane,Band\n1,2\n";
        const std::string path = report(text);
        ND_WIDGET win = sheet ? open_ssht(path) : open_rep(path);
        ASSERT_NE(win, nullptr);
        ndtest_clear_alerts();
        ndtest_answer_files({disk.file("kept")});
        ndtest_answer_alert(MH_OK);
        ndtest_press_child(win, 3);
        ASSERT_EQ(ndtest_alerts().size(), 1u);
        EXPECT_EQ(ndtest_alerts()[0].text, ui_msg(UI_MSG_IMAGE_WRITE_FAILED));
        EXPECT_TRUE(ndvgm_window_is_alive(win));
        EXPECT_EQ(read_file(path), text);
        EXPECT_FALSE(io_file_exists(disk.file("kept.txt").c_str()));
        // another folder takes it
        ndtest_answer_files({dir.file("kept")});
        ndtest_press_child(win, 3);
        EXPECT_EQ(read_file(dir.file("kept.txt")), text);
        ndtest_press_child(win, 2);
        EXPECT_FALSE(io_file_exists(path.c_str()));
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, SaveOntoAFullDisk, ::testing::Values(Disk::SEAM, Disk::MOUNTED),
                         [](const ::testing::TestParamInfo<Disk>& i) {
                             return std::string(disk_name(i.param));
                         });

// A report printed to a ".pdf" file on a full disk: the older file of that
// name stays byte for byte, no part of the new one is left, the failure is
// said by the file's name, and the window keeps its report.
class PrintOntoAFullDisk : public ReportWindows, public ::testing::WithParamInterface<Disk> {};

TEST_P(PrintOntoAFullDisk, KeepsTheOlderPdfAndSaysSo) {
    FullDisk disk(GetParam());
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    const std::string pdf = disk.file("bands.pdf");
    const std::string older = "%PDF-1.4\nthe report printed before\n%%EOF\n";
    write_file(pdf, older);
    disk.fill();
    const std::set<std::string> before = files_in(disk.path());
    const std::string text = "Band Report\nLane 1,  2\n";
    ND_WIDGET win = open_rep(report(text));
    ASSERT_NE(win, nullptr);
    ndtest_clear_alerts();
    ndtest_answer_print_file(pdf.c_str());
    ndtest_answer_alert(MH_OK);
    ndtest_press_child(win, 0);
    char want[1024];
    std::snprintf(want, sizeof want, ui_msg(UI_MSG_WRITE_FAILED), pdf.c_str());
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, want);
    EXPECT_EQ(read_file(pdf), older);
    EXPECT_EQ(files_in(disk.path()), before);
    EXPECT_TRUE(ndvgm_window_is_alive(win));
    EXPECT_EQ(ndtest_text_area(ndres_child(win, 1)), text);
}

INSTANTIATE_TEST_SUITE_P(Disks, PrintOntoAFullDisk, ::testing::Values(Disk::SEAM, Disk::MOUNTED),
                         [](const ::testing::TestParamInfo<Disk>& i) {
                             return std::string(disk_name(i.param));
                         });

TEST_F(ReportWindows, EveryWayOfClosingDeletesTheReportAndTheHelpWindow) {
    const struct {
        const char* name;
        void (*close)(ND_WIDGET);
    } ways[] = {
        {"Close", [](ND_WIDGET w) { ndtest_press_child(w, 2); }},
        {"title bar", [](ND_WIDGET w) { ndtest_close(w); }},
        {"Escape", [](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); }},
    };
    for (const auto& way : ways) {
        for (bool sheet : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (sheet ? " sheet" : " report"));
            const std::string path = report("a,b\n");
            ND_WIDGET help = ndvgm_load_window("ui_rep", "ui_rep_win");
            WIN_Init(help);
            ND_WIDGET win;
            if (sheet)
                ASSERT_TRUE(ui_ssht_activate(nullptr, path.c_str(), "/g.tvx", "", help));
            else
                ui_rep_activate(nullptr, path.c_str(), "/g.tvx", "", help);
            win = ndtest_find_window(sheet ? "ui_ssht" : "ui_rep",
                                     sheet ? "ui_ssht_win" : "ui_rep_win");
            ASSERT_NE(win, help);
            way.close(win);
            EXPECT_FALSE(ndvgm_window_is_alive(win));
            EXPECT_FALSE(ndvgm_window_is_alive(help));
            EXPECT_FALSE(io_file_exists(path.c_str()));
        }
    }
}

// A window destroyed with its owner (the main window at Exit) gets no
// close, but its files go all the same: its report, and the second file
// of the report it was given; a window that does not open takes both.
TEST_F(ReportWindows, AWindowThatGoesWithItsOwnerTakesItsFiles) {
    for (bool sheet : {false, true}) {
        SCOPED_TRACE(sheet ? "sheet" : "report");
        const std::string path = report("a,b\n"), also = report("<x/>", "rep.xml");
        ND_WIDGET owner = ndvgm_load_window("ui_rep", "ui_rep_win");
        WIN_Init(owner);
        if (sheet)
            ASSERT_TRUE(ui_ssht_activate(owner, path.c_str(), "/g.tvx", "", nullptr, also.c_str()));
        else
            ui_rep_activate(owner, path.c_str(), "/g.tvx", "", nullptr, also.c_str());
        EXPECT_TRUE(io_file_exists(path.c_str()));
        EXPECT_TRUE(io_file_exists(also.c_str()));
        ndvgm_window_destroy(owner);
        EXPECT_EQ(files_in(dir.path()), std::set<std::string>{});
    }
    const std::string also = report("<x/>", "rep.xml");
    EXPECT_EQ(ui_rep_activate(nullptr, dir.file("missing.tmp").c_str(), "/g.tvx", "", nullptr,
                              also.c_str()),
              0);
    EXPECT_EQ(files_in(dir.path()), std::set<std::string>{});
}

// A window holds its files while it lives: the start-up sweep of another
// run keeps them however long the window has been open, and takes only a
// file no window shows. Closed, the window takes its files itself.
TEST_F(ReportWindows, AWindowHoldsItsFilesWhileItLives) {
    const auto two_days_ago = fs::file_time_type::clock::now() - std::chrono::hours(48);
    for (bool sheet : {false, true}) {
        SCOPED_TRACE(sheet ? "sheet" : "report");
        const std::string path = report("a,b\n", "tvx10001.tmp");
        const std::string also = report("<x/>", "tvx10001.xml");
        const std::string left = report("a killed window's", "tvx10002.tmp");
        ND_WIDGET win = nullptr;
        if (sheet) {
            ASSERT_TRUE(
                ui_ssht_activate(nullptr, path.c_str(), "/g.tvx", "", nullptr, also.c_str()));
            win = ndtest_find_window("ui_ssht", "ui_ssht_win");
        } else {
            ui_rep_activate(nullptr, path.c_str(), "/g.tvx", "", nullptr, also.c_str());
            win = ndtest_find_window("ui_rep", "ui_rep_win");
        }
        ASSERT_NE(win, nullptr);
        for (const std::string& f : {path, also, left})
            fs::last_write_time(f, two_days_ago);
        EXPECT_EQ(io_temp_sweep_left(dir.path().c_str()), 1);
        // (and the file by which this run is known to run in the folder)
        EXPECT_EQ(files_in(dir.path()),
                  (std::set<std::string>{"tvx10001.tmp", "tvx10001.xml", IO_SWEEP_RUNNING}));
        ndtest_close(win);
        EXPECT_EQ(files_in(dir.path()), std::set<std::string>{IO_SWEEP_RUNNING});
    }
}

TEST_F(ReportWindows, CompositeHasNoSaveAs) {
    ui_rep_set_composite(1);
    ND_WIDGET win = open_rep(report("x\n"));
    ASSERT_NE(win, nullptr);
    EXPECT_FALSE(ndvgm_is_visible(ndres_child(win, 3)));
    EXPECT_TRUE(ndvgm_is_visible(ndres_child(win, 2)));
}

TEST_F(ReportWindows, NoWindowLeavesNoReportBehind) {
    // an unreadable file, and a spreadsheet without an image
    EXPECT_EQ(open_rep(dir.file("missing.tmp")), nullptr);
    const std::string path = report("a,b\n");
    EXPECT_EQ(open_ssht(path, nullptr), nullptr);
    EXPECT_FALSE(io_file_exists(path.c_str()));
    EXPECT_EQ(ui_rep_activate(nullptr, nullptr, "/g.tvx", "", nullptr), 0);
    EXPECT_EQ(ui_ssht_activate(nullptr, nullptr, "/g.tvx", "", nullptr), 0);
}

TEST_F(ReportWindows, StripModeHoldsAHundredWindows) {
    ui_rep_set_elisa(1);
    std::vector<std::string> paths;
    for (int i = 0; i < REP_STRIP_SLOTS; i++) {
        paths.push_back(report("strip\n", "s" + std::to_string(i) + ".tmp"));
        ASSERT_NE(open_rep(paths.back()), nullptr) << i;
    }
    EXPECT_FALSE(ndvgm_window_get_flag(ndtest_find_window("ui_rep", "ui_rep_win")));
    EXPECT_EQ(ui_rep_window_count(), REP_STRIP_SLOTS);
    // the 101st is refused and its file goes
    const std::string extra = report("extra\n", "extra.tmp");
    EXPECT_EQ(open_rep(extra), nullptr);
    EXPECT_FALSE(io_file_exists(extra.c_str()));

    // a closed window frees its slot for the next one
    ND_WIDGET last = ndtest_find_window("ui_rep", "ui_rep_win");
    ndtest_press_child(last, 2);
    EXPECT_EQ(ui_rep_window_count(), REP_STRIP_SLOTS - 1);
    EXPECT_NE(open_rep(report("again\n", "again.tmp")), nullptr);

    ui_rep_close_wins();
    EXPECT_EQ(ui_rep_window_count(), 0);
    EXPECT_EQ(ndtest_count_windows("ui_rep", "ui_rep_win"), 0);
    for (const std::string& p : paths)
        EXPECT_FALSE(io_file_exists(p.c_str())) << p;
}

TEST_F(ReportWindows, SpreadsheetCells) {
    // quoted commas, a short line, a long line, CRLF, an unterminated last line
    ND_WIDGET win = open_ssht(report("\"A,B\",x\r\n"
                                     "short\n"
                                     "1,2,3,4\n"
                                     "  \"q\"\"uote\",abcdefghijklmnopqrstuvwxyz,9\r\n"
                                     "p,q,last"));
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(title(win), "Spreadsheet : gel.tvx");
    ND_WIDGET sheet = ndres_child(win, 1);
    long cols, rows;
    ndtkit_sheet_get_size(sheet, &cols, &rows);
    ASSERT_EQ(cols, 3); // the last line's
    ASSERT_EQ(rows, 5);
    const std::vector<std::vector<std::string>> want = {
        {"A,B", "x", ""},   {"short", "", ""},
        {"1", "2", "3"},    {"q\"uote", "abcdefghijklmnopqrst", "9"},
        {"p", "q", "last"},
    };
    for (long r = 1; r <= rows; r++)
        for (long c = 1; c <= cols; c++)
            EXPECT_EQ(ndtest_sheet_cell(sheet, c, r), want[r - 1][c - 1]) << c << "," << r;
    EXPECT_EQ(ndtest_sheet_cell(sheet, 2, 0), "2");
    EXPECT_EQ(ndtest_sheet_cell(sheet, 0, 4), "4");
}

TEST_F(ReportWindows, CopyGivesTabTerminatedRows) {
    ND_WIDGET win = open_ssht(report("a,b,c,d\ne,f,g,h\ni,j,k,l\n"));
    ASSERT_NE(win, nullptr);
    ND_WIDGET sheet = ndres_child(win, 1);
    const struct {
        long col, row, cols, rows;
        const char* text;
    } cases[] = {
        {2, 1, 3, 2, "b\tc\td\t\nf\tg\th\t\n"},
        {0, 3, 4, 1, "i\tj\tk\tl\t\n"},  // a whole row
        {4, 0, 1, 3, "d\t\nh\t\nl\t\n"}, // a whole column
        {1, 1, 1, 1, "a\t\n"},
    };
    for (const auto& c : cases) {
        ndvgm_clipboard_put("before");
        ndtest_sheet_select(sheet, c.col, c.row, c.cols, c.rows);
        ui_ssht_copy(win);
        EXPECT_EQ(ndtest_clipboard(), c.text) << c.col << "," << c.row;
    }
    // the copy key on the sheet does the same; nothing selected copies nothing
    ndtest_sheet_select(sheet, 1, 2, 2, 2);
    ndtest_key(sheet, NDKEY_CHAR, 'c', NDMOD_CTRL);
    EXPECT_EQ(ndtest_clipboard(), "e\tf\t\ni\tj\t\n");
    ndtest_sheet_select(sheet, 0, 0, 0, 0);
    ndvgm_clipboard_put("kept");
    ui_ssht_copy(win);
    EXPECT_EQ(ndtest_clipboard(), "kept");
}

} // namespace
