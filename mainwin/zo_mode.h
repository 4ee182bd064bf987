// zo_mode.h - the analysis mode, the busy indication, the batch plan of the
// current mode and the closing of every open panel.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct TESK_PLAN;

// S_tesk_ptr: the Tesk plan of the current analysis mode; null until a mode
// is set.
extern TESK_PLAN* S_tesk_ptr;

// zo_analysis_set: sets the analysis mode with its button; returns the mode
// set.
int zo_analysis_set(int mode, ND_WIDGET widget);

// zo_busy / zo_unbusy: raise and drop the busy flag (and the busy pointer).
void zo_busy();
void zo_unbusy();

// zo_close_all_panels: closes every open panel.
void zo_close_all_panels();
