// ui_edge.h - the border dialog (window "ui_edge_win" of module "ui_edge"):
// asks for the width of a border as a percentage of the image's width or
// height, and for the edges that get it.
#pragma once

#include "platform/toolkit/ndtypes.h"

// ui_edge_activate: runs the dialog modally above owner (null: none) for an
// image of width x height pixels. 1 when confirmed, with *border =
// floor(p x size / 100 + 0.5) pixels (p the percentage, size the width or
// the height as chosen) and *edge1..*edge4 the states (1 on, 0 off) of the
// four edge buttons; OK is refused while all four are off. 0 when
// cancelled. The percentage (10 at first) is kept for the next run.
int ui_edge_activate(ND_WIDGET owner, int width, int height, int* border, int* edge1, int* edge2,
                     int* edge3, int* edge4);
