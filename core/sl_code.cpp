// sl_code.cpp - the trace writer, its match file and the out-log.
//
// The match file "slgmtch.txt" of the trace folder is read once into a table
// of 500 entries. Each line is an include entry (a level list, then a name),
// an exclude entry ('!' then a name), or a trigger ("start <name> [count]",
// "stop <name> [count]"); a name directly followed by '*' matches every name
// that begins with it. Lines go to "slglog.txt" in the same folder, appended:
//
//     <depth % 80 blanks>>>name: <ms>: message      level 2 (entry), depth + 1 first
//     <depth % 80 blanks><<name: <ms>: message      level 3 (exit), depth - 1 after
//     ... W: and E: in place of >> for levels 6 and 7
//     <depth % 80 blanks>4:<one blank per name character> message   levels 0, 1, 4, 5
//
// <ms> is milliseconds since the process started (steady clock). A line is at
// most 512 characters with its line end; "name: <ms>" is cut to 127.
//
// Threads: one mutex serialises the writer; the switches are atomics so that
// the test at every call site stays a relaxed load. A trace made on a thread
// while that same thread holds the writer (an allocation failure handler that
// traces, say) is dropped rather than deadlocking. Once tracing has ended for
// the run (a stop trigger fired, or the trace file could not be opened) it
// stays ended for every thread. The out-log has its own mutex.

#include "core/sl_code.h"

#include "core/kx_md5.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndgw.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

std::atomic<int> g_bSlogOn{0};
std::atomic<int> g_bSlogRead{0};
std::atomic<int> g_bSlogCalled{0};

enum {
    SLOG_TABLE_SIZE = 500,  // entries of the match table
    SLOG_NAME_MAX = 127,    // characters of a trace name, and of "name: <ms>"
    SLOG_LINE_MAX = 512,    // characters of a trace line with its line end
    SLOG_MATCH_LINE = 1024, // characters read of one match-file line
    OUTLOG_PATH_MAX = 255,  // characters of the out-log path
    OUTLOG_LINE_MAX = 512,  // characters of an out-log message
};

static_assert(sizeof(TRACEENT) == sizeof(char*) + 8, "TRACEENT must have no padding");

// SLOG_TRIGGER: a start or stop trigger of the match file.
struct SLOG_TRIGGER {
    char* name; // allocated copy
    int wanted; // calls of name that fire the trigger (at least 1)
    int seen;   // calls of name counted so far
};

// Trace writer state, guarded by s_mutex.
static std::mutex s_mutex;
static TRACEENT s_table[SLOG_TABLE_SIZE]; // zero past s_count
static int s_count;                       // entries used
static SLOG_TRIGGER* s_start;             // pending start trigger, or null
static SLOG_TRIGGER* s_stop;              // stop trigger, or null
static std::string s_folder;              // trace folder, empty until set
static ND_FILE* s_file;                   // open trace file, null until the first line
static int s_depth;                       // nesting depth, never below 0
static bool s_ended;                      // tracing has ended for the run
static MD5_CTX s_sSlog;                   // digest of the table as last stored
static bool s_have_digest;                // s_sSlog is set
static thread_local bool t_writing;       // this thread holds the writer

// Out-log state, guarded by s_out_mutex.
static std::mutex s_out_mutex;
static char s_cLogFile[OUTLOG_PATH_MAX + 1]; // out-log path, empty = none
static ND_FILE* s_out_file;                  // open out-log, null until the first line
static bool s_out_refused; // the only out-log asked for was refused: nothing is named
static bool s_out_lost;    // a line meant for the out-log did not reach it

// The clock's origin, taken when the program starts.
static std::chrono::steady_clock::time_point slog_origin() {
    static const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
    return origin;
}
[[maybe_unused]] static const std::chrono::steady_clock::time_point s_origin_at_start =
    slog_origin();

static long long slog_clock_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 slog_origin())
        .count();
}

