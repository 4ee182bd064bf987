// zo_ssht_split.cpp - the spreadsheet window's reading of a report line:
// CSV as the report writers make it (quoted texts with doubled quotes,
// bare numbers), tolerant of what a hand-edited file may hold (a missing
// final newline, CRLF line ends, an unclosed quote).

#include "reports/zo_ssht_split.h"

namespace {

// split: the fields of the line; *quoted (null skipped) tells whether
// every one of them was a quoted text.
std::vector<std::string> split(std::string_view line, bool* quoted) {
    if (quoted) *quoted = true;
    // the line end goes first, so that a last field is taken whole
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string> fields;
    if (line.empty()) return fields;
    const size_t n = line.size();
    size_t i = 0;
    for (;;) {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            i++;
        std::string field;
        bool more = false;
        if (i < n && line[i] == '"') {
            // a quoted text: to the closing quote, "" standing for one quote
            for (i++; i < n; i++) {
                if (line[i] != '"') {
                    field += line[i];
                } else if (i + 1 < n && line[i + 1] == '"') {
                    field += '"';
                    i++;
                } else {
                    i++;
                    break;
                }
            }
            // the separator after the closing quote
            if (i < n) {
                i++;
                more = true;
            }
        } else {
            if (quoted) *quoted = false;
            size_t comma = line.find(',', i);
            if (comma == std::string_view::npos) {
                field.assign(line.substr(i));
                i = n;
            } else {
                field.assign(line.substr(i, comma - i));
                i = comma + 1;
                more = true;
            }
        }
        fields.push_back(std::move(field));
        if (!more) break;
    }
    return fields;
}

} // namespace

std::vector<std::string> zo_ssht_split_line(std::string_view line) {
    return split(line, nullptr);
}

bool zo_ssht_title_line(std::string_view line) {
    bool quoted = false;
    return !split(line, &quoted).empty() && quoted;
}

std::string zo_ssht_cut_cell(std::string_view text, size_t max) {
    if (text.size() <= max) return std::string(text);
    size_t end = max;
    // back over continuation bytes to the start of the character cut
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        end--;
    return std::string(text.substr(0, end));
}
