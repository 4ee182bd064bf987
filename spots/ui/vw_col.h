// vw_col.h - the result-view options panel of the colony analysis.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_view_col_activate: runs the panel modally over parent and applies or
// discards its edits; nsf is 1 for an NSF image set.
void zo_view_col_activate(ND_WIDGET parent, ZO_INFO* info, int nsf);