// WriterHold: holds the writer's mutex and marks this thread as inside it.
struct WriterHold {
    std::lock_guard<std::mutex> lock{s_mutex};
    WriterHold() { t_writing = true; }
    ~WriterHold() { t_writing = false; }
};

static bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

static bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

static const char* skip_blanks(const char* p) {
    while (is_blank(*p))
        p++;
    return p;
}

// ---------------------------------------------------------------------------
// Match table

// take_digest: s_sSlog becomes the digest of the table as it stands.
static void take_digest() {
    md5_buffer(s_table, sizeof s_table, 0, &s_sSlog);
    s_have_digest = true;
}

static void free_trigger(SLOG_TRIGGER*& t) {
    if (!t) return;
    ndcore_free(t->name);
    ndcore_free(t);
    t = nullptr;
}

// table_empty: frees the entries and triggers; the table is all zero after.
static void table_empty() {
    for (int i = 0; i < s_count; i++)
        ndcore_free(s_table[i].name);
    std::memset(s_table, 0, sizeof s_table);
    s_count = 0;
    free_trigger(s_start);
    free_trigger(s_stop);
}

// store_entry: appends one entry while the table has room.
static void store_entry(const std::string& name, unsigned levels, int enable, int prefix) {
    if (s_count >= SLOG_TABLE_SIZE) return;
    char* copy = ndcore_str_dup(name.c_str());
    if (!copy) return;
    TRACEENT& e = s_table[s_count++];
    e.name = copy;
    e.enable = enable;
    e.levels = (uint8_t)levels;
    e.prefix = (uint8_t)prefix;
}

// read_name: the name at p runs to the first blank, '*' or the end; a '*'
// directly behind it makes a prefix entry.
static std::string read_name(const char* p, int* prefix) {
    const char* q = p;
    while (*q && !is_blank(*q) && *q != '*')
        q++;
    *prefix = *q == '*';
    return std::string(p, q);
}

// add_levels: levels from..to; digits 8 and 9 name no level and add nothing.
static void add_levels(unsigned* mask, int from, int to) {
    for (int l = from; l <= to && l <= 7; l++)
        *mask |= 1u << l;
}

// parse_include: "<level list> <name>[*]", p at the first digit.
static void parse_include(const char* p) {
    unsigned mask = 0;
    for (;;) {
        int d = *p++ - '0';
        p = skip_blanks(p);
        if (*p == '-') {
            p = skip_blanks(p + 1);
            if (is_digit(*p))
                add_levels(&mask, d, *p++ - '0');
            else
                add_levels(&mask, d, 7);
        } else if (*p == ',') {
            add_levels(&mask, d, d);
            p = skip_blanks(p + 1);
        } else {
            add_levels(&mask, d, 7);
        }
        if (!is_digit(*p)) break;
    }
    p = skip_blanks(p);
    if (!*p) return;   // the line ended inside its level list
    if (!mask) return; // only levels 8 and 9, which do not exist
    int prefix;
    std::string name = read_name(p, &prefix);
    store_entry(name, mask, 1, prefix);
}

// parse_exclude: "!<name>[*]", p behind the '!'.
static void parse_exclude(const char* p) {
    p = skip_blanks(p);
    if (!*p) return;
    int prefix;
    std::string name = read_name(p, &prefix);
    store_entry(name, 0xff, 0, prefix);
}

// parse_trigger: "start <name> [count]" or "stop <name> [count]".
static void parse_trigger(const char* p) {
    const char* q = p;
    while (*q && !is_blank(*q))
        q++;
    std::string word(p, q);
    if (word != "start" && word != "stop") return;
    p = skip_blanks(q);
    q = p;
    while (*q && !is_blank(*q))
        q++;
    if (q == p) return; // no name
    std::string name(p, q);
    p = skip_blanks(q);
    long count = 1;
    if (is_digit(*p)) count = std::strtol(p, nullptr, 10);
    // a count of 0 could never be reached; it counts as 1
    if (count < 1) count = 1;
    if (count > 1000000000L) count = 1000000000L;

    SLOG_TRIGGER* t = (SLOG_TRIGGER*)ndcore_alloc(sizeof(SLOG_TRIGGER));
    if (!t) return;
    t->name = ndcore_str_dup(name.c_str());
    if (!t->name) {
        ndcore_free(t);
        return;
    }
    t->wanted = (int)count;
    t->seen = 0;
    // a later line of the same kind replaces the earlier one
    SLOG_TRIGGER*& slot = word == "start" ? s_start : s_stop;
    free_trigger(slot);
    slot = t;
}

