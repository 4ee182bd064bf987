// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "assays/bl_coord.h"
#include "assays/zo_mikrogen.h"
#include "core/sl_code.h"

// Stand in for the Mikrogen grid steps: no band re-scales the spacing and
// the antigen cells cannot be placed, so a Mikrogen grid is not made.
SPOT* zo_elisa_MKGadjust(int start_x, SPOT*) {
    SLOG("zo_elisa_MKGadjust", SLOG_WARNING, "not built yet (%d), NULL", start_x);
    return nullptr;
}
int zo_elisa_adjustMKGadjust(int count, int index, int, SPOT*) {
    SLOG("zo_elisa_adjustMKGadjust", SLOG_WARNING, "not built yet (%d, %d), 0", count, index);
    return 0;
}
int zo_elisa_cell_adjustMKG(int count) {
    SLOG("zo_elisa_cell_adjustMKG", SLOG_WARNING, "not built yet (%d), 0", count);
    return 0;
}
