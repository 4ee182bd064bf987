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
// ui_tools_track_mouse: a primary press at point (image pixels) while a
// tool mode is on. With the palette open the press goes to the annotation
// editor; otherwise the drag that follows is the tool's line or box, and
// its window opens on the native file info->img_path (Crop tells the box
// to the callback and stays on). A drag shorter than 5 pixels ends the
// tool without a window; a secondary press is ignored.
void ui_tools_track_mouse(IH_IMAGE* img, ZO_INFO* info, ND_WIDGET area, ND_WIDGET readout,
                          int shift, ND_POINT* point);
// ui_tools_pixel_readout: clamps point into the image (1 to size - 2) and
// shows the zoom, the position and the pixel value in readout.
void ui_tools_pixel_readout(ND_PIXMAP displayed, IH_IMAGE* img, ND_WIDGET readout, ND_POINT* point);
// ui_tools_deactivate: closes the tools window and clears every tool mode.
void ui_tools_deactivate();
// ui_tools_reset: clears every tool mode and forgets the box, leaving the
// windows as they are.
void ui_tools_reset();

// UI_TOOLS_BOX_FN: told the box of each finished Crop drag (image pixels),
// and (-1, -1), (-1, -1) when the tools window closes.
typedef void (*UI_TOOLS_BOX_FN)(ND_POINT* p1, ND_POINT* p2);

// ui_tools_activate: starts tool mode (0 Slice, 1 Surface Plot, 2
// Histogram, 3 Print Image, 4 Illustrator, 5 Crop) on the image-area widget
// view of owner; callback is told each Crop box; folder is offered for
// print files, or null.
void ui_tools_activate(ND_WIDGET owner, ND_WIDGET view, int mode, UI_TOOLS_BOX_FN callback,
                       IH_IMAGE* image, const char* folder);
// ui_tools_HMhist_activate: opens the histology histogram.
void ui_tools_HMhist_activate(ND_WIDGET owner, ND_WIDGET view, int mode, const char* folder);

// The tools window's callbacks: the window (Escape closes it; on its close
// the callback is told the reset box once and forgotten), child 3 (Cancel:
// the callback is told the reset box, the tools close) and child 4 (Done:
// the tools close without telling the callback).
int S_ui_tools_winNfy(ND_WIDGET window, int message);
int S_ui_tools_PBut3Nfy(ND_WIDGET button, int message);
int S_ui_tools_PBut4Nfy(ND_WIDGET button, int message);
