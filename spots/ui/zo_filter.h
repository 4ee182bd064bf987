// zo_filter.h - the filter panel of the 2-D spots and of the colonies.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_filter_activate: opens, runs modally and closes the filter panel
// owned by window over the spots (bSpots 1) or the colonies (0) of info;
// bInTesk is 1 while a batch run goes on.
void zo_filter_activate(ND_WIDGET window, int bSpots, int bInTesk, ZO_INFO* info);

// The panel's parts, for its callbacks and tests; each does nothing while
// the panel is closed. Groups: 0 area, 1 intensity, 2 third measure,
// 3 count, 4 sort, 5 too close.

// Filt_InitPanel: measure group g (0..2) filled: data range labels, the
// starting limits (texts and thumbs) and its switch. With no data range
// both texts show the common value, the thumbs 0 and 1000.
void Filt_InitPanel(int g);
// Filt_InitCountExcludeSort: the count, too-close (colonies) and sort
// groups filled; a stored count of 0 shows 400.
void Filt_InitCountExcludeSort(int b2d);
// Filt_EnablePanel: group's switch recorded and its controls enabled or
// not; with enable_toggle its use toggle enabled and set to the switch,
// else disabled.
void Filt_EnablePanel(int enable, int group, int enable_toggle);
// Filt_SetTEdFromThumb: the minimum (or maximum) text of group from its
// slider: thumb / 1000 of the data range above the data minimum.
void Filt_SetTEdFromThumb(int set_minimum, int group);
// Filt_GetTEd: the minimum (or maximum) limit typed in group, read in the C
// locale; a text that is no number reads as the data minimum (maximum),
// which limits nothing, and the text then shows it.
double Filt_GetTEd(int get_minimum, int group);
// Filt_GetExclude: the too-close distance typed (0 when no number); *mm
// from the units option.
int Filt_GetExclude(int group, int* mm);
// Filt_ApplyFilters: the panel's filters, or with the preference toggle on
// the colony preferences; with ok the region keeps the limits and use bits
// of the filters that ran. When none ran nothing is marked.
void Filt_ApplyFilters(int ok, int b2d);
