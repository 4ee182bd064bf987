// zo_rfmt.h - the report module's format state and the pieces every
// report writer shares: the user's four switches, the report kinds, the
// decimal-comma number form, line and cell writing, the "=" rule, the pair
// of temporary report files, CSV quoting and the XML element line.
//
// One REPORT_FORMAT lives for the whole run (GUI thread only); writers
// never nest, so s_pRepFile and s_pXmlFile belong to the one writer that
// runs. Every number a report holds is written with a decimal point as the
// C locale writes it, or with zo_decimal_comma; never in the user's locale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ND_FILE;
struct LANE;
struct IMGINTINFO;

enum { REP_COLS = 14, REP_DECIMAL_SIZE = 340 };

// REPORT_FORMAT: the module state; zero at start except where said.
struct REPORT_FORMAT {
    int s_bNoColHeadings;              // 1: table and CSV reports start without the title line
    int s_iDelimiter;                  // CSV separator: 1 " ", 2 tab, 3 "|", anything else ","
    int s_iCSVDecimalsHave;            // non-zero: numbers with a decimal comma
    int s_bTextBandName;               // 1: text band reports show the band-name column
    int s_bStripReport;                // 1: the blot header is the short one of strip reports
    int s_iSortBy;                     // sort key of report rows
    int s_iDirection;                  // 1 ascending, 0 descending
    ND_FILE* s_pRepFile;               // the open text / table / CSV file of the running writer
    ND_FILE* s_pXmlFile;               // the open XML file of the running writer
    std::string s_cLine;               // the line being assembled; grows for a long name or path
    std::string s_cVal;                // the text of the cell being formatted; grows likewise
    int s_iColWidth[REP_COLS];         // text width of each column slot, characters
    char s_cDecimal[REP_DECIMAL_SIZE]; // the last zo_decimal_comma text
    // the band report's lane state
    const LANE* s_pLane;         // the lane being written
    const IMGINTINFO* s_pLookup; // the image's intensity lookup while a report runs
    double s_dLaneVol;           // sum of ii over every measured band of the lane
    int s_bLaneVolKnown;         // 0 when every band of the lane failed its quantification
    int s_bNormalized;           // 1 when the band list is normalised
    double s_dNormBandII;        // ii that 100 % refers to when normalised
    int s_iIntMethod;            // band (or blot) standards' STD_METHOD, for the header
    int s_iExtrapMethod;         // their STD_EXTRAP
    int s_iSizeDecimals;         // decimals of the Size column; 3 at start
    double s_dColonyAreaSum;     // the colony report's sum of colony areas, mm^2
    double s_dColonyPassedSum;   // the same over the colonies that passed the filters
};

// zo_rep_format: the one module state (never null).
REPORT_FORMAT* zo_rep_format();
// zo_rep_format_reset: puts the state back as at program start (tests).
// Files still open are not closed.
void zo_rep_format_reset();

// zo_set_report_format: copies the four user switches into the state.
void zo_set_report_format(int no_col_headings, int delimiter, int decimal_comma,
                          int text_band_names);

// REPORT_KIND: the three flags a report command passes its writer.
struct REPORT_KIND {
    int export_format; // 0 text report, 1 table or CSV
    int table_format;  // 1 table report (always "," and decimal points)
    int selected_only; // 1 only the selected objects
};
// zo_report_kind: the flags of report id (1111, 1114, 1112, 1115, 151,
// 150); 1 with *kind set, 0 for any other id (kind untouched).
int zo_report_kind(int id, REPORT_KIND* kind);

// zo_delimiter: the CSV separator character of s_iDelimiter.
char zo_delimiter();
// zo_cell_delimiter: the separator of a row: ',' in a table report, else
// zo_delimiter().
char zo_cell_delimiter(int table_format);

// zo_decimal_comma: x with n decimals (0 to 18; others are clamped) and a
// decimal comma, rounded half away from zero on x scaled by 10^n in
// doubles, as "12,35" or "-0,3"; n 0 gives "13,0". A scaled magnitude that
// is not exactly held by an integer of the double (2^53 and above), and a
// value that is not finite, give the C-locale "%.*f" text with ',' for
// its point instead. The text lives in s_cDecimal until the next call.
const char* zo_decimal_comma(int n, double x);

// zo_fixed: "%.*f" of x in the C locale whatever the process's locale, as
// a std::string.
std::string zo_fixed(int decimals, double x);
// zo_number_cell: the value cell of a report with the given decimals: the
// zo_decimal_comma text when s_iCSVDecimalsHave is set and table_format is
// 0, else zo_fixed.
std::string zo_number_cell(int decimals, double x, int table_format);

