// cal_auto.h - the calibration sets of the calibrating scanner and its
// automatic step-wedge calibration.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct IH_IMAGE;

// cal_auto_Annotate: draws the step-wedge annotation when it is switched on.
void cal_auto_Annotate(ND_WIDGET area, IH_IMAGE* image);
