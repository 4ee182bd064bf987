// ui_acquire.h - the acquisition windows: the TWAIN source dialog, the
// scanner and camera dialogs and the parent window of their transfers;
// with them the batch camera acquisition without a dialog
// (acquisition/cam_unattended.h).
#pragma once

#include "acquisition/cam_unattended.h"
#include "acquisition/twain_list.h"
#include "platform/toolkit/ndtypes.h"

#include <cstdint>

struct IMG_INFO;
struct IMGINTINFO;

// acquire_set_parent_window / acquire_get_parent_window: the main window,
// remembered when it is activated, that parents the TWAIN transfers of the
// scanner and camera dialogs (null before).
void acquire_set_parent_window(ND_WIDGET window);
ND_WIDGET acquire_get_parent_window();

// ui_twainsel_activate: the source dialog ("twainsel_win" of "ui_acquire")
// over window: the installed sources (the calibrating scanner's and the
// program's own left out when asked; list_test_devices changes nothing),
// the source chosen last preselected, else the first. Choosing an entry
// makes it the chosen source at once; OK also stores it as the default
// source (tik_set_source). 1 when the user confirmed a source; 0 when
// cancelled, or at once, showing nothing, when there is no source.
int ui_twainsel_activate(ND_WIDGET window, int exclude_cal_scanner, int exclude_own_devices,
                         int list_test_devices);
// ui_SelectedTWAINSource: the name of the source chosen last; before any
// choice in this run, the default source an earlier run stored when it is
// installed (tik_source_selected); "" none.
const char* ui_SelectedTWAINSource();

// ChooseNewScannerERecord: the devices.ini scanner's dialog
// ("scanner_win" of "acquire0905") over window, after checking that the
// scanner is a known model and its TWAIN source is installed (each refusal
// an alert and 0). The accepted scan is written into root + ".tvx"/".tvi".
// interp_mode is the new lookup's interpolation; strip_in_image maps the
// calibration wedge's boxes into the image; flat_fixup tells the user when
// the wedge's values were made monotonic. suggested (256 bytes) receives
// the new image's name; *calibrate the calibrate box and *auto_calibrated
// whether the accepted scan calibrated itself (1 after a cancel);
// source_name (256 bytes) the TWAIN source name. The eight settings are
// read as the dialog's first values and written with the user's last:
// brightness, resolution index (0-3), transmissive, rotate, rotation
// choice (1-3), scan width and length (cm), colour choice (0 grey, 1 red,
// 2 green, 3 blue). 1 when an accepted scan was written; 0 when there was
// none, the dialog was cancelled or the image could not be written (the
// name and settings are still copied out after an OK).
int ChooseNewScannerERecord(ND_WIDGET window, const char* root, char* suggested, int interp_mode,
                            int strip_in_image, int flat_fixup, int* calibrate,
                            int* auto_calibrated, char* source_name, int32_t* brightness,
                            int32_t* dpi_index, int32_t* transmissive, int32_t* rotate,
                            int32_t* rotation_code, int32_t* scan_width, int32_t* scan_length,
                            int32_t* colour);
// zo_scanner_activate: the scanner dialog itself, for the equipment record
// ChooseNewScannerERecord made current; the arguments as there. It offers
// only the light paths the scanner has, and OK only with a scan to keep
// under a usable name. The new image's name (a static text) when the user
// accepted; null when cancelled or when a scan could not be accepted. An
// accepted scan is written into root + ".tvx"/".tvi"; *written tells
// whether it was (null skipped).
const char* zo_scanner_activate(ND_WIDGET window, int* calibrate, int* auto_calibrated,
                                const char* root, int interp_mode, int32_t* brightness,
                                int32_t* dpi_index, int32_t* transmissive, int32_t* rotate,
                                int32_t* rotation_code, int32_t* scan_width, int32_t* scan_length,
                                int32_t* colour, int* written = nullptr);
// iDPI_from_Radio: the dpi of resolution choice index: indexes 0, 1 and 3
// that entry of the scanner's four resolutions, any other index entry 2.
int iDPI_from_Radio(int index);

// SCAN_PBut3Nfy: the scanner dialog's Scan button: on a press (150), unless
// a scan runs, one scan with the dialog's settings (scanner_scan) and the
// preview repainted; other messages go to the button's default handler.
int SCAN_PBut3Nfy(ND_WIDGET button, int message);

// ChooseNewCameraERecord: the devices.ini camera's dialog ("sensys_win" of
// "acquire0905") over window, after checking that the camera has an
// equipment record and its TWAIN source is installed (each refusal an
// alert and 0). The accepted image is written into root + ".tvx"/".tvi".
// suggested (256 bytes) receives the new image's name; folder (256 bytes)
// is the images folder, which the dialog may change; interp_mode is the
// new lookup's interpolation; default_res is not read (the dialog shows
// the resolution the image gets, once an image is acquired);
// *accepted becomes 1 on OK; exposure (ms) and colour (1 red, 2 green, 3
// blue, 4 all channels weighted) are read and written; *equalise and
// *calibrate receive the two boxes; source_name (256 bytes) the TWAIN
// source name. 1 when an accepted image was written; 0 otherwise (the
// name and settings are still copied out after an OK).
int ChooseNewCameraERecord(ND_WIDGET window, const char* root, char* suggested, char* folder,
                           int interp_mode, int default_res, int32_t* accepted, int32_t* exposure,
                           int32_t* colour, int* equalise, int* calibrate, char* source_name);
// zo_camera_activate: the camera dialog itself, for the equipment record
// ChooseNewCameraERecord made current; the arguments as there. The new
// image's name (a static text) when the user accepted, with or without an
// image; null when cancelled or when the image could not be accepted.
// *written as for zo_scanner_activate.
const char* zo_camera_activate(ND_WIDGET window, char* folder, const char* root, int interp_mode,
                               int default_res, int32_t* accepted, int32_t* exposure,
                               int32_t* colour, int* equalise, int* calibrate,
                               int* written = nullptr);
// acquire_cam_checkname: checks the open camera dialog's image name (blanks
// at both ends ignored): 1 when it is usable, showing the already-exists
// label when the folder holds its .tvx; 0 for an empty name or one with
// any of # , . / : ? \ ~ @ (with "INVALID CHARACTER IN NAME !!"), OK then
// disabled.
int acquire_cam_checkname(const char* name);