static void parse_line(char* line) {
    // match files written on Windows carry CR at their line ends
    size_t n = std::strlen(line);
    while (n && line[n - 1] == '\r')
        line[--n] = 0;
    const char* p = line;
    while (*p && (is_blank(*p) || *p == '\r' || *p == '\v' || *p == '\f'))
        p++;
    if (is_digit(*p))
        parse_include(p);
    else if (*p == '!')
        parse_exclude(p + 1);
    else if (*p == 's' || *p == 'S')
        parse_trigger(p);
}

// slog_load: SlogIni with the writer held.
static void slog_load(const char* folder) {
    char dir[4096];
    ndgw_default_dir(folder ? folder : "", dir, sizeof dir);
    s_folder = dir;
    table_empty();
    take_digest();

    std::string path = s_folder + "/slgmtch.txt";
    ND_FILE* f = FILE_New(path.c_str());
    if (!f) return;
    if (!FILE_TryOpen(f, ND_READ, ND_LINES)) {
        ndcore_file_free(f);
        return;
    }
    char line[SLOG_MATCH_LINE];
    while (s_count < SLOG_TABLE_SIZE && ndcore_file_read_line(f, line, sizeof line) >= 0)
        parse_line(line);
    ndcore_file_free(f);

    g_bSlogOn.store(s_count > 0 && !s_ended, std::memory_order_relaxed);
    g_bSlogRead.store(1, std::memory_order_relaxed);
    take_digest();
}

void SlogIni(const char* folder) {
    if (t_writing) return;
    WriterHold hold;
    slog_load(folder);
}

int Slogmtch(const char* name, const TRACEENT* entry, int* enable, int level) {
    *enable = 0;
    if (!name || !entry || !entry->name || level < 0 || level > 7) return 0;
    if (!(entry->levels >> level & 1)) return 0;
    bool same = entry->prefix ? std::strncmp(name, entry->name, std::strlen(entry->name)) == 0
                              : std::strcmp(name, entry->name) == 0;
    if (!same) return 0;
    *enable = entry->enable;
    return 1;
}

int SlogMD5(const char* caller) {
    SLOG("SlogMD5", SLOG_ENTRY, "%s", caller ? caller : "");
    int same = 0;
    if (!t_writing) {
        WriterHold hold;
        // before any read the table is all zero, and so is what it must equal
        if (!s_have_digest) {
            static const TRACEENT zero[SLOG_TABLE_SIZE] = {};
            md5_buffer(zero, sizeof zero, 0, &s_sSlog);
            s_have_digest = true;
        }
        MD5_CTX now;
        md5_buffer(s_table, sizeof s_table, 0, &now);
        same = md5_same(&now, &s_sSlog);
    }
    if (same)
        SLOG("SlogMD5", SLOG_EXIT, "s_sSlog is the same, TRUE");
    else
        SLOG("SlogMD5", SLOG_EXIT, "SLOG TROUBLE: s_sSlog is different, FALSE");
    return same;
}

// ---------------------------------------------------------------------------
// Writer

// end_tracing: nothing more is traced for the rest of the run.
static void end_tracing() {
    s_ended = true;
    g_bSlogOn.store(0, std::memory_order_relaxed);
    ndcore_file_free(s_file);
    s_file = nullptr;
}

