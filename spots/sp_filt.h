// sp_filt.h - the records of the spot and colony filters: the filter
// preferences of one analysis kind (the information record holds four, in
// the order 1-D, 2-D, blot, colony), the measure of one filter pass, and
// the bits of a SPOT's two flag words that filtering, picking and colony
// editing use. Filtering never deletes an object; it marks it.
#pragma once

#include <cstdint>

// FILT_MEASURE: one measure of the preferences: in use, and its limits.
struct FILT_MEASURE {
    int32_t bInUse;
    double min;
    double max;
};

// FILT_PREFS: the filter preferences of one analysis kind.
struct FILT_PREFS {
    int32_t bInitialized;    // the record holds preference values; 0 switches every
                             // preference filter off
    int32_t variable;        // report sort variable: 0 number, 1 area, 2 intensity,
                             // 3 third measure
    int32_t bAscending;      // sort ascending (1) or descending (0)
    int32_t bUseCount;       // the count limit is in use
    int32_t bUseTooClose;    // the too-close rule is in use
    int32_t bTooCloseMM;     // too_close in millimetres (1) or pixels (0)
    int32_t bStartWithPrefs; // the Filter panel starts with these values
    int32_t count;           // count limit, 0..1023
    int32_t too_close;       // too-close distance
    int32_t extra_choice;    // kept with the preferences (3 when never initialised);
                             // not read by the filters
    FILT_MEASURE measure[6]; // 1 area, 2 intensity, 3 third measure; 4 to 6 kept
                             // with the preferences, not read by the filters
};

// FILT_WHICH: the measure of one filter pass.
enum FILT_WHICH {
    FILT_AREA = 0,      // the SPOT area
    FILT_INTENSITY = 1, // net intensity through the image's lookup
    FILT_THIRD = 2,     // the SPOT ii (colonies: area / (pi R^2))
    FILT_COUNT_A = 3,   // no measure: the pass counts objects
    FILT_COUNT_B = 4,   //
    FILT_TOO_CLOSE = 5, // distance to the other objects
};

// FILT_FLAGS: bits of SPOT flags (first word) and flags2 (second word).
enum : uint32_t {
    FILT_QUANT_STATE = 0xF,       // first: quantification state (bit 2 failed)
    FILT_ADD_DEL = 0xC0,          // first: add_del; 0x40 deleted
    FILT_DELETED = 0x40,          //
    FILT_TOO_CLOSE_BIT = 0x2000,  // first: too close
    FILT_TOO_CLOSE_SAVE = 0x4000, // first: saved copy of the too-close bit
    FILT_PICKED = 0x8000,         // first: picked
    FILT_HAND_PICKED = 0x10000,   // first: picked by hand
    FILT_ADDED = 0x80000000u,     // first: added by hand
    FILT_SELECTED = 0x4,          // second: selected
    FILT_PASSES = 0x100,          // second: passes the filters (working bit)
    FILT_FILTERED = 0x200,        // second: filtered out
    FILT_FILTERED_SAVE = 0x400,   // second: saved copy of the filtered-out bit
    FILT_EMBRYO_PICK = 0x800,     // second: the embryo finder's pick, stored (the
                                  // selection that shows it is not)
    // The embryo finder's bits of the first word; it uses FILT_TOO_CLOSE_BIT
    // as the temporary mark of its screens and FILT_SELECTED with
    // FILT_EMBRYO_PICK for its pick.
    FILT_ANCHOR = 0x100,        // first: an embryo head of the current run
    FILT_SPINE_FAILED = 0x1000, // first: the head's spine showed junctions
    FILT_EMBRYO_HEAD = 0x20000, // first: accepted as the darkest head of an embryo
};

struct SPB_BIN;

// Filt_SetFilteredFlag: marks the outcome of a filtering on every object of
// bin: an object with the pass bit (FILT_PASSES) gets FILT_PICKED when
// mark_picked and FILT_SELECTED when mark_selected (an object that fails
// keeps its selection); every other object gets FILT_FILTERED. The number
// of objects; 0 for a null bin. Walks the bin's chains (spb_next_bin).
int Filt_SetFilteredFlag(SPB_BIN* bin, int mark_picked, int mark_selected);

// Filt_SaveFilteredFlag: saving (restore 0) copies each object's
// FILT_FILTERED into FILT_FILTERED_SAVE and its FILT_TOO_CLOSE_BIT into
// FILT_TOO_CLOSE_SAVE; restoring copies them back and clears
// FILT_FILTERED_SAVE (the pass bit itself is not restored). The number of
// objects; 0 for a null bin.
int Filt_SaveFilteredFlag(SPB_BIN* bin, int restore);
