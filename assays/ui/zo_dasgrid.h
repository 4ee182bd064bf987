// zo_dasgrid.h - the manual grid of strip (DAS) and marker strips: the
// mouse handling while it is placed by hand, and its painting.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// dasgrid_mousemove / dasgrid_mouseclick: the pointer moved to, or a button
// was pressed at, point (image pixels) while the manual grid is placed.
void dasgrid_mousemove(ND_WIDGET area, ND_POINT* point, ZO_INFO* info);
void dasgrid_mouseclick(ND_PIXMAP displayed, ND_WIDGET area, ND_WIDGET readout, ND_POINT* point,
                        ZO_INFO* info, int double_click, int shift);
// zo_dasgrid_setstatus: tells the manual grid that its state ended (1).
void zo_dasgrid_setstatus(int status);
// zo_dasgrid_annotate: paints the manual grid (states 23 and 24).
void zo_dasgrid_annotate(const char* reason, ND_WIDGET area, ZO_INFO* info);
