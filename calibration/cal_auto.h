// cal_auto.h - the calibration sets of the calibrating scanner and its
// automatic step-wedge calibration.
#pragma once

// InitCalandEquData: loads the scanner calibration sets; 1 when automatic
// calibration is available, else 0.
int InitCalandEquData();
// SetAutoCalibrate: switches automatic calibration on (1) or off (0).
void SetAutoCalibrate(int on);
