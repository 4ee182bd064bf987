// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_filt.h"
#include "spots/info/zo_spot.h"

// Stands in for the colony counts: no colony is counted.
int zo_colony_counts(SPB_BIN*, int* passing, int* manual) {
    SLOG("zo_colony_counts", SLOG_WARNING, "not built yet, 0");
    if (passing) *passing = 0;
    if (manual) *manual = 0;
    return 0;
}

// Stands in for the colony records: nothing is remade or assigned.
void zo_colony_reinit(ZO_INFO* info) {
    SLOG("zo_colony_reinit", SLOG_WARNING, "not built yet, info %p", (void*)info);
}
// Stands in for making the colony records before plates are drawn: they
// cannot be made yet, so colony Define does nothing (no panel could take
// the state it would set). Weak, so that a test may play them made.
__attribute__((weak)) int zo_colony_define_init(ZO_INFO* info, int first) {
    SLOG("zo_colony_define_init", SLOG_WARNING, "not built yet, info %p first %d, 0", (void*)info,
         first);
    return 0;
}
void zo_colony_assign_region(ZO_INFO* info) {
    SLOG("zo_colony_assign_region", SLOG_WARNING, "not built yet, info %p", (void*)info);
}

// Stands in for the Tesk filter step: the objects stay as they are, as a
// plan without automatic filtering leaves them.
void Filt_Tesk(ZO_INFO* info, TESK_PLAN*, FILT_PREFS*, int b2d) {
    SLOG("Filt_Tesk", SLOG_WARNING, "not built yet, info %p, 2-D %d", (void*)info, b2d);
}
