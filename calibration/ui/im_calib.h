// im_calib.h - optical-density calibration from regions of the image: the
// "im_calib" panel, the mouse handling while its step boxes are drawn, the
// boxes' painting and the turning of the boxes into the image's lookup.
//
// The Calibrate command opens the panel, which enters state 16 (CAL); the
// user drags a box over a region of known value (an OD or a concentration)
// and gives its value, typed into the value prompt ("cal_val") or taken
// line by line from a standard set file (".std"). With the automatic-steps
// toggle, the first box and one more click lay out the whole row, one box
// per line of the file. OK measures the mean digital value in every box
// and makes the pairs the image's lookup; or it takes over the lookup of
// another image. While the panel is open the image area sends every press
// in state 16 to calibrate_mouseclick and every pointer move to
// calibrate_mousemove; the overlay painters call zo_calib_annotate.
//
// One region list for the program (the work is in calibration/im_calib.h).
// GUI thread only.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;
struct CAL_REGIONS;
struct LANE;
struct LN_STRIP;
struct IMG_INFO;

// Children of "im_calib_win" by index.
enum IM_CALIB_CHILD {
    IM_CALIB_CANCEL = 2, // Cancel
    IM_CALIB_OK = 3,     // OK
    IM_CALIB_INTERP = 4, // option menu: 0 transmittance (OD), 1 linear
    IM_CALIB_STDSET = 5, // toggle: values from a standard set file
    IM_CALIB_AUTO = 6,   // toggle: automatic steps (with a standard set file)
    IM_CALIB_IMAGE = 7,  // toggle: the lookup of an existing image
};

// im_calibrate_activate: opens the panel owned by parent (closing an
// instance still open): the option menu shows the current lookup's
// interp_type (unless -1); the record's first standard set path, when set,
// is opened (text 155 ": " and its name on the toggle; text 156 in an
// error alert when it cannot be opened); the automatic-steps toggle off,
// enabled only with a file; then state 16 (CAL), an empty region list, and
// the panel placed at (95 %, 50 %) and shown.
void im_calibrate_activate(ND_WIDGET parent);
// im_calibrate_deactivate: closes the panel when it is open; used by
// zo_close_all_panels. The state and the region list stay; its standard
// set file and a lookup taken from another image go with it.
void im_calibrate_deactivate();
// im_calibrate_cancel: back to state 0, an empty region list and a
// repaint of the image.
void im_calibrate_cancel();
// im_calibrate_reset: an empty region list.
void im_calibrate_reset();

// calibrate_mousemove / calibrate_mouseclick: the pointer moved to, or a
// button was pressed at, point (image pixels) in state 16; double_click is
// 1 when the press ends a double click, shift when Shift is held.
// calibrate_mousemove moves *point so that a box of the first box's size
// there lies inside the image.
void calibrate_mousemove(ND_WIDGET area, ND_POINT* point, ZO_INFO* info);
void calibrate_mouseclick(ND_PIXMAP displayed, ND_WIDGET area, ND_WIDGET readout, ND_POINT* point,
                          ZO_INFO* info, int double_click, int shift);
// zo_calib_annotate: draws every region's box in red with its value
// ("%.3lf") at its top-left corner; nothing while there is none.
void zo_calib_annotate(ND_WIDGET area, ZO_INFO* info);

// im_calibrate_apply: turns the regions into the current image's lookup
// with interpolation type interp (0 transmittance, 1 linear) and marks the
// image edited. Fewer than 2 regions change only the interpolation type.
// Digital values that run against the values (past the saturation margins)
// give text 110, a region the image file cannot give text 125, and leave
// the lookup untouched. A table made here has no step boxes: those of a
// scanner calibration it replaces are released (bHaveCalib 0).
void im_calibrate_apply(int interp);

// im_calibrate_auto: 1 when the panel is open, a standard set file is open
// and the automatic-steps toggle is on.
int im_calibrate_auto();
// im_calibrate_line_count: with im_calibrate_auto 1, the standard set
// file's line count (the file left rewound); else 0.
int im_calibrate_line_count();
// im_calibrate_next_line: the next line of the open standard set file into
// buffer (size bytes, terminated); buffer unchanged without a file or at
// its end.
void im_calibrate_next_line(char* buffer, long size);

// im_calibrate_regions: the program's region list (read-only).
const CAL_REGIONS* im_calibrate_regions();
// im_calibrate_window: the open panel's window; null while it is closed.
ND_WIDGET im_calibrate_window();

// IM_CALIB_STRIP_READER: how OK reads a lane's strip to measure its bands
// again in a changed lookup (ln_rd_img's contract: 0, or -1 with no strip).
// Tests replace it to make one lane's strip unreadable; null puts ln_rd_img
// back. Returns the previous one.
using IM_CALIB_STRIP_READER = int (*)(const LANE* lane, LN_STRIP* strip, const IMG_INFO* info,
                                      const char* path, int row);
IM_CALIB_STRIP_READER im_calibrate_set_strip_reader(IM_CALIB_STRIP_READER reader);
