// zo_ssht_split.h - how the spreadsheet window reads a comma-separated
// report line into its cells, apart from any window so that every odd line
// can be tried.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum { SSHT_CELL_BYTES = 20 }; // longest cell text the spreadsheet keeps, bytes

// zo_ssht_split_line: the fields of one line of a report file. The line end
// ("\n" or "\r\n") is removed first; an empty line has no field. Leading
// blanks of a field are skipped. A field that opens with a double quote
// runs to the closing quote and is taken without the quotes, a doubled
// quote inside it read as one quote; a quote left open ends at the line
// end; the one character after the closing quote (the separator, whatever
// it is) is skipped. Any other field runs to the next comma, the last one
// to the end of the line. A comma that ends the line opens an empty last
// field. Fields are whole (see zo_ssht_cut_cell).
std::vector<std::string> zo_ssht_split_line(std::string_view line);

// zo_ssht_title_line: whether the line is a table report's column-title
// line: it has fields and every one is a quoted text (a row of objects
// holds bare numbers).
bool zo_ssht_title_line(std::string_view line);

// zo_ssht_cut_cell: text cut to at most max bytes, never inside a UTF-8
// character (a character that does not fit goes whole).
std::string zo_ssht_cut_cell(std::string_view text, size_t max = SSHT_CELL_BYTES);
