// std_int.h - standard curves: turning an image position into a standard
// value (a molecular weight, an isoelectric point, an Rf, a concentration)
// through the rows of a standards list, with the list's method, its
// extrapolation beyond the first and last row and its repeat snapping; the
// row queries; the value line that shows where one standard value runs
// across the image.
//
// A row is one distinct standard value of a clean list; at column x its
// position is the image row at which that value lies there
// (std_rect_find_loc). The curves run through the points (position, value)
// of the rows. A value that cannot be computed is -STD_BIG_FLOAT; no curve
// gives a NaN or an infinity.
#pragma once

#include "calibration/std_list.h"

// STD_METHOD: the curve of a list (`int_method`).
enum STD_METHOD {
    STD_RECIPROCAL = 0,         // q + k / (position - t) through three neighbouring rows
    STD_LOG = 1,                // straight line between neighbouring rows on ln(value)
    STD_ROBUST = 2,             // four-parameter robust fit over all rows
    STD_LINEAR = 3,             // straight line between neighbouring rows
    STD_REGRESSION = 4,         // least-squares straight line over all rows
    STD_USER = 7,               // values from an outside program through files
    STD_EXPONENTIAL = 8,        // straight line between neighbouring rows on exp(value)
    STD_MOLE_WGT = 10,          // per-lane log-linear regression, rounded to 100
    STD_IEF = 11,               // per-lane log-linear regression, not rounded
    STD_IMPURE_NONE = 12,       // the value of the nearest standard
    STD_IMPURE_MIDPNT = 13,     // nearest standard, or the mean of two around their midpoint
    STD_IMPURE_MIDPNT_EXT = 14, // as 13, extended above the top standard
};

// STD_EXTRAP: what the Linear, Log and Exponential curves (and Reciprocal,
// which runs as Linear there) do before the first and beyond the last row
// (`extrap_method`).
enum STD_EXTRAP {
    STD_EXT_NONE = 0, // -STD_BIG_FLOAT
    STD_EXT_END = 1,  // the curve of the two end rows on that side; any other code acts so
    STD_EXT_LINE = 2, // the curve through the first and the last row
};

// STD_IMPURE_NO_VALUE: what the impure methods give where no standard
// answers.
constexpr double STD_IMPURE_NO_VALUE = -9999.99;

// std_rectangular_interp: the value at image point (x, y) by the list's
// method. 0.0 for a null list or one with fewer than 2 markers. Cleans a
// dirty list; sets `int_method_used` to the method that ran (3 when
// Reciprocal ran as Linear: with two rows, or before or beyond the rows).
// -STD_BIG_FLOAT for a method without a curve here (5, 6, 9, 10, 11, ...),
// for Reciprocal, Log, Linear and Exponential with fewer than 2 rows, beyond
// the rows with STD_EXT_NONE, and when a fit fails. Robust, Regression and
// User go to the fits of std_rob.h and std_user.h; 12 to 14 to std_impure.
double std_rectangular_interp(STDLIST* list, double x, double y);

// std_linlog_interpolate: the value at x on the line through (x1, y1) and
// (x2, y2) (the mean of y1 and y2 when x1 = x2). Method STD_LOG works on
// ln y when y1 and y2 are both above 0 (else linear); STD_EXPONENTIAL on
// exp y; any other code is linear. -STD_BIG_FLOAT when the result is not
// finite or the Exponential form would take the logarithm of a value <= 0.
double std_linlog_interpolate(double x1, double x2, double y1, double y2, double x, int method);

// std_repeat_snap: value moved to the repeat grid of the two rows of values
// row_a and row_b and step length (>= 1): with d <= e the two values
// truncated towards zero, the grid holds (e - d) / length (integer
// division) + 10 (e - d) + 1 values from 6d - 5e in steps of length; the
// result is the grid value nearest to value (the lower of two equally
// near), or the first grid value when none lies within a squared distance
// below 9999999. A grid beyond 1e15 in magnitude leaves value as it is.
double std_repeat_snap(double value, double row_a, double row_b, int length);

// std_impure: the impure methods (12 to 14) at row y; x is not used. The
// markers are taken by increasing y (a copy is sorted; the list is left as
// it is). Between two standards A (below) and B (above): without midpoints
// the nearer one's value (A on a tie); with midpoints the half of the gap
// next to each standard is split again: the quarter next to a standard
// takes its value, the middle half the mean of the two. At the top
// standard's y exactly, its value. Above the top standard, with midpoints
// and extension, towards the image top: the top value, then half of it,
// then 0. Elsewhere (below the lowest standard, and above the top one
// without extension) STD_IMPURE_NO_VALUE.
double std_impure(const STDLIST* list, double x, double y, int midpoints, int extension);

// std_bracket: for n doubles, increasing when the last exceeds the first,
// else decreasing: *hi = the index of the nearest entry >= a, *lo = the
// index of the nearest entry <= a, each -1 when none. Increasing: hi the
// first index with entry >= a, lo the last with entry <= a; decreasing: hi
// the last index with entry >= a, lo the first with entry <= a.
void std_bracket(const double* array, double a, int n, int* hi, int* lo);

// std_reciprocal_fit3: the curve value = q + k / (position - t) through
// (pa, va), (pb, vb), (pc, vc), at y, when the values run strictly one way;
// otherwise, and when the three lie on one straight line, the mean of the
// three straight lines through two of them. -STD_BIG_FLOAT for a zero
// divisor (two of the points at one position, y on the asymptote t
// within 1e-9 of the largest magnitude among the positions and y) or a
// result that is not finite.
double std_reciprocal_fit3(double pa, double pb, double pc, double va, double vb, double vc,
                           double y);
// std_reciprocal_interp: the Reciprocal curve over n >= 3 rows at positions
// p with values v, at y: the fits through the three rows around each
// bracketing row, blended linearly between the two bracketing rows; a row
// hit exactly gives its value. -STD_BIG_FLOAT when n < 3 or a fit it
// computed failed.
double std_reciprocal_interp(const double* p, const double* v, double y, int n);

// std_row_value: cleans a dirty list; the value of the first marker of row
// r. 0.0 when no marker has that row, for a null or empty list, and when
// the value is -STD_BIG_FLOAT.
double std_row_value(STDLIST* list, int r);
// std_num_rows: the list's `num_rows` after cleaning a dirty list; 0 for a
// null list.
int std_num_rows(STDLIST* list);

// std_value_line: where value v runs across an image of width columns: a
// new list (freed by the caller) holding, for every lane other than 0 of
// the list (cleaned first when dirty), a point at the x of that lane's
// marker nearest in value to v, and points of lane 0 at x = 0 and x =
// width - 1 (one point for width 1), each at y = std_rect_find_loc of v
// there, with value v, sorted by x (equal x keep that order). A lane's point
// carries the lane and the flags of its marker, active only when the
// marker nearest to the point is active and lies within 0.1 of it in both
// coordinates; the lane-0 points carry no flags. reserved: callers pass 0.
// Null for a null list, a width below 1, or when memory runs out.
STDLIST* std_value_line(STDLIST* list, double v, int width, int reserved);

// std_cmp_x / std_cmp_y: qsort comparators of MARKER records by `x` and by
// `y`, ascending.
int std_cmp_x(const void* a, const void* b);
int std_cmp_y(const void* a, const void* b);
