// vy_bnds.h - the outline of a band: 36 bound points around its centre,
// found in the band's own window from thirteen vertical cross-sections and
// five rays at each end, and turned into the runs of pixels inside it.
//
// Bound points are numbered clockwise from the top of the centre column:
// 0..6 up from the centre column and the six right cross-sections; 7..11
// the right end (rays at 60, 30, 0, 330, 300 degrees); 12..18 down from the
// right cross-sections right to left, then the centre column; 19..24 down
// from the six left cross-sections, leftwards; 25..29 the left end (rays at
// 240, 210, 180, 150, 120 degrees); 30..35 up from the left cross-sections,
// from the leftmost back to the centre. A distance of 0 is a point not
// found, stored as (-1, -1).
#pragma once

#include "lanes/ln_lane.h"
#include "lanes/qt_fill.h"
#include "lanes/qt_win.h"
#include "lanes/sp_make.h"
#include "lanes/vy_result.h"

#include <cstdint>

// Codes the bound finder and the outline fill leave in a band's left_ext.
enum : int {
    VY_NO_WORK_MEMORY = -40,  // a work array could not be allocated
    VY_CENTRE_OUTSIDE = -63,  // the window centre is not in the lane
    VY_INVALID_BOUNDS = -81,  // the outline does not enclose the centre column
    VY_BOUNDS_UNSET = -82,    // more than four consecutive bound points unset
    VY_NO_GRID = -84,         // the fill grid could not be allocated
    VY_TOO_MANY_RUNS = -86,   // the inside holds RUN_TABLE_MAX runs or more
    VY_BAND_NOT_IN_LANE = 63, // the band's centre is not in its lane
};

enum { QT_MAX_CROSSINGS = 64 };

// QT_CROSSINGS: where a filtered profile passes from positive to
// non-positive values, counted from its first value.
struct QT_CROSSINGS {
    int32_t count;                      // crossings held, 0 .. QT_MAX_CROSSINGS
    int64_t lead_depth;                 // depth of the non-positive run the profile starts with
    int32_t position[QT_MAX_CROSSINGS]; // the last positive value before each crossing
    int64_t depth[QT_MAX_CROSSINGS];    // sum of (1 - value) over the run after it
};

// Sides of vy_smooth_side.
enum { VY_TOP_SIDE = 0, VY_BOTTOM_SIDE = 1 };

// vy_reach: how far beyond a half-length v a bound may lie, and the window
// margin of a band: about v / 7 + 2 from a table for v up to 256,
// v / 7 + 2 above it; 1 for v of 0 or less.
int vy_reach(int v);

// vy_window_xsec: the vertical cross-section of window at column over the
// length rows from centre_row - length / 2: each value the integer mean of
// the five pixels column - 2 .. column + 2 of its row, then a running median
// of 5 with edge fill. The column is kept within 2 .. size - 3 and every
// pixel read within the window.
void vy_window_xsec(int32_t* out, const QT_WINDOW* window, int column, int centre_row, int length);

// vy_xsec_middle: the band's middle row on a cross-section s of n values
// whose filtered values are f, searched within v rows of start: in each run
// of non-negative filter values, the first largest s, moved to the middle
// of the run of equal values that follows it, is a candidate; the candidate
// nearest to start wins, then the one with the larger s, then the earlier.
// start itself when there is none.
int vy_xsec_middle(int v, const int32_t* s, const int32_t* f, int start, int n);

// qt_zero_crossings: the positive-to-non-positive crossings of the count
// values of profile (at most QT_MAX_CROSSINGS) into crossings, and their
// number. A profile that starts non-positive has that run's depth kept in
// lead_depth; then each crossing is the position of the last positive value
// of a positive run, with the depth (sum of 1 - value) of the non-positive
// run after it. A positive run reaching the end is no crossing.
int qt_zero_crossings(const int32_t* profile, int count, QT_CROSSINGS* crossings);

// vy_bound_on_ray: the bound along a filtered profile that starts at the
// band's middle and runs outwards (count values), for a half-length v:
// crossings up to v + 2 vy_reach(v) are examined in order, keeping the
// largest value from the start up to each and the smallest value of the
// non-positive runs after them; a crossing is chosen when that swing and
// its own depth both exceed the chosen one's. *distance is the chosen
// crossing's position, or 0 when none was chosen or its depth is below 100.
// 0; -1 when the profile has no crossing (*distance 0).
int vy_bound_on_ray(const int32_t* profile, int count, int v, int32_t* distance);

// vy_smooth_side: fills and smooths the distances of one side's 13 points
// (indices into distances, left to right), measured from the middles of
// their cross-sections, against the mean middle a: distances are taken from
// a; a missing point between two found ones gets their mean; when more than
// four cannot be filled so, every missing point gets d (or the side's most
// frequent distance when clear) and the side counts as guessed; then every
// point where the side turns back is pulled towards its neighbours when it
// is far out of line. Returns 1 when the side was guessed, else 0.
int vy_smooth_side(const int* points, int32_t* distances, const int32_t* middles, int a, int d,
                   int side);

// vy_smooth_ends: fills and smooths the 7 distances of one end (indices
// into distances, the side points first and last): the missing interior
// points, in place from left to right, get the mean of their neighbours
// when both hold a distance (a neighbour filled just before does), else v;
// then every interior point where the end turns back and is far out of line
// takes a third of itself and its neighbours.
void vy_smooth_ends(const int* points, int32_t* distances, int v);

// vy_2df_bnds: finds the band's 36 bound points in its own window (size N,
// centred on the band) into result: the cross-section columns and middles
// (at i / 7 of the result's left_ext and right_ext from the centre), and
// the points in window and image coordinates. With find 0 the band's
// stored bound points are taken instead. 1 when some distances had to be
// guessed, else 0; VY_CENTRE_OUTSIDE when the window centre is not in the
// lane; VY_NO_WORK_MEMORY when a work array cannot be allocated or an
// argument is missing.
int vy_2df_bnds(SPOT* band, const QT_WINDOW* window, VY_RESULT* result, const LANE* lane, int find);

// vy_FdBnds: vy_2df_bnds on the band's result and own window. 1; 0 with the
// failure code in left_ext (a code of 13 or more negated); 0 with left_ext
// untouched when the band has no result.
int vy_FdBnds(const LANE* lane, SPOT* band, int find);

// vy_check_bounds: VY_BOUNDS_UNSET when more than four consecutive bound
// points of the band's result (window coordinates, 0 to 35 in order) are
// unset, else 1; 1 for a null band or a band without a result.
int vy_check_bounds(const SPOT* band);

// vy_fdarea: the pixels inside the band's outline (its result's bound
// points, unset points (y -1) taking the last set point before them) as
// runs of its own window, filled from the band's column: 1; VY_NO_GRID when
// the grid cannot be made (or the band has no result);
// VY_INVALID_BOUNDS when the outline does not cross the band's column above
// and below an empty stretch, or the band's row lies outside it unmarked;
// VY_TOO_MANY_RUNS when the inside holds RUN_TABLE_MAX runs. A fill that
// reaches beyond the box around the 36 points has escaped an outline that
// does not close around the band (cells outside the window count as the
// outline): VY_INVALID_BOUNDS as well.
int vy_fdarea(const SPOT* band, RUN_TABLE* runs);
