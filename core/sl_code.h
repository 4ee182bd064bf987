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
           (!g_bSlogRead.load(std::memory_order_relaxed) && !g_bSlogCalled.load(std::memory_order_relaxed));
}

// SLOG(name, level, format, ...): one trace line; no argument is evaluated
// unless the switches let the call through.
#define SLOG(name, level, ...)                                                                     \
    do {                                                                                           \
        if (slog_wanted()) SlogME((name), (level), __VA_ARGS__);                                   \
    } while (0)

// SlogME: the writer (call it through SLOG).
void SlogME(const char* name, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
// SlogIni: sets the trace folder and reads its match file.
void SlogIni(const char* folder);
// SlogMD5: 1 when the match table is unchanged since it was read, else 0.
int SlogMD5(const char* caller);
// OutLogIni: names the out-log (an absolute path, or a name in the trace folder).
void OutLogIni(const char* file);
// OutLogLog: one line to the out-log; the caller's name is only traced.
void OutLogLog(const char* caller, const char* format, ...) __attribute__((format(printf, 2, 3)));
