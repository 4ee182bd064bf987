// A report of 76 bands printed from its window, and its table from the
// spreadsheet window, to the PostScript file named in the print dialog
// (no picker asks again): the whole report, not the part the window shows,
// on two pages or more; Ghostscript reads every line of the report back,
// and every cell of the table with its row and column numbers, the column
// numbers and titles at the top of every page.

#include "reports/ui/ui_rep.h"

#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/printed_pages.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kBands = 76;

class ReportPrint : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
        ui_rep_set_elisa(0);
        ui_rep_set_composite(0);
    }
    void TearDown() override {
        for (const char* m : {"ui_rep", "ui_ssht"})
            while (ND_WIDGET w = ndtest_find_window(m, (std::string(m) + "_win").c_str()))
                ndvgm_window_destroy(w);
        EXPECT_EQ(ndtest_pending(), 0);
    }
    // print: the window's Print, to the new PostScript file ps named in the
    // print dialog
    static void print(ND_WIDGET w, const std::string& ps) {
        const size_t pickers = ndtest_pickers().size();
        ndtest_answer_print_file(ps.c_str());
        ndtest_press_child(w, 0);
        EXPECT_EQ(ndtest_pending(), 0);
        EXPECT_EQ(ndtest_pickers().size(), pickers) << "one question";
    }

    TempDir dir;
};

TEST_F(ReportPrint, TheReportWindowPrintsEveryLineOfItsReport) {
    // the band report's layout: six lanes, 76 bands, lines wider than the
    // window shows
    std::vector<std::string> lines = {
        "Tarvex Band Report",
        "",
        "Image:           gel",
        "Number of bands: 76",
        "",
        "Lane # Lane Vol. Band #   Int.  Bkgd.   Area      Vol. % Vol.      Size   Rf Std Add  ",
        "====== ========= ====== ====== ====== ====== ========= ====== ========= ==== === === ",
    };
    for (int b = 0; b < kBands; b++) {
        const int lane = b / 13, band = b % 13 + 1;
        char line[256];
        std::snprintf(line, sizeof line,
                      "%-6s %9s %6d %6.2f %6.2f %6.2f %9.3f %6.2f %9.2f %4.2f   %c   N  ",
                      band == 1 ? ("L" + std::to_string(lane + 1)).c_str() : "",
                      band == 1 ? std::to_string(3000 + lane).c_str() : "", band, 0.5 + b / 100.0,
                      0.05 + b / 1000.0, 2.0 + b / 10.0, 100.0 + b * 3.25, 1.0 + b / 10.0,
                      25000.0 - 250 * b, band / 14.0, band == 1 ? 'Y' : 'N');
        lines.push_back(line);
    }
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    const std::string report = dir.file("rep.tmp");
    write_file(report, text);
    ASSERT_EQ(ui_rep_activate(nullptr, report.c_str(), "/img/gel.tvx", dir.path().c_str(), nullptr),
              0);
    ND_WIDGET w = ndtest_find_window("ui_rep", "ui_rep_win");
    ASSERT_NE(w, nullptr);
    const std::string ps = dir.file("report.ps");
    print(w, ps);
    std::vector<std::string> want;
    for (const std::string& l : lines)
        if (!one_blank(l).empty()) want.push_back(one_blank(l));
    EXPECT_EQ(printed_text(ps), want);
    EXPECT_GE(printed_pages(ps, "report_76_bands").size(), 2u);
}

TEST_F(ReportPrint, TheSpreadsheetPrintsEveryCellWithItsNumbersAndTitlesOnEveryPage) {
    const int cols = 12;
    // a table report: its quoted column titles, then a row per band
    std::string csv;
    for (int r = 1; r <= kBands + 1; r++) {
        for (int c = 1; c <= cols; c++)
            csv += (c > 1 ? "," : "") +
                   (r == 1 ? "\"Col" + std::to_string(c) + "\"" : std::to_string(r * 100 + c));
        csv += "\n";
    }
    const std::string table = dir.file("table.tmp");
    write_file(table, csv);
    ASSERT_TRUE(
        ui_ssht_activate(nullptr, table.c_str(), "/img/gel.tvx", dir.path().c_str(), nullptr));
    ND_WIDGET w = ndtest_find_window("ui_ssht", "ui_ssht_win");
    ASSERT_NE(w, nullptr);
    const std::string ps = dir.file("table.ps");
    print(w, ps);
    std::string header, titles = "1";
    for (int c = 1; c <= cols; c++) {
        header += (c > 1 ? " " : "") + std::to_string(c);
        titles += " Col" + std::to_string(c);
    }
    std::vector<std::string> rows;
    for (int r = 2; r <= kBands + 1; r++) {
        std::string row = std::to_string(r);
        for (int c = 1; c <= cols; c++)
            row += " " + std::to_string(r * 100 + c);
        rows.push_back(row);
    }
    // each page: the column numbers, the titles, then the next rows
    const size_t pages = printed_pages(ps, "spreadsheet_76_bands").size();
    EXPECT_GE(pages, 2u);
    const std::vector<std::string> printed = printed_text(ps);
    std::vector<std::string> body;
    size_t tops = 0;
    for (size_t i = 0; i < printed.size(); i++) {
        if (printed[i] == header) {
            tops++;
            ASSERT_LT(i + 1, printed.size());
            EXPECT_EQ(printed[i + 1], titles) << "page " << tops;
            i++;
        } else {
            body.push_back(printed[i]);
        }
    }
    EXPECT_EQ(tops, pages);
    EXPECT_EQ(body, rows);
}

} // namespace
