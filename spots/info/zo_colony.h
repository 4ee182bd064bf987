// zo_colony.h - the colony region list: the plates (circular regions) of a
// colony image and the colonies found in them, kept by the information
// record as a header (REGION_HDR), a list of SPOT_REGION plates hanging
// from a head record that is never a plate, and the colony index; and the
// plate drawing set, the circles a plate definition collects before they
// become plates.
//
// The colony index holds the colonies of the plate found last only: every
// find starts a new index, while each plate keeps its own count and its
// find-done flag. A colony whose add_del is 1 (dropped by the gridded
// quantification) stays in the index but is in no count.
//
// Everything here is traced and nothing is shown to the user. GUI thread
// only (the drawing set is module state).
#pragma once

#include "lanes/sp_make.h"

#include <cstdint>

struct SPB_BIN;
struct ZO_INFO;

// REGION_HDR (the header of the colony region list) is in lanes/sp_make.h.

// Bits of a plate's flag word f that the colony code reads.
enum : uint32_t {
    COL_PLATE_SELECTED = 0x1,  // the plate is selected
    COL_PLATE_FIND_DONE = 0x2, // its colonies were found
};

// zo_free_region_chain: frees each plate of the chain from first on through
// its link, with its characteristic entries. Null accepted.
void zo_free_region_chain(SPOT_REGION* first);

// zo_colony_destroy_all: frees the colonies' header and clears it, destroys
// the colony bins with their colonies and clears them, and frees every
// plate after the head of the region list, leaving the list empty
// (num_colony_regions 0). The head and the region header stay. Null
// accepted.
void zo_colony_destroy_all(ZO_INFO* info);

// zo_colony_reinit: the colony part of a freshly initialised image, after
// zo_colony_destroy_all: a new zeroed REGION_HDR (the old one freed), a new
// empty region list (the old head freed, with any plate still hanging from
// it), a zeroed colonies' header when there is none, num_colony_regions and
// num_sel_regions 0 and the four drawing points -1. A block that cannot be
// made is left null (traced); the list operations and finds then fail
// cleanly. Null accepted.
void zo_colony_reinit(ZO_INFO* info);

// zo_colony_add_region: a new plate (sp_make_region defaults) linked in
// front of the first plate, the head made only when the list has none;
// num_colony_regions recounted from the list. The caller fills its centre,
// radius and name. Null, with the list as it was, when memory runs out
// ("cannot create first region, NULL", "cannot create region, NULL").
SPOT_REGION* zo_colony_add_region(ZO_INFO* info);

// zo_colony_assign_region: a new region list (a new head) whose only plate
// is made by sp_make_region and takes the centre, radius and area of the
// first entry of the plate drawing set when one is in use;
// num_colony_regions 1. The plates and the head it replaces are freed.
// When memory runs out the list stays as it was. Used by the automatic
// plate of a batch run before the plate is placed.
void zo_colony_assign_region(ZO_INFO* info);

// zo_colony_region: the first plate of info's region list, or null when
// num_colony_regions is not above 0 or the list is missing.
SPOT_REGION* zo_colony_region(const ZO_INFO* info);

// colony_regions_find_done: the number of plates of info's region list
// (when num_colony_regions > 0) whose find is done; 0 when there are none
// or info is null.
int colony_regions_find_done(const ZO_INFO* info);

// colony_regions_selected: the number of selected plates of info's region
// list, also stored in num_sel_regions; 0 (nothing stored) when there are
// no plates or info is null.
int colony_regions_selected(ZO_INFO* info);

// num_colonies_selected: the number of selected colonies over all plates
// (their num_sel_spots summed); 0 when num_colony_regions is not above 0 or
// info is null.
int num_colonies_selected(const ZO_INFO* info);

// zo_colony_counts: the number of colonies in the colony index colonies;
// *passing those not filtered out (bit 0x200 of flags2 clear), *manual
// those picked by hand (bit 0x10000 of flags). A colony the gridded
// quantification dropped (add_del 1) is in none of the three. A null index
// gives 0 with both outputs 0; null outputs are skipped.
int zo_colony_counts(SPB_BIN* colonies, int* passing, int* manual);

