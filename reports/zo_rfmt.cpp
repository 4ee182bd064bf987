// zo_rfmt.cpp - the report format state, number forms, line writing, the
// report file pair, CSV quoting and XML element lines.
//
// Every report writer formats through here, so the rules that keep a
// report readable by another program live in one place: numbers with a
// point are written as the C locale writes them (zo_rep_printf switches
// LC_NUMERIC to "C" for the one call when the process runs in another
// locale), a decimal comma only comes from zo_decimal_comma, a CSV number
// holding the row's delimiter is quoted, and XML content is escaped UTF-8.
// Lines have no length limit: a long name or path is written whole.
// Cost: one vsnprintf per line and no allocation while a line fits the
// line buffer's capacity.

#include "reports/zo_rfmt.h"

#include "core/io_temp.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

REPORT_FORMAT g_fmt;

// Bytes of a report file name block handed to the caller.
constexpr long REP_NAME_SIZE = 257;

void reset_state(REPORT_FORMAT* f) {
    f->s_bNoColHeadings = 0;
    f->s_iDelimiter = 0;
    f->s_iCSVDecimalsHave = 0;
    f->s_bTextBandName = 0;
    f->s_bStripReport = 0;
    f->s_iSortBy = 0;
    f->s_iDirection = 0;
    f->s_pRepFile = nullptr;
    f->s_pXmlFile = nullptr;
    f->s_cLine.clear();
    f->s_cLine.reserve(256);
    f->s_cVal.clear();
    f->s_cVal.reserve(80);
    std::memset(f->s_iColWidth, 0, sizeof f->s_iColWidth);
    std::memset(f->s_cDecimal, 0, sizeof f->s_cDecimal);
    f->s_pLane = nullptr;
    f->s_pLookup = nullptr;
    f->s_dLaneVol = 0.0;
    f->s_bLaneVolKnown = 1;
    f->s_bNormalized = 0;
    f->s_dNormBandII = 0.0;
    f->s_iIntMethod = 0;
    f->s_iExtrapMethod = 0;
    f->s_iSizeDecimals = 3;
    f->s_dColonyAreaSum = 0.0;
    f->s_dColonyPassedSum = 0.0;
}

// The state starts as at program start before any caller can see it.
const bool g_started = (reset_state(&g_fmt), true);

// CLocaleNumbers: LC_NUMERIC is "C" while the object lives; the previous
// setting comes back after. Nothing is changed when it is "C" already.
class CLocaleNumbers {
  public:
    CLocaleNumbers() {
        const char* cur = std::setlocale(LC_NUMERIC, nullptr);
        if (cur && std::strcmp(cur, "C") != 0 && std::strcmp(cur, "POSIX") != 0) {
            saved_ = cur;
            std::setlocale(LC_NUMERIC, "C");
            switched_ = true;
        }
    }
    ~CLocaleNumbers() {
        if (switched_) std::setlocale(LC_NUMERIC, saved_.c_str());
    }
    CLocaleNumbers(const CLocaleNumbers&) = delete;
    CLocaleNumbers& operator=(const CLocaleNumbers&) = delete;

  private:
    std::string saved_;
    bool switched_ = false;
};

// vformat_into: out = the formatted text, C-locale numbers, any length.
void vformat_into(std::string& out, const char* format, va_list args) {
    CLocaleNumbers c;
    va_list again;
    va_copy(again, args);
    out.resize(out.capacity() > 0 ? out.capacity() : 256);
    int n = std::vsnprintf(out.data(), out.size() + 1, format, args);
    if (n < 0) {
        out.clear();
    } else if (static_cast<size_t>(n) > out.size()) {
        out.resize(static_cast<size_t>(n));
        std::vsnprintf(out.data(), out.size() + 1, format, again);
    } else {
        out.resize(static_cast<size_t>(n));
    }
    va_end(again);
}

} // namespace

ND_FILE* zo_rep_open_temp(char** name, const char* what, const char* folder) {
    char path[REP_NAME_SIZE];
    if (!io_temp_name_in(path, sizeof path, folder)) {
        SLOG("zo_rep_open_temp", SLOG_ERROR, "no temporary name, TryOpen %s failed, -1", what);
        return nullptr;
    }
    char* block = static_cast<char*>(kx_alloc_msg(REP_NAME_SIZE));
    if (!block) {
        ndcore_file_delete(path);
        io_temp_let_go(path);
        return nullptr;
    }
    std::snprintf(block, REP_NAME_SIZE, "%s", path);
    *name = block;
    ND_FILE* file = FILE_New(block);
    if (!file) return nullptr;
    if (!FILE_TryOpen(file, ND_WRITE, ND_TEXT)) {
        SLOG("zo_rep_open_temp", SLOG_ERROR, "TryOpen %s failed, -1", what);
        ndcore_file_free(file);
        return nullptr;
    }
    return file;
}

