// zo_col_define.h - the clicks of the plate drawing states, for the colony
// mode's click handler.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_col_define_click: a press at point (image pixels) in state 1
// (DEFINING_REGION), 21 (ADDING_PLATES) or 20 (DEFINING_PLATE_BLOCK):
// a plain press drags a circle or places a block's row, a shifted one
// takes back the last circle or the block's spreading. Other states:
// nothing.
void zo_col_define_click(ND_WIDGET area, ND_WIDGET readout, ND_POINT* point, ZO_INFO* info,
                         int shift);

// zo_col_define_hint: after plates were defined by hand or from a layout
// file, the status line tells a colony installation's user how to count
// them (the plates to count are selected first, which nothing else says).
// Nothing without plates, outside a colony installation or in a batch run,
// whose own steps go on.
void zo_col_define_hint(ZO_INFO* info);
