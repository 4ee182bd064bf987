// ed_grd.h - the Edit Cells panel ("ed_grd") shown while the cells of a
// blot grid are corrected by clicks in the image.
// Built in ed_panels.cpp, one row of the edit panels' table.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_edit_grid_activate: opens the panel owned by main_window. Sets no
// state.
void zo_edit_grid_activate(ND_WIDGET main_window, ZO_INFO* info, int bFiltered);
// zo_edit_grid_deactivate: closes the panel when it is open.
void zo_edit_grid_deactivate();
