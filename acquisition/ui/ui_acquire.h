// ui_acquire.h - the acquisition windows: the TWAIN source dialog, the
// scanner and camera dialogs and the parent window of their transfers.
#pragma once

#include "acquisition/twain_list.h"
#include "platform/toolkit/ndtypes.h"

#include <cstdint>

struct IMG_INFO;
struct IMGINTINFO;

// acquire_set_parent_window: the parent window of the acquisition
// dialogs' TWAIN transfers.
void acquire_set_parent_window(ND_WIDGET window);

// ui_twainsel_activate: the source dialog ("twainsel_win" of "ui_acquire")
// over window: the installed sources (the calibrating scanner's and the
// program's own left out when asked; list_test_devices changes nothing),
// the source chosen last preselected, else the first. Choosing an entry
// makes it the chosen source at once; OK also stores it as the default
// source (tik_set_source). 1 when the user confirmed a source; 0 when
// cancelled, or at once, showing nothing, when there is no source.
int ui_twainsel_activate(ND_WIDGET window, int exclude_cal_scanner, int exclude_own_devices,
                         int list_test_devices);
// ui_SelectedTWAINSource: the name of the source chosen last ("" none).
const char* ui_SelectedTWAINSource();
// ChooseNewScannerERecord: the calibrating scanner's dialog over window;
// scans into root + ".tvx"/".tvi". suggested (256 bytes) receives a name
// for the new image; *calibrate and *auto_calibrated tell whether the scan
// asked for and got its automatic calibration; text (256 bytes) is
// scratch. The eight settings are read and written: brightness, dpi,
// transmissive, rotate, rotation code, scan width, scan length, colour.
// Non-zero when an image was scanned; 0 when the dialog was cancelled.
int ChooseNewScannerERecord(ND_WIDGET window, const char* root, char* suggested, int unused_a,
                            int unused_b, int unused_c, int* calibrate, int* auto_calibrated,
                            char* text, int32_t* brightness, int32_t* dpi, int32_t* transmissive,
                            int32_t* rotate, int32_t* rotation_code, int32_t* scan_width,
                            int32_t* scan_length, int32_t* colour);
// ChooseNewCameraERecord: the camera's dialog over window; takes an image
// into root + ".tvx"/".tvi". suggested (256 bytes) receives a name for it;
// folder (256 bytes) is the images folder, which the dialog may change;
// dialog_word is the camera dialog's own word, kept by the caller; the
// exposure, colour, equalise and calibrate settings are read and written;
// text (256 bytes) is scratch. 1 when an image was taken.
int ChooseNewCameraERecord(ND_WIDGET window, const char* root, char* suggested, char* folder,
                           int interp_mode, int default_res, int32_t* dialog_word,
                           int32_t* exposure, int32_t* colour, int* equalise, int* calibrate,
                           char* text);
// ui_acquire_cameraNG: takes an image from the camera without a dialog
// (exposure in milliseconds) into root + ".tvx"/".tvi", filling header and
// lookup (records of the caller's). 1 when an image was delivered.
int ui_acquire_cameraNG(IMG_INFO* header, IMGINTINFO* lookup, int exposure, const char* root);
