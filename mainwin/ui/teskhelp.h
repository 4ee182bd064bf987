// teskhelp.h - the Tesk help panel: a modeless window beside the main
// window that tells the user, during a Tesk run started from the menu, what
// the next step of the op list expects of them. The step engine shows the
// text of each op before it runs the op's command and closes the window at
// the end of a run, on a wait and on a cancel.
#pragma once

#include "platform/toolkit/ndtypes.h"

// teskhelp_activate: opens the help window owned by parent (closing an open
// one) with the texts of tesk_mode (TESK_MODE; an unknown mode takes the
// 1-D texts), the lead words of an image already open (bAlreadyOpen) or
// not, the comment text of bCommentsRequired, and shows the text of op
// iNextOp.
void teskhelp_activate(int tesk_mode, int bAlreadyOpen, int bCommentsRequired, int iNextOp,
                       ND_WIDGET parent);
// teskhelp_step: shows only the text of op (TESK_OP) and keeps it in view;
// an op without a text leaves every text hidden. Nothing when the window
// is closed.
void teskhelp_step(int op);
// teskhelp_deactivate: closes the window if open.
void teskhelp_deactivate();
// teskhelp_get_win: the open help window, null when none.
ND_WIDGET teskhelp_get_win();
// teskhelp_forget: forgets the window without closing it (its new owner
// closes it).
void teskhelp_forget();
