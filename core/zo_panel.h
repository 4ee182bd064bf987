// zo_panel.h - placement of panels and windows at a percentage of the
// screen, right after they are built and before they are shown.
#pragma once

#include "platform/toolkit/ndtypes.h"

// zo_panel_place: moves window so that it sits at x and y percent of the
// screen (0..100, values outside are clamped); centred 1 puts the window's
// middle at that point, 0 spreads the free space by the percentages. A
// framed window counts its frame (4 wider, 22 higher); tops stay clear of
// the top 18 pixels.
void zo_panel_place(ND_WIDGET window, int x_percent, int y_percent, int centred);
// zo_panel_place_size: sizes window to width and height percent of the
// screen and moves it like zo_panel_place (not centred). The fourth
// argument is always 0.
void zo_panel_place_size(ND_WIDGET window, int x_percent, int y_percent, int unused,
                         int width_percent, int height_percent);

// The arithmetic of the two, on a given screen size (sw, sh):
// zo_panel_position: the top-left corner for a window of size (w, h).
ND_POINT zo_panel_position(int sw, int sh, int w, int h, int has_frame, int x_percent,
                           int y_percent, int centred);
// zo_panel_sized: the top-left corner (x, y) and size (w, h).
ND_RECT zo_panel_sized(int sw, int sh, int x_percent, int y_percent, int width_percent,
                       int height_percent);
