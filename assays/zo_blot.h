// zo_blot.h - the blot grid of the information record as a whole.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_blot_destroy: frees the cells of the grid, the blot standards holder
// with the list in its slot and the grid-point block, setting each field
// to null; the grid header stays. Null accepted.
void zo_blot_destroy(ZO_INFO* info);

// The blot mode's mouse handlers: the pointer moved, a double click, a
// press; the point in image pixels is the record's event point.
void zo_blot_mousemove(ND_WIDGET area, ZO_INFO* info);
void zo_blot_doubleclick(ND_WIDGET area, ZO_INFO* info, int shift);
void zo_blot_mouseclick(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info, int shift);
