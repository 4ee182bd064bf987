// im_calib.h - optical-density calibration from regions of the image: the
// mouse handling while the calibration regions are drawn, and their boxes.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// calibrate_mousemove / calibrate_mouseclick: the pointer moved to, or a
// button was pressed at, point (image pixels) while calibration regions are
// drawn; double_click is 1 when the press ends a double click.
void calibrate_mousemove(ND_WIDGET area, ND_POINT* point, ZO_INFO* info);
void calibrate_mouseclick(ND_PIXMAP displayed, ND_WIDGET area, ND_WIDGET readout, ND_POINT* point,
                          ZO_INFO* info, int double_click, int shift);
// zo_calib_annotate: draws the boxes of the calibration being set up.
void zo_calib_annotate(ND_WIDGET area, ZO_INFO* info);
