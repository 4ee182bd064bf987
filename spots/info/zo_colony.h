// zo_colony.h - the colony region list: the plates (circular regions) of a
// colony image and the colonies found in them, kept by the information
// record as a header (REGION_HDR), a list of SPOT_REGION plates hanging
// from a head record that is never a plate, and the colony bins.
#pragma once

#include "lanes/sp_make.h"

#include <cstdint>

struct SPB_BIN;
struct ZO_INFO;
struct SPB_BIN;

// REGION_HDR (the header of the colony region list) is in lanes/sp_make.h.

// zo_free_region_chain: frees each plate of the chain from first on through
// its link, with its characteristic entries. Null accepted.
void zo_free_region_chain(SPOT_REGION* first);

// zo_colony_destroy_all: frees the colonies' header and clears it, destroys
// the colony bins with their colonies and clears them, and frees every
// plate after the head of the region list, leaving the list empty
// (num_colony_regions 0). The head and the region header stay. Null
// accepted.
void zo_colony_destroy_all(ZO_INFO* info);

// colony_regions_find_done: the number of plates of info's region list
// (when num_colony_regions > 0) whose find is done (flag bit value 2); 0
// when there are none or info is null.
int colony_regions_find_done(const ZO_INFO* info);

// colony_regions_selected: the number of selected plates (flag bit value 1)
// of info's region list; 0 when there are none or info is null.
int colony_regions_selected(const ZO_INFO* info);

// zo_colony_reinit: makes the empty colony records again after
// zo_colony_destroy_all.
void zo_colony_reinit(ZO_INFO* info);
// zo_colony_define_init: makes the working records a plate definition
// needs (first 1 when no plate exists yet); 0 when they could not be made.
int zo_colony_define_init(ZO_INFO* info, int first);
// zo_colony_assign_region: makes the plate the batch plan defines the
// record's plate.
void zo_colony_assign_region(ZO_INFO* info);
// num_colonies_selected: the number of selected colonies over all plates
// (their num_sel_spots summed); 0 when num_colony_regions is not above 0 or
// info is null.
int num_colonies_selected(const ZO_INFO* info);

// zo_colony_region: the first plate of info's region list, or null when
// num_colony_regions is not above 0 or the list is missing.
SPOT_REGION* zo_colony_region(const ZO_INFO* info);

// zo_colony_counts: the number of colonies in the colony index colonies;
// *passing those not filtered out (bit 0x200 of flags2 clear), *manual
// those added by hand (bit 0x10000 of flags). A null index gives 0 with
// both outputs 0.
int zo_colony_counts(SPB_BIN* colonies, int* passing, int* manual);
