// zo_composite.cpp - the info cells of a strip composite grid (see
// zo_composite.h). The grid itself, its rows and its run are kept by the
// record side (assays/info/zo_composite.cpp); the painters only need to
// find a row's info cell.

#include "assays/zo_composite.h"

#include "assays/bl_coord.h"
#include "core/sl_code.h"

BLOT_CELL* zo_elisa_infoblot(const char* caller, BLOT_CELL* cells, int row, int columns) {
    if (!cells || row < 0 || columns <= ELISA_COMPOSITE_INFO_COL) {
        SLOG("zo_elisa_infoblot", SLOG_DETAIL4, "%s: no info cell (row %d, %d columns), NULL",
             caller ? caller : "", row, columns);
        return nullptr;
    }
    BLOT_CELL* info = &cells[(long long)row * columns + ELISA_COMPOSITE_INFO_COL];
    SLOG("zo_elisa_infoblot", SLOG_DETAIL4, "%s: lleft_x %d, lleft_y %d, uleft_x %d",
         caller ? caller : "", info->lleft_x, info->lleft_y, info->uleft_x);
    return info;
}

int zo_elisa_infoblot_algor(const BLOT_CELL* info) {
    return info && info->uright_x > 0 ? info->uright_x - 1 : -1;
}

void zo_elisa_slog_infoblot(const BLOT_CELL* info) {
    if (!info) return;
    SLOG("zo_elisa_slog_infoblot", SLOG_DETAIL4, "lleft_x %d, lleft_y %d, uleft_x %d",
         info->lleft_x, info->lleft_y, info->uleft_x);
}
