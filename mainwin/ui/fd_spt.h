// fd_spt.h - the spot region panel ("fd_spt"): the instructions while the
// rectangle of a 2-D spot-finding region is drawn, a Find button enabled
// once it is complete and a toggle that quantifies the spots found. The
// Define command opens it and enters state 1 (DEFINING_REGION).
#pragma once

#include "platform/toolkit/ndtypes.h"

// zo_fd_spot_activate: opens the panel owned by main_window at step 1 with
// Find disabled; bInTesk: opened by a step of a batch run (the toggle is
// hidden).
void zo_fd_spot_activate(ND_WIDGET main_window, int bInTesk);
// zo_fd_spot_step: 1 first corner, 2 dragging, any other the last line.
void zo_fd_spot_step(int step);
// zo_fd_spot_ready: enables (1) or disables (0) Find and enters state 15
// (REGION_DEFINED); nothing when the panel is closed.
void zo_fd_spot_ready(int flag);
// zo_fd_spot_deactivate: closes the panel when it is open.
void zo_fd_spot_deactivate();
