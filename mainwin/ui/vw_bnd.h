// vw_bnd.h - the view options panel of the 1-D analysis: which band marks
// and labels are drawn and in which colours.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_view_band_activate: runs the panel modally over parent on info's
// display settings: OK stores the toggles and colours, Cancel and Escape
// leave the settings as they were; the image is repainted either way.
// Returns the modal result (1 OK, 0 otherwise; -1 when the window could
// not be loaded, with nothing changed); callers may ignore it.
int zo_view_band_activate(ND_WIDGET parent, ZO_INFO* info);
