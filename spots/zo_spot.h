// zo_spot.h - the 2-D spot analysis of the information record as a whole:
// its region, header, bins, standards lists and networks.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// spot_destroy: frees the 2-D part of info and sets each field to null:
// the spot header, the spot-finding region, the spot bins with their
// spots, the molecular-weight and pI standards lists, their two triangle
// networks and the two lists of an assignment in progress. Null accepted.
void spot_destroy(ZO_INFO* info);

// The 2-D mode's mouse handlers: the pointer moved, a double click, a
// press; the point in image pixels is the record's event point.
void zo_spot_mousemove(ND_WIDGET area, ZO_INFO* info);
void zo_spot_doubleclick(ZO_INFO* info, int shift);
void zo_spot_mouseclick(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info, int shift);
