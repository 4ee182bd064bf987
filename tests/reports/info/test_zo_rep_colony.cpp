// The colony report and its list: the header counts of 40 colonies, 30
// passing and a filter count of 25; the list's order by the plate's bits,
// by the filter preferences (the plate's bit 9, or a batch run whose plan
// filters by them); the summary alone; picks marked only in a batch run,
// as an edit; "% Area" over every colony; "No colonies in report"; files
// made in the folder asked for, none without a plate; a golden text report
// and the exports read back by object_check.py.

#include "reports/info/zo_rep_colony.h"

#include "core/io_temp.h"
#include "core/zo_argv.h"
#include "object_fixture.h"
#include "platform/toolkit/ndres.h"
#include "report_files.h"
#include "reports/info/zo_report.h"
#include "reports/zo_rfmt.h"
#include "spots/sp_bin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

int g_running = 0;
int running() {
    return g_running;
}
std::vector<std::string> g_status;
void status(const char* text) {
    g_status.push_back(text);
}

// Sort bits of a plate: key in bits 2 to 4, ascending bit 10, the filter
// preferences sort when bit 9 is set; bit 8: the filter count holds.
uint32_t plate_sort(int key, int ascending) {
    return uint32_t(key) << 2 | (ascending ? 0x400u : 0u);
}

std::vector<int> numbers(const std::string& csv, size_t skip = 1) {
    std::vector<int> out;
    std::istringstream lines(csv);
    std::string line;
    for (size_t i = 0; std::getline(lines, line); i++)
        if (i >= skip) out.push_back(std::atoi(line.c_str()));
    return out;
}

class ColonyReport : public ObjectReportTest {
  protected:
    void SetUp() override {
        ObjectReportTest::SetUp();
        g_running = 0;
        g_status.clear();
        old_run = zo_set_run_state_hook(running);
        old_status = zo_set_status_hook(status);
    }
    void TearDown() override {
        zo_set_run_state_hook(old_run);
        zo_set_status_hook(old_status);
        ObjectReportTest::TearDown();
    }
    Files report(ObjectFixture& fx, int export_format, int table, int selected, int individual,
                 const char* folder = nullptr) {
        char* t = nullptr;
        char* x = nullptr;
        int rc = zo_report_colonies(folder, &t, &x, fx.info.get(), export_format, table, selected,
                                    individual);
        return take(rc, t, x);
    }
    ZO_RUN_STATE_HOOK old_run = nullptr;
    ZO_STATUS_HOOK old_status = nullptr;
};

// forty: 40 colonies, every fourth filtered out but two (30 pass).
std::vector<ObjectSpec> forty() {
    std::vector<ObjectSpec> specs;
    for (int i = 1; i <= 40; i++) {
        uint32_t out = (i % 4 == 0 && i > 8) ? uint32_t{FILT_FILTERED} : 0u;
        if (i == 2 || i == 3) out = FILT_FILTERED;
        specs.push_back(
            {i, 10 * i, 5 + (i % 7) * 60, double(i % 5) + 1.0, 0.5, 400, 100, 0, 0, 0, out, ""});
    }
    return specs;
}

TEST_F(ColonyReport, CountsOfTheHeaderAndTheRows) {
    ObjectFixture fx(forty(), true);
    int passing = 0;
    ASSERT_EQ(zo_colony_counts(fx.info->colonies, &passing, nullptr), 40);
    ASSERT_EQ(passing, 30);
    fx.plate.f |= 0x100;
    fx.plate.filter_count = 25;
    zo_set_report_format(0, 0, 0, 0);
    Files text = report(fx, 0, 0, 0, 1);
    EXPECT_EQ(text.rc, 0);
    EXPECT_NE(text.text.find("Number of colonies: 40\n"), std::string::npos) << text.text;
    EXPECT_NE(text.text.find("# of Colonies after Filters: 30\n"), std::string::npos);
    EXPECT_NE(text.text.find("# of Reported colonies: 25\n"), std::string::npos);
    Files csv = report(fx, 1, 0, 0, 1);
    EXPECT_EQ(numbers(csv.text).size(), 25u);
    EXPECT_NE(csv.xml.find("<totalColonies type=\"integer\">40<"), std::string::npos);
    EXPECT_NE(csv.xml.find("<afterfilteringColonies type=\"integer\">30<"), std::string::npos);
    EXPECT_NE(csv.xml.find("<reportedColonies type=\"integer\">25<"), std::string::npos);
    // the plate's count above what passes: every passing colony once
    fx.plate.filter_count = 70;
    EXPECT_EQ(numbers(report(fx, 1, 0, 0, 1).text).size(), 30u);
    EXPECT_TRUE(g_status.empty());
}

