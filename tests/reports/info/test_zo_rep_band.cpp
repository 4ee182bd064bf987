// The band report of a fixture of two lanes of three bands: golden text
// reports; CSV exports for every delimiter with and without decimal commas
// and the table report, each read back by band_check.py (Python's csv,
// pandas as a spreadsheet reads it, xmllint and a recomputation of every
// cell from the fixture's records); the same bytes under a decimal-comma
// locale; bands whose quantification failed shown without a volume; no
// file left behind.

#include "reports/info/zo_rep_band.h"

#include "band_fixture.h"
#include "calibration/std_int.h"
#include "calibration/std_list.h"
#include "lanes/sp_make.h"
#include "report_files.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

namespace {

// report: the text and XML files of one band report; the temporary files
// are deleted after reading.
Files report(BandFixture& fx, int export_format, int table_format, int selected_only) {
    char* t = nullptr;
    char* x = nullptr;
    const int rc = zo_report_bands("gel.tvx", &t, &x, fx.info.get(), export_format, table_format,
                                   selected_only);
    EXPECT_EQ(rc, 0);
    return take(rc, t, x);
}

class BandReport : public ObjectReportTest {};

TEST_F(BandReport, TextReportsGolden) {
    const struct {
        const char* golden;
        bool normalised;
        int text_names, decimal_comma, selected;
    } cases[] = {
        {"band_text_norm.txt", true, 1, 0, 0},
        {"band_text_plain.txt", false, 0, 0, 0},
        {"band_text_selected_comma.txt", true, 1, 1, 1},
    };
    for (const auto& c : cases) {
        BandFixture fx(c.normalised);
        zo_set_report_format(0, 2, c.decimal_comma, c.text_names);
        Files f = report(fx, 0, 0, c.selected);
        EXPECT_EQ(f.xml, "") << c.golden; // a text report's XML file stays empty
        std::string want = read_file(TARVEX_TEST_DATA "/" + std::string(c.golden));
        EXPECT_EQ(masked(f.text), want) << c.golden;
        if (std::getenv("TARVEX_WRITE_GOLDEN"))
            write_file(TARVEX_SOURCE_DIR "/tests/reports/data/" + std::string(c.golden),
                       masked(f.text));
    }
}

// run: the output of a command and its exit status.
std::string run(const std::string& cmd, int* status) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, got);
    *status = pclose(p);
    return out;
}

struct Export {
    const char* name;
    bool normalised;
    int delimiter, comma, table, selected, no_headings;
};

// exports: every delimiter with and without decimal commas, the table
// report (whose rows ignore the switches), a selection, and an
// unnormalised list without a title line.
const Export kExports[] = {
    {"d0", true, 0, 0, 0, 0, 0},  {"d0c", true, 0, 1, 0, 0, 0},    {"d1", true, 1, 0, 0, 0, 0},
    {"d1c", true, 1, 1, 0, 0, 0}, {"d2", true, 2, 0, 0, 0, 0},     {"d2c", true, 2, 1, 0, 0, 0},
    {"d3", true, 3, 0, 0, 0, 0},  {"d3c", true, 3, 1, 0, 0, 0},    {"table", true, 2, 1, 1, 0, 0},
    {"sel", true, 0, 1, 0, 1, 0}, {"plain", false, 3, 1, 0, 0, 1},
};

// write_exports: the exports into folder, with fixture.json (normalised),
// plain.json (unnormalised) and manifest.json for band_check.py.
void write_exports(const std::string& folder) {
    std::string manifest = "[";
    for (const Export& e : kExports) {
        BandFixture fx(e.normalised);
        write_file(folder + (e.normalised ? "/fixture.json" : "/plain.json"), fx.json());
        zo_set_report_format(e.no_headings, e.delimiter, e.comma, 1);
        Files f = report(fx, 1, e.table, e.selected);
        std::string csv = folder + "/" + e.name + ".csv";
        write_file(csv, f.text);
        write_file(folder + "/" + e.name + ".xml", f.xml);
        const char* delim = e.delimiter == 1   ? " "
                            : e.delimiter == 2 ? "\\t"
                            : e.delimiter == 3 ? "|"
                                               : ",";
        char rec[1024];
        std::snprintf(
            rec, sizeof rec,
            "%s{\"csv\": \"%s\", \"xml\": \"%s/%s.xml\", \"delim\": \"%s\", \"comma\": %d, "
            "\"table\": %d, \"selected\": %d, \"headings\": %d, \"fixture\": \"%s\"}",
            manifest.size() > 1 ? ", " : "", csv.c_str(), folder.c_str(), e.name, delim, e.comma,
            e.table, e.selected, !e.no_headings, e.normalised ? "fixture.json" : "plain.json");
        manifest += rec;
    }
    write_file(folder + "/manifest.json", manifest + "]");
}

