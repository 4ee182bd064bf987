// zo_dotline.cpp - reads the layout database's text sources, joins each
// layout with the control blots of its configuration, writes the database
// (Create ElisaDB) and adds aliases from a CSV file (Add Aliases).
//
// The sources are read into working tables of this module; the
// database's own tables and file are replaced only when both sources were
// read and every layout joined, so a faulty source changes nothing. The
// lines are untrusted: every count is checked against its table before a
// field is stored, and every text is cut to its field on a character
// boundary.

#include "assays/zo_dotline.h"

#include "acquisition/p11_dev.h"
#include "assays/zo_elisadb_match.h"
#include "core/io_file.h"
#include "core/io_pick.h"
#include "core/kx_ini.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Working tables of the build. Refilling s_sConfigs while s_sLayouts is in use changes what the
// layouts' pLayConfig pointers refer to, because dotlineDB_combine points them into this array.
LAY_CONFIG s_sConfigs[LAY_MAX_CONFIGS];
ELISA_LAYOUT s_sLayouts[LAY_MAX_LAYOUTS];
// Records that count in each table. They go to 0 before a source is read and are set only when the
// whole source was accepted, so a half-filled table reads as empty.
int s_iConfigs = 0;
int s_iLayouts = 0;

// Size of every line buffer. SourceFile::next takes a bare pointer and reads up to this many
// bytes, so a caller must pass a buffer at least this large.
constexpr long kLineSize = 4096;

// Lets FilePtr free the file on every return path, including the refusals in open_source and
// read_source.
struct FileFree {
    void operator()(ND_FILE* f) const { ndcore_file_free(f); }
};
using FilePtr = std::unique_ptr<ND_FILE, FileFree>;

// The size comes before the text here, the other way round from ndcore_strlcpy. Pass the size of
// the destination field itself, since longer text is cut to fit it.
void copy(char* out, size_t size, const std::string& text) {
    ndcore_strlcpy(out, text.c_str(), size);
}

// The trim functions edit a char array in place, hence the terminated copy. Blanks are trimmed
// again after the quotes because those inside the quotes only become outer blanks then: a field
// holding " IgG " in quotes ends as IgG.
std::string trimmed(std::string field, bool quotes) {
    std::vector<char> buf(field.begin(), field.end());
    buf.push_back(0);
    p11TrimWhiteSpace(buf.data());
    if (quotes) {
        p11TrimQuotes(buf.data());
        p11TrimWhiteSpace(buf.data());
    }
    return buf.data();
}

// fields: the fields of a line; a run of commas is one separator.
std::vector<std::string> fields(const char* line, bool quotes) {
    std::vector<std::string> out;
    std::string field;
    for (const char* c = line;; c++) {
        if (*c == ',' || *c == 0) {
            // Emptiness is tested before trimming. "a,,b" gives two fields and b moves up to index
            // 1, while "a, ,b" gives three with an empty one in the middle. A comma inside quotes
            // still separates, as quotes are only looked at afterwards.
            if (!field.empty()) out.push_back(trimmed(field, quotes));
            field.clear();
            if (*c == 0) break;
        } else {
            field += *c;
        }
    }
    return out;
}

// field: field i, or "" past the end of the line
std::string field(const std::vector<std::string>& f, size_t i) {
    return i < f.size() ? f[i] : std::string();
}

// Holds the value within plus or minus 1000000000 before it is narrowed to int, so 1500000000
// comes back as 1000000000. Range checks are left to the callers.
int number(const std::string& text) {
    long v = ndcore_str_to_int(text.c_str());
    return v > 1000000000L ? 1000000000 : v < -1000000000L ? -1000000000 : (int)v;
}

