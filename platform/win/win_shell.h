// win_shell.h - opening a document with the desktop's default handler, as
// the Windows shell's ShellExecuteA does: the document is handed to
// xdg-open, started detached, so the caller never waits for the viewer and
// the viewer outlives nothing of ours. The result keeps the shell's codes,
// which the callers test: above 32 when the handler was started, 2 when the
// document does not exist, 31 when no handler could be started.
#pragma once

#include <cstdint>

enum WIN_SHELL_RESULT : intptr_t {
    WIN_SHELL_FILE_NOT_FOUND = 2,  // the document does not exist
    WIN_SHELL_NO_ASSOCIATION = 31, // no handler could be started
    WIN_SHELL_STARTED = 42,        // any value above 32 means started
};

// WIN_SHELL_LAUNCHER: starts the handler of an existing document without
// waiting for it; 1 when it was started, 0 when it could not be.
using WIN_SHELL_LAUNCHER = int (*)(const char* document);

// ShellExecuteA: opens file (a document path) with the desktop's handler.
// window, verb, parameters, folder and show are accepted for the callers'
// sake and not used. Returns a WIN_SHELL_RESULT: WIN_SHELL_FILE_NOT_FOUND
// for a null, empty or missing document (nothing is started),
// WIN_SHELL_NO_ASSOCIATION when the launcher fails, WIN_SHELL_STARTED
// otherwise.
intptr_t ShellExecuteA(void* window, const char* verb, const char* file, const char* parameters,
                       const char* folder, int show);

// win_shell_set_launcher: a test seam: documents go to launcher instead of
// xdg-open; null puts xdg-open back. Returns the previous launcher (null
// for xdg-open).
WIN_SHELL_LAUNCHER win_shell_set_launcher(WIN_SHELL_LAUNCHER launcher);

// win_shell_spawn_detached: runs program (searched on PATH) with document
// as its one argument in a process of its own session, not waited for;
// 1 when the program was started (its exec succeeded), 0 when it could not
// be (no such program, no process).
int win_shell_spawn_detached(const char* program, const char* document);