// Zebrafish plates hold embryos: the text report is named and counted for
// them; the CSV columns and the XML elements, which programs read, stay.
TEST_F(ColonyReport, AnEmbryoReportSpeaksOfEmbryos) {
    ObjectFixture fx(forty(), true);
    const int zebra = g_bZebra;
    g_bZebra = 1;
    zo_set_report_format(0, 0, 0, 0);
    Files text = report(fx, 0, 0, 0, 1);
    Files csv = report(fx, 1, 0, 0, 1);
    g_bZebra = zebra;
    EXPECT_EQ(text.text.rfind("Tarvex Embryo Report\n", 0), 0u) << text.text;
    for (const char* line : {"Number of embryos: 40\n", "# of Embryos after Filters: 30\n",
                             "# of Reported embryos: 30\n", "Avg. Embryo Size: "})
        EXPECT_NE(text.text.find(line), std::string::npos) << line;
    EXPECT_NE(text.text.find("Embryo # Embryo x Embryo y"), std::string::npos) << text.text;
    EXPECT_EQ(text.text.find("olon"), std::string::npos) << text.text;
    EXPECT_NE(csv.xml.find("<title type=\"string\">Embryo Report</title>"), std::string::npos);
    EXPECT_NE(csv.xml.find("<totalColonies type=\"integer\">40<"), std::string::npos);
    EXPECT_EQ(csv.text.rfind("\"Colony #", 0), 0u) << csv.text;
}

TEST_F(ColonyReport, OrderByThePlateOrByThePreferences) {
    // areas 3.5, 2, 3.5, (9 filtered), 1.25 hand, 5, (4 filtered)
    const struct {
        uint32_t plate_bits;
        int running, plan_filter, pref_key, pref_ascending;
        std::vector<int> want;
    } cases[] = {
        {plate_sort(0, 0), 0, 0, 1, 1, {3, 7, 6, 4, 1}},         // the plate's: number, down
        {plate_sort(1, 1), 0, 0, 0, 0, {1, 4, 7, 6, 3}},         // area up, ties by number
        {plate_sort(1, 0), 0, 0, 0, 0, {3, 6, 7, 4, 1}},         // the whole order reversed
        {plate_sort(7, 1), 0, 0, 0, 0, {1, 4, 6, 7, 3}},         // unknown key: number
        {plate_sort(0, 0) | 0x200, 0, 0, 2, 1, {6, 1, 4, 7, 3}}, // prefs: net up
        {plate_sort(0, 0), 1, 1, 3, 1, {6, 7, 1, 4, 3}},         // run, plan filters: ii up
        {plate_sort(0, 1), 1, 2, 3, 0, {1, 4, 6, 7, 3}},         // run, panel filter: plate's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.plate_bits << " run " << c.running);
        ObjectFixture fx(kColonySpecs, true);
        fx.plate.f |= c.plate_bits;
        g_running = c.running;
        fx.info->tesk_plans[3].Filter = uint8_t(c.plan_filter);
        fx.info->filt_prefs[3].variable = c.pref_key;
        fx.info->filt_prefs[3].bAscending = c.pref_ascending;
        SPOT** list = nullptr;
        double sum = -1;
        int n = zo_process_colony_bin(fx.info.get(), &list, &sum);
        ASSERT_EQ(n, 5);
        std::vector<int> got;
        for (int i = 0; i < n; i++)
            got.push_back(list[i]->number);
        EXPECT_EQ(got, c.want);
        EXPECT_DOUBLE_EQ(sum, 3.5 + 2 + 3.5 + 9 + 1.25 + 5 + 4); // filtered ones too
        kx_free(list);
        // the report writes the list's order
        zo_set_report_format(0, 0, 0, 0);
        EXPECT_EQ(numbers(report(fx, 1, 1, 0, 1).text), c.want);
    }
}

