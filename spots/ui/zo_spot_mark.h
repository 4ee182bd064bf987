// zo_spot_mark.h - one 2-D spot shaped by hand: its axes marked by four
// clicks (state 13), its outline marked point by point (state 12), or the
// outline of a quantified template spot copied to clicked positions (state
// 14). The spot is then measured again: inside the marked or copied
// outline, or with the axes' lengths as its width and height; on success
// it carries the state of bounds shaped by the user (bits 0, 1 and 3),
// on failure its failure bit and its earlier bounds.
//
// The Mark Axes, Mark Bounds and Copy Bounds panels call these in every
// analysis mode but the 1-D one: the starts from the commands, the cancels
// on a close by the user, the copy on the Copy Bounds panel's OK. The 2-D
// mouse handlers (zo_spot_mouse.h) pass the moves, presses and double
// clicks of the three states here. The work lives in the record under the
// names the 2-D painter reads: mark_spot with mark_points and
// num_mark_points; axes_spot with axes_points (the count in
// num_mark_points); the template in copy_band with its moving outline in
// copy_bounds_2d, its centre in copy_prev_x/_y, the pointer in
// drag_x/_y, the positions in copy_anchors with copy_index and the limits
// copy_min_x .. copy_max_y that keep the outline in the image.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// The starts, each for the first selected spot in the order of the bins'
// walk (for Copy Bounds the selected spot is the template, which must be
// quantified: else an alert, text 87); with no spot selected nothing
// starts and no panel opens. The panels are owned by main_window.
void zo_spot_mark_axes(ND_WIDGET main_window, ZO_INFO* info);
void zo_spot_mark_bounds(ND_WIDGET main_window, ZO_INFO* info);
void zo_spot_copy_bounds(ND_WIDGET main_window, ZO_INFO* info);

// The cancels: nothing marked, no spot in hand, the image repainted.
void zo_spot_mark_axes_cancel();
void zo_spot_mark_bounds_cancel();
void zo_spot_copy_bounds_cancel();

// zo_spot_mark_bounds_done: the marked points (thinned to 36) become the
// outline of mark_spot, inside which it is measured. 0; -1 with an alert
// when there are fewer than 3 points (text 83) or they do not lie around
// the spot (text 85), and -1 when the measuring failed. Either way no spot
// is marked any more.
int zo_spot_mark_bounds_done();
// zo_spot_mark_axes_done: the four axis points set the width and height of
// axes_spot, the spots' backgrounds are set again and the spot measured.
// 0; -1 with an alert (texts 79 to 82) when the points do not lie around
// the spot, an axis is upright or level, or the axes do not cross within
// both; -1 when the measuring failed (the spot's earlier size kept).
int zo_spot_mark_axes_done();
// zo_spot_copy_bounds_done: the template's outline at every recorded
// position: the spot within 10 pixels takes it when the outline lies
// around it, else a new spot is made there (or the one sitting exactly
// there is used); each is measured inside the outline. State 0.
void zo_spot_copy_bounds_done();

// The handlers of states 12, 13 and 14, at the record's event point.
void zo_spot_mark_mousemove(ND_WIDGET area, ZO_INFO* info);
void zo_spot_mark_mouseclick(ND_WIDGET area, ZO_INFO* info, int shift);
void zo_spot_mark_doubleclick(ND_WIDGET area, ZO_INFO* info, int shift);
