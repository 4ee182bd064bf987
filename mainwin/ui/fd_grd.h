// fd_grd.h - the blot grid panel ("fd_grd"): the instructions while the
// three grid points of a blot are clicked. The Define command opens it and
// enters state 8 (DEFINING_GRID); the blot click handler steps it and
// closes it when the grid is complete.
#pragma once

#include "platform/toolkit/ndtypes.h"

// zo_fd_grid_activate: opens the panel owned by main_window at its first
// step.
void zo_fd_grid_activate(ND_WIDGET main_window);
// zo_fd_grid_step: shows the instruction of grid point step + 1 (0, 1, any
// other).
void zo_fd_grid_step(int step);
// zo_fd_grid_deactivate: closes the panel when it is open.
void zo_fd_grid_deactivate();
