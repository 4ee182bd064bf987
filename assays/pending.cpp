// pending.cpp - functions whose modules are not built yet, with the least
// behaviour that keeps their callers sound. Each is deleted when its module
// arrives; what remains here is the list of what is left.

#include "assays/zo_dasgrid.h"

// The manual strip grid is not built yet: there is no grid to draw.
void zo_dasgrid_annotate(const char*, ND_WIDGET, ZO_INFO*) {}
