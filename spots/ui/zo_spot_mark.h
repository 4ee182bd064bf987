// zo_spot_mark.h - one 2-D spot shaped by hand: its axes marked by four
// clicks, its outline marked point by point, or the outline of a template
// spot copied to clicked positions. The Mark Axes, Mark Bounds and Copy
// Bounds panels call these in every analysis mode but the 1-D one: the
// cancels on a close by the user, the copy on the Copy Bounds panel's OK.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// The starts: the Mark Axes, Mark Bounds or Copy Bounds panel for the one
// selected spot (for Copy Bounds, the selected spot is the template).
void zo_spot_mark_axes(ND_WIDGET main_window, ZO_INFO* info);
void zo_spot_mark_bounds(ND_WIDGET main_window, ZO_INFO* info);
void zo_spot_copy_bounds(ND_WIDGET main_window, ZO_INFO* info);

// The cancels: nothing marked, no spot in hand, the image repainted.
void zo_spot_mark_axes_cancel();
void zo_spot_mark_bounds_cancel();
void zo_spot_copy_bounds_cancel();
// zo_spot_copy_bounds_done: the template's outline at every recorded
// position; state 0.
void zo_spot_copy_bounds_done();