// SourceFile: a text source opened for reading, line by line; the texts of
// its refusals.
struct SourceFile {
    FilePtr file;
    int line = 0; // the number of the line last read
    // next: the next line that is not ignored (leading blanks skipped); false
    // at the end
    bool next(char* buffer) {
        for (;;) {
            if (ndcore_file_next_line(file.get(), buffer, kLineSize) < 0) return false;
            // Ignored lines are counted too, so the line number in an alert is the one a text
            // editor shows.
            line++;
            char* s = buffer;
            while (*s && std::isspace((unsigned char)*s))
                s++;
            if (!*s || *s == ';' || *s == '#') continue;
            // Source and destination overlap, so memmove is needed; the + 1 carries the terminator
            // along.
            std::memmove(buffer, s, std::strlen(s) + 1);
            return true;
        }
    }
};

// open_source: 1 with the file open; 0 after the missing or unreadable
// alert; -1 after the empty one.
int open_source(const char* path, SourceFile* src, const char* missing, const char* unreadable,
                const char* empty) {
    // The three texts are formats that take the path as their one %s. Callers stop on any result
    // of 0 or less and show no alert of their own, since one has been shown here.
    if (!io_file_exists(path)) {
        mh_alert(MH_ALERT_INFO, missing, path);
        return 0;
    }
    src->file.reset(FILE_New(path));
    if (!src->file || !FILE_TryOpen(src->file.get(), ND_READ, ND_TEXT)) {
        mh_alert(MH_ALERT_INFO, unreadable, path);
        return 0;
    }
    // Catches only a file of zero bytes. One with nothing but comments or blank lines passes here
    // and is refused by read_source when it has counted no records.
    if (ndcore_file_size(src->file.get()) == 0) {
        mh_alert(MH_ALERT_INFO, empty, path);
        return -1;
    }
    return 1;
}

std::string default_path(const char* path, const char* name) {
    if (path) return path;
    // The name is appended as it stands, with no separator put between folder and name.
    return std::string(kx_writeable_path()) + name;
}

// -1 marks a value as not given. Locations that a configuration line leaves out keep it.
void reset_config(LAY_CONFIG* c) {
    std::memset(c, 0, sizeof *c);
    c->iStripLength = c->iSpacing = c->iNumBlots = c->iNumControls = -1;
    for (int32_t& l : c->iLocations)
        l = -1;
}

// read_config: one configuration line into c; false after its alert.
bool read_config(const std::vector<std::string>& f, LAY_CONFIG* c, int earlier) {
    // The number of control blots n shifts everything behind it: maker, algorithm, n, the n
    // controls, strip length, spacing, blots, then the locations. With n = 3 the controls are
    // fields 3 to 5, the strip length is 6, the spacing 7, the blots 8, and the locations start at
    // 9.
    reset_config(c);
    const std::string maker = field(f, 0), word = field(f, 1);
    copy(c->cManufacturer, sizeof c->cManufacturer, maker);
    if (!dotline_algor_known(word.c_str())) {
        mh_alert(MH_ALERT_INFO, "Unknown Algorithm <%s> in configuration <%s>. Cannot continue",
                 word.c_str(), maker.c_str());
        return false;
    }
    // The algorithm word is the key by which dotlineDB_combine finds a layout's configuration, so
    // it may occur only once. Only the records before this one are compared; the slots behind them
    // may hold data from an earlier read.
    for (int i = 0; i < earlier; i++)
        if (std::strcmp(s_sConfigs[i].cAlgorithm, word.c_str()) == 0) {
            mh_alert(MH_ALERT_INFO,
                     "Duplicate Algorithm <%s> in configuration <%s>. Cannot continue",
                     word.c_str(), maker.c_str());
            return false;
        }
    copy(c->cAlgorithm, sizeof c->cAlgorithm, word);
    const int n = number(field(f, 2));
    // n must be in range before it serves as loop bound and as offset for the fields that follow.
    if (n < 1 || n > 4) {
        mh_alert(MH_ALERT_INFO,
                 "Bad # of control blots <%s> in configuration <%s>. Cannot continue",
                 field(f, 2).c_str(), maker.c_str());
        return false;
    }
    c->iNumControls = n;
    for (int i = 0; i < n; i++)
        copy(c->cControls[i], sizeof c->cControls[i], field(f, 3 + i));
    c->iStripLength = number(field(f, 3 + n));
    c->iSpacing = number(field(f, 4 + n));
    const int blots = number(field(f, 5 + n));
    if (blots < 1 || blots > 29) {
        mh_alert(MH_ALERT_INFO, "Bad # of blots <%s> in configuration <%s>. Cannot continue",
                 field(f, 5 + n).c_str(), maker.c_str());
        return false;
    }
    const size_t first = 6 + (size_t)n;
    // Comparing sizes first keeps the unsigned subtraction from wrapping on a short line. The
    // count is checked against the table before a location is stored.
    const size_t given = f.size() > first ? f.size() - first : 0;
    if (given > LAY_MAX_BLOTS) {
        mh_alert(MH_ALERT_INFO, "Too many blot locations in configuration <%s>. Cannot continue",
                 maker.c_str());
        return false;
    }
    for (size_t i = 0; i < given; i++)
        c->iLocations[i] = number(f[first + i]);
    c->iNumBlots = blots;
    return true;
}

