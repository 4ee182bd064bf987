// p11_dev.h - the device configuration of devices.ini: the camera and the
// calibrating scanner of the installation.
#pragma once

// p11ReadDevicesIni: reads devices.ini; *auto_calibrate becomes 1 when the
// scanner asks for automatic calibration and *camera_is_color 1 when the
// camera delivers colour (both start at 0). 0 OK, 1 configuration error.
int p11ReadDevicesIni(int* auto_calibrate, int* camera_is_color);
