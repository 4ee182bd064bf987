// cal_scan.h - the calibration sets of the calibrating scanner and its
// automatic step-wedge calibration.
//
// A calibrating scanner scans, beside the sample, a strip holding a step
// wedge of known optical densities. The installation has two sets, one for
// reflective and one for transmissive scans, read at start-up from their
// values files. A scan with automatic calibration then goes:
//   GetCalScanODSet      a working lookup sized for the set
//   cal_auto_bounds      the wedge and its step boxes found in the strip
//   cal_auto_calibrate   each step's mean digital value measured into the set
//   cal_auto_setBoxDisplay  the boxes mapped into the final (rotated) image
//   cal_auto_setCalData  the set copied into the image's lookup
// The measured values and boxes stay in the set until the next calibration.
// GUI thread only (module statics).
#pragma once

#include <cstddef>
#include <cstdint>

struct IMGINTINFO;

// CAL_MAX_STEPS: the steps a set and the box table hold.
enum { CAL_MAX_STEPS = 50 };

// Results of the bound search and of reading the wedge row.
enum {
    CAL_OK = 0,
    CAL_NO_HEADER = 2,  // the strip's native image header cannot be read
    CAL_NO_MEMORY = 5,  // no memory, or the strip cannot be read there
    CAL_NOT_FOUND = 74, // no wedge found, or one that cannot be measured
};

// CalData: one calibration set.
struct CalData {
    int32_t bValid;                    // 1 when the values file was read and passed its checks
    int32_t bAscending;                // 1 when the ODs rise from step to step
    int32_t bTransmissive;             // 0 the reflective set, 1 the transmissive set
    int32_t iNumValues;                // steps n (2..50 when valid); -1 before the file is read
    int32_t interp_type;               // handed to the lookup; 0 after an automatic calibration
    int32_t iTotalLength;              // sum of the step widths (the lookup's wedge_length)
    int32_t step_width[CAL_MAX_STEPS]; // width of each step, the values file's unit
    double step_od[CAL_MAX_STEPS];     // OD of each step
    int32_t step_dig[CAL_MAX_STEPS];   // measured mean digital value of each step
    int32_t box_x1[CAL_MAX_STEPS];     // corners, image pixels, of the box measured
    int32_t box_y1[CAL_MAX_STEPS];     //   for each step (x2, y2 one past the box)
    int32_t box_x2[CAL_MAX_STEPS];     //
    int32_t box_y2[CAL_MAX_STEPS];     //
    int32_t dig_max, dig_min;          // largest and smallest measured digital value
};

// CAL_BOX: a step box; columns x1..x2-1 and rows y1..y2-1 until it is
// mapped into a rotated image, where the corners may come in any order.
struct CAL_BOX {
    int32_t x1, y1, x2, y2;
};
struct CAL_POINT {
    int32_t x, y;
};

// CAL_AUTO_STATE: what the automatic calibration keeps between its steps.
struct CAL_AUTO_STATE {
    int32_t num_wedges;            // steps of the last bound search; 0 after a failed one
    int16_t curr_box;              // step boxes found; 0 after a failed search
    int32_t box_width;             // width of a step box, pixels
    CAL_BOX boxes[CAL_MAX_STEPS];  // the step boxes, strip or final image pixels
    CAL_POINT mid_left, mid_right; // ends of the annotation's mid-line
    CAL_POINT wedge_end[2];        // the two wedge-end marks (dark end first)
    int32_t annotate_y;            // y of the drawn mid-line
    int32_t annotate;              // 1 while the annotation is switched on
    int32_t boxes_filled;          // 1 once a calibration measured boxes into a set
};

// cal_auto_state: the automatic calibration's state, read-only (the
// annotation painter and tests read it).
const CAL_AUTO_STATE* cal_auto_state();

// cal_readValues: reads the values file at path into set: its widths and
// ODs, iNumValues, iTotalLength and bAscending. Leading blanks are
// skipped; an empty line or one beginning with '#' or ';' is a comment; a
// line beginning with a digit is a data line "step, width, OD" (as
// "%d, %d, %lf" reads it; the step number is not used); other lines are
// ignored. 1 when the file holds 2 to 50 data lines, every one of that
// form with a finite OD, whose widths sum within 32 bits and whose ODs run
// strictly up or strictly down; 0 otherwise (iNumValues -1 when the file
// cannot be opened, holds more than 50 data lines or a malformed one).
// bValid is the caller's to set.
int cal_readValues(const char* path, CalData* set);

// InitCalandEquData: the first call reads both sets (the reflective one
// from the file ini entry 60 names, the transmissive one from entry 59's,
// each only when the entry is set in the ini file) and returns 1 when both
// are valid; otherwise it shows an error alert saying which set is missing
// and returns 0, and the program goes on without automatic calibration.
// Later calls read nothing and return the auto-calibrate flag.
int InitCalandEquData();
// SetAutoCalibrate / GetAutoCalibrate: store / give the auto-calibrate flag.
void SetAutoCalibrate(int flag);
int GetAutoCalibrate();

// CurrentCalScanSet: the transmissive set when bTransmissive is not 0,
// else the reflective one.
CalData* CurrentCalScanSet(int bTransmissive);
// slg_caldata: traces the set: its total length, then each step's width,
// OD and digital value.
void slg_caldata(const CalData* set);
// WedgeStepWidth: the width of step (1-based; 99 the last step) of the
// transmissive (bWantTransmissive not 0) or reflective set; 0 for a step
// of 0 or below or beyond the set's steps.
int WedgeStepWidth(int bWantTransmissive, int step);