// read_layout: one layout line into l; false after its alert.
bool read_layout(const std::vector<std::string>& f, ELISA_LAYOUT* l, int line) {
    // Field 0 of a layout line is not read. Fields 1 to 5 are algorithm, part number, assay,
    // layout name and the dots text; the blot labels start at field 6.
    std::memset(l, 0, sizeof *l);
    const std::string word = field(f, 1);
    if (!dotline_algor_known(word.c_str())) {
        mh_alert(MH_ALERT_INFO, "Bad Algorithm on CSV file line %d", line);
        return false;
    }
    copy(l->cAlgorithm, sizeof l->cAlgorithm, word);
    copy(l->cPartNumber, sizeof l->cPartNumber, field(f, 2));
    copy(l->cAssay, sizeof l->cAssay, field(f, 3));
    copy(l->cLayout, sizeof l->cLayout, field(f, 4));
    const int dots = elisa_dots(field(f, 5).c_str());
    if (dots < 1 || dots > 29) {
        mh_alert(MH_ALERT_INFO, "Bad # of dots on CSV file line %d", line);
        return false;
    }
    const size_t labels = f.size() > 6 ? f.size() - 6 : 0;
    if (labels > LAY_MAX_BLOTS) {
        mh_alert(MH_ALERT_INFO, "Too many Blot labels on CSV file line %d", line);
        return false;
    }
    for (size_t i = 0; i < labels; i++)
        copy(l->cBlots[i], sizeof l->cBlots[i], f[6 + i]);
    l->iNumBlots = (int32_t)labels;
    // The labels must match the number in the dots text exactly. As a run of commas is one
    // separator, a label left wholly empty vanishes from the line and shows up here as a missing
    // one.
    if ((int)labels != dots) {
        mh_alert(MH_ALERT_INFO, "Missing or extra Blot label on CSV file line %d", line);
        return false;
    }
    return true;
}

} // namespace

// Returns the second run of digits in the text and skips the first: "1-24" gives 24 and "2x12"
// gives 12. A text with fewer than two runs, such as "24", gives -1, which read_layout refuses.
int elisa_dots(const char* text) {
    if (!text) return -1;
    const char* c = text;
    while (*c && !std::isdigit((unsigned char)*c))
        c++;
    if (!*c) return -1;
    while (std::isdigit((unsigned char)*c))
        c++;
    while (*c && !std::isdigit((unsigned char)*c))
        c++;
    if (!*c) return -1;
    long v = 0;
    while (std::isdigit((unsigned char)*c)) {
        // Stops taking digits once v has nine of them, so the largest result is 999999999 and fits
        // an int. The remaining digits are still stepped over.
        if (v < 100000000L) v = v * 10 + (*c - '0');
        c++;
    }
    return (int)v;
}

