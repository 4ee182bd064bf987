// The spreadsheet's reading of a report line: quoted texts with commas and
// doubled quotes, ragged and odd line ends, the column-title line told from
// a row of objects, and cells cut on a character boundary.

#include "reports/zo_ssht_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Fields = std::vector<std::string>;

TEST(SpreadsheetSplit, FieldsOfALine) {
    const struct {
        const char* line;
        Fields fields;
    } cases[] = {
        {"1,2,3\n", {"1", "2", "3"}},
        {"1,2,3", {"1", "2", "3"}},     // no final newline: the last field whole
        {"1,2,3\r\n", {"1", "2", "3"}}, // CRLF
        {"\"A,B\",7\n", {"A,B", "7"}},  // a quoted comma stays in its cell
        {"\"say \"\"hi\"\"\",x\n", {"say \"hi\"", "x"}},
        {"\"open,ended\n", {"open,ended"}}, // an unclosed quote ends at the line end
        {"  a,  \"b\",c\n", {"a", "b", "c"}},
        {"\"Lane\"|\"Band\"\n", {"Lane", "Band"}}, // the separator after a quote, whatever it is
        {"a,,b,\n", {"a", "", "b", ""}},
        {"\n", {}},
        {"", {}},
        {"\"\"\n", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zo_ssht_split_line(c.line), c.fields) << c.line;
}

TEST(SpreadsheetSplit, AColumnTitleLineIsQuotedTextsOnly) {
    const struct {
        const char* line;
        bool titles;
    } cases[] = {
        {"\"Lane #\",\"Lane Vol.\",\"Band #\"\n", true},
        {"\"Cell Name\"|\"Vol.\"\n", true}, // whatever the delimiter
        {"1,2,\"A1\"\n", false},            // a row of objects holds bare numbers
        {"\"A1\",12.5\n", false},
        {"\"Lane #\",\n", false}, // an empty last field
        {"\n", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zo_ssht_title_line(c.line), c.titles) << c.line;
}

TEST(SpreadsheetSplit, CellsCutOnACharacterBoundary) {
    const struct {
        std::string text, cell;
    } cases[] = {
        {"short", "short"},
        {std::string(20, 'x'), std::string(20, 'x')},
        {std::string(25, 'x'), std::string(20, 'x')},
        // "é" takes bytes 19 and 20: it fits whole
        {std::string(18, 'x') + "\xC3\xA9" + "yy", std::string(18, 'x') + "\xC3\xA9"},
        // "é" would take bytes 20 and 21: it goes whole
        {std::string(19, 'x') + "\xC3\xA9", std::string(19, 'x')},
        // a 4-byte character over the limit
        {std::string(18, 'x') + "\xF0\x9F\x98\x80", std::string(18, 'x')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zo_ssht_cut_cell(c.text), c.cell) << c.text;
}

} // namespace
