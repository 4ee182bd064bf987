// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "assays/info/zo_blot.h"
#include "core/sl_code.h"

// Stands in for making the blot grid: no cells are made, so the record
// keeps the grid it had.
void zo_blot_create_grid(ZO_INFO*, int bElisa, const char* reason) {
    SLOG("zo_blot_create_grid", SLOG_WARNING, "not built yet, elisa %d, <%s>", bElisa,
         reason ? reason : "");
}
