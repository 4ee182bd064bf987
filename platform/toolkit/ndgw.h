// ndgw.h - message boxes, the directory chooser and the file picker.
//
// Alert answers are button numbers: OK 1, No 1, Yes 2, Cancel 3, Continue 4.
// Under the test driver every box is answered from its queue, so no test
// can wait on one.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <string>
#include <vector>

enum {
    NDGW_ALERT_INFO = 0,            // one button
    NDGW_ALERT_ERROR = 1,           // one button, error icon
    NDGW_ALERT_YES_NO = 2,          // Yes 2, No 1
    NDGW_ALERT_YES_NO_CANCEL = 3,   // No 1, Yes 2, Cancel 3
    NDGW_ALERT_CONTINUE_CANCEL = 4, // Continue 4, Cancel 3
};
enum { NDGW_OK = 1, NDGW_NO = 1, NDGW_YES = 2, NDGW_CANCEL = 3, NDGW_CONTINUE = 4 };

struct NdAlertRef; // a handle (ndtypes.h)
using ND_ALERT = NdAlertRef*;

int ndgw_init();
int ndgw_init_dialogs();
void ndgw_exit();

// ndgw_alert_info: the toolkit's own information alert (not freed).
ND_ALERT ndgw_alert_info();
// ndgw_alert_new: a new alert of a kind; freed with ndgw_alert_free.
ND_ALERT ndgw_alert_new(int kind);
// ndgw_alert_configure: title (null keeps it) and beep on showing.
void ndgw_alert_configure(ND_ALERT alert, const char* title, int beep);
// ndgw_alert_default_title: the title of every alert that was given none
// of its own (the program's name until set); null or "" goes back to it.
void ndgw_alert_default_title(const char* title);
// ndgw_alert_run: shows text in the alert and returns the button pressed.
int ndgw_alert_run(ND_ALERT alert, const char* text);
void ndgw_alert_free(ND_ALERT alert);

// ndgw_default_dir: folder of `name` made absolute against the current
// folder; an empty name gives the current folder. Copied into out.
char* ndgw_default_dir(const char* name, char* out, size_t size);
// ndgw_dir_dialog_run: lets the user choose a folder, starting at start.
// Returns 1 with the folder in out, 0 when cancelled.
int ndgw_dir_dialog_run(const char* title, const char* start, char* out, size_t size);

// The file picker. filter is "Label (*.tif *.tiff);;All files (*)".
//
// What it takes: with must_exist (and always with multi) only files that
// exist; the picker refuses a name that does not and stays open. Otherwise
// (must_exist 0, or save) a new name is taken as well, typed or the
// proposed one, and default_suffix is added to a name without an extension
// (one without a '.' in its file name). save makes the accept button read
// Save; an existing file needs no confirmation here, callers ask their own
// question.
struct NDGW_FILE_REQUEST {
    const char* title = nullptr;
    const char* folder = nullptr; // start folder
    const char* name = nullptr;   // proposed file name
    const char* filter = nullptr;
    int filter_index = 1;                 // the filter shown first, from 1
    int multi = 0;                        // several (existing) files may be picked
    int save = 0;                         // a name to write
    int must_exist = 1;                   // only existing files (unless save)
    const char* default_suffix = nullptr; // ".tvx": added to a new name without one
};
// ndgw_file_dialog: 1 with the full paths picked, 0 when cancelled. When
// chosen_filter is given it receives the filter (from 1) that was chosen
// when the picker closed.
int ndgw_file_dialog(const NDGW_FILE_REQUEST& request, std::vector<std::string>& paths,
                     int* chosen_filter = nullptr);
