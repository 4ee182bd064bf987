// im_calib.h - optical-density calibration from regions of the image.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_calib_annotate: draws the boxes of the calibration being set up.
void zo_calib_annotate(ND_WIDGET area, ZO_INFO* info);
