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

const char* zo_elisa_not_analysed_text(int why) {
    switch (why) {
    case ELISA_NO_POSITIVE:
        return "the positive control was not found";
    case ELISA_NO_IGG:
        return "the IgG band was not found";
    case ELISA_NO_CUTOFF:
        return "the cut-off band was not found";
    case ELISA_NO_GRID:
        return "the strip grid could not be built";
    case ELISA_NOT_REPORTED:
        return "its report could not be written";
    case ELISA_NO_LAYOUT:
        return "the layout was not chosen";
    default:
        return "";
    }
}

int zo_elisa_infoblot_not_analysed(const BLOT_CELL* info) {
    if (!info || !zo_elisa_not_analysed_text(info->lright_x)[0]) return ELISA_ANALYSED;
    return info->lright_x;
}

void zo_elisa_slog_infoblot(const BLOT_CELL* info) {
    if (!info) return;
    SLOG("zo_elisa_slog_infoblot", SLOG_DETAIL4, "lleft_x %d, lleft_y %d, uleft_x %d",
         info->lleft_x, info->lleft_y, info->uleft_x);
}
