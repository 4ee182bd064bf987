// The blot report: normalised volumes by cell, row and column references;
// golden text tables (groups of eight columns, deleted and unselected
// cells blank); CSV, table and XML exports read back by blot_check.py
// (Python's csv, xmllint, and a recomputation of every value from the
// cells written out); refusals.

#include "reports/info/zo_rep_blot.h"

#include "assays/bl_coord.h"
#include "core/info/zo_init.h"
#include "report_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

// GRID: a blot grid of rows x cols cells with volumes that differ cell by
// cell, on a lookup of 2 OD per 1000 digital values.
struct GRID {
    // The record holds plain pointers to the members below, so a GRID has to stay where it was
    // built: a copy's info would not point at the copy's own header.
    std::unique_ptr<ZO_INFO> info = std::make_unique<ZO_INFO>();
    BLOT_HDR hdr{};
    std::vector<BLOT_CELL> cells;
    IMGINTINFO lookup{};
    int32_t dig[2] = {0, 1000};
    double od[2] = {0.0, 2.0};
    // Cells lie row by row, index = row * cols + column, and the vector is sized once because info
    // keeps its data pointer.
    GRID(int rows, int cols) : cells((size_t)rows * cols) {
        hdr.num_rows = rows;
        hdr.num_cols = cols;
        // -1 means no reference; 0 would name the first cell.
        hdr.sel_norm_idx = hdr.norm_row_idx = hdr.norm_col_idx = -1;
        for (size_t i = 0; i < cells.size(); i++) {
            // Gives 0.2504, 1.375, 2.5, 3.6254 and so on. Every third volume has a part below the
            // third decimal, so rounding to three places shows.
            cells[i].ii = 0.25 + 1.125 * (double)i + (i % 3 == 0 ? 0.0004 : 0.0);
            cells[i].back_dv = 100 + 7 * (int)i;
        }
        lookup.interp_type = 1;
        lookup.wedge_count = 2;
        lookup.wedge_values = od;
        lookup.dig_values = dig;
        std::snprintf(info->img_path, sizeof info->img_path, "/images/blot.tvx");
        std::snprintf(info->img_name, sizeof info->img_name, "blot.tvx");
        info->blot_hdr = &hdr;
        info->blot_grid = cells.data();
        info->img_int_info = &lookup;
        info->define_grid_done = 1;
    }
    // json: the cells the Python check recomputes every value from.
    std::string json() const {
        // refs lists the cell, row and column reference in that order, each a cell index or -1.
        std::string s = "{\"rows\": " + std::to_string(hdr.num_rows) +
                        ", \"cols\": " + std::to_string(hdr.num_cols) +
                        ", \"norm_ii\": " + zo_fixed(6, hdr.norm_ii) + ", \"refs\": [" +
                        std::to_string(hdr.sel_norm_idx) + ", " + std::to_string(hdr.norm_row_idx) +
                        ", " + std::to_string(hdr.norm_col_idx) + "], \"cells\": [";
        for (size_t i = 0; i < cells.size(); i++) {
            char c[160];
            std::string name;
            // Only quotes are escaped, so a cell name must not contain a backslash.
            for (const char* p = cells[i].name; *p; p++)
                name += *p == '"' ? std::string("\\\"") : std::string(1, *p);
            // One cell with its name must fit in 160 bytes; a longer name would be cut and leave
            // the JSON broken.
            std::snprintf(
                c, sizeof c,
                "%s{\"ii\": %.9f, \"bg\": %d, \"del\": %d, \"sel\": %d, \"name\": \"%s\"}",
                i ? ", " : "", cells[i].ii, cells[i].back_dv,
                (cells[i].flags & CELL_DELETED) ? 1 : 0, (cells[i].flags & CELL_SELECTED) ? 1 : 0,
                name.c_str());
            s += c;
        }
        return s + "]}";
    }
};

// EXPECT rather than ASSERT lets take() still read and delete the files when the report returns an
// error, so the folder check at the end is not upset as well.
Files report(GRID& g, int export_format, int table_format, int selected_only) {
    char* t = nullptr;
    char* x = nullptr;
    const int rc = zo_report_blots(g.info->img_path, &t, &x, g.info.get(), export_format,
                                   table_format, selected_only, 0);
    EXPECT_EQ(rc, 0);
    return take(rc, t, x);
}

// The exports need a folder apart from the base class's dir, because TearDown reports every file
// it finds there.
class BlotReport : public ObjectReportTest {
  protected:
    TempDir keep; // the exports handed to the Python check
};

} // namespace

