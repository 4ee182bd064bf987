// ad_blt.h - the Add Cells panel ("ad_blt"): while blot cells are added by
// clicks in the grid, it shows the instructions and a Done button.
// Built in ad_panels.cpp, one row of the add panels' table.
#pragma once

#include "platform/toolkit/ndtypes.h"

// zo_add_blot_activate: opens the panel (an instance still open is closed
// first). Sets no state: the Add command enters ADDING after the call.
void zo_add_blot_activate(ND_WIDGET main_window);
// zo_add_blot_deactivate: closes the panel when it is open (state 0).
void zo_add_blot_deactivate();
