// bd_cpy.h - the Copy Bounds panel ("bd_cpy"): while the bounds of a
// template band (1-D) or spot (2-D) are copied to clicked positions, it
// offers OK (apply the template at every position) and Cancel. Mode 0
// copies the current band, any other analysis mode the current spot.
// Built in bd_panels.cpp, one row of the marking panels' table.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_copy_bounds_activate: opens the panel, takes the current band
// (analysis mode 0) or spot as the copy template and enters state 14
// (COPYING_BOUNDS).
void zo_copy_bounds_activate(ND_WIDGET main_window, ZO_INFO* info);
// zo_copy_bounds_deactivate: closes the panel when it is open, without
// cancelling the copy.
void zo_copy_bounds_deactivate();