namespace {

// utf8_need: the bytes of the sequence that lead byte c begins (1 for a
// byte that begins none).
int utf8_need(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

// utf8_length: the length of the valid UTF-8 sequence at s (1 to 4), or 0
// when the bytes there are not one.
int utf8_length(const unsigned char* s) {
    unsigned char c = s[0];
    int n;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4;
    else
        return 0;
    for (int i = 1; i < n; i++)
        if ((s[i] & 0xC0) != 0x80) return 0;
    // overlong forms, surrogates and values past U+10FFFF
    if (n == 3 && c == 0xE0 && s[1] < 0xA0) return 0;
    if (n == 3 && c == 0xED && s[1] >= 0xA0) return 0;
    if (n == 4 && c == 0xF0 && s[1] < 0x90) return 0;
    if (n == 4 && c == 0xF4 && s[1] >= 0x90) return 0;
    return n;
}

} // namespace

REPORT_FORMAT* zo_rep_format() {
    (void)g_started;
    return &g_fmt;
}

void zo_rep_format_reset() {
    reset_state(&g_fmt);
}

void zo_set_report_format(int no_col_headings, int delimiter, int decimal_comma,
                          int text_band_names) {
    g_fmt.s_bNoColHeadings = no_col_headings;
    g_fmt.s_iDelimiter = delimiter;
    g_fmt.s_iCSVDecimalsHave = decimal_comma;
    g_fmt.s_bTextBandName = text_band_names;
}

int zo_report_kind(int id, REPORT_KIND* kind) {
    static const struct {
        int id;
        REPORT_KIND kind;
    } kinds[] = {
        {1111, {0, 0, 0}}, {1114, {0, 0, 1}}, {1112, {1, 1, 0}},
        {1115, {1, 1, 1}}, {151, {1, 0, 0}},  {150, {1, 0, 1}},
    };
    for (const auto& k : kinds) {
        if (k.id == id) {
            if (kind) *kind = k.kind;
            return 1;
        }
    }
    return 0;
}

char zo_delimiter() {
    switch (g_fmt.s_iDelimiter) {
    case 1:
        return ' ';
    case 2:
        return '\t';
    case 3:
        return '|';
    default:
        return ',';
    }
}

char zo_cell_delimiter(int table_format) {
    return table_format ? ',' : zo_delimiter();
}

std::string zo_fixed(int decimals, double x) {
    if (decimals < 0) decimals = 0;
    // the largest double has 309 digits before the point
    char buf[REP_DECIMAL_SIZE + 64];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return std::string();
    return std::string(buf, r.ptr);
}

const char* zo_decimal_comma(int n, double x) {
    if (n < 0) n = 0;
    if (n > 18) n = 18;
    // scale as the original steps do: groups of eight decimals, then ones
    int64_t f = 1;
    double s = x;
    for (int g = 0; g < n / 8; g++) {
        f *= 100000000;
        for (int k = 0; k < 8; k++)
            s *= 10;
    }
    for (int k = 0; k < n % 8; k++) {
        f *= 10;
        s *= 10;
    }
    char* out = g_fmt.s_cDecimal;
    const size_t size = sizeof g_fmt.s_cDecimal;
    // beyond what an integer of the double holds exactly: the C-locale text
    if (!std::isfinite(s) || std::fabs(s) >= 9007199254740992.0) {
        std::string t = zo_fixed(n, x);
        for (char& ch : t)
            if (ch == '.') ch = ',';
        if (n == 0 && std::isfinite(x)) t += ",0";
        std::snprintf(out, size, "%s", t.c_str());
        return out;
    }
    // round half away from zero, then truncate; from 2^52 on the double is
    // whole already and adding a half would round it to even
    if (std::fabs(s) < 4503599627370496.0) s += x >= 0 ? 0.5 : -0.5;
    int64_t c = static_cast<int64_t>(s);
    uint64_t mag = c < 0 ? static_cast<uint64_t>(-c) : static_cast<uint64_t>(c);
    uint64_t d = mag / static_cast<uint64_t>(f);
    uint64_t r = mag % static_cast<uint64_t>(f);
    std::snprintf(out, size, "%s%llu,%0*llu", x < 0 ? "-" : "", static_cast<unsigned long long>(d),
                  n > 0 ? n : 1, static_cast<unsigned long long>(r));
    return out;
}

std::string zo_number_cell(int decimals, double x, int table_format) {
    if (g_fmt.s_iCSVDecimalsHave && !table_format) return zo_decimal_comma(decimals, x);
    return zo_fixed(decimals, x);
}

void zo_newline(std::string& buffer) {
    buffer += '\n';
}

long zo_rep_write(ND_FILE* file, const std::string& text) {
    if (!file) return -1;
    if (text.empty()) return 0;
    return ndcore_file_write(file, text.data(), static_cast<long>(text.size()));
}

long zo_rep_printf(ND_FILE* file, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vformat_into(g_fmt.s_cLine, format, args);
    va_end(args);
    return zo_rep_write(file, g_fmt.s_cLine);
}

void zo_write_rule(int width) {
    for (int i = 0; i < width; i++)
        ndcore_file_write(g_fmt.s_pRepFile, "=", 1);
    ndcore_file_write(g_fmt.s_pRepFile, " ", 1);
}

int zo_rep_open_pair(char** text_name, char** xml_name, const char* folder) {
    g_fmt.s_pRepFile = nullptr;
    g_fmt.s_pXmlFile = nullptr;
    ND_FILE* text = zo_rep_open_temp(text_name, "Text/CSV", folder);
    if (!text) return -1;
    ND_FILE* xml = zo_rep_open_temp(xml_name, "XML", folder);
    if (!xml) {
        ndcore_file_free(text);
        return -1;
    }
    g_fmt.s_pRepFile = text;
    g_fmt.s_pXmlFile = xml;
    return 0;
}

int zo_rep_close_pair() {
    int rc = 0;
    if (g_fmt.s_pRepFile && ndcore_file_close(g_fmt.s_pRepFile) != 0) rc = -1;
    if (g_fmt.s_pXmlFile && ndcore_file_close(g_fmt.s_pXmlFile) != 0) rc = -1;
    ndcore_file_free(g_fmt.s_pRepFile);
    ndcore_file_free(g_fmt.s_pXmlFile);
    g_fmt.s_pRepFile = nullptr;
    g_fmt.s_pXmlFile = nullptr;
    return rc;
}

namespace {

// char_starts: the byte offset of every character of text (a byte that
// begins no UTF-8 sequence counts as a character of its own), then the
// size of text.
std::vector<size_t> char_starts(const std::string& text) {
    std::vector<size_t> at;
    at.reserve(text.size() + 1);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    while (i < text.size()) {
        at.push_back(i);
        int len = i + utf8_need(p[i]) <= text.size() ? utf8_length(p + i) : 0;
        i += len > 0 ? static_cast<size_t>(len) : 1;
    }
    at.push_back(text.size());
    return at;
}

// right_aligned: text after blanks up to width characters, then one blank.
std::string right_aligned(const std::string& text, size_t chars, int width) {
    size_t w = width > 0 ? static_cast<size_t>(width) : 0;
    std::string out(w > chars ? w - chars : 0, ' ');
    out += text;
    out += ' ';
    return out;
}

} // namespace

std::string zo_text_cell(const std::string& text, int width) {
    const std::vector<size_t> at = char_starts(text);
    size_t chars = at.size() - 1;
    size_t w = width > 0 ? static_cast<size_t>(width) : 0;
    if (chars <= w) return right_aligned(text, chars, width);
    return right_aligned(text.substr(0, at[w]), w, width);
}

std::string zo_number_field(const std::string& number, int width) {
    return right_aligned(number, char_starts(number).size() - 1, width);
}

std::string zo_csv_text(const char* text) {
    std::string out = "\"";
    for (const char* p = text ? text : ""; *p; p++) {
        if (*p == '"') out += '"';
        out += *p;
    }
    out += '"';
    return out;
}

std::string zo_csv_number(const std::string& number, char delimiter) {
    if (number.find(delimiter) == std::string::npos) return number;
    return "\"" + number + "\"";
}

namespace {

// xml_escape_into: appends n bytes of text at p to out as XML content.
void xml_escape_into(std::string& out, const char* text, size_t n) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + n;
    while (p < end) {
        unsigned char c = *p;
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            // a control character has no place in XML 1.0: dropped
        } else if (c == 0x7F) {
        } else if (c < 0x80)
            out += static_cast<char>(c);
        else {
            int len = p + utf8_need(c) <= end ? utf8_length(p) : 0;
            if (len > 0) {
                out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(len));
                p += len;
                continue;
            }
            // not UTF-8: the byte is taken as Latin-1; C1 controls dropped
            if (c >= 0xA0) {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        p++;
    }
}

} // namespace