// zo_colony_cmp_y, zo_colony_cmp_x: strict orders of two plates by the y or
// the x of their centres (true when a comes first). Plates of equal y or x
// are equivalent; the sort keeps their list order.
bool zo_colony_cmp_y(const SPOT_REGION* a, const SPOT_REGION* b);
bool zo_colony_cmp_x(const SPOT_REGION* a, const SPOT_REGION* b);

// zo_colony_sort_regions: orders and numbers the plates: by y, then into
// rows (a row starts at the first plate not yet placed and takes the
// following plates of the y order whose y is at most the start's y plus
// the mean radius, truncated), each row by x; the list relinked in that
// order, region_number 1, 2, ... and num_colony_regions recounted. Any
// number of plates and rows. 1; 0 when num_colony_regions is above 0 and
// the list is missing ("big trouble, regions NULL") or memory runs out
// (the list as it was).
int zo_colony_sort_regions(ZO_INFO* info);

// COL_DRAW_SET: the plate drawing set of the run: circle records of the
// SPOT_REGION form (zero-filled; x_loc, y_loc, radius and area used), the
// first s_iInUseRegions of them drawn in the Define going on, and the step
// of a block drawing.
struct COL_DRAW_SET {
    SPOT_REGION** circles;   // s_iAllocRegions records
    int32_t s_iAllocRegions; // capacity; grows by 10
    int32_t s_iInUseRegions; // entries in use, the first ones
    int32_t S_draw_so_far;   // step of a block drawing, 0 to 3
};

// zo_colony_draw_set: the drawing set (never null).
COL_DRAW_SET* zo_colony_draw_set();

// zo_colony_draw_room: makes sure an entry after those in use exists,
// growing the set by 10 zero-filled records when it is full. 1; 0 when
// memory runs out ("calloc %d ptrs failed", "calloc of region %d failed"),
// the set as it was.
int zo_colony_draw_room();

// zo_colony_draw_free: frees the drawing set and empties it (the end of the
// run; tests).
void zo_colony_draw_free();

// zo_colony_define_init: the start of a plate definition: the drawing set
// has room, holds no circle of this Define (s_iInUseRegions 0; plates that
// exist stay plates) and the block drawing is at step 0. first (no plate
// yet) is only traced. 1; 0 when the set cannot grow.
int zo_colony_define_init(ZO_INFO* info, int first);

// zo_colony_save_regions: each circle in use of the drawing set becomes a
// plate (centre, radius and area of the circle) in front of the plates of
// the list; num_colony_regions recounted from the list and the record
// marked changed. 1; 0 when the list is missing ("regions NULL, FALSE") or
// a plate cannot be made ("sp_make_region %d failed, FALSE"; the plates
// made so far stay).
int zo_colony_save_regions(ZO_INFO* info);

// zo_colony_plate_at: the plate of the list holding (x, y) whose centre is
// nearest (ties: the first in list order), or null when no plate holds it.
// A colony carries no plate of its own: the plate holding its centre is
// the one it was found or added in.
SPOT_REGION* zo_colony_plate_at(const ZO_INFO* info, int x, int y);

// zo_colony_index_area: the area of the plates the colonies of the colony
// index lie in (zo_colony_plate_at of each; a colony dropped by the
// gridded quantification is none), each plate once, in the unit of the
// colonies' areas (zo_plate_area): with one plate, or after a find, the
// plate found last. The first plate's area when no plate holds one of
// them (no colony, or its plate removed since); 0 without plates or info.
double zo_colony_index_area(const ZO_INFO* info);

// zo_colony_remove_selected: removes every selected colony (FILT_SELECTED
// of flags2) from the colony index and frees it; each lowers the count of
// the plate holding its centre (zo_colony_plate_at; none: no count), never
// below 0, and raises the colonies' ndels. The colonies are collected
// before any is removed; one the index does not give up is neither freed
// nor counted. The number removed; the record marked changed when any was.
int zo_colony_remove_selected(ZO_INFO* info);

// zo_colony_remove_selected_plates: takes every selected plate out of the
// list and frees it (its colonies stay in the index); num_sel_regions 0,
// num_colony_regions recounted, the record marked changed when any went.
// The number of plates removed.
int zo_colony_remove_selected_plates(ZO_INFO* info);
