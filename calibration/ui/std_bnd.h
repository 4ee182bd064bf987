// std_bnd.h - the band standards assignment panel ("std_bnd"): while
// bands are made standards by clicks in lanes, it chooses the curve of the
// band standards list and may feed the standard values from a standard set
// file, one lane after another when its repeat toggle is on. OK merges the
// standards assigned into the band standards list (a standard at the
// position of one already there is refused), Skip (inside a Tesk run) goes
// on without them, Cancel drops them.
#pragma once

#include "platform/toolkit/ndtypes.h"

// zo_std_band_asgn_activate: opens the panel owned by parent (closing an
// instance still open); in_tesk non-zero when a Tesk run opens it (Skip is
// offered then). The curve shows the record's band_int_method, the
// standard set file the record names for bands is opened again (an alert
// says when it cannot be), and the repeat toggle, enabled only while a
// file is open, shows the band repeat preference. The caller enters state
// 11 (ASSIGN_STDS).
void zo_std_band_asgn_activate(ND_WIDGET parent, int in_tesk);
// zo_std_band_asgn_deactivate: closes the panel when it is open, keeping
// the standards being assigned.
void zo_std_band_asgn_deactivate();
// zo_std_band_asgn_window: the open panel's window; null while it is closed.
ND_WIDGET zo_std_band_asgn_window();

// zo_std_band_file_repeat: 1 while the panel is open with its repeat toggle
// on; 0 when it is off or the panel is closed.
int zo_std_band_file_repeat();

// zo_std_band_next_value: the next value of the panel's standard set file
// into buffer (size bytes, terminated, cut on a character boundary): the
// file's next line while it has one; at its end with repeat on "-1" (the
// end of one lane's values), the file then read again from its first line
// (when it cannot be opened again an alert says so and the file and both
// toggles go off); at its end with repeat off, or without a file or an
// open panel, buffer unchanged. A caller that reads on until "-1" must stop
// as well when the buffer comes back unchanged.
void zo_std_band_next_value(char* buffer, long size);
