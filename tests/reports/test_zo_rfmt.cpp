// The report format: the decimal-comma form against its table, around the
// old 32-bit limit and far above, and against decimal_oracle.py (Python's
// exact decimal arithmetic) for random values; the report kinds and the
// delimiter; the report file pair; lines without a length limit; CSV
// quoting and XML element lines that another program reads back.

#include "reports/zo_rfmt.h"

#include "../support/test_util.h"
#include "core/io_del.h"
#include "core/io_temp.h"
#include "core/kx_mem.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct DecCase {
    int n;
    double x;
    const char* text;
};

TEST(DecimalComma, Table) {
    const DecCase cases[] = {
        {2, 12.345, "12,35"},
        {2, 0.05, "0,05"},
        {2, 7, "7,00"},
        {2, -1.25, "-1,25"},
        {2, 0.004, "0,00"},
        {1, 0.25, "0,3"},
        {1, -0.25, "-0,3"},
        {3, 1234.5, "1234,500"},
        {0, 12.6, "13,0"},
        {9, 1.5, "1,500000000"},
        {8, 0.12345678, "0,12345678"},
        {10, 2.5, "2,5000000000"}, // a group of eight and two more
    };
    for (const auto& c : cases)
        EXPECT_STREQ(zo_decimal_comma(c.n, c.x), c.text) << c.n << " " << c.x;
}

