// std_mod.h - the standards modification panel ("std_mod"): while the
// marker of a value line of the band standards is placed in lanes, it
// offers OK, Cancel and an automatic placement.
#pragma once

#include "platform/toolkit/ndtypes.h"

// zo_std_mod_activate: opens the panel (closing an instance still open),
// owned by parent, enters state 7 (MODIFYING_STDS) and repaints.
void zo_std_mod_activate(ND_WIDGET parent);
// zo_std_mod_deactivate: closes the panel when it is open; the state goes
// back to 0 (SELECTING).
void zo_std_mod_deactivate();
// zo_std_mod_window: the open panel's window; null while it is closed.
ND_WIDGET zo_std_mod_window();
