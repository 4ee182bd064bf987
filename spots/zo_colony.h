// zo_colony.h - the colony region list: the plates (circular regions) of a
// colony image and the colonies found in them, kept by the information
// record as a header (REGION_HDR), a list of SPOT_REGION plates hanging
// from a head record that is never a plate, and the colony bins.
#pragma once

#include "lanes/sp_make.h"

#include <cstdint>

struct ZO_INFO;

// REGION_HDR: the header of the region list, stored whole (28 bytes) as
// the colony-region block's header.
struct REGION_HDR {
    int32_t version;     // 0 as made
    int32_t num_regions; // plates; set from num_colony_regions before the list is written
    int32_t res_1;       // reserved, 0
    int32_t res_2;
    int32_t res_3;
    int32_t res_4;
    int32_t res_5;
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
