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

// Stands in for the cell under a point: no cell holds any point.
int zo_blot_cell_at(int x, int y, const BLOT_HDR*, const BLOT_CELL*, int* index, int* row,
                    int* col) {
    SLOG("zo_blot_cell_at", SLOG_DETAIL4, "not built yet (%d, %d), no cell", x, y);
    if (index) *index = -1;
    if (row) *row = -1;
    if (col) *col = -1;
    return -1;
}
