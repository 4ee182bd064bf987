// zo_rep_row.h - one row of an object report (2-D spots, colonies): the
// cells of a fixed-width text row, or the delimited cells of a table or CSV
// row with the typed elements of its XML dataRow. The spot and colony
// writers fill the cells; this writes them the same way for both.
#pragma once

#include <cstdint>
#include <string>

struct IMGINTINFO;
struct SPOT;

// REP_ROW: the row being built. A row is assembled in memory and written
// with one write per file, so a report costs one formatting pass per cell.
class REP_ROW {
  public:
    // export_format 0: a text row; else a delimited row (table_format 1:
    // "," whatever the switches) with its dataRow.
    REP_ROW(int export_format, int table_format);
    bool text() const { return text_; }
    int table_format() const { return table_; }
    // number: a number cell (its text from zo_number_cell or "%ld"), cut
    // never, widened when wider than width in a text row; tag null: no
    // element.
    void number(int width, const std::string& value, int type, const char* tag);
    // word: a text cell: cut to width in a text row, quoted in a delimited
    // row (its element loses the quotes again).
    void word(int width, const char* value, const char* tag);
    // star: the unknown-value cell "*" (a string element).
    void star(int width, const char* tag);
    // finish: ends the row and writes it (and its dataRow) into the
    // report's files.
    void finish();

  private:
    void element(const char* tag, int type, const std::string& value);
    bool text_;
    int table_;
    char delim_;
    int cells_ = 0;
};

// zo_rep_net_od: the net intensity of an object in OD through the lookup:
// OD of sig_dv minus OD of back_dv, 0 when negative.
double zo_rep_net_od(const IMGINTINFO* lookup, const SPOT* s);
// zo_rep_back_od: OD of back_dv, 0 when negative.
double zo_rep_back_od(const IMGINTINFO* lookup, const SPOT* s);
// zo_rep_titles: the title line (each title cut and right-aligned to its
// width) and the rule line of a text report, for the first n slots.
void zo_rep_titles(const char* const* titles, const int* widths, int n);
// zo_rep_long: "%ld" of v.
std::string zo_rep_long(long v);
// zo_rep_object_cells: the six cells a spot and a colony row begin with:
// number, x, y (integers), net intensity and background (OD, 2 decimals)
// and area (2 decimals), under the elements tags[0..5], with the first six
// widths.
void zo_rep_object_cells(REP_ROW& row, const int* widths, const IMGINTINFO* lookup, const SPOT* s,
                         const char* const tags[6]);
