// std_list.h - the standards list: the standard points (MARKER) of one
// analysis, each saying that at an image position a known standard value
// was observed, with the choice of curve that turns positions into values.
//
// A list owns its marker array, which grows by doubling from 1024 slots and
// shrinks to a quarter only above 1024. Every change marks the list dirty
// (`clean` 0); the readers clean it (sort, number the rows, link, fill
// missing rows) before they use the rows or the links. The four links of a
// marker point into the list's own array and are valid only while the list
// is clean: a change may move the array.
#pragma once

#include <cstdint>

// STD_BIG_FLOAT: a standard value that cannot be computed is its negative.
constexpr double STD_BIG_FLOAT = 99999999.999;

// Bits of MARKER `flags`.
enum : uint32_t {
    MARKER_ACTIVE = 0x1,
    MARKER_SELECTED = 0x2, // never stored set
    MARKER_FLAG_4 = 0x4,   // cleared whenever a standard is assigned
    MARKER_ASSIGNED = 0x8, // placed in a standards lane, or filled for one
};

// MARKER: one standard point.
struct MARKER {
    double x;         // image column; blot standards: 0
    double y;         // image row; blot standards: the cell's measured quantity
    double value;     // the standard value
    int32_t lane_num; // the lane's number; 0 = no lane (blot standards, value lines)
    int32_t row_num;  // index of the value among the distinct values, set by the clean step
    uint32_t flags;   // MARKER_ACTIVE, ...
    int32_t ix;       // integer image position where it differs from (x, y):
    int32_t iy;       // the centre of the cell of a blot standard
    MARKER* next_val; // next point of the same value (within 0.001), list order
    MARKER* next_y;   // next point of the same lane in increasing y (lane 0: null)
    MARKER* prev_val;
    MARKER* prev_y;
};

// STDLIST: a standards list.
struct STDLIST {
    int32_t clean;           // 1 sorted, rows numbered, linked, rows filled; 0 dirty
    int32_t num_points;      // markers in use
    int32_t capacity;        // marker slots allocated
    int32_t num_rows;        // distinct values found by the last clean
    int32_t int_method;      // STD_METHOD of the curve; 0 in a new list
    int32_t int_method_used; // the method the last computation really used
    int32_t extrap_method;   // STD_EXTRAP; 1 in a new list
    int32_t precision;       // decimals of shown values; 3 in a new list
    int32_t repeat_length;   // step of the repeat snapping
    int32_t use_repeats;     // non-zero: snap computed values to the repeat grid
    char name[65];           // the list's name text, carried by the standards block
    char name2[10];          // a second text carried by the standards block
    MARKER* markers;         // capacity slots, the first num_points in use
};

// STD_LIST_CAPACITY: the slots of a new list.
constexpr int STD_LIST_CAPACITY = 1024;

// std_new_list: a list with capacity 1024, no markers, int_method 0,
// extrap_method 1, precision 3, every other field 0. Null when the list or
// its array cannot be allocated (nothing stays allocated).
STDLIST* std_new_list();
// std_free_list: frees the marker array and the list; 1. A null list, or a
// list without marker array, gives 0 and nothing is freed.
int std_free_list(STDLIST* list);
// std_release_list: frees *list (a list without marker array too) and
// clears the field; null accepted. Every owner of a list releases it so.
void std_release_list(STDLIST** list);
// std_release_holder: frees a one-slot holder with the list in its slot and
// clears the field; null accepted.
void std_release_holder(STDLIST*** holder);
// std_add_marker: appends a copy of marker (its links cleared), doubling the
// array first when it is full; marks the list dirty. 1; 0 with the list
// unchanged when the array cannot grow or an argument is null.
int std_add_marker(STDLIST* list, const MARKER* marker);
// std_purge_inactive: deletes every marker whose MARKER_ACTIVE bit is clear,
// keeping the order of the others and clearing the freed slots; shrinks the
// array as deleting them one by one would (to a quarter while the capacity
// is above 1024 and fewer than a quarter of it are in use; a failed shrink
// keeps the larger array); marks the list dirty. Returns 0.
int std_purge_inactive(STDLIST* list);
// std_slgstd: writes the list, its methods and every marker to the trace
// log; no other effect.
void std_slgstd(const STDLIST* list);
