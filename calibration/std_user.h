// std_user.h - the User curve: the standards and the points to evaluate are
// handed to a fitting program outside the system through a pair of text
// files in the current folder, and its answers are read back.
//
// The system writes the request STD_USER_REQUEST (replacing it whole: a
// temporary file beside it is renamed over it), and at once reads the
// answer STD_USER_ANSWER as it finds it; it neither starts nor waits for
// the outside program, which relies on the pair's names and places. Both
// are text files of lines ending in "\n"; numbers are written and read with
// '.' as the decimal point.
//
// Request of std_user_lanes, per lane (x0 the lane's first centre x, f and
// l its first and last centre y, Rf = (y - f) / (l - f), 0 when l = f):
//     "#\t%ld"                  lane_number
//     "# X     Y \tRf   MW"
//     "%5ld %5ld %.3lf %lf"     per row: x0, the row's y there (truncated), Rf, value
//     "#"
//     "!  X      Y"
//     "%5ld %5ld %lf"           per band of the lane, by increasing y: x, y, Rf
//     "!"
// Request of std_user_points (Rf = (y - a) / (b - a), 0 when b = a):
//     "# X     Y    MW\tRf"
//     per row: "%5ld %5ld %lf"  x0, the previous row's y and value (0 and
//                               -99999999.999 before the first row), then
//              "%5ld %5ld %.3lf %lf"  x0, the row's y at x0 (truncated), Rf, value
//     "#"
//     "!  X      Y"
//     "%5ld %5ld %lf"           per query: x, y (truncated), Rf of y
//     "!"
// Request of std_user_blot:
//     "# X     Y \tRf   MW"
//     "%ld \t%ld\t%lf\t%lf"     per marker of the first num_rows: ix, iy, y, value
//     "#"
//     "!"
//     "%ld\t%ld %lf"            a, b, the cell's measured value
//     "!"
// Answers: lines of "x y value" (two integers and a number, any blanks
// between them, anything after them ignored). A value that is not finite
// makes the line unreadable.
#pragma once

#include "calibration/std_list.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"
#include "platform/toolkit/ndcore.h"

// The file pair, in the current folder.
constexpr const char* STD_USER_REQUEST = "usr_stds.tmp";
constexpr const char* STD_USER_ANSWER = "usr_stds.tmp.out";

// std_user_lanes: the User curve for every band of every lane of the list
// of lane_head. Each lane whose tier_num names one of the slots entries of
// stds holding a list (and which has centre points) gets int_method 7; its
// tier list gets int_method_used 7, repeat_length and use_repeats 0 and is
// cleaned; the lane's rows and bands go into the request. Every answer line
// gives its value to every band of the list of band_head at its x and y,
// except the bands of lanes left out (traced), which keep their values as
// do bands without an answer. 0; -1 when the request cannot be written or
// the answer cannot be opened.
int std_user_lanes(LANE* lane_head, SPOT* band_head, STDLIST** stds, int slots);

// std_user_points: the User curve of the list (cleaned when dirty) at the n
// points (xs[k], ys[k]), with a and b the positions that relative positions
// are measured between. Answer lines are read from the first while each
// holds the next query's truncated x and y, its value going to results[k];
// the first line that does not ends the reading. The number of values read;
// -1 when the request cannot be written or the answer cannot be opened; 0
// (no files touched) for a null argument or n < 1.
int std_user_points(STDLIST* list, const double* xs, const double* ys, double a, double b,
                    double* results, int n);

// std_user_interp: std_user_points for the one point (x, y) with a = b = 0:
// the value when exactly one came back, else -STD_BIG_FLOAT.
double std_user_interp(STDLIST* list, double x, double y);

// std_user_blot: the User curve for one blot cell of measured value cell
// (callers pass a = b = 0): the concentration of the answer's first line;
// 0.0 when that line does not hold two integers and a finite number (or
// the answer is empty); -1.0 for a null list, or when the request cannot
// be written or the answer cannot be opened. Cleans a dirty list.
double std_user_blot(STDLIST* list, int a, int b, double cell);

// std_user_newline: writes "\n" to file.
void std_user_newline(ND_FILE* file);
