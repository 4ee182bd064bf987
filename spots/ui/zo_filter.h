// zo_filter.h - the filter panel of the 2-D spots and of the colonies.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_filter_activate: opens, runs modally and closes the filter panel
// owned by window over the spots (bSpots 1) or the colonies (0) of info;
// bInTesk is 1 while a batch run goes on.
void zo_filter_activate(ND_WIDGET window, int bSpots, int bInTesk, ZO_INFO* info);
