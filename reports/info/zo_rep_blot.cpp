// zo_rep_blot.cpp - the blot report (see zo_rep_blot.h).
//
// Values are read as the last quantification stored them; nothing is
// recomputed here but the total and the normalised volumes. The text table
// cuts every value to ten characters in a twelve-character cell; the
// delimited rows quote the deleted cells' "---" and any number that holds
// the row's delimiter, so that every row splits into its cells. A
// delimited row names its cell (row letter, column number, name) before
// the four values, since a row may stand for any cell (selected cells
// only); a normalised volume without a normalisation is no value (blank
// in the text table, an empty field, no XML element), not -1.

#include "reports/info/zo_rep_blot.h"

#include "assays/bl_coord.h"
#include "calibration/ih_luval.h"
#include "core/info/zo_init.h"
#include "core/kx_ltr.h"
#include "core/sl_code.h"
#include "reports/info/zo_report.h"
#include "reports/zo_rfmt.h"

#include <cstring>
#include <string>

namespace {

enum { MSG_BLOT_REPORT = 60 }; // title of the blot report

// The seven columns of the blot table, by number.
enum {
    COL_NAME = 0,
    COL_VOLUME = 1,
    COL_PERCENT = 2,
    COL_BACKGROUND = 3,
    COL_CONC = 4,
    COL_STANDARD = 5,
    COL_NORM = 6,
    COLS = 7
};

// The shown columns in report order, their decimals and XML tags.
const struct {
    int column;
    int decimals;
    const char* tag;
} kShown[] = {
    {COL_VOLUME, 3, "cellVol"},
    {COL_PERCENT, 2, "cellVolPct"},
    {COL_BACKGROUND, 3, "cellBackground"},
    {COL_NORM, 3, "cellNormVol"},
};

// GROUP: the columns of one block of the text table.
constexpr int GROUP = 8;

// VALUES: what the report needs of the grid.
struct VALUES {
    const ZO_INFO* info;
    const BLOT_HDR* h;
    const BLOT_CELL* cells;
    double total; // the volume of every cell not deleted
};

// normalised: whether the grid has a normalisation reference.
bool normalised(const BLOT_HDR* h) {
    return h->sel_norm_idx >= 0 || h->norm_row_idx >= 0 || h->norm_col_idx >= 0;
}

double value_of(const VALUES& v, int index, int column, double percent_floor) {
    const BLOT_CELL& c = v.cells[index];
    switch (column) {
    case COL_VOLUME:
        return c.ii;
    case COL_PERCENT:
        return v.total > percent_floor ? c.ii / v.total * 100.0 : 0.0;
    case COL_BACKGROUND:
        return ih_lookup_val(v.info->img_int_info, (uint32_t)c.back_dv);
    default:
        return zo_blot_norm_volume(v.info, index);
    }
}

bool shows(const BLOT_CELL& c, int selected_only) {
    return !(c.flags & CELL_DELETED) && (!selected_only || (c.flags & CELL_SELECTED));
}

void text_table(const VALUES& v, int selected_only) {
    REPORT_FORMAT* f = zo_rep_format();
    ND_FILE* file = f->s_pRepFile;
    const int rows = v.h->num_rows, cols = v.h->num_cols;
    std::string line;
    for (int r = 0; r < rows; r++) {
        char letter[4] = "";
        kx_ltr(r, letter);
        for (int first = 0; first < cols; first += GROUP) {
            const int last = first + GROUP < cols ? first + GROUP : cols;
            zo_rep_write(file, "\n");
            line = "    ";
            for (int c = first; c < last; c++) {
                zo_rep_printf(nullptr, "%12ld", (long)c + 1);
                line += f->s_cLine;
            }
            zo_rep_write(file, line + "\n");
            line = "    ";
            for (int c = first; c < last; c++)
                line += "  ==========";
            zo_rep_write(file, line + "\n");
            for (int k = 0; k < 4; k++) {
                zo_rep_printf(nullptr, "%4s", k == 0 ? letter : "");
                line = f->s_cLine;
                for (int c = first; c < last; c++) {
                    const int i = r * cols + c;
                    std::string val;
                    const bool none = kShown[k].column == COL_NORM && !normalised(v.h);
                    if (shows(v.cells[i], selected_only) && !none)
                        val = zo_fixed(3, value_of(v, i, kShown[k].column, 0.0));
                    zo_rep_printf(nullptr, "%s%10.10s", "  ", val.c_str());
                    line += f->s_cLine;
                }
                zo_rep_write(file, line + "\n");
            }
            // the line the next block's empty line ends
            zo_rep_write(file, "    ");
        }
    }
}

// The titles of the delimited form, over its cells: the cell, then the
// four values.
const char* const kDelimitedTitles[] = {"Row",    "Column", "Cell Name", "Vol.",
                                        "% Vol.", "Bkgd.",  "Norm. Vol."};

void delimited_titles(ND_FILE* file, int table_format) {
    const char delim = zo_cell_delimiter(table_format);
    std::string line;
    for (const char* t : kDelimitedTitles) {
        if (!line.empty()) line += delim;
        line += zo_csv_text(t);
    }
    zo_rep_write(file, line + "\n");
}

void delimited(const VALUES& v, int table_format, int selected_only) {
    REPORT_FORMAT* f = zo_rep_format();
    const char delim = zo_cell_delimiter(table_format);
    const int64_t n = (int64_t)v.h->num_rows * v.h->num_cols;
    const bool norm = normalised(v.h);
    std::string row, xml, elem;
    for (int64_t i = 0; i < n; i++) {
        const BLOT_CELL& c = v.cells[i];
        if (selected_only && !(c.flags & CELL_SELECTED)) continue;
        row.clear();
        xml = "    <dataRow>\n";
        // the cell: its row letter, column number and name
        char letter[4] = "";
        kx_ltr((int)(i / v.h->num_cols), letter);
        const std::string column = std::to_string(i % v.h->num_cols + 1);
        char name[sizeof c.name + 1] = "";
        std::memcpy(name, c.name, sizeof c.name);
        const std::string quoted_letter = zo_csv_text(letter), quoted_name = zo_csv_text(name);
        row += quoted_letter + delim + column + delim + quoted_name;
        zo_xml_tag(elem, "cellRow", XML_STRING, 4, quoted_letter.c_str());
        xml += elem + "\n";
        zo_xml_tag(elem, "cellColumn", XML_INTEGER, 4, column.c_str());
        xml += elem + "\n";
        zo_xml_tag(elem, "cellName", XML_STRING, 4, quoted_name.c_str());
        xml += elem + "\n";
        for (int k = 0; k < 4; k++) {
            row += delim;
            if (c.flags & CELL_DELETED) {
                row += "\"---\"";
                continue;
            }
            if (kShown[k].column == COL_NORM && !norm) continue; // no value: an empty field
            const std::string num = zo_number_cell(
                kShown[k].decimals, value_of(v, (int)i, kShown[k].column, 0.0001), table_format);
            row += zo_csv_number(num, delim);
            zo_xml_tag(elem, kShown[k].tag, XML_FLOAT, 4, num.c_str());
            xml += elem + "\n";
        }
        zo_rep_write(f->s_pRepFile, row + "\n");
        zo_rep_write(f->s_pXmlFile, xml + "    </dataRow>\n");
    }
}

} // namespace