void SlogME(const char* name, int level, const char* format, ...) {
    g_bSlogCalled.store(1, std::memory_order_relaxed);
    // a trace made while this thread writes a line is dropped
    if (t_writing) return;
    WriterHold hold;
    if (s_ended) return;
    if (!g_bSlogRead.load(std::memory_order_relaxed)) {
        // no match file yet: try a folder "SLOG" below the current folder
        slog_load("SLOG");
        if (!g_bSlogRead.load(std::memory_order_relaxed)) return;
    }

    char cut[SLOG_NAME_MAX + 1];
    ndcore_strlcpy(cut, name ? name : "", sizeof cut);

    // a pending start trigger drops every call until its name was seen enough
    if (s_start) {
        if (std::strcmp(cut, s_start->name) != 0) return;
        if (++s_start->seen < s_start->wanted) return;
        free_trigger(s_start);
    }
    // the call that brings the stop trigger to its count ends tracing unwritten
    if (s_stop && std::strcmp(cut, s_stop->name) == 0 && ++s_stop->seen >= s_stop->wanted) {
        end_tracing();
        return;
    }

    if (level == SLOG_ENTRY) s_depth++;

    // the first entry matching name and level decides
    int enable = 0;
    for (int i = 0; i < s_count; i++)
        if (Slogmtch(cut, &s_table[i], &enable, level)) break;

    if (enable) {
        if (!s_file) {
            std::string path = s_folder + "/slglog.txt";
            s_file = FILE_New(path.c_str());
            if (!s_file || !FILE_TryOpen(s_file, ND_APPEND, ND_LINES)) {
                end_tracing();
                return;
            }
        }
        char line[SLOG_LINE_MAX + 1];
        int n = s_depth % 80;
        std::memset(line, ' ', (size_t)n);
        if (level == SLOG_ENTRY || level == SLOG_EXIT || level == SLOG_WARNING ||
            level == SLOG_ERROR) {
            static const char* const marker[8] = {"", "", ">>", "<<", "", "", "W:", "E:"};
            std::memcpy(line + n, marker[level], 2);
            n += 2;
            char head[SLOG_NAME_MAX + 1];
            ndcore_sprintf(head, sizeof head, "%s: %lld", cut, slog_clock_ms());
            n += ndcore_sprintf(line + n, sizeof line - (size_t)n, "%s: ", head);
        } else {
            line[n++] = (char)('0' + level);
            line[n++] = ':';
            size_t pad = std::strlen(cut) + 1;
            std::memset(line + n, ' ', pad);
            n += (int)pad;
        }
        // room for the message, leaving one character for the line end
        va_list ap;
        va_start(ap, format);
        n += ndcore_vsprintf(line + n, sizeof line - 1 - (size_t)n, format ? format : "", ap);
        va_end(ap);
        line[n++] = '\n';
        ndcore_file_write(s_file, line, n);
        ndcore_file_flush(s_file);
    }

    if (level == SLOG_EXIT && s_depth > 0) s_depth--;
}

// ---------------------------------------------------------------------------
// Out-log

// trace_folder: the trace folder, which becomes the current folder when none
// was set yet.
static std::string trace_folder() {
    auto get = [] {
        if (s_folder.empty()) {
            char dir[4096];
            s_folder = ndgw_default_dir("", dir, sizeof dir);
        }
        return s_folder;
    };
    if (t_writing) return get(); // this thread already holds the writer
    WriterHold hold;
    return get();
}