std::string zo_xml_escape(const char* text) {
    std::string out;
    if (text) xml_escape_into(out, text, std::strlen(text));
    return out;
}

void zo_xml_tag(std::string& out, const char* tag, int type, int indent, const char* value) {
    static const char* const words[] = {"float", "integer", "string", "boolean", "date", "time"};
    const char* word = type >= 0 && type <= 5 ? words[type] : "string";
    std::string_view v = value ? value : "";
    std::string unquoted;
    if (type == XML_STRING) {
        // a quoted CSV cell becomes its text
        bool quoted = v.size() >= 2 && v.front() == '"' && v.back() == '"';
        if (!v.empty() && v.back() == '"') v.remove_suffix(1);
        if (!v.empty() && v.front() == '"') v.remove_prefix(1);
        if (quoted && v.find('"') != std::string_view::npos) {
            for (size_t i = 0; i < v.size(); i++) {
                unquoted += v[i];
                if (v[i] == '"' && i + 1 < v.size() && v[i + 1] == '"') i++;
            }
            v = unquoted;
        }
    } else if (type == XML_BOOLEAN) {
        v = v == "0" ? "false" : "true";
    } else if (type == XML_FLOAT || type == XML_INTEGER) {
        // a number quoted for the CSV keeps its bare text in the element
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    }
    out.assign(static_cast<size_t>(indent > 0 ? indent : 0), ' ');
    out += '<';
    out += tag;
    out += " type=\"";
    out += word;
    out += "\">";
    xml_escape_into(out, v.data(), v.size());
    out += "</";
    out += tag;
    out += '>';
}

