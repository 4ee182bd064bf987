// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "spots/info/zo_spot.h"

// Stands in for the 2-D standards networks: they cannot be built yet, so
// the standards stay without them, as on a record that never had standards
// assigned.
void zo_spot_std_networks(ZO_INFO* info) {
    SLOG("zo_spot_std_networks", SLOG_WARNING, "not built yet, info %p: no networks", (void*)info);
}

// Stands in for remaking the 2-D records: nothing was made, so the record
// stays without a 2-D analysis, as spot_destroy left it.
void zo_spot_reinit(ZO_INFO* info) {
    SLOG("zo_spot_reinit", SLOG_WARNING, "not built yet, info %p", (void*)info);
}
