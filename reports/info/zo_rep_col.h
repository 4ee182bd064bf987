// zo_rep_col.h - the colony report: the colonies of the current plate that
// pass the filters, in the report's order.
#pragma once

struct SPOT;
struct ZO_INFO;

// zo_process_colony_bin: the number n of colonies of the colony index that
// pass the filters, with *list a new array of them (kx_alloc_msg, freed by
// the caller with kx_free) sorted as the report sorts them, and *area_sum
// the sum of the areas of all colonies of the index. 0 with *list null when
// there is nothing to list.
int zo_process_colony_bin(ZO_INFO* info, SPOT*** list, double* area_sum);
