// fd_ln.h - the Find Lanes panel ("fd_ln"): while the four corners of a
// block of lanes are placed (state 2 or 3, set by the Define command) it
// shows the instruction of the corner being placed and a Cancel button.
#pragma once

#include "platform/toolkit/ndtypes.h"

// zo_fd_lane_activate: opens the panel owned by parent at the first corner.
void zo_fd_lane_activate(ND_WIDGET parent);
// zo_fd_lane_step: enables the instruction of the corner being placed:
// steps 0 and 1 the first, 2 the second, 3 the third, any other the
// fourth. Nothing when the panel is closed.
void zo_fd_lane_step(int step);
// zo_fd_lane_deactivate: closes the panel if open (no cancel): the click
// handler calls it when the block is complete.
void zo_fd_lane_deactivate();
