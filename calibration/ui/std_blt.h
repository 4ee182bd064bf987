// std_blt.h - the blot standards assignment panel ("std_blt"): while blot
// cells are made standards by clicks, it chooses the curve of the blot
// standards list and may feed the standard values from a standard set
// file; OK merges the cells assigned into the blot standards list and
// computes every cell's concentration, Skip (inside a Tesk run) goes on
// without them, Cancel drops them.
#pragma once

#include "platform/toolkit/ndtypes.h"

// zo_std_blot_asgn_activate: opens the panel owned by parent (closing an
// instance still open); in_tesk non-zero when a Tesk run opens it (Skip is
// offered then). The curve chosen at the last OK is restored, and the
// standard set file the record names for blots is opened again (an alert
// says when it cannot be). The caller enters state 11 (ASSIGN_STDS).
void zo_std_blot_asgn_activate(ND_WIDGET parent, int in_tesk);
// zo_std_blot_asgn_deactivate: closes the panel when it is open, keeping
// the standards being assigned.
void zo_std_blot_asgn_deactivate();
// zo_std_blot_asgn_window: the open panel's window; null while it is closed.
ND_WIDGET zo_std_blot_asgn_window();

// zo_std_blot_next_line: the next line of the panel's standard set file
// into buffer (size bytes, terminated, cut on a character boundary);
// buffer unchanged at the end of the file or without a file.
void zo_std_blot_next_line(char* buffer, long size);
