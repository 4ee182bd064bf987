// fd_bg.h - the blot background panel ("fd_bg"): the instructions while the
// manual background rectangle of a blot is drawn, and a button that clears
// it. The blot click handler opens it after the third grid point.
#pragma once

#include "platform/toolkit/ndtypes.h"

// zo_fd_bg_activate: opens the panel owned by main_window at step 1.
void zo_fd_bg_activate(ND_WIDGET main_window);
// zo_fd_bg_step: 1 shows the first-corner instruction, any other the
// dragging one.
void zo_fd_bg_step(int step);
// zo_fd_bg_deactivate: closes the panel when it is open.
void zo_fd_bg_deactivate();
