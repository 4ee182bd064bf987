// fd_bnd.h - the Find Bands panel ("fd_bnd"): once the lanes of a new
// definition exist it lets the user move them (state 4, MOVING_LANES) and
// then find their bands (OK, with or without quantifying them) or drop the
// definition (Cancel).
#pragma once

#include "platform/toolkit/ndtypes.h"

// zo_fd_band_activate: opens the panel owned by parent, its quantify toggle
// as last stored, and enters state 4. Without lanes to find bands on it
// does not open (the band list keeps, or gets back, an empty head).
void zo_fd_band_activate(ND_WIDGET parent);
// zo_fd_band_deactivate: closes the panel if open (no cancel).
void zo_fd_band_deactivate();
