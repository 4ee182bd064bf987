// zo_rep_row.cpp - one row of an object report; see zo_rep_row.h.
//
// The buffers are kept between rows, so that a report allocates only while
// its first rows grow them.

#include "reports/info/zo_rep_row.h"

#include "calibration/ih_luval.h"
#include "lanes/sp_make.h"
#include "reports/zo_rfmt.h"

#include <cstdio>

namespace {

// These buffers belong to the file, not to a REP_ROW, so only one row can be under construction at
// a time: constructing a second before the first is finished wipes the first one's cells.
std::string g_row;  // the row of the report file
std::string g_xml;  // the dataRow of the XML file
std::string g_elem; // one element line

} // namespace

REP_ROW::REP_ROW(int export_format, int table_format)
    : text_(export_format == 0), table_(table_format), delim_(zo_cell_delimiter(table_format)) {
    g_row.clear();
    g_xml.clear();
    if (!text_) g_xml = "    <dataRow>\n";
}

void REP_ROW::element(const char* tag, int type, const std::string& value) {
    if (!tag) return;
    zo_xml_tag(g_elem, tag, type, 4, value.c_str());
    g_xml += g_elem;
    g_xml += '\n';
}

void REP_ROW::number(int width, const std::string& value, int type, const char* tag) {
    if (text_) {
        g_row += zo_number_field(value, width);
        return;
    }
    // Counting cells before adding puts a delimiter in front of each cell but the first, so three
    // cells get two delimiters and the line has no trailing one.
    if (cells_++ > 0) g_row += delim_;
    // a number holding the delimiter (a decimal comma under ",") is quoted
    g_row += zo_csv_number(value, delim_);
    // The element takes the plain value, without the quotes the delimited cell may have gained.
    element(tag, type, value);
}

void REP_ROW::word(int width, const char* value, const char* tag) {
    if (text_) {
        g_row += zo_text_cell(value, width);
        return;
    }
    if (cells_++ > 0) g_row += delim_;
    std::string cell = zo_csv_text(value);
    g_row += cell;
    element(tag, XML_STRING, cell);
}

void REP_ROW::star(int width, const char* tag) {
    word(width, "*", tag);
}

// The buffers are not cleared here but by the next constructor, so a second call would write the
// same row again, and a row never finished is dropped.
void REP_ROW::finish() {
    REPORT_FORMAT* f = zo_rep_format();
    g_row += '\n';
    zo_rep_write(f->s_pRepFile, g_row);
    if (!text_) {
        g_xml += "    </dataRow>\n";
        zo_rep_write(f->s_pXmlFile, g_xml);
    }
}

double zo_rep_back_od(const IMGINTINFO* lookup, const SPOT* s) {
    double b = ih_lookup_val(lookup, static_cast<uint32_t>(s->back_dv));
    return b < 0 ? 0.0 : b;
}

double zo_rep_net_od(const IMGINTINFO* lookup, const SPOT* s) {
    double d = ih_lookup_val(lookup, static_cast<uint32_t>(s->sig_dv)) -
               ih_lookup_val(lookup, static_cast<uint32_t>(s->back_dv));
    return d < 0 ? 0.0 : d;
}

void zo_rep_titles(const char* const* titles, const int* widths, int n) {
    REPORT_FORMAT* f = zo_rep_format();
    std::string line;
    for (int i = 0; i < n; i++)
        line += zo_text_cell(titles[i], widths[i]);
    line += '\n';
    zo_rep_write(f->s_pRepFile, line);
    for (int i = 0; i < n; i++)
        zo_write_rule(widths[i]);
    zo_rep_write(f->s_pRepFile, "\n");
}

std::string zo_rep_long(long v) {
    // The longest 64-bit value takes 20 characters with its sign, plus the terminating null.
    char n[24];
    std::snprintf(n, sizeof n, "%ld", v);
    return n;
}

// Call this first on a new row: callers go on with widths[6], and the order here must match their
// titles.
void zo_rep_object_cells(REP_ROW& row, const int* widths, const IMGINTINFO* lookup, const SPOT* s,
                         const char* const tags[6]) {
    const int table = row.table_format();
    row.number(widths[0], zo_rep_long(s->number), XML_INTEGER, tags[0]);
    row.number(widths[1], zo_rep_long(s->x), XML_INTEGER, tags[1]);
    row.number(widths[2], zo_rep_long(s->y), XML_INTEGER, tags[2]);
    row.number(widths[3], zo_number_cell(2, zo_rep_net_od(lookup, s), table), XML_FLOAT, tags[3]);
    row.number(widths[4], zo_number_cell(2, zo_rep_back_od(lookup, s), table), XML_FLOAT, tags[4]);
    row.number(widths[5], zo_number_cell(2, s->area, table), XML_FLOAT, tags[5]);
}
