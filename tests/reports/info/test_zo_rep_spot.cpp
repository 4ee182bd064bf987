// The 2-D spot report: a golden text report; CSV exports for every
// delimiter with and without decimal commas, the table report, every sort
// key both ways, an unknown key, a filter count and a selection, each read
// back by object_check.py (Python's csv and sorted(), pandas, xmllint); a
// region count above and below the spots the bin holds; decimals held to
// what a cell can show; the same bytes under a decimal-comma locale.

#include "reports/info/zo_rep_spot.h"

#include "object_fixture.h"
#include "platform/toolkit/ndres.h"
#include "report_files.h"
#include "reports/zo_rep_sort.h"
#include "reports/zo_rfmt.h"
#include "core/io_temp.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

Files report(ObjectFixture& fx, int export_format, int table_format, int selected_only) {
    char* t = nullptr;
    char* x = nullptr;
    int rc = zo_report_spots("gel.tvx", &t, &x, fx.info.get(), export_format, table_format,
                             selected_only);
    return take(rc, t, x);
}

// rows: the lines after the first skip lines.
std::vector<std::string> rows(const std::string& text, size_t skip) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    std::string line;
    for (size_t i = 0; std::getline(lines, line); i++)
        if (i >= skip) out.push_back(line);
    return out;
}

class SpotReport : public ObjectReportTest {};

TEST_F(SpotReport, TextReportGolden) {
    ObjectFixture fx(kSpotSpecs, false);
    zo_set_report_format(0, 0, 0, 0);
    Files f = report(fx, 0, 0, 0);
    EXPECT_EQ(f.rc, 0);
    EXPECT_EQ(f.xml, "");
    expect_golden(f.text, "spot_text.txt");
}

TEST_F(SpotReport, ExportsReadBackByPython) {
    TempDir out;
    {
        ObjectFixture fx(kSpotSpecs, false);
        write_file(out.file("spots.json"), fx.json());
    }
    struct Case {
        const char* name;
        int delim, comma, table, headings, selected, key, ascending, filter_count;
    };
    // filter_count -1: the region's bit 8 clear
    const Case cases[] = {
        {"d0", 0, 0, 0, 1, 0, 0, 0, -1},     {"d0c", 0, 1, 0, 1, 0, 1, 1, -1},
        {"d1", 1, 0, 0, 1, 0, 1, 0, -1},     {"d1c", 1, 1, 0, 1, 0, 2, 1, -1},
        {"d2", 2, 0, 0, 1, 0, 2, 0, -1},     {"d2c", 2, 1, 0, 0, 0, 3, 1, -1},
        {"d3", 3, 0, 0, 1, 0, 3, 0, -1},     {"d3c", 3, 1, 0, 1, 0, 0, 1, -1},
        {"table", 2, 1, 1, 1, 0, 1, 1, -1},  {"key6", 0, 0, 0, 1, 0, 6, 1, -1},
        {"filt3", 0, 1, 0, 1, 0, 1, 1, 3},   {"sel", 3, 0, 0, 1, 1, 0, 0, -1},
        {"selfilt", 0, 0, 0, 1, 1, 2, 0, 4},
    };
    std::string entries;
    for (const Case& c : cases) {
        ObjectFixture fx(kSpotSpecs, false);
        if (c.filter_count >= 0) {
            fx.spot_region.f |= 0x100;
            fx.spot_region.filter_count = c.filter_count;
        }
        zo_set_report_format(!c.headings, c.delim, c.comma, 0);
        zo_set_sort_choices(c.key, c.ascending);
        Files f = report(fx, 1, c.table, c.selected);
        EXPECT_EQ(f.rc, 0) << c.name;
        CheckEntry e{c.name,
                     "spots",
                     out.file(std::string(c.name) + ".csv"),
                     out.file(std::string(c.name) + ".xml"),
                     "spots.json",
                     c.delim,
                     c.comma,
                     c.table,
                     c.headings,
                     c.selected,
                     c.key,
                     c.ascending,
                     c.filter_count,
                     6,
                     6,
                     c.filter_count >= 0 ? c.filter_count : 6};
        add_export(entries, e, f);
    }
    int status = 0;
    std::string said = run_check(out.path(), entries, &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said, "OK\n");
}