TEST_F(ColonyReport, NothingToListLeavesNoListAndNoStaleSum) {
    ObjectFixture none(kColonySpecs, true);
    SPOT** list = reinterpret_cast<SPOT**>(&none); // anything but null
    double sum = 99;
    EXPECT_EQ(zo_process_colony_bin(nullptr, &list, &sum), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(sum, 0.0);
    // every colony filtered out: the sum still counts them all
    for (const ObjectSpec& o : kColonySpecs)
        none.spot(o.number)->flags2 |= FILT_FILTERED;
    EXPECT_EQ(zo_process_colony_bin(none.info.get(), &list, &sum), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_DOUBLE_EQ(sum, 28.25);
    // a colony the gridded quantification dropped is in no list
    ObjectFixture some(kColonySpecs, true);
    some.spot(7)->flags |= FILT_DELETED;
    EXPECT_EQ(zo_process_colony_bin(some.info.get(), &list, &sum), 4);
    kx_free(list);
}

TEST_F(ColonyReport, AreaShareOverEveryColonyAverageOverThePassing) {
    ObjectFixture fx(kColonySpecs, true);
    zo_set_report_format(0, 0, 0, 0);
    Files f = report(fx, 0, 0, 0, 1);
    // 28.25 mm^2 of colonies on a plate of 6361.7; the 5 that pass hold
    // 15.25 of it
    EXPECT_NE(f.text.find("Avg. Colony Size: 3.05"), std::string::npos) << f.text; // 15.25 / 5
    EXPECT_NE(f.text.find("% Area: 0.44"), std::string::npos) << f.text; // 100 * 28.25 / 6361.7
}

// With several plates the index holds the colonies of the plate found
// last (and any added by hand since): every header line counts those, the
// colonies the rows list, over the area of the plates they lie in, never
// the first plate's count or area beside another plate's colonies. One
// plate gives what it always gave.
TEST_F(ColonyReport, TheHeaderCountsTheColoniesTheRowsAreDrawnFrom) {
    const double pi = 3.14159265358979323846;
    struct PLATE {
        int x, y, radius, count;
    };
    const PLATE holding{150, 150, 200, 7}; // holds all seven colonies
    const struct {
        const char* what;
        PLATE first;
        bool second; // the holding plate comes after the first
        double area;
    } cases[] = {
        {"one plate", holding, false, pi * 200 * 200},
        {"the second plate found last", {450, 450, 40, 12}, true, pi * 200 * 200},
        // colony 1 at (40, 12) added by hand in the first plate
        {"one colony in the first plate", {40, 12, 30, 12}, true, pi * (30 * 30 + 200 * 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectFixture fx(kColonySpecs, true);
        SPOT_REGION second{};
        for (auto [plate, at] : {std::pair{&fx.plate, c.first}, {&second, holding}}) {
            plate->x_loc = at.x;
            plate->y_loc = at.y;
            plate->radius = at.radius;
            plate->num_spots = at.count;
            plate->f = COL_PLATE_FIND_DONE;
        }
        if (c.second) {
            fx.plate.next = &second;
            fx.info->num_colony_regions = 2;
        }
        zo_set_report_format(0, 0, 0, 0);
        const std::string text = report(fx, 0, 0, 0, 1).text;
        char want[256];
        std::snprintf(want, sizeof want,
                      "Number of colonies: 7\n# of Colonies after Filters: 5\n"
                      "# of Reported colonies: 5\nArea: %-7.2f\n%% Area: %-7.2f\n"
                      "Avg. Colony Size: 3.05   \n",
                      c.area, 100 * 28.25 / c.area);
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
        Files csv = report(fx, 1, 0, 0, 1);
        EXPECT_EQ(numbers(csv.text).size(), 5u);
        EXPECT_NE(csv.xml.find("<totalColonies type=\"integer\">7<"), std::string::npos);
    }
}

TEST_F(ColonyReport, SummaryOnlyAndNoColoniesInReport) {
    ObjectFixture fx(kColonySpecs, true);
    zo_set_report_format(0, 0, 0, 0);
    Files text = report(fx, 0, 0, 0, 0);
    EXPECT_EQ(text.text.find("Colony #"), std::string::npos) << text.text; // header alone
    Files csv = report(fx, 1, 0, 0, 0);
    EXPECT_EQ(numbers(csv.text).size(), 0u);
    EXPECT_EQ(csv.xml.find("<data>"), std::string::npos);
    EXPECT_EQ(csv.xml.find("<dataRow>"), std::string::npos);
    EXPECT_NE(csv.xml.find("</report>"), std::string::npos);
    EXPECT_TRUE(g_status.empty()); // no rows were asked for
    // rows asked for, none written: selected only, and none selected passes
    for (int n : {1, 3, 4, 7})
        fx.spot(n)->flags2 &= ~FILT_SELECTED;
    Files empty = report(fx, 1, 0, 1, 1);
    EXPECT_EQ(numbers(empty.text).size(), 0u);
    EXPECT_EQ(g_status, std::vector<std::string>{"No colonies in report"});
}

TEST_F(ColonyReport, PicksMarkedOnlyInABatchRunAsAnEdit) {
    for (int run : {0, 1}) {
        SCOPED_TRACE(run);
        ObjectFixture fx(kColonySpecs, true);
        g_running = run;
        fx.plate.f |= plate_sort(1, 1);
        fx.info->tesk_plans[3].MarkPicked = 1;
        fx.info->filt_prefs[3].bUseCount = 1;
        fx.info->filt_prefs[3].count = 2;
        fx.plate.f |= 0x100;
        fx.plate.filter_count = 4; // read outside a run only
        zo_set_report_format(0, 0, 0, 0);
        Files f = report(fx, 1, 0, 0, 1);
        EXPECT_EQ(numbers(f.text), run ? (std::vector<int>{1, 4}) : (std::vector<int>{1, 4, 7, 6}));
        std::vector<int> picked;
        for (const ObjectSpec& o : kColonySpecs)
            if (fx.spot(o.number)->flags & FILT_PICKED) picked.push_back(o.number);
        EXPECT_EQ(picked, run ? (std::vector<int>{4, 1}) : std::vector<int>{}); // walk order
        EXPECT_EQ(fx.info->img_edited, run);
    }
}

TEST_F(ColonyReport, FilesInTheFolderAskedForNoneWithoutAPlate) {
    TempDir out;
    ObjectFixture fx(kColonySpecs, true);
    char* t = nullptr;
    char* x = nullptr;
    ASSERT_EQ(zo_report_colonies(out.path().c_str(), &t, &x, fx.info.get(), 1, 0, 0, 1), 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::filesystem::path(t).parent_path(), std::filesystem::path(out.path()));
    EXPECT_EQ(std::filesystem::path(x).parent_path(), std::filesystem::path(out.path()));
    take(0, t, x);
    EXPECT_TRUE(std::filesystem::is_empty(out.path()));
    // no plate: -1 and no files, in either folder
    fx.info->num_colony_regions = 0;
    t = x = nullptr;
    EXPECT_EQ(zo_report_colonies(out.path().c_str(), &t, &x, fx.info.get(), 1, 0, 0, 1), -1);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(zo_report_colonies("", &t, &x, nullptr, 1, 0, 0, 1), -1);
    EXPECT_TRUE(std::filesystem::is_empty(out.path()));
}

TEST_F(ColonyReport, TextReportGolden) {
    ObjectFixture fx(kColonySpecs, true);
    fx.plate.f |= plate_sort(1, 0);
    zo_set_report_format(0, 0, 1, 0);
    expect_golden(report(fx, 0, 0, 0, 1).text, "colony_text.txt");
}

TEST_F(ColonyReport, CsvReadsAsTheTextReportShows) {
    // the CSV's titles stand over its cells, one each, named as the text
    // report names its columns (the fill ratio is "Area/piR**2"), and each
    // row holds the text report's values; Python's csv and pandas read it
    TempDir out;
    ObjectFixture fx(kColonySpecs, true);
    fx.plate.f |= plate_sort(1, 0);
    zo_set_report_format(0, 0, 0, 0);
    Files csv = report(fx, 1, 0, 0, 1);
    Files text = report(fx, 0, 0, 0, 1);
    ASSERT_EQ(csv.rc, 0);
    ASSERT_EQ(text.rc, 0);
    EXPECT_EQ(csv.text.substr(0, csv.text.find('\n')),
              "\"Colony #\",\"Colony x\",\"Colony y\",\"Int.\",\"Bkgd.\",\"Area\","
              "\"Area/piR**2\",\"Add\",\"Colony Name\"");
    write_file(out.file("colonies.csv"), csv.text);
    write_file(out.file("colonies.txt"), text.text);
    std::string said;
    EXPECT_EQ(run_command("/usr/bin/python3 '" TARVEX_SOURCE_DIR
                          "/tests/reports/info/colony_csv_check.py' '" +
                              out.file("colonies.csv") + "' '" + out.file("colonies.txt") + "'",
                          &said),
              0)
        << said;
}

TEST_F(ColonyReport, ExportsReadBackByPython) {
    TempDir out;
    {
        ObjectFixture fx(kColonySpecs, true);
        write_file(out.file("colonies.json"), fx.json());
    }
    struct Case {
        const char* name;
        int delim, comma, table, headings, selected, key, ascending, filter_count, individual;
    };
    const Case cases[] = {
        {"c0", 0, 0, 0, 1, 0, 0, 0, -1, 1},  {"c0c", 0, 1, 0, 1, 0, 1, 1, -1, 1},
        {"c1", 1, 0, 0, 1, 0, 2, 0, -1, 1},  {"c1c", 1, 1, 0, 1, 0, 3, 1, 3, 1},
        {"c2", 2, 0, 0, 0, 0, 1, 0, -1, 1},  {"c2c", 2, 1, 0, 1, 1, 2, 1, -1, 1},
        {"c3", 3, 0, 0, 1, 0, 3, 0, 2, 1},   {"c3c", 3, 1, 0, 1, 0, 0, 1, -1, 1},
        {"tab", 2, 1, 1, 1, 0, 1, 1, -1, 1}, {"sum", 0, 0, 0, 1, 0, 1, 1, -1, 0},
    };
    std::string entries;
    for (const Case& c : cases) {
        ObjectFixture fx(kColonySpecs, true);
        fx.plate.f |= plate_sort(c.key, c.ascending);
        if (c.filter_count >= 0) {
            fx.plate.f |= 0x100;
            fx.plate.filter_count = c.filter_count;
        }
        zo_set_report_format(!c.headings, c.delim, c.comma, 0);
        Files f = report(fx, 1, c.table, c.selected, c.individual);
        EXPECT_EQ(f.rc, 0) << c.name;
        long reported = c.filter_count >= 0 ? c.filter_count : 5;
        CheckEntry e{c.name,
                     "colonies",
                     out.file(std::string(c.name) + ".csv"),
                     out.file(std::string(c.name) + ".xml"),
                     "colonies.json",
                     c.delim,
                     c.comma,
                     c.table,
                     c.headings,
                     c.selected,
                     c.key,
                     c.ascending,
                     c.filter_count,
                     7,
                     5,
                     reported,
                     c.individual};
        add_export(entries, e, f);
    }
    int status = 0;
    std::string said = run_check(out.path(), entries, &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said, "OK\n");
}

} // namespace
