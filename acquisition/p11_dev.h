// p11_dev.h - the device configuration of devices.ini: the camera and the
// calibrating scanner of the installation.
#pragma once

// p11ReadDevicesIni: reads devices.ini; *auto_calibrate becomes 1 when the
// scanner asks for automatic calibration and *camera_is_color 1 when the
// camera delivers colour (both start at 0). 0 OK, 1 configuration error.
int p11ReadDevicesIni(int* auto_calibrate, int* camera_is_color);

// Device kinds of the device information.
enum { P11_SCANNER = 0, P11_CAMERA = 1 };
// p11DevInfoGetCount: the number of configured devices of kind (scanners 0
// or 1, cameras).
int p11DevInfoGetCount(int kind);
// p11DevInfoGetShortName: the short name of the configured device of kind
// into out (size bytes, terminated); "" when there is none. Returns out.
char* p11DevInfoGetShortName(int kind, char* out, long size);

// p11TrimWhiteSpace: removes leading and trailing white space (blank, tab,
// line ends) of text in place. Null accepted.
void p11TrimWhiteSpace(char* text);
// p11TrimQuotes: removes every leading and every trailing double quote of
// text in place. Returns the length of the result (0 for null).
long p11TrimQuotes(char* text);
