// bd_axe.h - the Mark Axes panel ("bd_axe"): while the two axes of a band
// (1-D) or a spot (2-D) are marked by four clicks, it shows which point
// comes next and a Cancel button. It serves both analysis modes: mode 0
// marks the current band, any other mode the current spot.
// Built in bd_panels.cpp, one row of the marking panels' table.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_mark_axes_activate: opens the panel at its first step, takes the
// current band (analysis mode 0) or spot as the axis-marking target and
// enters state 13 (MARKING_AXES).
void zo_mark_axes_activate(ND_WIDGET main_window, ZO_INFO* info);
// zo_mark_axes_step: enables the instruction line of step (0, 1, 2 the
// lines 0, 1, 2; any other value line 3) and disables the others. Nothing
// when the panel is closed. Called as the axis points are placed.
void zo_mark_axes_step(int step);
// zo_mark_axes_deactivate: closes the panel when it is open, without
// cancelling the marking (the click handlers call it once the axes are
// complete).
void zo_mark_axes_deactivate();
