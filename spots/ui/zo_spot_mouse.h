// zo_spot_mouse.h - the 2-D mode's mouse handling on the image area, by
// interaction state: selecting spots or standard markers (0), drawing the
// spot-finding region (1, by a drag), adding spots (10), assigning
// standards (11), editing (17 and 22: the first button adds, any other
// deletes the spot within 2 pixels); the marking and copying states 12, 13
// and 14 go to zo_spot_mark.h. The point, in image pixels, is the record's
// event point.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_spot_mousemove: states 12, 13 and 14 (zo_spot_mark_mousemove).
void zo_spot_mousemove(ND_WIDGET area, ZO_INFO* info);
// zo_spot_doubleclick: state 15 with Shift: back to drawing the region
// (state 1, the region panel at its first step, Find disabled); states 12
// and 13: zo_spot_mark_doubleclick.
void zo_spot_doubleclick(ZO_INFO* info, int shift);
// zo_spot_mouseclick: a press; readout shows the pointer while the region
// is dragged.
void zo_spot_mouseclick(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info, int shift);

// The least width and height of a spot-finding region, pixels.
constexpr int ZO_SPOT_REGION_MIN = 9;
// A spot deleted by a press of another button lies at most this far, pixels.
constexpr int ZO_SPOT_DELETE_REACH = 2;
// A standard marker selected by a press lies nearer than this, pixels.
constexpr double ZO_SPOT_MARKER_REACH = 10.0;