namespace {

// SOURCE_KIND: what differs between the two text sources of the database.
struct SOURCE_KIND {
    const char* caller;
    const char* file;                                 // its name in the writeable folder
    const char *unreadable, *empty, *too_many, *none; // refusal texts (%s the path)
    const char* what;                                 // its records, for the trace
    int max;                                          // the table's size
    bool header;                                      // its first line is skipped
    bool quotes;                                      // fields lose their double quotes
};

const SOURCE_KIND kConfigSource = {"dotlineconfig_usable",
                                   "dotlineconfig.ini",
                                   "Cannot read the configuration file <%s>. Cannot continue",
                                   "The configuration file <%s> is empty. Cannot continue",
                                   "Too many configurations in <%s>. Cannot continue",
                                   "There are no configurations in <%s>. Cannot continue",
                                   "configurations",
                                   LAY_MAX_CONFIGS,
                                   false,
                                   false};
const SOURCE_KIND kLayoutSource = {"dotlinecsv_usable",
                                   "dotlineCSV.csv",
                                   "Cannot read the CSV file <%s>. Cannot continue",
                                   "The CSV file <%s> is empty. Cannot continue",
                                   "Too many layouts in <%s>. Cannot continue",
                                   "There are no layouts in <%s>. Cannot continue",
                                   "layouts",
                                   LAY_MAX_LAYOUTS,
                                   true,
                                   true};

// read_source: every record line of a text source through read (its
// fields, the record's index, the line's number); the number of records,
// 0 after a refusal (its alert shown), -1 for an empty file.
template <typename READ> int read_source(const SOURCE_KIND& kind, const char* path, READ read) {
    const std::string p = default_path(path, kind.file);
    SLOG(kind.caller, SLOG_ENTRY, "<%s>", p.c_str());
    SourceFile src;
    // A refusal here is passed on unchanged, so an empty file stays distinguishable (-1) from the
    // other refusals (0).
    const int open = open_source(
        p.c_str(), &src, "The Elisa configuration file <%s> does not exist. Cannot continue",
        kind.unreadable, kind.empty);
    if (open <= 0) return open;
    std::vector<char> line(kLineSize);
    // The header is taken through next, so comments and blank lines above it do not use up the
    // skip. A file with only a header ends with no records and is refused.
    if (kind.header) src.next(line.data());
    int n = 0;
    for (; src.next(line.data()); n++) {
        // Checked before the record is read, because read stores straight into slot n. Exactly max
        // records are accepted; one more refuses the whole source.
        if (n >= kind.max) {
            mh_alert(MH_ALERT_INFO, kind.too_many, p.c_str());
            return 0;
        }
        if (!read(fields(line.data(), kind.quotes), n, src.line)) {
            SLOG(kind.caller, SLOG_EXIT, "line %d refused, 0", src.line);
            return 0;
        }
    }
    if (n == 0) {
        mh_alert(MH_ALERT_INFO, kind.none, p.c_str());
        return 0;
    }
    SLOG(kind.caller, SLOG_EXIT, "%d %s", n, kind.what);
    return n;
}

} // namespace

int dotlineconfig_usable(const char* path) {
    // Cleared first, so that a refused file leaves no configurations instead of those of an
    // earlier read.
    s_iConfigs = 0;
    const int n =
        read_source(kConfigSource, path, [](const std::vector<std::string>& f, int index, int) {
            // The index serves twice: as the slot to fill and as the number of earlier records to
            // search for a duplicate algorithm.
            return read_config(f, &s_sConfigs[index], index);
        });
    if (n > 0) s_iConfigs = n;
    return n;
}

int dotlinecsv_usable(const char* path) {
    s_iLayouts = 0;
    const int n = read_source(kLayoutSource, path,
                              [](const std::vector<std::string>& f, int index, int line) {
                                  return read_layout(f, &s_sLayouts[index], line);
                              });
    if (n > 0) s_iLayouts = n;
    return n;
}

