// cal_auto.h - the calibration sets of the calibrating scanner and its
// automatic step-wedge calibration.
#pragma once

#include "platform/toolkit/ndtypes.h"

// InitCalandEquData: loads the scanner calibration sets; 1 when automatic
// calibration is available, else 0.
int InitCalandEquData();
// SetAutoCalibrate: switches automatic calibration on (1) or off (0).
void SetAutoCalibrate(int on);

struct IH_IMAGE;

// cal_auto_Annotate: draws the step-wedge annotation when it is switched on.
void cal_auto_Annotate(ND_WIDGET area, IH_IMAGE* image);
// cal_auto_clearAnnotate: switches the step-wedge annotation off (a new
// image is being brought in).
void cal_auto_clearAnnotate();
