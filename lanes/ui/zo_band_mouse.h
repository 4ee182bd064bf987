// zo_band_mouse.h - the 1-D mode's mouse handling on the image area.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// The 1-D mode's mouse handlers: the pointer moved, a double click, a
// press; the point in image pixels is the record's event point.
void zo_band_mousemove(ND_WIDGET area, ZO_INFO* info);
void zo_band_doubleclick(ND_WIDGET area, ZO_INFO* info, int shift);
void zo_band_mouseclick(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info, int shift);
