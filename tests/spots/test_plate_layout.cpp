// The plate layout file: which lines give a plate and with what name, a
// round trip through the file (also read by Python's csv module), and a
// save that fails part-way keeping the layout already there.

#include "spots/plate_layout.h"
#include "tests/support/test_util.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a plate for the rows and for the expected values. The zeroed struct supplies the
// terminator: strncpy adds none when the name fills all PL_NAME_SIZE - 1 bytes it may copy, and a
// longer name is cut there.
PL_PLATE plate(int x, int y, int r, const char* name) {
    PL_PLATE p{};
    p.x = x;
    p.y = y;
    p.radius = r;
    std::strncpy(p.name, name, PL_NAME_SIZE - 1);
    return p;
}

// The rows separate two refusals. A line whose first non-blank character is not a digit, such as
// "x" or "-1", is skipped, while one that starts as a plate but has a missing, fractional or
// out-of-range number is bad. Centres run from 0 to 32767 and the radius from 1, so 0 passes as x
// but not as radius. A name ends at its first blank: "Plate 1" gives Plate.
TEST(PlateLayout, ALineGivesAPlateOnlyWithFiveNumbersInRange) {
    const std::string long_name(300, 'n');
    const std::string long_line = "1, 1, 5, 6, 7, \"" + long_name + "\"";
    const struct {
        std::string line;
        int got;
        int x, y, r;
        const char* name;
    } rows[] = {
        {"2, 1, 210, 180, 95, \"A1\"", PL_LINE_PLATE, 210, 180, 95, "A1"},
        {"2, 2, 420, 182, 95, \"\"", PL_LINE_PLATE, 420, 182, 95, ""},
        {"1, 1, 10, 20, 30, \"Z\"", PL_LINE_PLATE, 10, 20, 30, "Z"}, // one character
        {"1, 1, 10, 20, 30, \"Plate 1\"", PL_LINE_PLATE, 10, 20, 30, "Plate"},
        {"1, 1, 10, 20, 30, ab", PL_LINE_PLATE, 10, 20, 30, ""}, // unquoted, 2 chars
        {"1, 1, 10, 20, 30, abc", PL_LINE_PLATE, 10, 20, 30, "abc"},
        {"1, 1, 10, 20, 30", PL_LINE_PLATE, 10, 20, 30, ""},             // no name token
        {"1, 1, 10, 20, 30, \"B2\"\r", PL_LINE_PLATE, 10, 20, 30, "B2"}, // CRLF
        {"  1,1,0,32767,32767,\"E\"", PL_LINE_PLATE, 0, 32767, 32767, "E"},
        {long_line, PL_LINE_PLATE, 5, 6, 7, "nnnnnnnnnnnnnnnnnnnnn"}, // cut to 21
        {PL_LAYOUT_HEADER, PL_LINE_SKIPPED, 0, 0, 0, ""},
        {"", PL_LINE_SKIPPED, 0, 0, 0, ""},
        {"   \t", PL_LINE_SKIPPED, 0, 0, 0, ""},
        {"x, 1, 10, 20, 30", PL_LINE_SKIPPED, 0, 0, 0, ""},
        {"-1, 1, 10, 20, 30", PL_LINE_SKIPPED, 0, 0, 0, ""},
        {"1, 1, 10, 20", PL_LINE_BAD, 0, 0, 0, ""}, // short line
        {"1, 1, 10, 20,", PL_LINE_BAD, 0, 0, 0, ""},
        {"1, 1, 1000000000000, 20, 30", PL_LINE_BAD, 0, 0, 0, ""}, // 1e12
        {"1, 1, 10, 20, 0, \"A\"", PL_LINE_BAD, 0, 0, 0, ""},      // radius 0
        {"1, 1, 10, 20, 32768, \"A\"", PL_LINE_BAD, 0, 0, 0, ""},
        {"1, 1, -5, 20, 30, \"A\"", PL_LINE_BAD, 0, 0, 0, ""}, // centre -5
        {"1, 1, 10, 32768, 30, \"A\"", PL_LINE_BAD, 0, 0, 0, ""},
        {"1, 1, 10.5, 20, 30", PL_LINE_BAD, 0, 0, 0, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line.substr(0, 40));
        // Filled with values no accepted line can give (a negative centre is refused), so a parser
        // that stored x or the name before finding the line bad would show.
        PL_PLATE p = plate(-9, -9, -9, "old");
        const int got = pl_layout_parse_line(r.line.c_str(), &p);
        EXPECT_EQ(got, r.got);
        if (got != PL_LINE_PLATE) {
            // never a plate made half from this line and half from before
            EXPECT_EQ(p.x, -9);
            EXPECT_STREQ(p.name, "old");
            // The zeros in the skipped and bad rows are fillers and are not compared.
            continue;
        }
        EXPECT_EQ(p.x, r.x);
        EXPECT_EQ(p.y, r.y);
        EXPECT_EQ(p.radius, r.r);
        EXPECT_STREQ(p.name, r.name);
    }
}

