// zo_filt.h - the filters of 2-D spots and colonies applied to the
// information record's objects as a whole.
#pragma once

struct ZO_INFO;
struct TESK_PLAN;
struct FILT_PREFS;

// Filt_Tesk: the filter step of a Tesk run: when the plan's Filter is 1,
// the objects (the 2-D spots with b2d, else the colonies) that pass the
// preference filters of prefs end up selected, the others not; any other
// Filter value leaves them as they are. Null arguments do nothing.
void Filt_Tesk(ZO_INFO* info, TESK_PLAN* plan, FILT_PREFS* prefs, int b2d);
