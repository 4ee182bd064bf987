// ed_bnd.h - the Edit Bands panel ("ed_bnd"): while bands are corrected by
// clicks in the image (a click in a lane adds a band, a click with another
// button deletes the band under it), it shows the instructions, a Done
// button and a toggle that has every band added by a click quantified at
// once. The Edit and Edit Filtered commands open it and then enter state
// 17 (EDITING) or 22 (EDITING_FILTERED); every close returns to state 0.
// Built in ed_panels.cpp, one row of the edit panels' table.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_edit_band_activate: opens the panel (closing an instance still open)
// owned by main_window, its quantify toggle set as Done last left it (off
// until the first Done). filtered: opened by Edit Filtered; the band panel
// edits the same way in both. Sets no state. Nothing changes when the
// window cannot be built.
void zo_edit_band_activate(ND_WIDGET main_window, ZO_INFO* info, int filtered);
// zo_edit_band_quant_on: 1 while the panel is open with its quantify toggle
// on; 0 when the toggle is off or the panel is closed.
int zo_edit_band_quant_on();
// zo_edit_band_deactivate: closes the panel when it is open.
void zo_edit_band_deactivate();
// zo_edit_band_window: the open panel's window; null when it is closed.
ND_WIDGET zo_edit_band_window();
