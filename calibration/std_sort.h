// std_sort.h - editing a standards list and the clean step that makes its
// rows: add-or-update, get, delete and clear markers; the two marker orders;
// the clean pass (sort, number the rows, link equal lanes and equal values,
// fill the rows a lane lacks); the monotonic check the assignment commands
// run before they accept a new standard.
//
// A row is one distinct standard value, numbered from 0 in increasing
// value. After a clean the markers run by lane, then by y; every lane other
// than 0 that holds a marker holds one for every row (the missing ones are
// estimated and appended as fillers, inactive unless the lane is a
// standards lane).
#pragma once

#include "calibration/std_list.h"

// std_set_marker: add-or-update. When a marker of the list has the same
// non-zero lane_num and exactly the same value (the last such one), it takes
// the caller's x, y, ix, iy and flags (after flag 8 of that marker has been
// copied into the caller's record); its value, lane, row and links stay.
// Otherwise the record is appended. Marks the list dirty. 1; 0 when the
// append failed (the list unchanged) or an argument is null.
int std_set_marker(STDLIST* list, MARKER* marker);
// std_get_marker: copies marker i into *out. 1; 0 when i is out of range or
// an argument is null.
int std_get_marker(const STDLIST* list, int i, MARKER* out);
// std_del_marker: deletes marker i keeping the order of the others, clears
// the freed slot, and shrinks the array to a quarter when its capacity is
// above 1024 and fewer than a quarter of it remain in use (a failed shrink
// keeps the larger array). Marks the list dirty. 1; 0 for an index out of
// range (nothing changes).
int std_del_marker(STDLIST* list, int i);
// std_clear_marker: fills one marker with zeros.
void std_clear_marker(MARKER* marker);
// std_del_selected: deletes every marker carrying MARKER_SELECTED, then
// every inactive one (std_purge_inactive). The number of selected markers
// deleted.
int std_del_selected(STDLIST* list);

// std_cmp_value: the order of values: by floor(value x 100000 + 0.5) in 64
// bits, then by the exact value (values equal to five decimals sort
// together, still in increasing order). A NaN value sorts last. qsort style.
int std_cmp_value(const void* a, const void* b);
// std_cmp_lane_y: the order of lanes: by lane_num, then by the whole part of
// y, then by y. qsort style.
int std_cmp_lane_y(const void* a, const void* b);
// std_sort_list: sorts the markers by cmp (stable: equal markers keep their
// order), forgets their links and marks the list dirty.
void std_sort_list(STDLIST* list, int (*cmp)(const void*, const void*));

// std_clean: makes a dirty list clean: one clean pass, and a second when the
// first appended fillers. 1 at once for a clean list; otherwise the last
// pass's result (0 when the nesting guard refused it).
int std_clean(STDLIST* list);
// std_clean_sort: one clean pass: sorts by value and numbers the rows, sorts
// by lane and y and chains each lane's markers (next_y), links equal values
// (std_link_values), sets num_rows and fills the rows lanes lack. A clean
// list gives 1 at once. Passes nest (the searches of a pass may clean other
// lists); a third nested pass is refused: 0, nothing changed. 0 for a null
// list.
int std_clean_sort(STDLIST* list);
// std_link_values: for each marker in list order, links it (next_val, and
// prev_val of the other) to the first later marker whose value differs from
// its own by less than 0.001; a marker with none keeps a null next_val.
void std_link_values(STDLIST* list);
// std_fill_missing_rows: for each lane other than 0 (the list in lane and y
// order), appends a marker for every one of the num_rows row values the lane
// lacks: x of the lane's marker nearest in value, y from the nearest marker
// of that value in x when the lane holds a MARKER_ASSIGNED marker (the
// filler then active and assigned), else std_find_missing_loc (the filler
// inactive). The number appended; 0 when nothing was missing or the fill
// stopped (nothing appended then).
int std_fill_missing_rows(STDLIST* list, const double* row_values, int num_rows);
// std_find_missing_loc: the row at which value v, missing from lane, lies in
// that lane at column x: where the standards lanes around x place it,
// shifted as the lane's own neighbouring standards are shifted from them.
// -STD_BIG_FLOAT when no assigned standard carries v, or when the lane
// carries v but not at x. Cleans a dirty list.
double std_find_missing_loc(STDLIST* list, double x, double v, int lane);
// std_check_monotonic: whether the active markers of a, then of a and b,
// then of both with marker, keep every lane monotonic with one direction
// for all lanes (lane 0 is a lane here; markers of equal lane and value
// merge). 3: a alone breaks it (two equal values in a lane, or a pair
// against the direction or at one y); 2: a and b together break it; 1:
// marker breaks it; else 4 when values increase with y and 0 when they
// decrease or no direction was found. Any argument may be null.
int std_check_monotonic(const STDLIST* a, const STDLIST* b, const MARKER* marker);

// std_set_clean_hook: a test seam: hook is called inside every clean pass
// that works on a list, right after the list was marked clean; null removes
// it. Lets a test nest passes as a search inside a pass would.
void std_set_clean_hook(void (*hook)(STDLIST* list));