// zo_newline: appends "\n" to buffer.
void zo_newline(std::string& buffer);
// zo_rep_write: writes text whole into file; the byte count, or -1.
long zo_rep_write(ND_FILE* file, const std::string& text);
// zo_rep_printf: formats into s_cLine (the C locale's numbers; any length)
// and writes it into file; the byte count, or -1.
long zo_rep_printf(ND_FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// zo_write_rule: writes width "=" and one blank into s_pRepFile.
void zo_write_rule(int width);

// zo_rep_open_pair: opens the writer's pair of temporary files: the text
// (or CSV) file into s_pRepFile with its name as a 257-byte kx_alloc_msg
// block in *text_name, then the XML file likewise. 0, or -1 when a file
// cannot be made or opened: the file objects made are freed, the state's
// file fields null, and the names handed out so far stay with the caller
// (null where none was made). folder: where both files are made; null or
// empty: the temporary folder.
int zo_rep_open_pair(char** text_name, char** xml_name, const char* folder = nullptr);
// zo_rep_open_temp: one new temporary file opened for writing text, its
// name as a 257-byte kx_alloc_msg block in *name (left as it was when no
// name could be made). The file object, or null when it cannot be made or
// opened (traced with what). folder as for zo_rep_open_pair.
ND_FILE* zo_rep_open_temp(char** name, const char* what, const char* folder = nullptr);
// zo_rep_close_pair: closes and frees both files of the state; 0, or -1
// when a write failed.
int zo_rep_close_pair();

// zo_text_cell: a text cell of a fixed-width text report: text cut to
// width characters (never inside one), right-aligned in width characters,
// then one blank. Characters are UTF-8 sequences; a byte that begins none
// counts as one.
std::string zo_text_cell(const std::string& text, int width);
// zo_number_field: a number cell of a fixed-width text report: the number
// right-aligned in width characters, then one blank. A number wider than
// its cell widens the cell rather than losing digits.
std::string zo_number_field(const std::string& number, int width);

// zo_csv_text: a quoted text cell: text in double quotes, each double
// quote inside doubled.
std::string zo_csv_text(const char* text);
// zo_csv_number: a number cell as written into a CSV row: quoted when it
// holds the row's delimiter (a decimal comma under delimiter ",").
std::string zo_csv_number(const std::string& number, char delimiter);

// zo_xml_escape: text as XML element content: "&", "<", ">" escaped,
// control characters other than tab, line feed and carriage return
// dropped, bytes that are not UTF-8 taken as Latin-1 and re-encoded.
std::string zo_xml_escape(const char* text);

// XML value types of zo_xml_tag.
enum ZO_XML_TYPE {
    XML_FLOAT = 0,
    XML_INTEGER = 1,
    XML_STRING = 2,
    XML_BOOLEAN = 3,
    XML_DATE = 4,
    XML_TIME = 5
};
// zo_xml_tag: one element line (no newline) into out: indent blanks,
// "<tag type=\"word\">", the value, "</tag>". A string value loses one
// leading and one trailing double quote and has its doubled quotes made
// single again (a quoted CSV cell becomes its text); a boolean is "false"
// for "0", else "true". Content is escaped (zo_xml_escape). Any length.
void zo_xml_tag(std::string& out, const char* tag, int type, int indent, const char* value);

// zo_column_header: the column-title line of a table or CSV report of kind
// (0 bands, 1 spots, 2 colonies, 3 blots) into file: each title in double
// quotes, cut to its slot's width in s_iColWidth and without trailing
// blanks, separated by the s_iDelimiter character (also in table reports).
// hidden (kind 3 only;
// null none) marks blot columns left out with their delimiter.
void zo_column_header(ND_FILE* file, int kind, const int* hidden = nullptr);

// zo_comment_pieces: the image comment cut into the pieces the headers
// write one under the other: at most 58 characters each, cut at a newline
// (shown as a blank ending the piece) or after the last blank of the 58,
// or hard at 58 when there is none. Characters are UTF-8 sequences (a
// byte that begins none counts as one), so no piece ends inside one.
std::vector<std::string> zo_comment_pieces(const char* comment);

// zo_xml_footer: the closing lines into s_pXmlFile: "  </data>" when
// reported > 0 and with_data is non-zero, then "</report>".
void zo_xml_footer(long reported, int with_data);
