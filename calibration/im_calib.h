// im_calib.h - the work behind a calibration from regions of the image:
// the list of step boxes the user draws with their values, the standard set
// files that may give those values, the layout of an automatic row of
// boxes, the mean digital value inside a box of the native image file, and
// the turning of the regions into the image's intensity lookup.
//
// The "im_calib" panel and its mouse handlers (calibration/ui/im_calib.h)
// keep one CAL_REGIONS and call these; nothing here knows a window or the
// information record.
//
// A standard set file (".std") is a text file with the value of one step
// per line, in the order in which the boxes are made: the number at the
// start of the line in ordinary floating-point notation, the rest of the
// line ignored; a line that starts with no number gives 0. Its line count
// is the number of steps of an automatic row.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

struct ND_FILE;
struct IMGINTINFO;

enum {
    CAL_MAX_REGIONS = 50, // boxes of one calibration
    CAL_MIN_DRAG = 4,     // shortest drag, corner to corner (pixels), that makes a box
    CAL_MIN_STEPS = 2,    // lines of a standard set file an automatic row needs, at least
    CAL_LINE_SIZE = 256,  // a standard set line as it is kept, bytes with the terminator
};

// CAL_REGION_BOX: a step box in image pixels: the top-left corner and the size
// (width and height never negative). It covers columns x .. x + w - 1 and
// rows y .. y + h - 1.
struct CAL_REGION_BOX {
    int32_t x, y;
    int32_t w, h;
};

// CAL_REGIONS: the regions made so far and the points of the drag that
// makes the next one. A point of (-1, -1) is none.
struct CAL_REGIONS {
    int16_t count;                         // regions made, 0..CAL_MAX_REGIONS
    CAL_REGION_BOX boxes[CAL_MAX_REGIONS]; // region i's box
    double values[CAL_MAX_REGIONS];        // region i's value: an OD or a concentration
    ND_POINT anchor;                       // where the current drag started
    ND_POINT last;                         // the last pointer point shown (moves, the drag)
    ND_POINT end;                          // where the drag ended
};

// cal_regions_reset: count 0 and the three points none.
void cal_regions_reset(CAL_REGIONS* regions);
// cal_regions_clear_points: the three points none; the regions stay.
void cal_regions_clear_points(CAL_REGIONS* regions);

// ---------------------------------------------------------------------------
// Standard set files

// cal_std_value: the number at the start of line: leading blanks and tabs,
// an optional sign, digits with at most one decimal point, an optional
// exponent, read the same whatever the numeric locale; 0 when the line
// starts with no number, or with one that is not finite as a double. Null
// gives 0.
double cal_std_value(const char* line);
// cal_std_next_line: the next line of file (open for reading text) into
// buffer (size bytes, terminated; a longer line is cut and its rest
// skipped), without its line end. 1; 0 at the end of the file or for a
// null file or buffer, with buffer as it was.
int cal_std_next_line(ND_FILE* file, char* buffer, long size);
// cal_std_line_count: rewinds file, counts its lines to the end (a last
// line without a line end counts; an empty file has none), rewinds it
// again and returns the count; 0 for a null file.
int cal_std_line_count(ND_FILE* file);

// ---------------------------------------------------------------------------
// Boxes

// cal_box_from_drag: the box a drag from a to b makes in an image of
// width x height pixels: normalised (the corner is the smaller coordinate
// of each axis, the size the difference) and cut to the image on every
// side. 1 with *out; 0 (out untouched) when the drag is shorter than
// CAL_MIN_DRAG from corner to corner (rounded distance) or the box left is
// less than 1 pixel wide or high.
int cal_box_from_drag(ND_POINT a, ND_POINT b, int32_t width, int32_t height, CAL_REGION_BOX* out);
// cal_box_fit: point moved so that a box of w x h pixels with its corner
// there lies inside an image of width x height: x at most width - w - 1,
// y at most height - h - 1, and neither below 0 (a box as large as the
// image gets the corner 0).
ND_POINT cal_box_fit(ND_POINT point, int32_t w, int32_t h, int32_t width, int32_t height);
// cal_layout_steps: the automatic row of n boxes from first towards the
// corner to: box i has first's size and its corner at
//   x0 + floor(i (X - x0) / (n - 1) + 0.5), y0 + floor(i (Y - y0) / (n - 1) + 0.5)
// ((x0, y0) first's corner, (X, Y) to), so box 0 is first and box n - 1
// sits at to. 1 with out[0 .. n-1]; 0 (out untouched) unless
// CAL_MIN_STEPS <= n <= CAL_MAX_REGIONS.
int cal_layout_steps(const CAL_REGION_BOX* first, ND_POINT to, int n, CAL_REGION_BOX* out);

