// The chart export: what Python's csv reader makes of the file for each
// value type and mode, and an existing file kept byte for byte when the
// user does not want it replaced.

#include "reports/ui/kx_chart.h"

#include "core/mh_alert.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// csv_rows: the file as Python's csv module reads it, one row a line,
// cells joined by "|".
std::string csv_rows(const std::string& path) {
    // The shell gets the path between single quotes, so the path itself must hold none. With
    // newline='' Python leaves the line ends to the csv reader.
    const std::string cmd =
        "/usr/bin/python3 -c \"import csv,sys\n"
        "for row in csv.reader(open(sys.argv[1], newline='')): print('|'.join(row))\" '" +
        path + "'";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    // Without a pipe the result is empty, which matches no expected rows, so the test still fails.
    if (!p) return out;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, got);
    // Closing waits for Python and gives its exit status; a file it cannot open ends it with a
    // nonzero one.
    EXPECT_EQ(pclose(p), 0);
    return out;
}

class ChartExport : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        // the program's texts with a window of our own that holds a chart
        std::string res = read_file(TARVEX_SOURCE_DIR "/resources/zo.dat");
        // The last closing tag ends the whole resource text, so the added module lands inside the
        // root element. Were the tag absent, insert would throw on the npos position.
        res.insert(res.rfind("</resources>"),
                   "<module name=\"tst_chart\"><window name=\"tst_chart_win\" w=\"300\" "
                   "h=\"200\"><chart x=\"0\" y=\"0\" w=\"300\" h=\"200\"/></window></module>\n");
        // The extended text goes to a copy in the temporary folder, leaving the source tree's file
        // as it was; it must be written before ndres_open reads it.
        write_file(dir.file("res.dat"), res);
        ASSERT_TRUE(ndres_open("zo", dir.file("res.dat").c_str()));
        win = ndvgm_load_window("tst_chart", "tst_chart_win");
        ASSERT_NE(win, nullptr);
        WIN_Init(win);
        chart = ndres_child(win, 0);
    }
    void TearDown() override {
        ndvgm_window_destroy(win);
        EXPECT_EQ(ndtest_pending(), 0);
    }
    TempDir dir;
    ND_WIDGET win = nullptr, chart = nullptr;
};

TEST_F(ChartExport, RowsAsCsvReadsThem) {
    // 255 would come out as -1 if the bytes were read as signed; 65535 below does the same for 16
    // bits.
    const uint8_t u8[] = {1, 2, 3, 4, 5, 255};
    const uint16_t u16[] = {0, 65535, 7, 8, 9, 10};
    // The smallest int is written as a difference because 2147483648 does not fit an int.
    const int32_t s32[] = {-5, 2000000000, 0, 1, -2147483647 - 1, 3};
    const double d[] = {0.5, -1.25, 3, 1e6, 2.0 / 3, 0};
    const double d8[] = {10, 11, 20, 21, 30, 31, 40, 41};
    // Values lie point after point: 2 series by 3 points turns six values into three rows of two.
    // In mode 1 the position is the row's index over the number of points, so with 4 points the
    // last is 3/4 = 0.750, not 1.
    const struct {
        const void* values;
        int type, size, series, points, mode;
        const char* rows;
    } cases[] = {
        {u8, ND_CHART_U8, 1, 2, 3, 0, "1|2\n3|4\n5|255\n"},
        {u16, ND_CHART_U16_B, 2, 2, 3, 0, "0|65535\n7|8\n9|10\n"},
        {s32, ND_CHART_S32, 4, 3, 2, 0, "-5|2000000000|0\n1|-2147483648|3\n"},
        {d, ND_CHART_DOUBLE, 8, 2, 3, 0,
         "0.500000|-1.250000\n3.000000|1000000.000000\n0.666667|0.000000\n"},
        // the lane position after each line's first value
        {d8, ND_CHART_DOUBLE, 8, 2, 4, 1,
         "10.000000|0.000|11.000000\n20.000000|0.250|21.000000\n"
         "30.000000|0.500|31.000000\n40.000000|0.750|41.000000\n"},
        {u8, ND_CHART_U8, 1, 1, 4, 1, "1|0.000\n2|0.250\n3|0.500\n4|0.750\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        ASSERT_EQ(ndtkit_chart_set_data(chart, c.values, c.type, c.size, c.series, c.points), 1);
        // A new name for each case keeps the question about replacing a file from coming up.
        const std::string path = dir.file("chart" + std::to_string(n++) + ".csv");
        // The answer has to be queued first, as the picker opens inside kx_ch_as.
        ndtest_answer_files({path});
        kx_ch_as(chart, dir.path().c_str(), c.mode);
        EXPECT_EQ(ndtest_pickers().back().name, "chart.csv");
        EXPECT_EQ(ndtest_pickers().back().filter, "CSV Files (*.csv)");
        EXPECT_EQ(csv_rows(path), c.rows);
    }
}

TEST_F(ChartExport, ReplacesAnExistingFileOnlyOnYes) {
    const uint8_t v[] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(ndtkit_chart_set_data(chart, v, ND_CHART_U8, 1, 2, 3), 1);
    const std::string path = dir.file("old.csv");
    // The CRLF and the control byte would show up a rewrite that changed only line ends or
    // unprintable bytes.
    const std::string old = "kept,\r\nbytes\x01";
    write_file(path, old);
    ndtest_answer_files({path});
    ndtest_answer_alert(MH_NO);
    kx_ch_as(chart, dir.path().c_str(), 0);
    EXPECT_EQ(read_file(path), old);
    ndtest_answer_files({path});
    ndtest_answer_alert(MH_YES);
    kx_ch_as(chart, dir.path().c_str(), 0);
    // Compared as raw bytes, not through csv_rows, so the commas and bare newlines are checked
    // too.
    EXPECT_EQ(read_file(path), "1,2\n3,4\n5,6\n");
    // a cancelled picker and an empty chart write nothing
    ndtest_answer_files({});
    kx_ch_as(chart, dir.path().c_str(), 0);
    ASSERT_EQ(ndtkit_chart_set_data(chart, nullptr, ND_CHART_U8, 1, 1, 0), 1);
    ndtest_answer_files({dir.file("empty.csv")});
    kx_ch_as(chart, dir.path().c_str(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("empty.csv")));
}

} // namespace
