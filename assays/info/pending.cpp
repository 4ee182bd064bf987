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

// Stands in for the grid point reset and the standard cells: the points
// and the cell flags stay as they are.
void zo_blot_grid_reset(ZO_INFO* info, int all) {
    SLOG("zo_blot_grid_reset", SLOG_WARNING, "not built yet, info %p all %d", (void*)info, all);
}
void zo_blot_std_cells_unmark(BLOT_HDR*, BLOT_CELL*, STDLIST* list) {
    SLOG("zo_blot_std_cells_unmark", SLOG_WARNING, "not built yet, list %p", (void*)list);
}