void zo_column_header(ND_FILE* file, int kind, const int* hidden) {
    static const char* const bands[] = {"Lane #", "Lane Vol.", "Band #", "Int.",         "Bkgd.",
                                        "Area",   "Vol.",      "% Vol.", "% Norm. Vol.", "Size",
                                        "Rf",     "Std",       "Add",    "Band Name"};
    static const char* const spots[] = {"Spot #",  "Spot x", "Spot y", "Int.",
                                        "Bkgd.",   "Area",   "Vol.",   "pI     ",
                                        "Mw     ", "Std",    "Add",    "Spot Name"};
    static const char* const colonies[] = {
        "Colony #", "Colony x", "Colony y", "Int.",        "Bkgd.",
        "Area",     "% Area",   "Add",      "Colony Name", "Avg. Colony Size"};
    static const char* const blots[] = {"Cell Name", "Vol.", "% Vol.",    "Bkgd.",
                                        "Conc.",     "Std",  "Norm. Vol."};
    const char* const* titles;
    int count;
    switch (kind) {
    case 0:
        titles = bands, count = 14;
        break;
    case 1:
        titles = spots, count = 12;
        break;
    case 2:
        titles = colonies, count = 10;
        break;
    case 3:
        titles = blots, count = 7;
        break;
    default:
        return;
    }
    const char delim[2] = {zo_delimiter(), 0};
    std::string line;
    for (int i = 0; i < count; i++) {
        if (kind == 3 && hidden && hidden[i]) continue;
        int w = kind == 3 ? 10 : g_fmt.s_iColWidth[i];
        if (w < 0) w = 0;
        // a title cut to its column's width, without the blanks that would
        // pad it there: a reader of the file takes the title as it stands
        std::string title(titles[i], strnlen(titles[i], (size_t)w));
        while (!title.empty() && title.back() == ' ')
            title.pop_back();
        line += '"' + title + '"';
        if (i < count - 1) line += delim;
    }
    line += '\n';
    g_fmt.s_cLine = line;
    zo_rep_write(file, line);
}

void zo_xml_footer(long reported, int with_data) {
    if (reported > 0 && with_data) zo_rep_write(g_fmt.s_pXmlFile, "  </data>\n");
    zo_rep_write(g_fmt.s_pXmlFile, "</report>\n");
}

std::vector<std::string> zo_comment_pieces(const char* comment) {
    std::vector<std::string> pieces;
    if (!comment) return pieces;
    // positions count characters, so a piece never ends inside one and
    // pieces of accented text are as long on the page as plain ones
    const std::string c = comment;
    const std::vector<size_t> at = char_starts(c);
    const size_t len = at.size() - 1;
    auto is = [&](size_t k, char ch) { return at[k + 1] - at[k] == 1 && c[at[k]] == ch; };
    auto find_nl = [&](size_t from, size_t before) {
        for (size_t k = from; k < before && k < len; k++)
            if (is(k, '\n')) return k;
        return len;
    };
    size_t h = 0;
    while (h < len) {
        size_t end; // the last character of the piece
        if (len - h < 59) {
            size_t nl = find_nl(h, len);
            if (nl == len) {
                pieces.push_back(c.substr(at[h]));
                break;
            }
            end = nl;
        } else {
            size_t nl = find_nl(h, h + 57);
            if (nl != len) {
                end = nl;
            } else {
                size_t b = h + 57;
                while (b > h && !is(b, ' '))
                    b--;
                end = b > h ? b : h + 57;
            }
        }
        std::string piece = c.substr(at[h], at[end + 1] - at[h]);
        if (piece.back() == '\n') piece.back() = ' ';
        pieces.push_back(piece);
        h = end + 1;
    }
    return pieces;
}