int zo_blot_column_hidden(int number) {
    return number == COL_NAME || number == COL_CONC || number == COL_STANDARD ? 1 : 0;
}

double zo_blot_norm_volume(const ZO_INFO* info, int index) {
    const BLOT_HDR* h = info ? info->blot_hdr : nullptr;
    const BLOT_CELL* cells = info ? info->blot_grid : nullptr;
    if (!h || !cells || h->num_rows < 1 || h->num_cols < 1) return -1.0;
    const int64_t n = (int64_t)h->num_rows * h->num_cols;
    if (index < 0 || index >= n) return -1.0;
    if (h->sel_norm_idx < 0 && h->norm_row_idx < 0 && h->norm_col_idx < 0) return -1.0;
    const int cols = h->num_cols, row = index / cols, col = index % cols;
    double v = cells[index].ii;
    if (h->sel_norm_idx >= 0 && h->norm_ii > 0.0001) v /= h->norm_ii;
    // a reference outside the grid (a damaged file) divides nothing
    if (h->norm_row_idx >= 0 && h->norm_row_idx < n) {
        const int ref_row = h->norm_row_idx / cols;
        if (row == ref_row)
            v = 1.0;
        else if (cells[ref_row * cols + col].ii > 0.0001)
            v /= cells[ref_row * cols + col].ii;
    }
    if (h->norm_col_idx >= 0 && h->norm_col_idx < n) {
        const int ref_col = h->norm_col_idx % cols;
        if (col == ref_col)
            v = 1.0;
        else if (cells[row * cols + ref_col].ii > 0.0001)
            v /= cells[row * cols + ref_col].ii;
    }
    return v;
}

int zo_report_blots(const char* image_path, char** text_name, char** xml_name, ZO_INFO* info,
                    int export_format, int table_format, int selected_only, int strip) {
    SLOG("zo_report_blots", SLOG_ENTRY, "%s, kind %d %d %d, strip %d", image_path ? image_path : "",
         export_format, table_format, selected_only, strip);
    const BLOT_HDR* h = info ? info->blot_hdr : nullptr;
    if (!h || !info->blot_grid || h->num_rows < 1 || h->num_cols < 1) {
        SLOG("zo_report_blots", SLOG_EXIT, "BIG TROUBLE: hdr %p, cells %p, -1", (const void*)h,
             info ? (const void*)info->blot_grid : nullptr);
        return -1;
    }
    REPORT_FORMAT* f = zo_rep_format();
    f->s_bStripReport = strip;
    if (zo_rep_open_pair(text_name, xml_name) != 0) return -1;
    VALUES v{info, h, info->blot_grid, 0.0};
    const int64_t n = (int64_t)h->num_rows * h->num_cols;
    for (int64_t i = 0; i < n; i++)
        if (!(v.cells[i].flags & CELL_DELETED)) v.total += v.cells[i].ii;
    SLOG("zo_report_blots", SLOG_DETAIL4, "total_ii %7.3f", v.total);
    if (export_format == 0) {
        zo_display_header(f->s_pRepFile, MSG_BLOT_REPORT, ZO_BLOTS, info, -1, -1);
        text_table(v, selected_only);
    } else {
        if (!f->s_bNoColHeadings) delimited_titles(f->s_pRepFile, table_format);
        zo_xml_header(f->s_pXmlFile, MSG_BLOT_REPORT, ZO_BLOTS, info, (long)n, (long)n, (long)n, 1);
        delimited(v, table_format, selected_only);
        zo_xml_footer((long)n, 1);
    }
    const int r = zo_rep_close_pair() == 0 ? 0 : -1;
    SLOG("zo_report_blots", SLOG_EXIT, "%d", r);
    return r;
}
