// ed_spt.h - the Edit Spots panel ("ed_spt"): shown while 2-D spots are
// corrected by clicks in the image, with a Done button and a toggle that
// quantifies every spot added by a click.
// Built in ed_panels.cpp, one row of the edit panels' table.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_edit_spot_activate: opens the panel owned by main_window, its toggle
// as Done last left it. Sets no state.
void zo_edit_spot_activate(ND_WIDGET main_window, ZO_INFO* info, int bFiltered);
// zo_edit_spot_quant_on: 1 while the panel is open with its toggle on.
int zo_edit_spot_quant_on();
// zo_edit_spot_deactivate: closes the panel when it is open.
void zo_edit_spot_deactivate();
