// std_asgn.h - what the three standards assignment panels ("std_blt" for
// blot cells, "std_bnd" for bands, "std_spt" for 2-D spots) share: the
// standard set file that feeds the value prompts one line after another,
// with the toggle that chooses it; the instruction line and the Skip button
// that differ inside a Tesk run; the working list of standards being
// assigned; where the panels report the end of their Tesk step; and the
// panels' common life (opening, Cancel, Skip, the end of every way out,
// the close by the user), each panel described by a STD_ASGN_ROW.
//
// Each panel keeps one STD_SETFILE. Its path survives the file's closing
// so that the panel can store it in the information record when it ends;
// a path is at most ZO_FILE_SIZE - 1 bytes, as the record holds it.
// GUI thread only.
#pragma once

#include "core/info/zo_init.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndtypes.h"

struct ND_FILE;

// STD_SETFILE: the standard set file of one assignment panel.
struct STD_SETFILE {
    ND_FILE* file;           // open for reading lines; null while none is open
    char path[ZO_FILE_SIZE]; // its path; kept after the file closes
    char name[ZO_FILE_SIZE]; // the file-name part of path, shown on the toggle
};

// std_asgn_open: closes what sf has open, takes path (and its file-name
// part) and opens it for reading lines. 1 when it is open. An empty or null
// path gives 0 quietly; a file that cannot be opened gives 0 after the
// error alert (zo_msg 156) with its name.
int std_asgn_open(STD_SETFILE* sf, const char* path);
// std_asgn_close: closes the file when one is open; the path stays.
void std_asgn_close(STD_SETFILE* sf);
// std_asgn_is_open: 1 while sf has a file open.
int std_asgn_is_open(const STD_SETFILE* sf);
// std_asgn_next_line: the file's next line (without its line end) into
// buffer (size bytes, terminated, cut on a character boundary): 1. At the
// end of the file, without a file or without room: 0, buffer unchanged.
int std_asgn_next_line(STD_SETFILE* sf, char* buffer, long size);
// std_asgn_reopen: opens sf's file again from its first line (std_asgn_open
// of its own path): 1, or 0 after the alert.
int std_asgn_reopen(STD_SETFILE* sf);
// std_asgn_store_path: what the information record keeps for the panel's
// next opening: sf's path while a file is open, else the empty text, into
// out (ZO_FILE_SIZE bytes).
void std_asgn_store_path(const STD_SETFILE* sf, char* out);

// std_asgn_show_file: the standard set toggle shows sf: on with the label
// zo_msg 155, ": " and the file's name while a file is open; off with zo_msg
// 155 alone otherwise.
void std_asgn_show_file(ND_WIDGET toggle, const STD_SETFILE* sf);
// std_asgn_toggle_file: the standard set toggle was pressed. Switched on:
// the user picks a ".std" file; a cancelled picker switches the toggle off,
// a picked file is opened (std_asgn_open; a failure switches the toggle
// off). Switched off: the file is closed. The toggle then shows sf. 1 when
// a file is open afterwards.
int std_asgn_toggle_file(ND_WIDGET toggle, STD_SETFILE* sf);

// std_asgn_instructions: the last instruction line (child label of window)
// and the Skip button (child skip): inside a Tesk run (in_tesk non-zero)
// Skip shows and the line offers it; outside, Skip is hidden.
void std_asgn_instructions(ND_WIDGET window, int label, int skip, int in_tesk);

// std_asgn_renew: frees the working list *list and puts a new empty one in
// its place (null when none can be made: the painters and the mouse
// handlers take a missing list as an empty one).
void std_asgn_renew(STDLIST** list);

// std_asgn_dispatch / std_asgn_cancel: the end of a panel's Tesk step: the
// run goes on with its next step (last_op names the one that finished) or
// ends. Outside a run nothing happens. tesk_dispatch and tesk_cancel unless
// a test puts its own.
void std_asgn_dispatch(const char* last_op);
void std_asgn_cancel();

// STD_ASGN_PANEL: what one assignment panel keeps while the program runs.
struct STD_ASGN_PANEL {
    ZO_PANEL panel;   // the framework's record of the panel
    int in_tesk;      // opened by a Tesk run
    STD_SETFILE file; // the standard set file
};

