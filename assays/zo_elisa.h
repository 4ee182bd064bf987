// zo_elisa.h - the working state of one strip (DAS) image's analysis: the
// candidate dots the spot finder left in the image's bin, sorted left to
// right, with their status; the reference dots (positive control, and on
// Mikrogen strips the IgG and cut-off bands); the dot size; and the
// Das-to-Spot table that ties each cell of the strip's one-row grid to its
// expected centre and the dot found for it.
//
// One strip image is analysed at a time, to the end, on the GUI thread:
// the state is module state, shared by the strip finding modules
// (zo_elisa_cand, zo_elisa_ref, zo_elisa_cell, the driver) and rebuilt
// step by step for every strip (the driver resets the table, the filter
// the candidates, the positive search the reference dots). The candidates
// belong to the image's spot bin: the pointers here are valid only until
// the next find replaces the bin.
//
// A candidate's status and marks live in its SPOT's first flag word:
// status in the low four bits; 0x4, the failed dot test, is bit 2 of that
// same nibble, so statuses 4 to 7 read as a failed test too (the filter
// resets the nibble before it tests); 0x10000 the IMMCO spacer; 0x20000
// the positive control or a dot already given to a cell.
#pragma once

#include "lanes/sp_make.h"

#include <cstdint>

struct BLOT_CELL;

// ELISA_SPOT_STATUS: what a candidate is, or why it is no usable dot.
enum ELISA_SPOT_STATUS : int {
    ELISA_DOT = 0,           // usable dot
    ELISA_FEW_BOUNDS = 1,    // too few bound points
    ELISA_NO_BOUND_0_17 = 2, // bound point 0 or 17 missing
    ELISA_MIN_II = 3,        // integrated intensity below 1
    ELISA_NOT_ROUND = 4,     // AlphaDia: not round
    ELISA_FAIL_ISDOT = 5,    // AlphaDia: failed the dot test
    ELISA_NOT_RECT = 6,      // Mikrogen: not a rectangle; any kit: left of the positive
    ELISA_FAINT_RECT = 7,    // Mikrogen: a rectangle too faint
};

// Bits of a candidate's first flag word.
enum : uint32_t {
    ELISA_STATUS_MASK = 0xF,
    ELISA_DOT_FAILED = 0x4,   // the dot test failed (inside the status nibble)
    ELISA_SPACER = 0x10000,   // IMMCO spacer
    ELISA_ASSIGNED = 0x20000, // positive control, or given to a cell
    ELISA_MKG_POSITIVE = 0x40,
    ELISA_MKG_NOT_POSITIVE = 0x80,
};

// Status and marks of a candidate (none accepts a null spot).
inline int elisa_status(const SPOT* s) {
    return (int)(s->flags & ELISA_STATUS_MASK);
}
inline void elisa_set_status(SPOT* s, int status) {
    s->flags = (s->flags & ~ELISA_STATUS_MASK) | ((uint32_t)status & ELISA_STATUS_MASK);
}
inline int elisa_dot_failed(const SPOT* s) {
    return (s->flags & ELISA_DOT_FAILED) != 0;
}
inline void elisa_set_dot_failed(SPOT* s) {
    s->flags |= ELISA_DOT_FAILED;
}
inline int elisa_spacer(const SPOT* s) {
    return (s->flags & ELISA_SPACER) != 0;
}
inline int elisa_assigned(const SPOT* s) {
    return (s->flags & ELISA_ASSIGNED) != 0;
}
inline void elisa_set_assigned(SPOT* s, int on) {
    s->flags = on ? s->flags | ELISA_ASSIGNED : s->flags & ~ELISA_ASSIGNED;
}
// A strip candidate keeps its outline variance in ii2 and its mean radius
// in norm_od.
inline double elisa_variance_of(const SPOT* s) {
    return s->ii2;
}
// elisa_ratio: ii / variance, the darkness of a dot for its raggedness; a
// variance of 0 gives +infinity for a positive ii and 0 otherwise.
double elisa_ratio(const SPOT* s);

// elisa_round: the strip analysis' rounding, + 0.5 truncated (toward
// zero, also for negative values).
inline int elisa_round(double v) {
    return (int)(v + 0.5);
}
// elisa_is_apd: an AlphaDia rack type.
inline bool elisa_is_apd(int rack) {
    return rack == 0 || rack == 1;
}

// Sizes of the tables.
enum {
    ELISA_MAX_SPOTS = 200, // candidates kept
    DAS_SPOTS = 30,        // Das-to-Spot entries: the cells a strip grid can place
    DAS_TOP_PAD = 25,      // white rows above the strip in a strip image
};

// DAS_SPOT: one cell of the strip grid and its dot.
struct DAS_SPOT {
    int32_t x;       // expected centre of the cell; -1 not placed
    int32_t y;       //
    BLOT_CELL* cell; // the grid's cell of this index; null none
    SPOT* spot;      // the candidate given to the cell; null none
};

// The driver's state.
extern int s_iRackType; // ELISA_ALGOR of the current layout, taken by the driver
extern int s_iImgWid;   // width the strip finders use: the strip's right edge (written by the
                        // spot finder), or the image's width
extern int s_iImgHgt;   // the strip's own height (rows, without the pads)
extern DAS_SPOT s_sDasSpot[DAS_SPOTS];

// The candidate table: s_iNumElisaSpots candidates, sorted by x then y.
extern SPOT* s_pElisaSpots[ELISA_MAX_SPOTS];
extern int s_iNumElisaSpots;
// The dot size: twice the largest rounded mean radius of the candidates
// still considered (Mikrogen: the band's half width and 10).
extern int s_iSpotWid;
extern int s_iSpotHgt;

// The reference dots.
extern SPOT* s_pPositive;
extern int s_iIdxPositive;     // its index in the candidate table; -1 none
extern int s_iRightAdjustX;    // where the next darkest dot is searched from
extern SPOT* s_pMKGIgG;        //
extern int s_iMKGUnitDist;     // IgG x - positive x; -1 none
extern SPOT* s_pMKGCutoff;     //
extern int s_iMKGCutoffDist;   // cut-off x - positive x
extern int s_bRecalcBandWidth; // the Mikrogen band width was taken for this strip

// The cell geometry's anchor: the last cell placed on its own dot.
extern int s_iLastAssignedIdx;

// zo_elisa_dasspot_reset: every Das-to-Spot entry not placed, without
// cell or spot.
void zo_elisa_dasspot_reset();
// zo_elisa_dasspot_setup: entry index (0..29) takes spot and its centre.
// 1; 0 for a null spot or an index outside the table (nothing changed).
int zo_elisa_dasspot_setup(int index, SPOT* spot);
// zo_elisa_cell_slog: the grid in the trace, cell by cell of the table
// (s_iElisaDots of them, at most 30): its corners, middle and dot.
void zo_elisa_cell_slog(const char* title);

// Resets for the tests, one for each set of statics: the driver's (rack
// type, widths, the table), the candidates' (table, count, dot size), the
// reference dots', the cell geometry's; zo_elisa_reset all of them, the
// blot positions and the dot test's window too.
void zo_elisa_reset_driver();
void zo_elisa_reset_candidates();
void zo_elisa_reset_refs();
void zo_elisa_reset_cells();
void zo_elisa_reset();