TEST(BlotColumns, HiddenAreNameConcentrationAndStandard) {
    // Of the seven columns, counted from 0, numbers 0, 4 and 5 are hidden.
    const int want[7] = {1, 0, 0, 0, 1, 1, 0};
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(zo_blot_column_hidden(i), want[i]) << i;
}

// One grid serves all cases, so each block sets the previous reference back to -1 before it sets
// its own. Cell i is row i / 5, column i % 5.
TEST(BlotNormalised, ByCellRowAndColumn) {
    GRID g(3, 5);
    BLOT_HDR& h = g.hdr;
    // Reads the cells at the time of the call, so expected values follow later changes to them.
    auto ii = [&](int r, int c) { return g.cells[r * 5 + c].ii; };
    // none: -1
    for (int i = 0; i < 15; i++)
        EXPECT_EQ(zo_blot_norm_volume(g.info.get(), i), -1.0);
    // a cell of 0.00005: the values stay the plain volumes
    h.sel_norm_idx = 2;
    // A reference this small is not divided by, so the exact volume 8.125 of cell 7 comes back;
    // with 2.5 the same cell gives 3.25.
    h.norm_ii = 0.00005;
    EXPECT_EQ(zo_blot_norm_volume(g.info.get(), 7), ii(1, 2));
    h.norm_ii = 2.5;
    EXPECT_DOUBLE_EQ(zo_blot_norm_volume(g.info.get(), 7), ii(1, 2) / 2.5);
    // row 1 (any of its cells): 1.000 on row 1, others over their column's
    // cell of row 1
    h.sel_norm_idx = -1;
    // Cell 7 stands for the whole of row 1, cells 5 to 9. Cell 4 is therefore divided by cell 9,
    // 4.75 / 10.3754, and cell 10 by cell 5.
    h.norm_row_idx = 7;
    for (int c = 0; c < 5; c++)
        EXPECT_EQ(zo_blot_norm_volume(g.info.get(), 5 + c), 1.0);
    EXPECT_DOUBLE_EQ(zo_blot_norm_volume(g.info.get(), 4), ii(0, 4) / ii(1, 4));
    EXPECT_DOUBLE_EQ(zo_blot_norm_volume(g.info.get(), 10), ii(2, 0) / ii(1, 0));
    // a reference cell of no volume leaves the value undivided
    g.cells[5 + 3].ii = 0.0001;
    // Cell 3 would be divided by cell 8, which now holds 0.0001, so it keeps its own 3.6254.
    EXPECT_EQ(zo_blot_norm_volume(g.info.get(), 3), ii(0, 3));
    // column 3
    h.norm_row_idx = -1;
    // 13 is row 2, column 3, and stands for all of column 3. Cell 3 lies in that column and gives
    // 1; cell 11 is divided by cell 13 of its own row.
    h.norm_col_idx = 13;
    EXPECT_EQ(zo_blot_norm_volume(g.info.get(), 3), 1.0);
    EXPECT_DOUBLE_EQ(zo_blot_norm_volume(g.info.get(), 11), ii(2, 1) / ii(2, 3));
    // Index 15 is one past the last cell, 14; it and a null record both give the same -1 as a
    // missing reference.
    EXPECT_EQ(zo_blot_norm_volume(g.info.get(), 15), -1.0);
    EXPECT_EQ(zo_blot_norm_volume(nullptr, 0), -1.0);
}

// No format is set here: the cases rely on the reset done in SetUp.
TEST_F(BlotReport, TextTablesGolden) {
    const struct {
        const char* golden;
        int rows, cols, selected_only;
        bool norm;
    } cases[] = {
        {"blot_text_12cols.txt", 2, 12, 0, true},
        {"blot_text_selected_none.txt", 2, 3, 1, true},
        {"blot_text_no_norm.txt", 2, 3, 0, false}, // no normalised volume: blank
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        GRID g(c.rows, c.cols);
        // Index cols + 1 is the second cell of the second row: 13 in the grid of 12 columns, 4 in
        // those of 3.
        if (c.norm) g.hdr.norm_row_idx = c.cols + 1; // row B
        // Cell 3 is the fourth of row A in the wide grid, but the first of row B, the reference
        // row, in the narrow ones.
        g.cells[3].flags |= CELL_DELETED;
        const Files f = report(g, 0, 0, c.selected_only);
        EXPECT_EQ(f.xml, "");
        const std::string path = TARVEX_SOURCE_DIR "/tests/reports/data/" + std::string(c.golden);
        // With the variable set, the golden file is replaced before it is read, so the comparison
        // below then passes against the new text.
        if (std::getenv("TARVEX_UPDATE_GOLDEN")) write_file(path, masked(f.text));
        EXPECT_EQ(masked(f.text), read_file(path));
    }
}

