// sp_stdundo.h - the undo stack of the 2-D standards assignment: one entry
// per assignment made while the standards panel is open, saying which of
// the two working lists (molecular weight, isoelectric point) received a
// marker at which spot centre, so that a Shift click can take the last
// assignment back.
//
// The stack is module state that lives as long as the program (it is not
// cleared by Done or Cancel; an entry whose working list is gone undoes
// nothing). It holds at most SP_UNDO_MAX entries: a push onto a full stack
// drops the oldest entry (traced), so the latest assignments can always be
// undone. GUI thread only.
#pragma once

#include <cstdint>

constexpr int SP_UNDO_MAX = 712; // entries kept

// What an assignment added.
enum SP_UNDO_KIND : int32_t {
    SP_UNDO_NOTHING = 0,
    SP_UNDO_MW = 1,   // a molecular-weight marker
    SP_UNDO_PI = 2,   // an isoelectric-point marker
    SP_UNDO_BOTH = 3, // both
};

// SP_UNDO: one entry.
struct SP_UNDO {
    int32_t kind; // SP_UNDO_KIND
    int32_t x;    // the spot centre the markers were placed at, image pixels
    int32_t y;
};

// sp_undo_push: puts the entry on top; on a full stack the oldest entry is
// dropped first. Returns the number of entries afterwards.
int sp_undo_push(const SP_UNDO& entry);
// sp_undo_top: the top entry into *out, 1; 0 (out untouched) when empty.
int sp_undo_top(SP_UNDO* out);
// sp_undo_pop: drops the top entry; 1, or 0 when empty.
int sp_undo_pop();
// sp_undo_count: the number of entries.
int sp_undo_count();
// sp_undo_clear: empties the stack (a new run of the tests).
void sp_undo_clear();
