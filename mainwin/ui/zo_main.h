// zo_main.h - the program's spine: the start-up sequence, the choice
// between the unattended Tesk run (no window at all) and the main window
// with its event loop, and the exit status of the process.
#pragma once

#include <cstddef>

// ZO_EXIT_STATUS: what the process ends with.
enum ZO_EXIT_STATUS {
    ZO_EXIT_OK = 0,         // the main window was closed, or an unattended run completed
    ZO_EXIT_SETUP = 1,      // the installation cannot start: no usable ini files, an
                            // unreadable layout database in strip mode, or colony Tesk
                            // settings that need a user in an unattended run
    ZO_EXIT_RUN_FAILED = 2, // an unattended run ended early, an image failed to open, an
                            // operation of an image failed, the out-log lost lines, or
                            // an image or job path of the command line was refused
};

// Start-up globals (besides the mode globals of the command line).
enum { ZO_START_PATH_SIZE = 260 };
extern char g_cTeskOffsetsFile[ZO_START_PATH_SIZE]; // ini TeskOffsets
extern char g_cTeskPollingFile[ZO_START_PATH_SIZE]; // ini TeskPolling
extern char g_cTeskExportDir[ZO_START_PATH_SIZE];   // ini TeskExportDir; empty = none
extern int g_bZebraDebug;                           // ini ZebraDebug is "yes"
extern int g_bDeveloper;                            // ini Developer is "yes"
extern int g_bCamIsColor;                           // the configured camera gives colour
extern int s_bDevIniConfigError; // devices.ini could not be read; reported once by the window
extern int s_bAutoCalibrate;     // scanner auto-calibration is available

// zo_main: the start-up sequence, in its binding order: toolkit, resource
// file, trace, ini files, the ini mode, language, report windows, devices,
// the command line (which may override the mode), the layout database in
// strip mode, the information record with the preferences of the mode,
// page set-up and the remaining ini entries; then either the unattended run
// ("-tesk") or the main window and its event loop. Returns the process's
// ZO_EXIT_STATUS.
int zo_main(int argc, char** argv);

// GetIniFileMode: the ini entries SingleMode and ColonyImager. The mode
// word (without case): "1d" 0; "elisa" 3 with elisa; "nsf" 1 with nsf;
// "2d" 1; "colony" 2; "zebra" 2 with zebra; "blot" 3; anything else 4.
// pipe: 1 for ColonyImager "true", -1 for "false", else 0. Returns 1 when
// the mode is not 4.
int GetIniFileMode(int* mode, int* zebra, int* elisa, int* nsf, int* pipe);
// SetupPrfFileName: the preferences file suffix of a single mode:
// "_init1.prf", "_init2.prf", "_initC.prf", "_initB.prf" for 0 to 3,
// "_init.prf" for any other value.
const char* SetupPrfFileName(int single_mode);
// GetLocaleForPageSetup: 1 when ini Locale is "US" (without case; the
// default), else 0.
int GetLocaleForPageSetup();
// zo_prefs_path: the installation's preferences file: the writeable folder
// (ini WriteDir), "zo" and the suffix of g_SingleMode. Returns out.
char* zo_prefs_path(char* out, size_t size);