TEST_F(BandReport, ExportsReadBackByPython) {
    TempDir out;
    write_exports(out.path());
    int status = 0;
    std::string said = run("cd '" + out.path() +
                               "' && /usr/bin/python3 '" TARVEX_SOURCE_DIR
                               "/tests/reports/info/band_check.py' manifest.json 2>&1",
                           &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said, "OK\n");
}

TEST_F(BandReport, CsvCellsOfTheFixture) {
    BandFixture fx(true);
    zo_set_report_format(0, 0, 1, 0);
    Files f = report(fx, 1, 0, 0);
    // the lane volume past 2^31 thousandths, quoted for its decimal comma;
    // quotes doubled, the lane name whole
    EXPECT_NE(f.text.find("\"Lane-One-Long\",\"3001750,875\",1,"), std::string::npos) << f.text;
    EXPECT_NE(f.text.find(",\"say \"\"hi\"\"\"\n"), std::string::npos) << f.text;
    EXPECT_NE(f.text.find(",\"*\","), std::string::npos) << f.text;
    EXPECT_NE(f.xml.find("<laneVol type=\"float\">3001750,875</laneVol>"), std::string::npos);
    EXPECT_NE(f.xml.find("<bandSize type=\"string\">*</bandSize>"), std::string::npos);
    EXPECT_NE(f.xml.find("<bandName type=\"string\">A&amp;B&lt;C&gt;</bandName>"),
              std::string::npos);
    EXPECT_NE(f.xml.find("<image type=\"string\">gel &amp; blot</image>"), std::string::npos);
    EXPECT_EQ(f.xml.find("<data>"), std::string::npos); // counts 0: rows stand in the report
}

TEST_F(BandReport, SameBytesUnderADecimalCommaLocale) {
    const int kinds[][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    std::vector<Files> c_files;
    for (const auto& k : kinds) {
        BandFixture fx(true);
        zo_set_report_format(0, 2, 0, 1);
        Files f = report(fx, k[0], k[1], k[2]);
        c_files.push_back({0, masked(f.text), masked(f.xml)});
    }
    setenv("LOCPATH", TARVEX_BINARY_DIR "/locale", 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is missing; ./test builds it";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5"); // the locale is really in force
    for (size_t i = 0; i < c_files.size(); i++) {
        BandFixture fx(true);
        zo_set_report_format(0, 2, 0, 1);
        Files f = report(fx, kinds[i][0], kinds[i][1], kinds[i][2]);
        EXPECT_EQ(masked(f.text), c_files[i].text) << i;
        EXPECT_EQ(masked(f.xml), c_files[i].xml) << i;
    }
    std::setlocale(LC_ALL, "C");
}

// size_cells: the Size cells (slot 9) of a CSV report's rows, in order.
std::vector<std::string> size_cells(const std::string& csv) {
    std::vector<std::string> sizes;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line); // the titles
    while (std::getline(lines, line)) {
        // no cell before Size holds a comma outside quotes but the lane's
        std::vector<std::string> cells;
        std::string cell;
        bool quoted = false;
        for (char c : line) {
            if (c == '"') quoted = !quoted;
            if (c == ',' && !quoted) {
                cells.push_back(cell);
                cell.clear();
            } else {
                cell += c;
            }
        }
        cells.push_back(cell);
        sizes.push_back(cells.size() > 9 ? cells[9] : "?");
    }
    return sizes;
}

TEST_F(BandReport, RecomputesStandardsWhenAsked) {
    // two standards in each lane, 1000 at row 40 and 500 at row 160, on a
    // straight line: the bands at rows 40, 100, 160 of a lane get 1000, 750
    // and 500 in the order the report lists them (by row)
    const std::vector<std::string> recomputed = {"1000.00", "750.00", "500.00",
                                                 "1000.00", "750.00", "500.00"};
    for (int asked : {0, 1}) {
        SCOPED_TRACE(asked);
        BandFixture fx(false);
        STDLIST* list = std_new_list();
        list->int_method = STD_LINEAR;
        list->precision = 2;
        for (int lane = 1; lane <= 2; lane++) {
            fx.lanes[lane - 1].lane_number = lane;
            for (auto [y, value] : {std::pair{40.0, 1000.0}, std::pair{160.0, 500.0}}) {
                MARKER m{};
                m.lane_num = lane;
                m.x = 50 + 100 * (lane - 1);
                m.y = y;
                m.value = value;
                m.flags = MARKER_ACTIVE | MARKER_ASSIGNED;
                ASSERT_EQ(std_add_marker(list, &m), 1);
            }
        }
        fx.stdp[0] = list;
        fx.info->recalc_stds = asked;
        zo_set_report_format(0, 0, 0, 1);
        Files f = report(fx, 1, 0, 0);
        EXPECT_EQ(fx.info->recalc_stds, 0);
        if (asked)
            EXPECT_EQ(size_cells(f.text), recomputed) << f.text;
        else // the values the bands carried
            EXPECT_EQ(size_cells(f.text),
                      (std::vector<std::string>{"9876.50", "\"*\"", "1250.00", "20000.00",
                                                "15000.12", "1000.00"}))
                << f.text;
        std_free_list(list);
    }
}

