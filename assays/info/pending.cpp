// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "assays/info/zo_mikrogen.h"
#include "core/sl_code.h"

// Stands in for fitting the Mikrogen cells to the strip's edges: the cells
// keep the boxes they have.
void zo_elisa_MKGedges(ZO_INFO* info) {
    SLOG("zo_elisa_MKGedges", SLOG_WARNING, "not built yet, info %p", (void*)info);
}