// Adds the control blots to each layout's own labels and links it to its configuration. It must
// run once per reading of the CSV source: the labels are shifted and the count raised in place, so
// a second pass would add the controls again. After a failure the layouts before the faulty one
// are already changed, and the tables must be read anew.
int dotlineDB_combine() {
    for (int i = 0; i < s_iLayouts; i++) {
        ELISA_LAYOUT& l = s_sLayouts[i];
        int index = -1;
        const int algor = dotline_algor_in(s_sConfigs, s_iConfigs, l.cAlgorithm, &index);
        if (index < 0) {
            mh_alert(MH_ALERT_INFO, "Cannot match Algorithm for Layout <%s>", l.cLayout);
            return 0;
        }
        const LAY_CONFIG& c = s_sConfigs[index];
        const bool apd = algor == ELISA_APD || algor == ELISA_APDA;
        // ELISA_APD and ELISA_APDA layouts get the first control in front and the last one at the
        // end; the others get all controls in front. With 12 labels and 3 controls, the first kind
        // ends with 14 blots (controls at 0 and 13), the second with 15 (controls at 0 to 2).
        const int extra = apd ? 2 : c.iNumControls;
        if (c.iNumControls < 1 || l.iNumBlots + extra > LAY_MAX_BLOTS) {
            mh_alert(MH_ALERT_INFO, "Too many blots with controls for Layout <%s>", l.cLayout);
            return 0;
        }
        l.pLayConfig = &s_sConfigs[index];
        const int shift = apd ? 1 : c.iNumControls;
        // The labels must move up before the controls are written, or the controls would overwrite
        // them. The ranges overlap, hence memmove.
        std::memmove(l.cBlots[shift], l.cBlots[0], sizeof l.cBlots[0] * (size_t)l.iNumBlots);
        if (apd) {
            copy(l.cBlots[0], sizeof l.cBlots[0], c.cControls[0]);
            // iNumBlots is still the count without controls here, so + 1 is the slot just behind
            // the shifted labels. With a single control, both ends get the same one.
            copy(l.cBlots[l.iNumBlots + 1], sizeof l.cBlots[0], c.cControls[c.iNumControls - 1]);
        } else {
            for (int k = 0; k < c.iNumControls; k++)
                copy(l.cBlots[k], sizeof l.cBlots[k], c.cControls[k]);
        }
        l.iNumBlots += extra;
    }
    return 1;
}

// The caller gets the working table itself, not a copy: it must not be freed, and the next read
// overwrites it. count may be null.
const LAY_CONFIG* dotline_built_configs(int* count) {
    if (count) *count = s_iConfigs;
    return s_sConfigs;
}

const ELISA_LAYOUT* dotline_built_layouts(int* count) {
    if (count) *count = s_iLayouts;
    return s_sLayouts;
}

// Runs the whole build in a fixed order: configurations, layouts, join, write, replace. A null
// path selects the default location. The return value is 1 on success, and 0 after a refusal whose
// alert has already been shown.
int zo_ElisaDB_build(const char* config_path, const char* csv_path, const char* db_path) {
    SLOG("zo_ElisaDB_create", SLOG_ENTRY, "config <%s>, CSV <%s>", config_path ? config_path : "",
         csv_path ? csv_path : "");
    if (dotlineconfig_usable(config_path) <= 0) {
        SLOG("zo_ElisaDB_create", SLOG_EXIT, "Elisa Config error");
        return 0;
    }
    if (dotlinecsv_usable(csv_path) <= 0) {
        SLOG("zo_ElisaDB_create", SLOG_EXIT, "Elisa CSV error");
        return 0;
    }
    if (!dotlineDB_combine()) {
        SLOG("zo_ElisaDB_create", SLOG_EXIT, "combine failed: nothing written");
        return 0;
    }
    char path[KX_PATH_SIZE];
    if (db_path)
        ndcore_strlcpy(path, db_path, sizeof path);
    else
        zo_ElisaDB_filename(path, sizeof path);
    // The file is written before the tables in memory are replaced, so a failed write leaves the
    // database in use as it was.
    const int r = zo_ElisaDB_write_tables(path, s_sConfigs, s_iConfigs, s_sLayouts, s_iLayouts);
    if (r != 0) {
        mh_alert(MH_ALERT_INFO, "Cannot write the Layout Database <%s>. Cannot continue", path);
        SLOG("zo_ElisaDB_create", SLOG_EXIT, "write <%s>: %d", path, r);
        return 0;
    }
    zo_ElisaDB_replace(s_sConfigs, s_iConfigs, s_sLayouts, s_iLayouts);
    zo_layout_choices_reset();
    zo_ElisaDB_set_changed(0); // what the shut-down would write is on disk
    SLOG("zo_ElisaDB_create", SLOG_EXIT, "<%s>: %d configurations, %d layouts", path, s_iConfigs,
         s_iLayouts);
    return 1;
}

