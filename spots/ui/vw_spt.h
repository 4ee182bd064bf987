// vw_spt.h - the result-view options panel of the 2-D spot analysis.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_view_spot_activate: runs the panel modally over parent and applies or
// discards its edits; nsf is 1 for an NSF image set.
void zo_view_spot_activate(ND_WIDGET parent, ZO_INFO* info, int nsf);