// chars: the characters of a UTF-8 text.
size_t chars(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

TEST_F(BandReport, TextCellsKeepEveryDigitAndLineUpByCharacters) {
    BandFixture fx(false);
    fx.bands[0].ii = 4500000007.0; // wider than the 9 of the volume column
    zo_set_report_format(0, 0, 0, 1);
    Files f = report(fx, 0, 0, 0);
    EXPECT_NE(f.text.find(" 4500000007.000 "), std::string::npos) << f.text;
    EXPECT_NE(f.text.find(" 4500001757.625 "), std::string::npos) << f.text; // its lane's
    // the second lane's rows ("Grüße", "", "Band 6 α") end in the same column
    std::vector<std::string> rows;
    std::istringstream lines(f.text);
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    ASSERT_GE(rows.size(), 3u);
    const std::vector<std::string> lane2(rows.end() - 3, rows.end());
    EXPECT_NE(lane2[0].find("Gr\xc3\xbc\xc3\x9f"
                            "e"),
              std::string::npos)
        << f.text;
    for (const std::string& r : lane2)
        EXPECT_EQ(chars(r), chars(lane2[1])) << r;
}

// cells: the cells of each row of a CSV report written with "|" between
// cells (no cell of the fixture holds one).
std::vector<std::vector<std::string>> cells(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(csv);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> row;
        std::istringstream in(line);
        for (std::string c; std::getline(in, c, '|');)
            row.push_back(c);
        rows.push_back(row);
    }
    return rows;
}

std::string fixed(int decimals, double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

TEST_F(BandReport, FailedBandsShowNoVolume) {
    // the first lane's band at row 160 and every band of the second lane
    // failed their last quantification: the volumes they keep are not
    // reported, the first lane's volume and shares are those of its two
    // measured bands, the second lane has no volume
    BandFixture fx(true);
    for (SPOT* b : {&fx.bands[0], &fx.bands[3], &fx.bands[4], &fx.bands[5]})
        b->flags |= SPOT_QT_FAILED;
    const double a = fx.bands[1].ii, b = fx.bands[2].ii, lane = a + b;
    zo_set_report_format(1, 3, 0, 1);
    Files f = report(fx, 1, 0, 0);
    const std::string none = "\"*\"";
    // lane volume, volume, % of lane volume, % normalised volume of each row
    const std::vector<std::vector<std::string>> want = {
        {fixed(3, lane), fixed(3, a), fixed(2, 100 * a / lane), "100.00"},
        {fixed(3, lane), fixed(3, b), fixed(2, 100 * b / lane), fixed(2, 100 * b / a)},
        {fixed(3, lane), none, none, none},
        {none, none, none, none},
        {none, none, none, none},
        {none, none, none, none},
    };
    std::vector<std::vector<std::string>> got;
    for (const auto& row : cells(f.text)) {
        ASSERT_EQ(row.size(), 14u) << f.text;
        got.push_back({row[1], row[6], row[7], row[8]});
    }
    EXPECT_EQ(got, want) << f.text;
    EXPECT_NE(f.xml.find("<laneVol type=\"string\">*</laneVol>"), std::string::npos);
    EXPECT_NE(f.xml.find("<bandVol type=\"string\">*</bandVol>"), std::string::npos);
    EXPECT_NE(f.xml.find("<bandVolPct type=\"string\">*</bandVolPct>"), std::string::npos);
    EXPECT_NE(f.xml.find("<bandNormVol type=\"string\">*</bandNormVol>"), std::string::npos);

    // the text report likewise: the second lane's first row begins with
    // its name and a lane volume of "*"
    zo_set_report_format(0, 0, 0, 1);
    Files t = report(fx, 0, 0, 0);
    EXPECT_NE(t.text.find("\nL2 \"x\"         *      1 "), std::string::npos) << t.text;
    EXPECT_NE(t.text.find(" " + fixed(3, lane) + "      1 "), std::string::npos) << t.text;
}

TEST_F(BandReport, UnopenableFilesFail) {
    BandFixture fx(true);
    io_set_temp_dir((dir.path() + "/missing/").c_str());
    char* t = nullptr;
    char* x = nullptr;
    EXPECT_EQ(zo_report_bands("gel.tvx", &t, &x, fx.info.get(), 1, 0, 0), -1);
    EXPECT_EQ(zo_rep_format()->s_pRepFile, nullptr);
    kx_free(t);
    kx_free(x);
}

} // namespace