// The old form scaled in 32 bits: these went wrong from 2^31 / 10^n on.
TEST(DecimalComma, AroundTheOld32BitLimitAndFarAbove) {
    const DecCase cases[] = {
        {3, 2147483.647, "2147483,647"},
        {3, 2147483.648, "2147483,648"},
        {3, 3000000.0, "3000000,000"}, // a lane volume of three million
        {3, -3000000.25, "-3000000,250"},
        {2, 21474836.47, "21474836,47"},
        {2, 21474836.48, "21474836,48"},
        {0, 2147483648.0, "2147483648,0"},
        {0, -4294967296.0, "-4294967296,0"},
        {2, 1e12, "1000000000000,00"},
        {6, 123456789.0, "123456789,000000"},
        // past what a double holds as a whole number: the exact C-locale text
        {2, 1e20, "100000000000000000000,00"},
        {3, -1e19, "-10000000000000000000,000"},
        {0, 1e30, "1000000000000000019884624838656,0"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(zo_decimal_comma(c.n, c.x), c.text) << c.n << " " << c.x;
    // the largest double and the non-finite values stay within the buffer
    std::string big = zo_decimal_comma(9, -1.7976931348623157e308);
    EXPECT_EQ(big.size(), 1u + 309 + 1 + 9);
    EXPECT_EQ(big.substr(big.size() - 10), ",000000000");
    EXPECT_STREQ(zo_decimal_comma(2, INFINITY), "inf");
    EXPECT_STREQ(zo_decimal_comma(2, NAN), "nan");
}

std::string run(const std::string& cmd, const std::string& input_file, int* status) {
    std::string out;
    FILE* p = popen((cmd + " < '" + input_file + "'").c_str(), "r");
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

TEST(DecimalComma, RandomValuesAgreeWithExactDecimalRounding) {
    std::mt19937_64 gen(20261212);
    std::uniform_real_distribution<double> mant(-1.0, 1.0);
    std::uniform_int_distribution<int> expo(-6, 24);
    std::uniform_int_distribution<int> decs(0, 9);
    std::vector<std::pair<int, double>> values;
    for (int i = 0; i < 4000; i++)
        values.emplace_back(decs(gen), mant(gen) * std::pow(10.0, expo(gen)));
    TempDir dir;
    std::string in;
    char line[64];
    for (auto& v : values) {
        std::snprintf(line, sizeof line, "%d %a\n", v.first, v.second);
        in += line;
    }
    write_file(dir.file("values.txt"), in);
    int status = 0;
    std::string out =
        run("/usr/bin/python3 '" TARVEX_SOURCE_DIR "/tests/reports/decimal_oracle.py'",
            dir.file("values.txt"), &status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream answers(out);
    std::string want;
    size_t i = 0, compared = 0;
    for (; std::getline(answers, want) && i < values.size(); i++) {
        if (want == "TIE") continue;
        compared++;
        EXPECT_EQ(zo_decimal_comma(values[i].first, values[i].second), want)
            << values[i].first << " " << values[i].second;
    }
    EXPECT_EQ(i, values.size());
    EXPECT_GT(compared, values.size() * 9 / 10);
}

TEST(ReportFormat, KindsByIdAndDelimiters) {
    const struct {
        int id, exp, table, sel;
    } kinds[] = {{1111, 0, 0, 0}, {1114, 0, 0, 1}, {1112, 1, 1, 0},
                 {1115, 1, 1, 1}, {151, 1, 0, 0},  {150, 1, 0, 1}};
    for (const auto& k : kinds) {
        REPORT_KIND got{-1, -1, -1};
        ASSERT_EQ(zo_report_kind(k.id, &got), 1) << k.id;
        EXPECT_EQ(got.export_format, k.exp) << k.id;
        EXPECT_EQ(got.table_format, k.table) << k.id;
        EXPECT_EQ(got.selected_only, k.sel) << k.id;
    }
    REPORT_KIND untouched{7, 7, 7};
    EXPECT_EQ(zo_report_kind(157, &untouched), 0);
    EXPECT_EQ(untouched.export_format, 7);

    const struct {
        int code;
        char delim;
    } delims[] = {{0, ','}, {1, ' '}, {2, '\t'}, {3, '|'}, {4, ','}, {-1, ','}};
    for (const auto& d : delims) {
        zo_set_report_format(0, d.code, 1, 0);
        EXPECT_EQ(zo_delimiter(), d.delim) << d.code;
        EXPECT_EQ(zo_cell_delimiter(0), d.delim) << d.code;
        EXPECT_EQ(zo_cell_delimiter(1), ',') << d.code; // tables always split at ","
    }
    // table reports write points whatever the switch says; others commas
    zo_set_report_format(0, 2, 1, 0);
    EXPECT_EQ(zo_number_cell(2, 1.5, 1), "1.50");
    EXPECT_EQ(zo_number_cell(2, 1.5, 0), "1,50");
    zo_set_report_format(0, 2, 0, 0);
    EXPECT_EQ(zo_number_cell(3, -0.0005, 0), "-0.001");
    zo_rep_format_reset();
    EXPECT_EQ(zo_rep_format()->s_iSizeDecimals, 3);
    EXPECT_EQ(zo_rep_format()->s_iCSVDecimalsHave, 0);
}

TEST(ReportFormat, FilePairLinesAndRule) {
    TempDir dir;
    io_set_temp_dir((dir.path() + "/").c_str());
    char* text_name = nullptr;
    char* xml_name = nullptr;
    ASSERT_EQ(zo_rep_open_pair(&text_name, &xml_name), 0);
    ASSERT_NE(text_name, nullptr);
    ASSERT_NE(xml_name, nullptr);
    EXPECT_STRNE(text_name, xml_name);
    EXPECT_EQ(std::string(text_name).rfind(dir.path() + "/tvw", 0), 0u) << text_name;
    REPORT_FORMAT* f = zo_rep_format();
    std::string long_name(700, 'n');
    zo_rep_printf(f->s_pRepFile, "Image:           %s\n", long_name.c_str());
    zo_rep_printf(f->s_pRepFile, "%7.3lf|", 2.5);
    zo_write_rule(4);
    zo_rep_write(f->s_pRepFile, "\n");
    EXPECT_EQ(zo_rep_close_pair(), 0);
    EXPECT_EQ(f->s_pRepFile, nullptr);
    EXPECT_EQ(read_file(text_name), "Image:           " + long_name + "\n  2.500|==== \n");
    EXPECT_EQ(read_file(xml_name), ""); // made even when nothing goes into it
    kx_free(text_name);
    kx_free(xml_name);

    // a temporary folder that cannot be written: -1, nothing left open
    io_set_temp_dir((dir.path() + "/missing/").c_str());
    text_name = xml_name = nullptr;
    EXPECT_EQ(zo_rep_open_pair(&text_name, &xml_name), -1);
    EXPECT_EQ(f->s_pRepFile, nullptr);
    EXPECT_EQ(f->s_pXmlFile, nullptr);
    kx_free(text_name);
    kx_free(xml_name);
}

// open_files: the files this process has open.
size_t open_files() {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)e;
        n++;
    }
    return n;
}

// A pair made in a report folder (a colony report's, where a batch run
// copies it from) is held by the writer from the start, so that a pair a
// kill leaves there is known as left; the first pair made there sweeps
// what was left (here an older run's report, killed before its copy), but
// not a file held or young. The temporary folder is left to start-up.
TEST(ReportFormat, APairInAReportFolderIsHeldAndSweepsWhatWasLeft) {
    TempDir temp, reports;
    io_set_temp_dir((temp.path() + "/").c_str());
    const std::string left = reports.file("tvx22222.tmp"), held = reports.file("tvw22223.xml"),
                      young = reports.file("tvw22224.tmp"), other = temp.file("tvx22225.tmp");
    for (const std::string& f : {left, held, young, other})
        write_file(f, "a report");
    for (const std::string& f : {left, held, other})
        std::filesystem::last_write_time(f, std::filesystem::file_time_type::clock::now() -
                                                std::chrono::hours(1));
    const int hold = win_hold_file(held.c_str(), 0);
    ASSERT_GE(hold, 0);
    const size_t open_before = open_files();
    char *t = nullptr, *x = nullptr;
    ASSERT_EQ(zo_rep_open_pair(&t, &x, reports.path().c_str()), 0);
    zo_rep_close_pair();
    EXPECT_FALSE(std::filesystem::exists(left));
    for (const std::string& f : {held, young, other})
        EXPECT_TRUE(std::filesystem::exists(f)) << f;
    for (const char* f : {t, x}) {
        EXPECT_EQ(std::string(f).rfind(reports.path() + "/tvw", 0), 0u) << f;
        EXPECT_LT(win_hold_file(f, 0), 0) << f;
        EXPECT_EQ(errno, WIN_ERR_HELD);
        // deleted once copied or shown: its hold goes with it
        ASSERT_EQ(io_delete(f), 0);
    }
    EXPECT_EQ(open_files(), open_before);
    win_hold_release(hold);
    kx_free(t);
    kx_free(x);
}

TEST(ReportFormat, CsvCellsAndXmlLines) {
    EXPECT_EQ(zo_csv_text("Lane \"A\", 1"), "\"Lane \"\"A\"\", 1\"");
    EXPECT_EQ(zo_csv_text(""), "\"\"");
    EXPECT_EQ(zo_csv_number("12,50", ','), "\"12,50\"");
    EXPECT_EQ(zo_csv_number("12,50", '\t'), "12,50");
    EXPECT_EQ(zo_csv_number("12.50", ','), "12.50");

    const struct {
        const char* tag;
        int type;
        int indent;
        const char* value;
        const char* line;
    } tags[] = {
        {"bandVol", XML_FLOAT, 4, "12.500", "    <bandVol type=\"float\">12.500</bandVol>"},
        {"bandVol", XML_FLOAT, 4, "\"12,50\"", "    <bandVol type=\"float\">12,50</bandVol>"},
        {"n", XML_INTEGER, 0, "3", "<n type=\"integer\">3</n>"},
        {"s", XML_STRING, 2, "\"a \"\"b\"\" & <c>\"",
         "  <s type=\"string\">a \"b\" &amp; &lt;c&gt;</s>"},
        {"s", XML_STRING, 0, "*", "<s type=\"string\">*</s>"},
        {"s", XML_STRING, 0, "\"\"", "<s type=\"string\"></s>"},
        {"b", XML_BOOLEAN, 0, "0", "<b type=\"boolean\">false</b>"},
        {"b", XML_BOOLEAN, 0, "Y", "<b type=\"boolean\">true</b>"},
        {"d", XML_DATE, 0, "05-MAR-24", "<d type=\"date\">05-MAR-24</d>"},
        {"t", XML_TIME, 0, "09:07", "<t type=\"time\">09:07</t>"},
    };
    std::string out;
    for (const auto& t : tags) {
        zo_xml_tag(out, t.tag, t.type, t.indent, t.value);
        EXPECT_EQ(out, t.line) << t.value;
    }
    // a value far longer than a cell is written whole
    std::string long_value(3000, 'v');
    zo_xml_tag(out, "s", XML_STRING, 0, long_value.c_str());
    EXPECT_EQ(out, "<s type=\"string\">" + long_value + "</s>");

    // control characters go, UTF-8 stays, stray Latin-1 bytes become UTF-8
    EXPECT_EQ(zo_xml_escape("a\x01\tb\nc\rd\x7f"), "a\tb\nc\rd");
    EXPECT_EQ(zo_xml_escape("Gr\xc3\xbc\xc3\x9f"), "Gr\xc3\xbc\xc3\x9f");
    EXPECT_EQ(zo_xml_escape("Gr\xfc\xdf"), "Gr\xc3\xbc\xc3\x9f");
    EXPECT_EQ(zo_xml_escape("\xe2\x82"), "\xc3\xa2"); // a cut sequence: 0x82 is a C1 control
}

TEST(ReportFormat, ColumnTitleLineAndFooter) {
    TempDir dir;
    io_set_temp_dir((dir.path() + "/").c_str());
    char *t = nullptr, *x = nullptr;
    ASSERT_EQ(zo_rep_open_pair(&t, &x), 0);
    REPORT_FORMAT* f = zo_rep_format();
    for (int i = 0; i < REP_COLS; i++)
        f->s_iColWidth[i] = 4;
    zo_set_report_format(0, 3, 0, 0);
    zo_column_header(f->s_pRepFile, 2);
    const int hidden[7] = {0, 1, 0, 0, 0, 0, 1};
    zo_column_header(f->s_pRepFile, 3, hidden);
    zo_xml_footer(0, 1);
    zo_xml_footer(2, 1);
    zo_rep_close_pair();
    // titles are cut to their width, never padded to it
    EXPECT_EQ(read_file(t), "\"Colo\"|\"Colo\"|\"Colo\"|\"Int.\"|\"Bkgd\"|\"Area\"|\"% Ar\"|"
                            "\"Add\"|\"Colo\"|\"Avg.\"\n"
                            "\"Cell Name\"|\"% Vol.\"|\"Bkgd.\"|\"Conc.\"|"
                            "\"Std\"|\n");
    EXPECT_EQ(read_file(x), "</report>\n  </data>\n</report>\n");
    kx_free(t);
    kx_free(x);
}

} // namespace

namespace {

TEST(ReportFormat, TextCellsCountCharactersNumbersAreNeverCut) {
    const std::string gruss = "Gr\xc3\xbc\xc3\x9f"; // 4 characters, 6 bytes
    const struct {
        std::string got, want;
    } cases[] = {
        {zo_text_cell(gruss, 6), "  " + gruss + " "},
        {zo_text_cell(gruss + "e-long", 4), gruss + " "},
        {zo_text_cell("abc", 0), " "},
        {zo_text_cell("\xff\xfe", 3), " \xff\xfe "}, // not UTF-8: a byte is a character
        {zo_number_field("4500000007.000", 9), "4500000007.000 "},
        {zo_number_field("12.5", 9), "     12.5 "},
        {zo_number_field("", 6), "       "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(ReportFormat, CommentPieces) {
    const std::string c200(200, 'c');
    std::string u70; // 70 two-byte characters, no blank
    for (int i = 0; i < 70; i++)
        u70 += "\xc3\xbc";
    std::string words;
    for (int i = 0; i < 12; i++)
        words += "word" + std::to_string(i) + " ";
    const struct {
        const char* what;
        std::string comment;
        std::vector<std::string> pieces;
    } cases[] = {
        {"none", "", {}},
        {"three letters", "abc", {"abc"}},
        {"no blanks: cut hard at 58",
         c200,
         {c200.substr(0, 58), c200.substr(58, 58), c200.substr(116, 58), c200.substr(174)}},
        {"a newline early breaks there",
         "first line\nsecond" + std::string(60, 's'),
         {"first line ", "second" + std::string(52, 's'), std::string(8, 's')}},
        {"a short rest with a newline", "ab\ncd", {"ab ", "cd"}},
        {"cut after the last blank of the 58", words, {words.substr(0, 54), words.substr(54)}},
        {"58 characters, never half of one", u70, {u70.substr(0, 116), u70.substr(116)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zo_comment_pieces(c.comment.c_str()), c.pieces) << c.what;
    EXPECT_TRUE(zo_comment_pieces(nullptr).empty());
}

} // namespace
