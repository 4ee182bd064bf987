// vw_blt.h - the view options panel of the blot analysis: which grid
// labels, cell names and strip marks are drawn and in which colours.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_view_blot_activate: runs the panel modally over parent on info's
// display settings; strip is 1 in the strip (DAS) mode of blot analysis,
// where the strip-dot and strip-prompt switches are shown (hidden
// otherwise, keeping their values). OK stores the toggles and colours,
// Cancel and Escape leave the settings as they were; the image is
// repainted either way. Returns the modal result (1 OK, 0 otherwise; -1
// when the window could not be loaded, with nothing changed).
int zo_view_blot_activate(ND_WIDGET parent, ZO_INFO* info, int strip);
