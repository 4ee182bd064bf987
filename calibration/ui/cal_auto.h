// cal_auto.h - the calibrating scanner's calibration sets and automatic
// step-wedge calibration as the windows use them (calibration/cal_scan.h),
// and the wedge annotation drawn over the calibrated image.
#pragma once

#include "calibration/cal_scan.h"
#include "platform/toolkit/ndtypes.h"

struct IH_IMAGE;

// cal_auto_Annotate: while the annotation is switched on, draws over the
// image the mid-line through the wedge row, a tick at each end of the
// wedge and the outline of every step box of the last bound search, in
// red; nothing when it is off or the widget or image is null.
void cal_auto_Annotate(ND_WIDGET area, IH_IMAGE* image);
