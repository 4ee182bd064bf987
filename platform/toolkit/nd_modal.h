// nd_modal.h - the modal state of windows (part of NDVGM): while a long
// operation runs on the GUI thread and lets the windows repaint, their
// user input is refused, so that no command starts in the middle of it.
#pragma once

#include "platform/toolkit/ndtypes.h"

// ndvgm_set_modal: on 1 puts widget's window (null: every window) in the
// modal state, in which the user's keys, pointer presses, drags, wheel and
// close requests to it are refused while it still repaints; on 0 ends the
// state begun for that window (calls pair up and may nest).
// ndvgm_is_modal: 1 while the window (null: every window) is in it.
void ndvgm_set_modal(ND_WIDGET window, int on);
int ndvgm_is_modal(ND_WIDGET window);
