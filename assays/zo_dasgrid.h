// zo_dasgrid.h - the manual grid of strip (DAS) and marker strips.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_dasgrid_annotate: paints the manual grid (states 23 and 24).
void zo_dasgrid_annotate(const char* reason, ND_WIDGET area, ZO_INFO* info);
