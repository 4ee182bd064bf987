// colony_records.h - the end of a colony test on the one information
// record: every plate, colony and header of the colony part freed and the
// list left absent, so the next test starts from a record without plates.
#pragma once

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "spots/info/zo_colony.h"

inline void free_colony_records(ZO_INFO* info) {
    zo_colony_destroy_all(info);
    kx_free(info->regions);
    info->regions = nullptr;
    kx_free(info->region_hdr);
    info->region_hdr = nullptr;
    info->num_colony_regions = 0;
}
