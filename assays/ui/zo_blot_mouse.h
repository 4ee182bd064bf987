// zo_blot_mouse.h - the blot mode's mouse handling on the image area.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// The blot mode's mouse handlers: the pointer moved, a double click, a
// press; the point in image pixels is the record's event point.
void zo_blot_mousemove(ND_WIDGET area, ZO_INFO* info);
void zo_blot_doubleclick(ND_WIDGET area, ZO_INFO* info, int shift);
void zo_blot_mouseclick(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info, int shift);
