// scanner_scan.h - one scan of the calibrating scanner, as the scanner
// dialog's Scan button asks for it: the scanner set up through TWAIN from
// the dialog's settings (or its devices.ini test image read instead), one
// image acquired, its colour channel kept, and, while the program
// calibrates itself, the calibration strip cut out of the scan, measured
// against the transmissive calibration set and the scan cut down to the
// image area; last the 8-bit display copy for the preview. The dialog only
// reads its widgets into a SCANNER_SCAN, calls scanner_scan and repaints.
//
// Rectangles of devices.ini are in centimetres on the scanner bed: first
// column, first row, last column, last row. At the scan's resolution a
// value v becomes trunc((v + shift) / 2.54 x dpi + 0.5) pixels, the shift
// (the scanner's reflective shift, cm) added to the rows of a reflective
// scan only; last rows and columns are exclusive.
//
// Every refusal and failure is an alert of its own (kind 1); the copies
// "acquire.bmp", "grayscale.bmp", "cal_strip.bmp", "clipped.bmp" and
// "display.bmp" and the strip's native image pair "~autocalwedge0" are left
// in the writeable folder, overwritten by every scan. GUI thread only (the
// TWAIN wrapper and the calibration keep module state).
#pragma once

#include "acquisition/acq_dib.h"
#include "acquisition/tvx_models.h"
#include "platform/toolkit/ndtypes.h"

// SCANNER_SCAN: one scan's settings and what it reports back.
struct SCANNER_SCAN {
    const SCAN_EREC* rec; // the scanner: names, data source, limits, transfer kind
    int actual;           // 1 the scanner through TWAIN; 0 its test image
    int transmissive;     // 1 transmissive light path, 0 reflective
    int colour;           // 0 grey; 1 red, 2 green, 3 blue: the channel kept of a colour scan
    int brightness;       // asked for; clamped to the record's range
    int dpi;              // dots per inch
    int rotation;         // degrees the image will be turned by: 0, 90, 180, 270
    int strip_in_image;   // the caller's flag: the wedge boxes are mapped into the image
    int flat_fixup;       // the caller's flag: tell the user when values were made monotonic
    int strip_cm[4];      // the calibration strip on the bed (cm), all 0 when none
    int area_cm[4];       // the image area on the bed (cm), all 0 when none
    ND_WIDGET parent;     // the window kept repainting while the scanner works
    int auto_calibrate;   // in: the program calibrates its scans; a reflective scan clears it
    int auto_calibrated;  // out: this scan's strip calibrated it
};

// SCANNER_SCAN_RESULT: what scanner_scan did.
enum SCANNER_SCAN_RESULT {
    SCAN_DONE = 0,       // a new acquired bitmap and display copy
    SCAN_NO_CAL_SET = 1, // the transmissive calibration set could not be loaded: nothing tried
    SCAN_NOT_OPENED = 2, // the scanner did not open: the bitmaps are as they were
    SCAN_NO_IMAGE = 3,   // the scanner could not be set, or gave no image: as they were
    SCAN_NO_DISPLAY = 4, // acquired, but no display copy could be made
};

// SCAN_RECT: a pixel rectangle, rows first_row..last_row - 1 and columns
// first_col..last_col - 1.
struct SCAN_RECT {
    int first_row, first_col, last_row, last_col;
};

// ODStripCoords / ImageAreaCoords: the calibration strip's and the image
// area's rectangles of job in pixels at dpi, shift added to the rows.
SCAN_RECT ODStripCoords(const SCANNER_SCAN* job, int dpi, double shift);
SCAN_RECT ImageAreaCoords(const SCANNER_SCAN* job, int dpi, double shift);

// scanner_scan: one scan into dibs (the previous acquired bitmap and
// display copy are replaced only by a new scan's). The source is opened,
// set up and closed again (hide-UI on meanwhile): light path, pixel type
// (RGB chunky for a colour channel, else grey), bit depth (8 when the
// record's depth is below 9, else 16), flavour, units, the scan area of
// the scanner's physical size, brightness and resolution; a setting the
// scanner does not take, or a bitmap of another resolution than asked,
// drops the image with "Cannot properly set %s scanner." and a second
// line naming the first setting not taken, its scanner option and value
// (or the resolution the scan came at); a failed transfer adds the
// wrapper's reason as the second line instead. A reflective scan
// clears job->auto_calibrate; a transmissive one with it set loads the
// transmissive calibration set first and calibrates from the strip.
int scanner_scan(SCANNER_SCAN* job, ACQ_DIBS* dibs);