// cal_box_mean: the mean digital value of box in the native image file at
// path, read at full scale: floor(sum / (w h) + 0.5), the sum taken in 64
// bits (16-bit pixels as stored, whatever the file's byte order). 1 with
// *mean; 0 when the file or that rectangle of it cannot be read, the box is
// empty, or memory runs out.
int cal_box_mean(const char* path, const CAL_REGION_BOX* box, uint32_t* mean);

// ---------------------------------------------------------------------------
// The lookup

// CAL_APPLY: what cal_regions_apply did.
enum CAL_APPLY : int {
    CAL_APPLIED = 1,          // the regions became the lookup's table
    CAL_TYPE_ONLY = 2,        // fewer than 2 regions: only the interpolation type changed
    CAL_WRONG_DIRECTION = 0,  // the digital values run against the values: lookup untouched
    CAL_UNREADABLE = -1,      // a region could not be read from the image: lookup untouched
    CAL_APPLY_NO_MEMORY = -2, // no memory for the new arrays: lookup untouched
    CAL_NO_LOOKUP = -3,       // no lookup or no regions record: nothing done
};

// cal_check_direction: makes the n digital values run with the n values,
// in place. The saturation margins are 250 and 5 of an 8-bit full scale
// of 255, the same fractions of full_scale otherwise (65535: 64250 and
// 1285). When values[1] is above values[0] the digital values must not
// fall: wherever dig[k] > dig[k+1], dig[k+1] becomes dig[k] if dig[k] is at
// least the top margin (a saturated top), else the check fails. Otherwise
// they must not rise: wherever dig[k] < dig[k+1], dig[k+1] becomes dig[k]
// if dig[k] is at most the bottom margin, else it fails. k runs from 0 up,
// so a repaired value is carried on. 1 when the values pass (repaired); 0
// when they fail (dig may then hold some repairs). Fewer than 2 values
// pass.
int cal_check_direction(const double* values, int32_t* dig, int n, uint32_t full_scale);

// cal_regions_apply: turns the regions into lookup, measured in the native
// image file at path. Fewer than 2 regions: only interp_type changes, to 1
// when interp is not 0, else 0 (CAL_TYPE_ONLY). Otherwise each box's mean
// (cal_box_mean) is its digital value, the values are checked
// (cal_check_direction, full scale 255 or 65535 by the image's depth) and, when they pass, the
// lookup gets interp_type interp, wedge_count the region count, the region values, the digital
// values and dig_val_range the largest minus the smallest mean (CAL_APPLIED);
// its old value arrays are released, and so are its step-box arrays, which
// belonged to another table (bHaveCalib 0). Every other field keeps its
// value. On CAL_WRONG_DIRECTION, CAL_UNREADABLE (*unreadable, when given,
// the region that could not be read) and CAL_APPLY_NO_MEMORY the lookup is left
// exactly as it was.
int cal_regions_apply(const CAL_REGIONS* regions, const char* path, int interp, IMGINTINFO* lookup,
                      int* unreadable);

// cal_copy_lookup: a new lookup holding a copy of every field and array of
// from (arrays only as many as its count, the box arrays only where
// present); null for a null from or when memory runs out. Freed with
// lookup_free.
IMGINTINFO* cal_copy_lookup(const IMGINTINFO* from);
// cal_image_lookup: a copy (cal_copy_lookup) of the first lookup block of
// the image-information file of the native image at path; null when the
// file is missing or cannot be read (io_read_inf tells the user of a
// damaged one) or holds no lookup. Whatever was read is released.
IMGINTINFO* cal_image_lookup(const char* path);
