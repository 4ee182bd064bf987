// The Report menu in 1-D mode on the band report's fixture: text and table
// reports in their windows, exports through the file picker or, in a batch
// run, straight to the plan's name, the question over an existing file, a
// failed copy, a name too long to keep, and the image information. Then
// every report written while the temporary folder's disk is full: nothing
// is shown or copied, the user is told, a run stops. No report file may
// stay in the temporary folder after any of them.

#include "mainwin/ui/zo_cmd.h"

#include "core/info/zo_init.h"
#include "core/io_temp.h"
#include "core/mh_alert.h"
#include "core/ui_msg.h"
#include "core/zo_msg.h"
#include "imagefiles/io_head.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "reports/ui/ui_rep.h"
#include "reports/zo_rfmt.h"
#include "tests/mainwin/ui/mainwin_fixture.h"
#include "tests/reports/info/band_fixture.h"
#include "tests/reports/info/object_fixture.h"
#include "tests/support/test_util.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

class ReportCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
        zo_rep_format_reset();
        fs::create_directories(temp.path() + "/t");
        io_set_temp_dir((temp.path() + "/t/").c_str());
        info = zo_get_info_ptr();
        saved = *info;
        // the fixture's analysis as the open image's
        ZO_INFO* f = fixture.info.get();
        std::snprintf(info->img_path, sizeof info->img_path, "%s/gel.tvx", out.path().c_str());
        std::snprintf(info->img_name, sizeof info->img_name, "gel.tvx");
        info->img_comments = f->img_comments;
        info->img_int_info = f->img_int_info;
        info->img_info = &header;
        info->band_hdr = f->band_hdr;
        info->bands = f->bands;
        info->lanes = f->lanes;
        info->band_stdp = f->band_stdp;
        info->find_bands_done = 1;
        info->loc_repdir[0] = '\0';
        header.width = 100;
        header.height = 50;
        header.bytes = 2;
        info->analysis_mode = ZO_BANDS;
        saved_plan = S_tesk_ptr;
        S_tesk_ptr = &plan;
        saved_dir = g_cTeskExportDir;
        g_cTeskExportDir[0] = '\0';
    }
    void TearDown() override {
        for (const char* m : {"ui_rep", "ui_ssht"})
            while (ND_WIDGET w = ndtest_find_window(m, (std::string(m) + "_win").c_str()))
                ndvgm_window_destroy(w);
        for (const auto& e : fs::directory_iterator(temp.path() + "/t"))
            ADD_FAILURE() << "left behind: " << e.path();
        S_tesk_mode = TESK_MODE_NONE;
        S_tesk_ptr = saved_plan;
        ndcore_strlcpy(g_cTeskExportDir, saved_dir.c_str(), sizeof g_cTeskExportDir);
        *info = saved;
        EXPECT_EQ(ndtest_pending(), 0);
    }
    static std::string csv_head(const std::string& path) {
        std::string s = read_file(path);
        return s.substr(0, s.find('\n'));
    }
    BandFixture fixture{false};
    IMG_INFO header{};
    TESK_PLAN plan{};
    TESK_PLAN* saved_plan = nullptr;
    std::string saved_dir;
    ZO_INFO* info = nullptr;
    ZO_INFO saved{};
    TempDir temp, out;
};

TEST_F(ReportCommands, TextAndTableReportsOpenTheirWindows) {
    zo_cmd_report(nullptr, 1111, 0);
    ND_WIDGET rep = ndtest_find_window("ui_rep", "ui_rep_win");
    ASSERT_NE(rep, nullptr);
    EXPECT_NE(ndtest_text_area(ndres_child(rep, 1)).find("Lane"), std::string::npos);
    zo_cmd_report(nullptr, 1112, 0);
    ND_WIDGET sheet = ndtest_find_window("ui_ssht", "ui_ssht_win");
    ASSERT_NE(sheet, nullptr);
    long cols = 0, rows = 0;
    ndtkit_sheet_get_size(ndres_child(sheet, 1), &cols, &rows);
    EXPECT_EQ(cols, 14);
    EXPECT_EQ(rows, 7); // the title line and six bands
    // closing the windows takes their files (checked in TearDown)
    ndtest_press_child(rep, 2);
    ndtest_press_child(sheet, 2);
}

