// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "assays/bl_coord.h"
#include "assays/zo_composite.h"
#include "core/sl_code.h"

// Stands in for the composite strip grid: no row has an info cell, so a
// composite is painted as a grid without one.
BLOT_CELL* zo_elisa_infoblot(const char* caller, BLOT_CELL*, int row, int) {
    SLOG("zo_elisa_infoblot", SLOG_DETAIL4, "not built yet (%s, row %d), NULL",
         caller ? caller : "", row);
    return nullptr;
}