TEST_F(SpotReport, RegionCountAboveAndBelowTheBin) {
    // the count limits the rows; a count above what the bin holds writes
    // each spot once and reads nothing past the array
    const struct {
        int count, filter_count, rows;
    } cases[] = {{3, -1, 3}, {40, -1, 6}, {6, 50, 6}, {40, 0, 0}, {0, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        ObjectFixture fx(kSpotSpecs, false);
        fx.spot_region.num_spots = c.count;
        if (c.filter_count >= 0) {
            fx.spot_region.f |= 0x100;
            fx.spot_region.filter_count = c.filter_count;
        }
        zo_set_report_format(0, 0, 0, 0);
        zo_set_sort_choices(0, 1);
        Files f = report(fx, 1, 0, 0);
        EXPECT_EQ(f.rc, 0);
        EXPECT_EQ(rows(f.text, 1).size(), size_t(c.rows)) << f.text;
        EXPECT_NE(f.xml.find("<reportedSpots type=\"integer\">" + std::to_string(c.rows)),
                  std::string::npos)
            << f.xml;
        // no rows: the header without a data element
        EXPECT_EQ(f.xml.find("<data>") != std::string::npos, c.rows > 0);
    }
}

TEST_F(SpotReport, DecimalsHeldToWhatACellShows) {
    const struct {
        int pi, mw;
        const char *pi_cell, *mw_cell;
    } cases[] = {
        {50, -4, "5.2500000000", "45000"}, // 45000.5 rounds to even
        {0, 10, "5", "45000.5000000000"},
    };
    for (const auto& c : cases) {
        ObjectFixture fx(kSpotSpecs, false);
        fx.info->pi_precision = c.pi;
        fx.info->mw_precision = c.mw;
        zo_set_report_format(0, 0, 0, 0);
        zo_set_sort_choices(0, 1);
        Files f = report(fx, 1, 0, 0);
        std::vector<std::string> r = rows(f.text, 1);
        ASSERT_EQ(r.size(), 6u);
        // spot 5: the fourth row in rising number order (1, 2, 3, 5, 6, then 4)
        EXPECT_EQ(r[3].rfind("5,", 0), 0u) << r[3];
        EXPECT_NE(r[3].find(std::string(",") + c.pi_cell + "," + c.mw_cell + ","),
                  std::string::npos)
            << r[3];
    }
}

TEST_F(SpotReport, FailuresWriteNothingAndSayNo) {
    ObjectFixture fx(kSpotSpecs, false);
    char* t = nullptr;
    char* x = nullptr;
    fx.info->spot_region_hdr = nullptr; // spots never found: no files at all
    EXPECT_EQ(zo_report_spots("gel.tvx", &t, &x, fx.info.get(), 1, 0, 0), -1);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(zo_report_spots("gel.tvx", &t, &x, nullptr, 1, 0, 0), -1);
    fx.info->spot_region_hdr = &fx.spot_region;
    fx.spot_region.num_spots = -5; // a damaged count reads as none
    int rc = zo_report_spots("gel.tvx", &t, &x, fx.info.get(), 1, 0, 0);
    Files f = take(rc, t, x);
    EXPECT_EQ(f.rc, 0);
    EXPECT_EQ(rows(f.text, 1).size(), 0u);
    io_set_temp_dir((dir.path() + "/missing/").c_str());
    t = x = nullptr;
    EXPECT_EQ(zo_report_spots("gel.tvx", &t, &x, fx.info.get(), 1, 0, 0), -1);
    EXPECT_EQ(zo_rep_format()->s_pRepFile, nullptr);
    kx_free(t);
    kx_free(x);
}

TEST_F(SpotReport, SameBytesUnderADecimalCommaLocale) {
    const int kinds[][2] = {{0, 0}, {1, 0}, {1, 1}};
    std::vector<Files> c_files;
    for (const auto& k : kinds) {
        ObjectFixture fx(kSpotSpecs, false);
        zo_set_report_format(0, 2, 0, 0);
        Files f = report(fx, k[0], k[1], 0);
        c_files.push_back({0, masked(f.text), masked(f.xml)});
    }
    setenv("LOCPATH", TARVEX_BINARY_DIR "/locale", 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    for (size_t i = 0; i < c_files.size(); i++) {
        ObjectFixture fx(kSpotSpecs, false);
        zo_set_report_format(0, 2, 0, 0);
        Files f = report(fx, kinds[i][0], kinds[i][1], 0);
        EXPECT_EQ(masked(f.text), c_files[i].text) << i;
        EXPECT_EQ(masked(f.xml), c_files[i].xml) << i;
    }
    std::setlocale(LC_ALL, "C");
}

} // namespace