// GetCalScanODSet: prepares lookup as the working lookup of a bound
// search for the set: interp_type and wedge_material 1 for the reflective
// set, 0 for the transmissive; wedge_length the set's total length;
// wedge_count its n; bIsNotStouffer 0; bHaveCalib 1; both paths empty; the
// value, digital and four box arrays made for n points (contents zero),
// the old arrays released. 1; 0 with the lookup untouched when the set is
// not valid, lookup is null or memory runs out.
int GetCalScanODSet(int bWantTransmissive, IMGINTINFO* lookup);

// cal_auto_bounds: finds the wedge in the strip image path + ".tvx" (a
// strip of width x height pixels scanned at resolution dpi; the file's
// header gives its depth, bits is traced) and the box to measure in each
// of the working lookup's wedge_count steps, expecting the step widths of
// the transmissive set. CAL_OK with the boxes in the state; CAL_NO_MEMORY;
// CAL_NOT_FOUND (no boxes kept) when the lookup is null or not of the
// standard wedge kind, has fewer than 2 or more than 50 steps, the 9 rows
// averaged around the wedge row, a step edge or a box lie outside the
// strip, a box is empty, the strip cannot be read or no dark end is found.
int cal_auto_bounds(const char* path, int width, int height, int bits, int dpi, IMGINTINFO* lookup);
// cal_auto_ReadSlice: the wedge row's profile of the strip path + ".tvx":
// each of the first width columns averaged over rows row-4..row+4 (the
// high byte of 16-bit averages), *white_left 1 when the quarter left of the
// middle is lighter (lower) than the quarter right of it, then the profile
// filtered by a running median of 3 and its derivative of half-width 1
// into derivative (width ints). CAL_OK; CAL_NO_HEADER; CAL_NO_MEMORY when
// memory runs out, the width is below 4 or the rows or columns do not lie
// in the image, or it cannot be read.
int cal_auto_ReadSlice(const char* path, int* white_left, int* derivative, int row, int width,
                       int bits);
// cal_get_derivative: out[i] = line[i + w] - line[i - w] for w <= i < L - w;
// the first w and the last w entries 0.
void cal_get_derivative(int* out, const unsigned char* line, int w, int L);
// cal_find_DarkEnd: the dark end of the wedge in the derivative of a row of
// length L: with the white end on the left, looking right from L/2 + L/8,
// the first pair (i, i + 1) both at most -threshold gives i + 1; with it on
// the right, looking left from L/2 - L/8, the first pair both at least
// threshold gives i + 1; at most L/2 - L/8 pairs, never beyond the row. 1
// with *position; 0 with *position -1 when there is none.
int cal_find_DarkEnd(int white_left, int L, int threshold, const int* derivative, int* position);

// cal_auto_calibrate: appends ".tvx" to path (a buffer of size bytes) and
// measures each box of the last bound search in that image into the
// material's set: step_dig the box's mean rounded, the box, dig_max and
// dig_min, then the values made monotonic (FixupValues; with
// show_fixup_message an information alert says so when that changed
// any), interp_type 0. 1; 0 (the set untouched) when the name with ".tvx"
// does not fit size, no boxes were found for a wedge of the set's step
// count, a box does not lie in the image, or the image cannot be read.
int cal_auto_calibrate(char* path, size_t size, int bTransmissive, int show_fixup_message);
// FixupValues: makes v[0..n-1] monotonic along their trend (the rises or
// falls that clearly dominate): a value against the trend is bridged by
// the line to the next value back on it, or, when none comes, it and the
// rest take the last good value. 1 when a value changed; 0 (nothing
// changed) when there is no clear trend or n < 2.
int FixupValues(int32_t* v, int n);
// cal_auto_setBoxDisplay: maps the boxes of the last bound search into the
// final image (rotation 0, 90, 180 or 270; strip_h the strip's height,
// image_h and image_w the final image's): 0 switches the annotation on at
// strip_h / 2; 90 gives (image_h - y1, x1, image_h - y2, x2); 180 switches
// it on at image_h - strip_h / 2, mirrors the mid-line and the marks, and
// gives (image_w - x1, image_h - y1, image_w - x2, image_h - y2); 270 gives
// (y1, image_w - x1, y2, image_w - x2). Once a calibration has measured
// boxes, the mapped boxes are copied into the transmissive set. Another
// rotation changes nothing.
void cal_auto_setBoxDisplay(int rotation, int strip_h, int image_h, int image_w);
// cal_auto_setAnnotate / cal_auto_clearAnnotate: the wedge annotation on,
// its mid-line at y / off.
void cal_auto_setAnnotate(int y);
void cal_auto_clearAnnotate();

// cal_auto_setCalData: makes lookup the material's set: version 1,
// interp_type, wedge_count n, dig_val_range dig_max - dig_min,
// wedge_length, wedge_material (1 reflective, 0 transmissive), the points
// (step_dig, step_od) and boxes (ori = x1, y1; ext = x2 - x1, y2 - y1),
// bHaveEqual 0, bHaveCalib 1, bIsNotStouffer 0, both paths empty; the old
// arrays released. 1; 0 with the lookup as it was when lookup is null,
// the set has no steps or memory runs out.
int cal_auto_setCalData(IMGINTINFO* lookup, int bTransmissive);

// cal_sets_forget: back to the start of a run: both sets unread and
// empty, the flag off, no boxes, no annotation; the next
// InitCalandEquData reads again. Tests only.
void cal_sets_forget();
