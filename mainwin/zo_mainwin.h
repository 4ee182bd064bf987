// zo_mainwin.h - the main window: its children, its callbacks and the
// accessors of its shared widgets.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

// s_bRepaintAll: 1 only while a repaint of the image area (its own paint
// handling, or the display layer's bitmap painting) calls zo_redraw_img,
// which then draws every overlay of the mode instead of state feedback.
extern int32_t s_bRepaintAll;
// s_bZoomAnchor and s_ptZoomAnchor: set by zo_apply_zoom (the anchor point
// in zoomed content coordinates), consumed and cleared by the next paint.
extern int32_t s_bZoomAnchor;
extern ND_POINT s_ptZoomAnchor;

// Accessors of the shared widgets (null before the main window exists).
ND_WIDGET zo_get_main_window();
ND_WIDGET zo_get_image_area();  // child 2: images and overlays are drawn here
ND_WIDGET zo_get_status_line(); // child 3: the target of status messages
ND_WIDGET zo_get_text_area();   // child 9: the colony or embryo count
