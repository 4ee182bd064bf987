// zo_spot_mouse.h - the 2-D mode's mouse handling on the image area.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// The 2-D mode's mouse handlers: the pointer moved, a double click, a
// press; the point in image pixels is the record's event point.
void zo_spot_mousemove(ND_WIDGET area, ZO_INFO* info);
void zo_spot_doubleclick(ZO_INFO* info, int shift);
void zo_spot_mouseclick(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info, int shift);