void OutLogIni(const char* file) {
    SLOG("OutLogIni", SLOG_ENTRY, "%s", file ? file : "");
    if (!file || !*file) {
        SLOG("OutLogIni", SLOG_EXIT, "no blank names!!");
        return;
    }
    std::string path = file[0] == '/' ? std::string(file) : trace_folder() + "/" + file;
    if (path.size() > OUTLOG_PATH_MAX) {
        SLOG("OutLogIni", SLOG_ERROR, "out-log path longer than %d characters refused: %s",
             (int)OUTLOG_PATH_MAX, path.c_str());
        // the operator asked for this file: the refusal is said, and the
        // run that follows has not kept the record it was asked to keep
        std::fprintf(stderr,
                     "tarvex: the out-log %s is refused: its path is longer than %d characters\n",
                     path.c_str(), (int)OUTLOG_PATH_MAX);
        std::lock_guard<std::mutex> lock(s_out_mutex);
        if (!s_cLogFile[0]) s_out_refused = true;
        s_out_lost = true;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s_out_mutex);
        s_out_refused = false;
        ndcore_strlcpy(s_cLogFile, path.c_str(), sizeof s_cLogFile);
        // the next line opens the newly named out-log
        ndcore_file_free(s_out_file);
        s_out_file = nullptr;
    }
    SLOG("OutLogIni", SLOG_EXIT, "%s", path.c_str());
}

// outlog_open: opens the out-log for appending, making its folder first.
static ND_FILE* outlog_open(const char* path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty() && !ndcore_path_exists(folder.c_str())) ndcore_make_dir(folder.c_str());
    ND_FILE* f = FILE_New(path);
    if (f && !FILE_TryOpen(f, ND_APPEND, ND_LINES)) {
        ndcore_file_free(f);
        f = nullptr;
    }
    return f;
}

void OutLogLog(const char* caller, const char* format, ...) {
    SLOG("OutLogLog", SLOG_ENTRY, "%s", caller ? caller : "");
    char line[OUTLOG_LINE_MAX + 1];
    va_list ap;
    va_start(ap, format);
    ndcore_vsprintf(line, sizeof line, format ? format : "", ap);
    va_end(ap);

    const char* verdict = "OK";
    {
        std::lock_guard<std::mutex> lock(s_out_mutex);
        if (!s_cLogFile[0] && s_out_refused) {
            // an out-log was asked for: its lines are not dropped
            verdict = "out-log refused";
            s_out_lost = true;
            std::fprintf(stderr, "%s\n", line);
        } else if (!s_cLogFile[0]) {
            verdict = "blank log file";
        } else {
            if (!s_out_file) s_out_file = outlog_open(s_cLogFile);
            bool written = false;
            if (s_out_file) {
                written = ndcore_file_write_string(s_out_file, line) >= 0 &&
                          ndcore_file_write(s_out_file, "\n", 1) == 1 &&
                          ndcore_file_flush(s_out_file) == 0;
                if (!written) verdict = "write to logfile failed";
            } else {
                verdict = "can't open logfile";
            }
            // an operator's line is never lost: standard error takes it
            if (!written) {
                std::fprintf(stderr, "%s\n", line);
                s_out_lost = true;
            }
        }
    }
    SLOG("OutLogLog", SLOG_EXIT, "%s", verdict);
}

int OutLogFailed() {
    std::lock_guard<std::mutex> lock(s_out_mutex);
    return s_out_lost ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Set-up

char* slog_default_folder(char* out, size_t size) {
    if (!out || size == 0) return out;
    const char* home = std::getenv("HOME");
    out[0] = 0;
    if (home && *home) {
        std::string path = std::string(home) + "/Tarvex/Densoria";
        if (path.size() < size) ndcore_strlcpy(out, path.c_str(), size);
    }
    return out;
}

void SlogReset() {
    {
        WriterHold hold;
        table_empty();
        free_trigger(s_start);
        free_trigger(s_stop);
        ndcore_file_free(s_file);
        s_file = nullptr;
        s_folder.clear();
        s_depth = 0;
        s_ended = false;
        s_have_digest = false;
        std::memset(&s_sSlog, 0, sizeof s_sSlog);
        g_bSlogOn.store(0, std::memory_order_relaxed);
        g_bSlogRead.store(0, std::memory_order_relaxed);
        g_bSlogCalled.store(0, std::memory_order_relaxed);
    }
    std::lock_guard<std::mutex> lock(s_out_mutex);
    ndcore_file_free(s_out_file);
    s_out_file = nullptr;
    s_cLogFile[0] = 0;
    s_out_refused = false;
    s_out_lost = false;
}
