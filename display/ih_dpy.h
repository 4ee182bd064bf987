// ih_dpy.h - the pixmap display route, used when no display bitmap exists:
// the visible part of the image is resampled at the zoom and drawn.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct IH_IMAGE;

// ih_dpy_paint: paints the visible part of img into view; anchor (-1, -1)
// when no zoom anchor is to be kept.
void ih_dpy_paint(ND_WIDGET view, IH_IMAGE* img, int32_t anchor_x, int32_t anchor_y);
