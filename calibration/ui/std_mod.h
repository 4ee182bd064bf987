// std_mod.h - the standards modification panel ("std_mod"): while the
// marker of a value line of the band standards is placed in lanes, it
// offers OK, Cancel and an automatic placement.
#pragma once

#include "platform/toolkit/ndtypes.h"

// zo_std_mod_activate: opens the panel (closing an instance still open),
// owned by parent, and enters state 7 (MODIFYING_STDS).
void zo_std_mod_activate(ND_WIDGET parent);
