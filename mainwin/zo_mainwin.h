// zo_mainwin.h - the main window: its children, its callbacks and the
// accessors of its shared widgets.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

// s_bRepaintAll: 1 only while a repaint of the image area (its own paint
// handling, or the display layer's bitmap painting) calls zo_redraw_img,
// which then draws every overlay of the mode instead of state feedback.
extern int32_t s_bRepaintAll;
