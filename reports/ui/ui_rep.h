// ui_rep.h - the report window and the spreadsheet window: a report file
// written by a report writer, shown as text (Print, Save As, Close) or as a
// table of cells (Print, Save, Close; selections copied as tab-separated
// text). Each window owns its report file (and a second file of the
// report, when given), holds it while it lives (win_hold_file: a killed
// window's files are known as left, io_temp_sweep_left) and deletes it when
// it closes, also when it goes with its owner at Exit, so Save As (Save) is
// the only way to keep a report. A window may take over a help window, which then goes with it.
#pragma once

#include "platform/toolkit/ndtypes.h"

enum { REP_STRIP_SLOTS = 100 }; // report windows strip mode keeps open side by side

// ui_rep_activate: opens a report window under parent showing report_file
// (text lines) with the image's file name in its title. folder is where
// printing and Save As start (null: none); help, when not null, is taken
// over. also, when not null, is a second file of the report (its XML
// twin) that the window keeps while it shows the report. Returns 0
// (nothing is printed while the window opens). When no window opens (no
// free slot in strip mode, a file that cannot be read, no window
// resource) the report file and also are deleted.
int ui_rep_activate(ND_WIDGET parent, const char* report_file, const char* image_path,
                    const char* folder, ND_WIDGET help, const char* also = nullptr);
// ui_rep_set_elisa: strip mode on (flag non-zero) or off: in strip mode up
// to REP_STRIP_SLOTS report windows stay open and go together with
// ui_rep_close_wins. The slots are emptied (their windows stay open).
void ui_rep_set_elisa(int flag);
// ui_rep_set_composite: the next report windows show a strip composite:
// they have no Save As.
void ui_rep_set_composite(int flag);
// ui_rep_close_wins: in strip mode closes every report window of the slots.
void ui_rep_close_wins();
// ui_rep_close_helpwin: closes the help window the report windows hold and
// forgets it.
void ui_rep_close_helpwin();
// ui_rep_window_count: the report windows open in the strip slots.
int ui_rep_window_count();

// ui_ssht_activate: opens a spreadsheet window under parent showing the
// comma-separated report_file as cells (see zo_ssht_split.h; a cell keeps
// at most 20 bytes; the columns are those of the file's last line).
// also as for ui_rep_activate. Without a report file or an image path, or
// when the file cannot be read, nothing opens and the report file and
// also (if any) are deleted. 1 when a window opened, else 0.
int ui_ssht_activate(ND_WIDGET parent, const char* report_file, const char* image_path,
                     const char* folder, ND_WIDGET help, const char* also = nullptr);
// ui_ssht_copy: puts the selected cells of a spreadsheet window (window or
// any of its controls) on the clipboard: per selected row, every cell's
// text followed by a tab, then "\n" (at most 32,767 bytes, never cutting
// a character). Nothing when nothing is selected.
void ui_ssht_copy(ND_WIDGET window);

// The window and control callbacks.
int S_rep_winNfy(ND_WIDGET w, int message);
int S_rep_PrintNfy(ND_WIDGET w, int message);
int S_rep_SaveNfy(ND_WIDGET w, int message);
int S_rep_CloseNfy(ND_WIDGET w, int message);
int S_rep_TextNfy(ND_WIDGET w, int message);
int S_ssht_winNfy(ND_WIDGET w, int message);
int S_ssht_PrintNfy(ND_WIDGET w, int message);
int S_ssht_SaveNfy(ND_WIDGET w, int message);
int S_ssht_CloseNfy(ND_WIDGET w, int message);
int S_ssht_TableNfy(ND_WIDGET w, int message);