// Writes a CSV and XML pair per case, numbered by n, and lists them with their switches and cells
// in one manifest that a single Python run checks.
TEST_F(BlotReport, ExportsReadBackByPython) {
    const struct {
        const char* what;
        int delimiter, comma, table, selected, headings_off;
        bool norm, nothing_selected;
    } cases[] = {
        {"csv comma", 0, 0, 0, 0, 0, false, false},
        {"csv decimal comma under comma", 0, 1, 0, 0, 0, true, false},
        {"csv decimal comma under tab", 2, 1, 0, 0, 0, true, false},
        {"csv blank, no headings", 1, 0, 0, 0, 1, true, false},
        {"csv pipe, selected", 3, 0, 0, 1, 0, true, false},
        {"selected with nothing selected", 0, 0, 0, 1, 0, false, true},
        {"table forces comma and point", 2, 1, 1, 0, 0, true, false},
    };
    std::string manifest = "[";
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GRID g(3, 5);
        // Cell 6 is deleted and, in most cases, selected too, so a selection has to deal with a
        // deleted cell. It also lies in row 1, the reference row.
        g.cells[6].flags |= CELL_DELETED;
        if (!c.nothing_selected)
            g.cells[1].flags |= CELL_SELECTED, g.cells[6].flags |= CELL_SELECTED;
        g.cells[12].ii = 1234.5678; // a number of more than one group of digits
        // named cells, one name holding the delimiter and a quote
        std::snprintf(g.cells[1].name, sizeof g.cells[1].name, "IgG, \"std\"");
        std::snprintf(g.cells[6].name, sizeof g.cells[6].name, "gone");
        std::snprintf(g.cells[12].name, sizeof g.cells[12].name, "serum 3");
        if (c.norm) g.hdr.norm_row_idx = 7;
        zo_set_report_format(c.headings_off, c.delimiter, c.comma, 0);
        const Files f = report(g, 1, c.table, c.selected);
        const std::string csv = keep.path() + "/blot" + std::to_string(n) + ".csv";
        const std::string xml = keep.path() + "/blot" + std::to_string(n) + ".xml";
        write_file(csv, f.text);
        write_file(xml, f.xml);
        // Room for the switches and two paths only; the grid's JSON is longer and is joined on as
        // a string.
        char entry[512];
        std::snprintf(entry, sizeof entry,
                      "%s{\"what\": \"%s\", \"csv\": \"%s\", \"xml\": \"%s\", \"delim\": %d, "
                      "\"comma\": %d, \"table\": %d, \"selected\": %d, \"headings\": %d, "
                      "\"grid\": ",
                      n ? ", " : "", c.what, csv.c_str(), xml.c_str(), c.delimiter, c.comma,
                      c.table, c.selected, c.headings_off ? 0 : 1);
        // The grid is written out after the report has run, so the check sees the header as the
        // report left it.
        manifest += entry + g.json() + "}";
        n++;
    }
    manifest += "]";
    const std::string path = keep.path() + "/blot_manifest.json";
    write_file(path, manifest);
    // Error output is merged into the pipe, so a Python traceback appears in the failure message
    // and a stray warning breaks the exact "OK" match.
    FILE* p = popen(("/usr/bin/python3 " TARVEX_SOURCE_DIR "/tests/reports/info/blot_check.py '" +
                     path + "' 2>&1")
                        .c_str(),
                    "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, got);
    // pclose waits for the command and gives its wait status, which is 0 only for a normal exit
    // with code 0. The pipe is read to its end first so that the command can finish writing.
    EXPECT_EQ(pclose(p), 0) << out;
    EXPECT_EQ(out, "OK\n");
    for (int i = 0; i < n; i++) {
        std::remove((keep.path() + "/blot" + std::to_string(i) + ".csv").c_str());
        std::remove((keep.path() + "/blot" + std::to_string(i) + ".xml").c_str());
    }
    std::remove(path.c_str());
}

TEST_F(BlotReport, NoGridNoFiles) {
    GRID g(2, 2);
    g.info->blot_grid = nullptr;
    char* t = nullptr;
    char* x = nullptr;
    // Called directly because report() expects success. Both pointers must still be null, and
    // TearDown confirms that no file was left in the folder.
    EXPECT_EQ(zo_report_blots("x", &t, &x, g.info.get(), 0, 0, 0, 0), -1);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(x, nullptr);
}
