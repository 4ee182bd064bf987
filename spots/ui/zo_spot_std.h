// zo_spot_std.h - the 2-D spot standards: spots made molecular-weight and
// isoelectric-point standards by clicks while the 2-D standards panel is
// open (state 11), each assignment undoable, and the assignment ended by
// merging (OK) or dropping (Cancel) it. The standards being assigned wait
// in the record's two working lists (assign_mw, assign_pi); Done merges
// them into the final lists (mw, pi), marks their spots as standards,
// builds the two triangle networks and gives every other spot its values.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;
struct SPOT;

// zo_spot_std_assign: asks the spot's molecular weight and isoelectric
// point (the value prompt, owned by window; a value may be skipped) and
// puts each given value as a marker at the spot's centre into its working
// list (made when missing), unless a marker of that list (working or
// final) sits there already (alert, text 42 or 43). A value that is not a
// number gives an alert (text 55) and nothing more; a pair of values that
// is already a standard somewhere gives an alert (text 44) and nothing
// more. Every assignment that got that far is pushed on the undo stack
// (also when it added nothing) and marks the image changed.
void zo_spot_std_assign(ND_WIDGET window, ZO_INFO* info, SPOT* spot);
// zo_spot_std_undo: takes the last assignment back: its markers deleted
// from the working lists and the image repainted. 1; 0 (the entry kept)
// when there is none, or when a working list it needs is missing or empty.
int zo_spot_std_undo(ZO_INFO* info);
// zo_spot_std_done: merges the two working lists into the final lists
// (made with the record's standards settings when missing), marks the
// spots on the merged markers as standards with their values, and drops
// the working lists; a marker whose spot is gone is merged and no spot is
// marked. Then, when either final list has 3 markers or more: the
// networks built again and every spot that is no standard of a list given
// its value from it; else an alert (text 37) and no value changes.
void zo_spot_std_done(ZO_INFO* info);
// zo_spot_std_cancel: drops the two working lists and repaints.
void zo_spot_std_cancel(ZO_INFO* info);
