// teskhelp.h - the Tesk help panel ("teskhelp"): during a batch run started
// from the menu, a modeless window beside the main window tells the user in
// a few lines what the next op of the run expects of them. Children 0-19
// are text labels; only the label of the current op is shown.
#pragma once

#include "platform/toolkit/ndtypes.h"

// The children whose texts the panel writes itself (the others come from
// the resource file as they are).
enum {
    TESKHELP_DEFINE = 10,    // the define text, after "First you " or "Now you "
    TESKHELP_DETECT = 11,    // detect, by the run's mode
    TESKHELP_EDIT = 12,      // edit
    TESKHELP_STANDARDS = 13, // standards ("NOT APPLICABLE." for colonies)
    TESKHELP_FILTER = 14,    // filter
    TESKHELP_COMMENTS = 18,  // comments, required or not
    TESKHELP_CHILDREN = 20,
};

// teskhelp_child: the label shown for op (TESK_OP), -1 for an op that has
// no text. "Edit Filt" shows the picking text when the program was started
// with "-picking".
int teskhelp_child(int op);

// teskhelp_activate: closes a help window still open and opens a new one
// owned by parent (placed near the top right of the screen) with the texts
// of tesk_mode (TESK_MODE; an unknown mode gets the 1-D texts): with
// bAlreadyOpen the define text opens with "First you ", without it with
// "Now you " (children 8 and 9 get the same lead); the comments text says
// whether a comment is required; then the text of iNextOp is shown. No
// window (a damaged resource file) is traced and alerted; nothing else
// changes.
void teskhelp_activate(int tesk_mode, int bAlreadyOpen, int bCommentsRequired, int iNextOp,
                       ND_WIDGET parent);
// teskhelp_step: hides every label and shows the one of op (none for an op
// without a text), moving the window back onto the screen when the text
// would lie outside it. Nothing when the panel is closed.
void teskhelp_step(int op);
// teskhelp_deactivate: closes the help window when it is open.
void teskhelp_deactivate();
// teskhelp_get_win: the open help window, null when none is open.
ND_WIDGET teskhelp_get_win();
// teskhelp_forget: the panel lets go of its window without closing it (a
// report window that took it over closes it with itself); the next
// activate opens a new one.
void teskhelp_forget();
