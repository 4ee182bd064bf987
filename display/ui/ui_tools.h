// ui_tools.h - the tools window: the slice, surface-plot, histogram, print
// and crop tools and the annotation palette, which take over the image
// area's mouse while their mode is on.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct IH_IMAGE;
struct ZO_INFO;

// ui_tools_active: 1 while any tool mode (Slice, Surface Plot, Histogram,
// Print Image, Annotate, Crop) is on; ui_tools_printing and
// ui_tools_annotating test the Print Image and Annotate modes.
int ui_tools_active();
int ui_tools_printing();
int ui_tools_annotating();
// ui_tools_track_mouse: the tool modes' handling of a press or move at
// point (image pixels).
void ui_tools_track_mouse(IH_IMAGE* img, ZO_INFO* info, ND_WIDGET area, ND_WIDGET readout,
                          int shift, ND_POINT* point);
// ui_tools_pixel_readout: clamps point into the image (1 to size - 2) and
// shows the zoom, the position and the pixel value in readout.
void ui_tools_pixel_readout(ND_PIXMAP displayed, IH_IMAGE* img, ND_WIDGET readout, ND_POINT* point);
// ui_tools_deactivate: closes the tools window and clears every tool mode.
void ui_tools_deactivate();
