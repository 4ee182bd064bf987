// p11_dev.h - the device configuration of devices.ini: the one camera and
// the one calibrating scanner an installation may have, read once at
// start-up, checked, and asked about later by the menus and the
// acquisition dialogs. Also the two text trimmers the configuration
// readers share.
#pragma once

// Device kinds (the bCamera argument of the getters).
enum { P11_SCANNER = 0, P11_CAMERA = 1 };

// p11ReadDevicesIni result codes of p11GetDeviceFromIni.
enum P11_DEV_ERROR {
    P11_OK = 0,
    P11_BAD_AUTOCALIBRATE = 1, // AutoCalibrate neither "yes" (any case) nor "no"
    P11_NO_NAME = 2,           // no Name
    P11_NO_DATASOURCE = 5,     // no DataSource
    P11_BAD_HIDEGUI = 6,       // TwainHideGUI neither "yes" nor "no" (any case)
    P11_BAD_CALSTRIP = 7,      // CalStripArea missing or bad
    P11_BAD_IMAGEAREA = 8,     // ImageArea missing or bad
};

// DEV_INFO: the record of one configured device.
struct DEV_INFO {
    int is_test;           // 1: a TestImage stands in for the device
    int hide_gui;          // from TwainHideGUI, default 1
    int auto_calibrate;    // from AutoCalibrate; 0 when a rectangle was refused
    char access[21];       // the upper-cased Camera or Scanner value
    char short_name[21];   // Name
    char model[256];       // cleared; nothing fills or reads it
    char data_source[260]; // DataSource
    char test_image[260];  // TestImage, or AutoCalTestImage when that exists
    char show_gui[256];    // ShowGUIParams, each "|" a line break
    int cal_strip[4];      // first column, first row, last column, last row (cm)
    int image_area[4];     // the same order
};

// p11ReadDevicesIni: reads devices.ini (through kx_get_deventry): the
// camera, then the scanner. *auto_calibrate becomes the scanner's
// auto-calibrate flag and *camera_is_color the camera model's colour flag
// (both start at 0). A device whose name is not a built-in model is left
// unconfigured without error. 0 OK; 1 on a configuration error (traced),
// with the counts as far as reading got (a refused camera leaves both 0).
int p11ReadDevicesIni(int* auto_calibrate, int* camera_is_color);
// p11GetDeviceFromIni: fills the camera (bCamera non-zero) or scanner
// record of access, reading its keys "ACCESS_key" (access must be the name
// the last Camera or Scanner read of the ini layer gave). P11_OK or a
// P11_DEV_ERROR code; on P11_OK the model is registered (LoadTvxCamera,
// LoadTvxScanner).
int p11GetDeviceFromIni(const char* access, int bCamera);
// p11CountDevices: the number of comma-separated names in text, each
// trimmed (an empty text counts 0). text is changed.
int p11CountDevices(char* text);

// p11DevInfoGetCount: 1 when a device of kind is configured, else 0.
int p11DevInfoGetCount(int kind);
// p11DevInfoGetShortName: the configured device's short name into out
// (size bytes, terminated); "" when there is none. Returns out.
char* p11DevInfoGetShortName(int kind, char* out, long size);
// p11DevInfoGetAccessName, p11DevInfoGetTwainDS: the access name or data
// source into out (size bytes; emptied first, filled only when a device
// is configured). The count.
int p11DevInfoGetAccessName(int kind, char* out, long size);
int p11DevInfoGetTwainDS(int kind, char* out, long size);
// p11DevInfoGetAutoCalTestImage: the test image path into out, only for a
// configured test device (else ""). The count.
int p11DevInfoGetAutoCalTestImage(int kind, char* out, long size);
// p11DevInfoGetIsTest, p11DevInfoGetAutoCalibrate: the record's flag when
// exactly one device is configured, else 1 (with no device configured the
// answer is "test"). The count.
int p11DevInfoGetIsTest(int kind, int* out);
int p11DevInfoGetAutoCalibrate(int kind, int* out);
// p11DevInfoGetDims: with exactly one device configured, out becomes -1 x
// 4 and then, when the device calibrates itself, its calibration strip
// (which 0) or image area (which 1); otherwise out is left as it was. The
// count.
int p11DevInfoGetDims(int kind, int which, int out[4]);
// ZO11TestScanner, ZO11TestCamera: p11DevInfoGetIsTest's answer.
int ZO11TestScanner();
int ZO11TestCamera();

// p11TrimWhiteSpace: removes leading and trailing white space (blank, tab,
// line ends) of text in place. Null accepted.
void p11TrimWhiteSpace(char* text);
// p11TrimQuotes: removes every leading and every trailing double quote of
// text in place. Returns the length of the result (0 for null).
long p11TrimQuotes(char* text);