// STD_ASGN_ROW: what differs between the assignment panels; the row of each
// panel's ZO_PANEL_DESC. The image is repainted (with the reason repaint)
// when the panel ends and when the user's close drops the standards.
struct STD_ASGN_ROW {
    STD_ASGN_PANEL* live = nullptr;
    char (ZO_INFO::*path)[ZO_FILE_SIZE] = nullptr; // the record's standard set path
    int last_line = 0;                             // children: the last instruction line,
    int skip = 0;                                  // Skip,
    int set = 0;                                   // the standard set toggle
    const char* skip_op = nullptr;                 // what Skip hands the Tesk run
    const char* repaint = nullptr;                 // the repaint's reason; null: none

    void (*drop)(ZO_INFO* info) = nullptr;       // drops the standards being assigned
    bool user_drops = true;                      // a close by the user drops them too
    void (*restore)(ND_WIDGET window) = nullptr; // puts back the panel's own settings
    void (*keep)(ND_WIDGET window) = nullptr;    // keeps them, at every close
};

// std_asgn_panel: the description of an assignment panel: row, its buttons
// and other children; every close returns to state 0.
void std_asgn_user_close(const ZO_PANEL_DESC& panel);
void std_asgn_every_close(const ZO_PANEL_DESC& panel, ND_WIDGET window);
void std_asgn_closed(const ZO_PANEL_DESC& panel, int by_user);
constexpr ZO_PANEL_DESC std_asgn_panel(const STD_ASGN_ROW& row,
                                       std::span<const ZO_PANEL_BUTTON> buttons,
                                       std::span<const ZO_PANEL_CHILD> children) {
    return {.panel = &row.live->panel,
            .buttons = buttons,
            .children = children,
            .close = ZO_CLOSE_SELECTS,
            .user_close = std_asgn_user_close,
            .every_close = std_asgn_every_close,
            .closed = std_asgn_closed,
            .row = &row};
}

// std_asgn_activate: opens the described panel owned by parent (closing an
// instance still open; caller names the entry in the trace), remembers
// in_tesk, shows the instructions and Skip
// as in_tesk asks, restores the panel's settings and opens the standard
// set file the record names for it (an alert says when it cannot be). 1
// when open; 0 when the window cannot be built (nothing changed).
int std_asgn_activate(const ZO_PANEL_DESC& panel, ND_WIDGET parent, int in_tesk,
                      const char* caller);
// std_asgn_finish: the end every button of a panel shares: the file's path
// kept in the record (the empty text without a file), the file closed,
// state 0, the panel closed, the image repainted (where the row says);
// then the Tesk step is handed on with last_op, or the run ends (null).
void std_asgn_finish(const ZO_PANEL_DESC& panel, const char* last_op);
// The presses the panels share: Cancel drops the standards being assigned
// and ends the run; Skip drops them and hands the run on; the standard set
// toggle opens or closes the file (std_asgn_toggle_file).
void std_asgn_cancel_press(const ZO_PANEL_DESC& panel);
void std_asgn_skip_press(const ZO_PANEL_DESC& panel);
void std_asgn_set_press(const ZO_PANEL_DESC& panel);
// The closes the panels share: a close by the user drops the standards
// being assigned and repaints where the row says so (std_asgn_user_close);
// every close keeps the panel's settings and closes the file
// (std_asgn_every_close); once the window is gone, a close by the
// user ends the Tesk run that opened the panel, which would otherwise wait
// for a step that never ends (std_asgn_closed).
// std_asgn_window: the panel's window while it is open; null otherwise.
ND_WIDGET std_asgn_window(const STD_ASGN_PANEL* live);
// std_asgn_drop_assigned: a new empty working list in place of the
// standards being assigned (std_asgn_renew of the record's).
void std_asgn_drop_assigned(ZO_INFO* info);

// zo_std_set_tesk: a test seam: the functions std_asgn_dispatch and
// std_asgn_cancel call from now on; null puts the step engine's back.
using ZO_STD_DISPATCH = void (*)(const char* last_op);
using ZO_STD_CANCEL = void (*)();
void zo_std_set_tesk(ZO_STD_DISPATCH dispatch, ZO_STD_CANCEL cancel);