TEST_F(ReportCommands, ExportThroughThePicker) {
    // a name without extension gets ".csv"; the folder becomes the next start
    ndtest_answer_files({out.file("bands")});
    zo_cmd_report(nullptr, 151, 0);
    ASSERT_FALSE(ndtest_pickers().empty());
    EXPECT_EQ(ndtest_pickers().back().title, "Export...");
    EXPECT_NE(csv_head(out.file("bands.csv")).find("Lane"), std::string::npos);
    EXPECT_EQ(std::string(info->loc_repdir), out.path() + "/");

    // over an existing file: No keeps it, Yes replaces it
    write_file(out.file("old.csv"), "old");
    ndtest_answer_files({out.file("old.csv")});
    ndtest_answer_alert(MH_NO);
    zo_cmd_report(nullptr, 151, 0);
    EXPECT_EQ(read_file(out.file("old.csv")), "old");
    ndtest_answer_files({out.file("old.csv")});
    ndtest_answer_alert(MH_YES);
    zo_cmd_report(nullptr, 151, 0);
    EXPECT_EQ(read_file(out.file("old.csv")), read_file(out.file("bands.csv")));

    // a cancelled picker writes nothing
    ndtest_answer_files({});
    zo_cmd_report(nullptr, 151, 0);
}

// A batch run's export goes to the export folder, else the report folder,
// else the writeable folder, as the unattended run's reports do: never
// the folder the program was started from.
TEST_F(ReportCommands, BatchExportToThePlansName) {
    S_tesk_mode = TESK_MODE_1D;
    plan.bUsingRoot = 1;
    enum { EXPORT, REPORT, WRITEABLE };
    const struct {
        int report_type;
        int folder; // the one folder set, where the export goes
        const char* name;
    } cases[] = {
        {3, EXPORT, "gel.csv"},
        {4, EXPORT, "gel.xml"},
        {3, REPORT, "gel.csv"},
        {3, WRITEABLE, "gel.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.folder));
        TempDir where;
        plan.Report_type = (uint8_t)c.report_type;
        g_cTeskExportDir[0] = info->loc_repdir[0] = '\0';
        if (c.folder == EXPORT)
            std::snprintf(g_cTeskExportDir, sizeof g_cTeskExportDir, "%s/", where.path().c_str());
        if (c.folder == REPORT)
            std::snprintf(info->loc_repdir, sizeof info->loc_repdir, "%s/", where.path().c_str());
        // the program started from its installation's folder
        std::optional<TestInstall> inst;
        std::string folder = where.path() + "/";
        if (c.folder == WRITEABLE) {
            inst.emplace();
            ASSERT_EQ(inst->enter(), 1);
            io_set_temp_dir((temp.path() + "/t/").c_str());
            folder = inst->writeable();
        }
        const size_t pickers = ndtest_pickers().size();
        zo_cmd_report(nullptr, 151, 1);
        if (inst) {
            EXPECT_FALSE(fs::exists(inst->file(c.name)));
        }
        EXPECT_EQ(ndtest_pickers().size(), pickers); // no dialog
        const std::string text = read_file(folder + c.name);
        if (c.report_type == 4)
            EXPECT_EQ(text.rfind("<?xml", 0), 0u);
        else
            EXPECT_NE(text.find("Lane"), std::string::npos);
    }
}

TEST_F(ReportCommands, BatchAsksOverAFileOnlyWhenThePlanSaysSo) {
    S_tesk_mode = TESK_MODE_1D;
    plan.bUsingRoot = 1;
    plan.Report_type = 3;
    std::snprintf(g_cTeskExportDir, sizeof g_cTeskExportDir, "%s/", out.path().c_str());
    write_file(out.file("gel.csv"), "old");
    // ucDataSave 2: the dispatcher passes bOverwrite 0 and the question comes
    ndtest_answer_alert(MH_NO);
    zo_cmd_report(nullptr, 151, 0);
    EXPECT_EQ(read_file(out.file("gel.csv")), "old");
    // any other: replaced without a question
    zo_cmd_report(nullptr, 151, 1);
    EXPECT_NE(read_file(out.file("gel.csv")), "old");
}

TEST_F(ReportCommands, FailedCopySaysSoAndKeepsTheOldExport) {
    // the batch's export name is taken by a folder, which a file cannot
    // replace: the alert names it and the run stops at the step that failed
    S_tesk_mode = TESK_MODE_1D;
    plan.bUsingRoot = 1;
    plan.Report_type = 3;
    std::snprintf(g_cTeskExportDir, sizeof g_cTeskExportDir, "%s/", out.path().c_str());
    fs::create_directories(out.file("gel.csv"));
    write_file(out.file("gel.csv/inside"), "old");
    ndtest_clear_alerts();
    ndtest_answer_alert(MH_OK);
    ndtest_answer_alert(MH_OK);
    zo_cmd_report(nullptr, 151, 1);
    ASSERT_EQ(ndtest_alerts().size(), 2u);
    EXPECT_EQ(ndtest_alerts()[0].text,
              out.file("gel.csv") + ":\n" + ui_msg(UI_MSG_IMAGE_WRITE_FAILED));
    EXPECT_EQ(ndtest_alerts()[1].text, "TeskResult 1-D canceled");
    EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
    EXPECT_EQ(read_file(out.file("gel.csv/inside")), "old");
}

TEST_F(ReportCommands, ALongExportNameIsRefusedAndTheFolderKept) {
    // a typed name without extension that fills the path field: with
    // ".csv" it no longer fits
    std::snprintf(info->loc_repdir, sizeof info->loc_repdir, "%s/", out.path().c_str());
    const std::string kept = info->loc_repdir;
    std::string name = out.path() + "/";
    name += std::string(ZO_PATH_SIZE - 3 - name.size(), 'n');
    ndtest_answer_files({name});
    ndtest_answer_alert(MH_OK);
    zo_cmd_report(nullptr, 151, 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    char text[1024];
    std::snprintf(text, sizeof text, zo_msg(ZO_MSG_NAME_TOO_LONG), (name + ".csv").c_str(),
                  ZO_PATH_SIZE - 1);
    EXPECT_EQ(ndtest_alerts()[0].text, text);
    EXPECT_EQ(std::string(info->loc_repdir), kept);
    EXPECT_TRUE(fs::is_empty(out.path()));
    // one that fits is written
    name.resize(name.size() - 2);
    ndtest_answer_files({name});
    zo_cmd_report(nullptr, 151, 0);
    EXPECT_NE(csv_head(name + ".csv").find("Lane"), std::string::npos);
}

TEST_F(ReportCommands, ImageInformation) {
    zo_cmd_report(nullptr, 157, 0);
    ND_WIDGET rep = ndtest_find_window("ui_rep", "ui_rep_win");
    ASSERT_NE(rep, nullptr);
    const std::string text = ndtest_text_area(ndres_child(rep, 1));
    EXPECT_NE(text.find("Image width:        100 pixels"), std::string::npos) << text;
    ndtest_press_child(rep, 2);
}

TEST_F(ReportCommands, NothingWithoutBands) {
    info->find_bands_done = 0;
    for (int id : {150, 151, 1111, 1112, 1114, 1115})
        zo_cmd_report(nullptr, id, 0);
    EXPECT_EQ(ndtest_find_window("ui_rep", "ui_rep_win"), nullptr);
    EXPECT_EQ(ndtest_find_window("ui_ssht", "ui_ssht_win"), nullptr);
}

// The spot and colony modes: the text report in its window (1111), the
// table in the spreadsheet (1112), the export (151); the colony pair is
// made in the export folder and goes with the command.
TEST_F(ReportCommands, SpotAndColonyReports) {
    const struct {
        int mode;
        const char* title; // a title of the table's first line
        long rows;         // table lines: titles and rows
    } cases[] = {{ZO_SPOTS, "Spot #", 7}, {ZO_COLONIES, "Colony #", 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const bool colonies = c.mode == ZO_COLONIES;
        ObjectFixture fx(colonies ? kColonySpecs : kSpotSpecs, colonies);
        info->analysis_mode = c.mode;
        ZO_INFO* f = fx.info.get();
        info->spot_region_hdr = f->spot_region_hdr;
        info->spot_bin = f->spot_bin;
        info->find_spots_done = f->find_spots_done;
        info->regions = f->regions;
        info->num_colony_regions = f->num_colony_regions;
        info->colonies = f->colonies;
        TempDir exports;
        std::snprintf(g_cTeskExportDir, sizeof g_cTeskExportDir, "%s/", exports.path().c_str());

        zo_cmd_report(nullptr, 1111, 0);
        ND_WIDGET rep = ndtest_find_window("ui_rep", "ui_rep_win");
        ASSERT_NE(rep, nullptr);
        EXPECT_NE(ndtest_text_area(ndres_child(rep, 1)).find(c.title), std::string::npos);
        zo_cmd_report(nullptr, 1112, 0);
        ND_WIDGET sheet = ndtest_find_window("ui_ssht", "ui_ssht_win");
        ASSERT_NE(sheet, nullptr);
        long cols = 0, rows = 0;
        ndtkit_sheet_get_size(ndres_child(sheet, 1), &cols, &rows);
        EXPECT_EQ(rows, c.rows);
        ndtest_press_child(rep, 2);
        ndtest_press_child(sheet, 2);

        ndtest_answer_files({out.file(colonies ? "colonies" : "spots")});
        zo_cmd_report(nullptr, 151, 0);
        EXPECT_NE(csv_head(out.file(colonies ? "colonies.csv" : "spots.csv")).find(c.title),
                  std::string::npos);
        // nothing of the colony pair stays in the export folder
        EXPECT_TRUE(fs::is_empty(exports.path()));

        // not found: no report
        info->find_spots_done = 0;
        fx.plate.f = 0;
        zo_cmd_report(nullptr, 1111, 0);
        EXPECT_EQ(ndtest_find_window("ui_rep", "ui_rep_win"), nullptr);
        info->spot_bin = nullptr;
        info->colonies = nullptr;
        info->spot_region_hdr = nullptr;
        info->regions = nullptr;
        info->num_colony_regions = 0;
    }
    g_cTeskExportDir[0] = '\0';
}

// The CSV preferences (1120): the dialog opens with decimal points chosen
// whatever the record holds; Cancel puts a comma setting back; OK's
// switches shape the next export.
TEST_F(ReportCommands, CsvPreferencesShapeTheNextExport) {
    enum { HEADINGS = 0, DELIMITER = 1, DECIMAL = 3, OK = 5, CANCEL = 6, BAND_NAMES = 7 };
    info->bCSVNoCol = 1;
    info->iCSVColDelim = 2;
    info->iCSVDecPt = 1;
    info->bTextBandName = 1;
    ndtest_answer_modal([](ND_WIDGET w) {
        EXPECT_EQ(ndtkit_toggle_get(ndres_child(w, HEADINGS)), 0);
        EXPECT_EQ(ndtkit_option_get_index(ndres_child(w, DELIMITER)), 2);
        EXPECT_EQ(ndtkit_option_get_index(ndres_child(w, DECIMAL)), 0); // points first
        EXPECT_EQ(ndtkit_toggle_get(ndres_child(w, BAND_NAMES)), 1);
        ndtest_choose(ndres_child(w, DELIMITER), 0);
        ndtest_press_child(w, CANCEL);
    });
    zo_cmd_report(nullptr, 1120, 0);
    EXPECT_EQ(info->bCSVNoCol, 1);
    EXPECT_EQ(info->iCSVColDelim, 2);
    EXPECT_EQ(info->iCSVDecPt, 1);
    EXPECT_EQ(info->bTextBandName, 1);

    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_press(ndres_child(w, HEADINGS));
        ndtest_choose(ndres_child(w, DELIMITER), 3);
        ndtest_choose(ndres_child(w, DECIMAL), 1);
        ndtest_press(ndres_child(w, BAND_NAMES));
        ndtest_press_child(w, OK);
    });
    zo_cmd_report(nullptr, 1120, 0);
    EXPECT_EQ(info->bCSVNoCol, 0);
    EXPECT_EQ(info->iCSVColDelim, 3);
    EXPECT_EQ(info->iCSVDecPt, 1);
    EXPECT_EQ(info->bTextBandName, 0);
    ndtest_answer_files({out.file("bars.csv")});
    zo_cmd_report(nullptr, 151, 0);
    const std::string csv = read_file(out.file("bars.csv"));
    EXPECT_EQ(csv.rfind("\"Lane #", 0), 0u) << csv; // headings on
    EXPECT_NE(csv.find("|\"Lane Vol."), std::string::npos) << csv;
    EXPECT_NE(csv.find("|3001750,875|"), std::string::npos) << csv; // "|" and a decimal comma
}

// The reports written while the temporary folder's disk is full: the
// writer leaves its files empty or cut, and the command shows nothing,
// copies nothing, asks for no destination and says so; an older export
// stays byte for byte; a batch run stops at the step.
struct FullTemp {
    Disk disk;
    long long after; // bytes the seam still lets through: a cut report
};
void PrintTo(const FullTemp& t, std::ostream* os) {
    *os << disk_name(t.disk) << " after " << t.after << " bytes";
}

class ReportOnAFullDisk : public ReportCommands, public ::testing::WithParamInterface<FullTemp> {};

TEST_P(ReportOnAFullDisk, NothingIsShownCopiedOrCalledDone) {
    const struct {
        const char* what;
        int id;
        bool run; // a 1-D batch run exporting to the plan's name
    } rows[] = {
        {"export", 151, false},         {"selected export", 150, false},
        {"export in a run", 151, true}, {"text report", 1111, false},
        {"table report", 1112, false},  {"image information", 157, false},
    };
    const std::string old_export = "an older export, good to keep\n";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        FullDisk disk(GetParam().disk, GetParam().after);
        if (!disk.ok()) GTEST_SKIP() << disk.why();
        io_set_temp_dir(disk.path().c_str());
        disk.fill();
        write_file(out.file("gel.csv"), old_export);
        std::snprintf(info->loc_repdir, sizeof info->loc_repdir, "%s/", out.path().c_str());
        if (r.run) {
            S_tesk_mode = TESK_MODE_1D;
            plan.bUsingRoot = 1;
            plan.Report_type = 3;
        }
        const size_t pickers = ndtest_pickers().size();
        ndtest_clear_alerts();
        ndtest_answer_alert(MH_OK);
        if (r.run) ndtest_answer_alert(MH_OK); // the run's end
        zo_cmd_report(nullptr, r.id, 1);

        std::vector<std::string> said;
        for (const NdShownAlert& a : ndtest_alerts())
            said.push_back(a.text);
        std::vector<std::string> want = {ui_msg(UI_MSG_IMAGE_WRITE_FAILED)};
        if (r.run) want.push_back("TeskResult 1-D canceled");
        EXPECT_EQ(said, want);
        EXPECT_EQ(ndtest_pickers().size(), pickers);
        EXPECT_EQ(ndtest_find_window("ui_rep", "ui_rep_win"), nullptr);
        EXPECT_EQ(ndtest_find_window("ui_ssht", "ui_ssht_win"), nullptr);
        EXPECT_EQ(read_file(out.file("gel.csv")), old_export);
        EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
        // the report's temporary files are gone
        for (const auto& e : fs::directory_iterator(disk.path()))
            EXPECT_EQ(e.path().filename(), FullDisk::filler()) << e.path();
        io_set_temp_dir((temp.path() + "/t/").c_str());
        S_tesk_mode = TESK_MODE_NONE;
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, ReportOnAFullDisk,
                         ::testing::Values(FullTemp{Disk::SEAM, 0}, FullTemp{Disk::SEAM, 300},
                                           FullTemp{Disk::MOUNTED, 0}),
                         [](const ::testing::TestParamInfo<FullTemp>& i) {
                             return std::string(disk_name(i.param.disk)) +
                                    (i.param.after ? "_cut" : "");
                         });

} // namespace
