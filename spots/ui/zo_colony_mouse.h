// zo_colony_mouse.h - the colony mode's mouse handling on the image area.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// The colony mode's mouse handlers: a double click and a press at point
// (image pixels). Moves need no handling.
void zo_colony_doubleclick(ZO_INFO* info, int shift);
void zo_colony_mouseclick(ND_WIDGET area, ND_WIDGET readout, ND_POINT* point, ZO_INFO* info,
                          int shift);
