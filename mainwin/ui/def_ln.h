// def_ln.h - the Define Lane panel ("def_ln"): while single lanes are drawn
// point by point (state 5, DEFINING_SINGLE_LANE, set by the Define
// command) it shows the instructions of the first and the further points,
// a Done button that leads on to Find Bands, and a Cancel button.
#pragma once

#include "platform/toolkit/ndtypes.h"

// zo_def_lane_activate: opens the panel owned by parent (an instance still
// open is left as it is), remembers parent for Find Bands, shows step 0.
void zo_def_lane_activate(ND_WIDGET parent);
// zo_def_lane_step: step 0 (the first point) or 1 (further points): the
// instruction lines of the step enabled; Done enabled exactly when lanes
// have been drawn (num_sel_lanes > 0). Nothing when the panel is closed.
void zo_def_lane_step(int step);
// zo_def_lane_deactivate: closes the panel if open and forgets the parent.
void zo_def_lane_deactivate();
