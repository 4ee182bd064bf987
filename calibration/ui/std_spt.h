// std_spt.h - the 2-D spot standards assignment panel ("std_spt"): while
// spots are made molecular-weight and isoelectric-point standards by
// clicks, it may feed the two values of each from a standard set file; OK
// ends the assignment (the 2-D standards merge and recompute), Skip
// (inside a Tesk run) goes on without it, Cancel drops it.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstddef>

// zo_std_spot_asgn_activate: opens the panel owned by parent (closing an
// instance still open); in_tesk non-zero when a Tesk run opens it (Skip is
// offered then). Its two option menus show what they showed when it last
// closed, and the standard set file the record names for spots is opened
// again (an alert says when it cannot be). The caller enters state 11
// (ASSIGN_STDS).
void zo_std_spot_asgn_activate(ND_WIDGET parent, int in_tesk);
// zo_std_spot_asgn_deactivate: closes the panel when it is open, keeping
// the standards being assigned.
void zo_std_spot_asgn_deactivate();
// zo_std_spot_asgn_window: the open panel's window; null while it is closed.
ND_WIDGET zo_std_spot_asgn_window();

// zo_std_spot_next_values: reads the next line of the panel's standard set
// file and splits it into the molecular weight (first) and the isoelectric
// point (second) as std_set_spot_values does, each cut to its buffer (size
// bytes). Both buffers unchanged at the end of the file or without a file.
void zo_std_spot_next_values(char* first, size_t first_size, char* second, size_t second_size);