TEST(PlateLayout, AWrittenLayoutReadsBackAndPythonAgrees) {
    TempDir dir;
    const std::string path = dir.file("rack_layout.csv");
    // The set covers the edges of the format: an empty name, a centre at both ends of its range,
    // the smallest radius, and a name of 21 characters, the longest a line keeps.
    const std::vector<PL_PLATE> plates = {plate(210, 180, 95, "A1"), plate(420, 182, 95, ""),
                                          plate(0, 32767, 1, "Z"),
                                          plate(5, 5, 4, "twenty-one-characters")};
    ASSERT_EQ(pl_layout_write(path.c_str(), plates.data(), (int)plates.size()), 1);
    const std::string text = read_file(path);
    // The header line is 82 characters without its newline.
    EXPECT_EQ(text.substr(0, text.find('\n')).size(), 82u);
    EXPECT_EQ(text.find('\r'), std::string::npos);

    std::vector<PL_PLATE> back;
    ASSERT_EQ(pl_layout_read(path.c_str(), &back), 1);
    // Must stop the test on a mismatch, as the loop below indexes back by the positions of plates.
    ASSERT_EQ(back.size(), plates.size());
    for (size_t i = 0; i < plates.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].x, plates[i].x);
        EXPECT_EQ(back[i].y, plates[i].y);
        EXPECT_EQ(back[i].radius, plates[i].radius);
        EXPECT_STREQ(back[i].name, plates[i].name);
    }

    // an independent reader: six fields a row, the count on every row
    std::string out;
    // skipinitialspace drops the blank after each comma. Without it a field would begin with a
    // blank instead of its quote, and the names would come back with the quotes still in them.
    const std::string py = "python3 -c \"import csv,sys\n"
                           "rows=list(csv.reader(open(sys.argv[1]),skipinitialspace=True))\n"
                           "print(len(rows[0]),';'.join('|'.join(r) for r in rows[1:]))\" " +
                           path;
    ASSERT_EQ(run_command(py, &out), 0);
    // The leading 6 is the number of header fields. Each row is then count, plate number from 1,
    // x, y, radius and name, so the unnamed second plate ends in a bare bar.
    EXPECT_EQ(out, "6 4|1|210|180|95|A1;4|2|420|182|95|;4|3|0|32767|1|Z;"
                   "4|4|5|5|4|twenty-one-characters\n");

    // CRLF lines, blank lines and lines starting with a letter or a quote
    write_file(path, "\"Number of Plates\"\r\n\r\nnote, 1, 2, 3, 4\r\n1, 1, 7, 8, 9, \"Q\"\r\n"
                     "2, 1, 7\r\n\"x\", 1, 2, 3, 4\r\n");
    back.clear();
    ASSERT_EQ(pl_layout_read(path.c_str(), &back), 1);
    // Only the line with 7, 8, 9 gives a plate. The short "2, 1, 7" is dropped without failing the
    // read, and the leading count does not have to match the plates found.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].radius, 9);
    EXPECT_STREQ(back[0].name, "Q");

    back.clear();
    // A file that cannot be opened returns 0, which tells it apart from a readable file without
    // plates.
    EXPECT_EQ(pl_layout_read(dir.file("missing.csv").c_str(), &back), 0);
    EXPECT_TRUE(back.empty());
}

TEST(PlateLayout, AFailedSaveKeepsTheOldLayoutAndLeavesNoTemporaryFile) {
    for (long long after : {0LL, 100LL}) {
        SCOPED_TRACE(after);
        FullDisk disk(Disk::SEAM, after);
        ASSERT_TRUE(disk.ok()) << disk.why();
        const std::string path = disk.file("rack.csv");
        const std::string old = "old layout, kept byte for byte\n";
        // The old layout has to be in place before fill(), so that the fault meets only the save
        // under test.
        write_file(path, old);
        // Twenty plates make the file longer than 100 bytes, as the header line alone takes 83
        // with its newline.
        const std::vector<PL_PLATE> plates(20, plate(100, 100, 50, "Plate"));
        disk.fill();
        EXPECT_EQ(pl_layout_write(path.c_str(), plates.data(), (int)plates.size()), 0);
        EXPECT_EQ(read_file(path), old);
        std::string listing;
        // With -A the listing includes dot files, so a hidden temporary file left behind would
        // also fail the comparison.
        ASSERT_EQ(run_command("ls -A '" + disk.path() + "'", &listing), 0);
        EXPECT_EQ(listing, "rack.csv\n");
    }
}

} // namespace
