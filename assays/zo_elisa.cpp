// zo_elisa.cpp - the working state of a strip image's analysis (see
// zo_elisa.h): its definitions, the Das-to-Spot table's small operations,
// the grid's trace dump and the resets.

#include "assays/zo_elisa.h"

#include "assays/bl_coord.h"
#include "assays/das_dot.h"
#include "assays/zo_blotspacing.h"
#include "assays/zo_razerir.h"
#include "core/sl_code.h"

#include <algorithm>
#include <limits>

// Holds the values that the strip analysis steps pass to one another, and the small operations
// that set or clear them. The resets split these values into four groups, and zo_elisa_reset runs
// the four before clearing the blot positions and the dot test's window. The Das-to-Spot table is
// filled entry by entry through zo_elisa_dasspot_setup, while its cell pointers are set elsewhere.
// Nothing here frees a spot or a cell: clearing a pointer just forgets it.
int s_iRackType = 0;
int s_iImgWid = 0;
int s_iImgHgt = 0;
DAS_SPOT s_sDasSpot[DAS_SPOTS];

SPOT* s_pElisaSpots[ELISA_MAX_SPOTS];
int s_iNumElisaSpots = 0;
int s_iSpotWid = 0;
int s_iSpotHgt = 0;

SPOT* s_pPositive = nullptr;
int s_iIdxPositive = -1;
int s_iRightAdjustX = 0;
SPOT* s_pMKGIgG = nullptr;
int s_iMKGUnitDist = -1;
SPOT* s_pMKGCutoff = nullptr;
int s_iMKGCutoffDist = 0;
int s_bRecalcBandWidth = 0;

int s_iLastAssignedIdx = 0;

// The zero test keeps the division defined. An ii of 50 with variance 4 gives 12.5; with variance
// 0 it gives infinity, so a perfectly even outline ranks above every finite ratio.
double elisa_ratio(const SPOT* s) {
    if (s->ii2 != 0.0) return s->ii / s->ii2;
    return s->ii > 0.0 ? std::numeric_limits<double>::infinity() : 0.0;
}

void zo_elisa_dasspot_reset() {
    for (DAS_SPOT& e : s_sDasSpot)
        e = DAS_SPOT{-1, -1, nullptr, nullptr};
}

// The entry's cell pointer is left as it was, so a dot can be given to an entry before or after
// its cell is attached.
int zo_elisa_dasspot_setup(int index, SPOT* spot) {
    if (!spot) {
        SLOG("zo_elisa_dasspot_setup", SLOG_EXIT, "input spot NULL, FALSE");
        return 0;
    }
    if (index < 0 || index >= DAS_SPOTS) {
        SLOG("zo_elisa_dasspot_setup", SLOG_EXIT, "bad iWhich %d, FALSE", index);
        return 0;
    }
    s_sDasSpot[index].x = spot->x;
    s_sDasSpot[index].y = spot->y;
    s_sDasSpot[index].spot = spot;
    SLOG("zo_elisa_dasspot_setup", SLOG_EXIT, "[%2d] (%4d %4d), TRUE", index, spot->x, spot->y);
    return 1;
}

void zo_elisa_cell_slog(const char* title) {
    if (!slog_wanted()) return;
    const char* fn = "zo_elisa_cell_slog";
    SLOG(fn, SLOG_DETAIL4, "%s", title ? title : "");
    // s_iElisaDots comes from the layout and may exceed the table, so the bound keeps the loop
    // inside its 30 entries.
    const int n = std::min(s_iElisaDots, (int)DAS_SPOTS);
    for (int i = 0; i < n; i++) {
        const BLOT_CELL* c = s_sDasSpot[i].cell;
        const SPOT* s = s_sDasSpot[i].spot;
        if (c && s)
            SLOG(fn, SLOG_DETAIL4, "[%2d] (%4d %4d) %4d (%4d %4d)  (%4d %4d) %7.2f", i, c->uleft_x,
                 c->uleft_y, (c->uleft_x + c->lright_x) / 2, c->lright_x, c->lright_y, s->x, s->y,
                 s->ii);
        else if (c)
            SLOG(fn, SLOG_DETAIL4, "[%2d] (%4d %4d) %4d (%4d %4d)  NO SPOT", i, c->uleft_x,
                 c->uleft_y, (c->uleft_x + c->lright_x) / 2, c->lright_x, c->lright_y);
        else if (s)
            SLOG(fn, SLOG_DETAIL4, "[%2d] NO CELL  (%4d %4d) %7.2f", i, s->x, s->y, s->ii);
        else
            SLOG(fn, SLOG_DETAIL4, "[%2d] NO CELL  NO SPOT", i);
    }
}

void zo_elisa_reset_driver() {
    s_iRackType = 0;
    s_iImgWid = 0;
    s_iImgHgt = 0;
    zo_elisa_dasspot_reset();
}

void zo_elisa_reset_candidates() {
    std::fill(s_pElisaSpots, s_pElisaSpots + ELISA_MAX_SPOTS, nullptr);
    s_iNumElisaSpots = 0;
    s_iSpotWid = s_iSpotHgt = 0;
}

// The -1 values matter: 0 is a valid table index for the positive control, so it could not stand
// for "none".
void zo_elisa_reset_refs() {
    s_pPositive = s_pMKGIgG = s_pMKGCutoff = nullptr;
    s_iIdxPositive = -1;
    s_iRightAdjustX = 0;
    s_iMKGUnitDist = -1;
    s_iMKGCutoffDist = 0;
    s_bRecalcBandWidth = 0;
}

// The band width flag is cleared here as well as with the reference dots, so either reset alone
// forces the width to be taken again.
void zo_elisa_reset_cells() {
    s_iLastAssignedIdx = 0;
    s_bRecalcBandWidth = 0;
}

void zo_elisa_reset() {
    zo_elisa_reset_driver();
    zo_elisa_reset_candidates();
    zo_elisa_reset_refs();
    zo_elisa_reset_cells();
    BlotSpacingReset();
    das_release(nullptr);
}
