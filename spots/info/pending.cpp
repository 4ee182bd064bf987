// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_spot.h"

// Stands in for the 2-D standards networks: they cannot be built yet, so
// the standards stay without them, as on a record that never had standards
// assigned.
void zo_spot_std_networks(ZO_INFO* info) {
    SLOG("zo_spot_std_networks", SLOG_WARNING, "not built yet, info %p: no networks", (void*)info);
}

// Stands in for the NSF resolution: the image keeps the resolution its
// import gave it.
void zo_nsf_setresolution(ZO_INFO* info) {
    SLOG("zo_nsf_setresolution", SLOG_WARNING, "not built yet, info %p", (void*)info);
}

// Stands in for the colony counts: the index is not walked yet, so it
// counts no colony.
int zo_colony_counts(SPB_BIN*, int* passing, int* manual) {
    SLOG("zo_colony_counts", SLOG_WARNING, "not built yet, 0");
    if (passing) *passing = 0;
    if (manual) *manual = 0;
    return 0;
}

// Stands in for the plate count: no plate is counted as selected, so no
// command that needs one selected plate runs.
int colony_regions_selected(ZO_INFO* info) {
    SLOG("colony_regions_selected", SLOG_WARNING, "not built yet, info %p: 0", (void*)info);
    return 0;
}