void zo_ElisaDB_create() {
    // The result can be dropped because each refusal has shown its own alert.
    zo_ElisaDB_build(nullptr, nullptr, nullptr);
}

// Each line names a layout in its first field and new aliases in the rest. Unlike the build, this
// edits the database in use directly, line by line. The result counts the lines whose layout was
// found, not the aliases added, and a null path is treated as a missing file, with no default
// name.
int dotline_alias_process(const char* path) {
    SLOG("dotline_alias_process", SLOG_ENTRY, "<%s>", path ? path : "");
    SourceFile src;
    const int open = open_source(path ? path : "", &src,
                                 "The Alias CSV file <%s> does not exist. No aliases were added.",
                                 "Cannot read the Alias CSV file <%s>. No aliases were added.",
                                 "The Alias CSV file <%s> is empty. No aliases were added.");
    if (open <= 0) return open;
    std::vector<char> line(kLineSize);
    int found = 0, missed = 0;
    ELISA_LAYOUT* layouts = zo_ElisaDB_layouts(nullptr);
    while (src.next(line.data())) {
        const std::vector<std::string> f = fields(line.data(), false);
        const int index = f.empty() ? -1 : zo_elisa_matchlayout(f[0].c_str(), 1);
        if (index < 0) {
            missed++;
            continue;
        }
        found++;
        ELISA_LAYOUT& l = layouts[index];
        for (size_t i = 1; i < f.size(); i++) {
            char alias[LAY_NAME];
            // Cut to the stored size before comparing, so the checks below see the text as it
            // would be kept. Two long names that differ only past the cut count as the same alias.
            copy(alias, sizeof alias, f[i]);
            if (!alias[0]) continue;
            // A full layout drops the rest of its line with a trace and no alert; the lines after
            // it are still processed.
            if (l.iNumAliases >= LAY_MAX_ALIASES) {
                SLOG("dotline_alias_process", SLOG_WARNING, "Layout already has %d aliases",
                     l.iNumAliases);
                break;
            }
            if (std::strcmp(alias, l.cLayout) == 0) {
                SLOG("dotline_alias_process", SLOG_DETAIL4, "Alias is already the Layout Name");
                continue;
            }
            bool known = false;
            for (int a = 0; a < l.iNumAliases; a++)
                known = known || std::strcmp(alias, l.cAliases[a]) == 0;
            if (known) continue;
            // The old count picks the free slot and is raised in the same step, after the checks
            // for room and duplicates have passed.
            copy(l.cAliases[l.iNumAliases++], sizeof l.cAliases[0], alias);
        }
    }
    // Set as soon as one line matched a layout, even if all its aliases were known already.
    if (found > 0) zo_ElisaDB_set_changed(1);
    SLOG("dotline_alias_process", SLOG_EXIT, "%d lines found, %d not", found, missed);
    return found;
}

int zo_ElisaDB_aliases() {
    SLOG("zo_ElisaDB_aliases", SLOG_ENTRY, "the aliases file asked for");
    char path[KX_PATH_SIZE];
    if (!io_win32_singlefile(path, sizeof path, "Select a CSV file of aliases...", nullptr, "",
                             "CSV Files (*.csv)", ".csv", 1, 1))
        return 0;
    if (!io_file_exists(path) &&
        mh_alert(MH_ALERT_YES_NO, "CSV file <%s> does not exist", path) == MH_YES)
        return 0;
    const int r = dotline_alias_process(path);
    // Folds the -1 of an empty file into 0, so the caller sees only a count of matched lines.
    return r > 0 ? r : 0;
}
