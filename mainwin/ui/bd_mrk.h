// bd_mrk.h - the Mark Bounds panel ("bd_mrk"): while the bound outline of
// a band (1-D) or a spot (2-D) is marked point by point, it shows the
// instructions and a Cancel button. Mode 0 marks the current band, any
// other analysis mode the current spot.
// Built in bd_panels.cpp, one row of the marking panels' table.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_mark_bounds_activate: opens the panel, takes the current band
// (analysis mode 0) or spot as the bound-marking target and enters state 12
// (MARKING_BOUNDS).
void zo_mark_bounds_activate(ND_WIDGET main_window, ZO_INFO* info);
// zo_mark_bounds_deactivate: closes the panel when it is open, without
// cancelling the marking (the double-click handlers call it once the
// bounds are complete).
void zo_mark_bounds_deactivate();
