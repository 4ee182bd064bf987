// sl_code.h - the trace log and the out-log.
//
// Every function of the system traces through one writer under its own name:
// entry at level 2 with its arguments, exit at level 3 with its result or a
// verdict, details at levels 0, 1, 4 and 5, warnings 6, errors 7. A match
// file ("slgmtch.txt" in the trace folder) says which names and levels are
// written to "slglog.txt". Tracing that is off costs one test of three
// switches at the call site: SLOG evaluates none of its arguments then.
//
// The out-log (command-line option "-log") receives what an unattended run
// must leave for its operator.
//
// Threads: the switches are atomics read with relaxed loads, so the camera
// live-view thread may trace too; the writer serialises lines.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

enum SLOG_LEVEL {
    SLOG_DETAIL0 = 0,
    SLOG_DETAIL1 = 1,
    SLOG_ENTRY = 2,
    SLOG_EXIT = 3,
    SLOG_DETAIL4 = 4,
    SLOG_DETAIL5 = 5,
    SLOG_WARNING = 6,
    SLOG_ERROR = 7,
};

extern std::atomic<int> g_bSlogOn;     // tracing is on
extern std::atomic<int> g_bSlogRead;   // the match file was read
extern std::atomic<int> g_bSlogCalled; // the writer has been called at least once

// slog_wanted: the test every trace call makes before anything else.
inline bool slog_wanted() {
    return g_bSlogOn.load(std::memory_order_relaxed) ||
           (!g_bSlogRead.load(std::memory_order_relaxed) &&
            !g_bSlogCalled.load(std::memory_order_relaxed));
}

// SLOG(name, level, format, ...): one trace line; no argument is evaluated
// unless the switches let the call through.
#define SLOG(name, level, ...)                                                                     \
    do {                                                                                           \
        if (slog_wanted()) SlogME((name), (level), __VA_ARGS__);                                   \
    } while (0)

// TRACEENT: one entry of the match table (500 entries, read from the match
// file in file order; the first entry matching a name and level decides).
// The layout has no padding, so the table's digest covers only its fields.
struct TRACEENT {
    char* name;     // allocated copy of the name
    int32_t enable; // 1 = write the line, 0 = exclude it
    uint8_t levels; // bit n set = level n matches
    uint8_t prefix; // 1 = matches every name that begins with name
    uint8_t spare[2];
};

// SlogME: the writer (call it through SLOG). Writes one line to
// "slglog.txt" in the trace folder when the match table lets name and level
// through; lines of different threads are serialised; a trace made on a
// thread while that thread writes a line is dropped.
void SlogME(const char* name, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// SlogIni: sets the trace folder (empty = the current folder; a relative
// folder is taken below the current folder) and reads its match file
// "slgmtch.txt". A file that cannot be opened leaves the switches as they are.
void SlogIni(const char* folder);
// Slogmtch: 1 when entry matches both name and level, with *enable the
// entry's enable; else 0 with *enable 0.
int Slogmtch(const char* name, const TRACEENT* entry, int* enable, int level);
// SlogMD5: 1 when the match table is unchanged since it was read, else 0;
// a memory-overwrite check. The verdict is traced with the caller's text.
int SlogMD5(const char* caller);
// OutLogIni: names the out-log. An absolute path is used as given; a relative
// name lies in the trace folder (the current folder when none was set). An
// empty name is refused with a trace; a path longer than 255 characters is
// refused with a trace and a line on standard error, and counts as a lost
// out-log (OutLogFailed). Either way the out-log stays as it was.
void OutLogIni(const char* file);
// OutLogLog: one line (cut to 512 characters) to the out-log, appended and
// flushed at once; the out-log's folder is made when missing. When the
// out-log cannot be opened or written, or the only name given for it was
// refused, the line goes to standard error (and OutLogFailed says so).
// Without an out-log asked for nothing is written. The caller's name is
// only traced.
void OutLogLog(const char* caller, const char* format, ...) __attribute__((format(printf, 2, 3)));
// OutLogFailed: 1 once a line meant for the out-log did not reach it (it
// went to standard error instead) or an out-log was refused, else 0; so that an unattended run
// whose operator's record is incomplete does not end as a success.
int OutLogFailed();

// slog_default_folder: the trace folder of an installation, ~/Tarvex/Densoria
// (from $HOME), copied into out. Gives an empty text (the current folder for
// SlogIni) when $HOME is not set or the path does not fit.
char* slog_default_folder(char* out, size_t size);
// SlogReset: back to the state at process start: the trace file and the
// out-log closed, the match table, triggers, folder and out-log name emptied,
// the switches cleared. For tests that run several set-ups in one process.
void SlogReset();
