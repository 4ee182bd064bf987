// ad_bnd.h - the Add Bands panel ("ad_bnd"): while bands are added by
// clicks in lanes, it shows the instructions, a Done button and a toggle
// that has every band added by a click quantified at once.
// Built in ad_panels.cpp, one row of the add panels' table.
#pragma once

#include "platform/toolkit/ndtypes.h"

// zo_add_band_activate: opens the panel (an instance still open is closed
// first), its toggle as Done last stored it in add_band_choice (as the
// resource has it while that is -1). Sets no state: the Add command enters
// ADDING after the call.
void zo_add_band_activate(ND_WIDGET main_window);
// zo_add_band_deactivate: closes the panel when it is open (state 0, the
// toggle's preference unchanged).
void zo_add_band_deactivate();
// zo_add_band_quant_on: 1 while the panel is open with its quantify toggle
// on; 0 when the toggle is off or the panel is closed. The band click
// handler quantifies a new band when it is 1.
int zo_add_band_quant_on();
