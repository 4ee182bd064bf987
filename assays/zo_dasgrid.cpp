// zo_dasgrid.cpp - the geometry of a strip grid drawn by hand (see
// zo_dasgrid.h). Positions are image pixels; the spread rounds each
// rectangle's corner on its own (floor(t + 0.5)), so that ten wells from
// x 100 to x 1000 land exactly on the hundreds.
//
// The drawing refuses what would make a grid of stale positions: a click
// before the pointer moved spreads nothing, a build needs every expected
// rectangle, and a Mikrogen marker at a location of 0 or less (the scale
// divides by it) fails the build.

#include "assays/zo_dasgrid.h"

#include "assays/bl_coord.h"
#include "assays/zo_elisa.h"
#include "assays/zo_elisa_cell.h"
#include "assays/zo_elisadb.h"
#include "core/sl_code.h"
#include "lanes/sp_make.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

DAS_MANUAL_GRID s_grid{};

int32_t spread_one(int32_t from, int32_t to, int i, int n) {
    if (n < 2) return from;
    const double step = ((double)to - from) / (n - 1);
    return (int32_t)std::floor(i * step + 0.5) + from;
}

} // namespace

DAS_MANUAL_GRID* zo_dasgrid_state() {
    return &s_grid;
}

void zo_dasgrid_reset() {
    s_grid.S_curr_blot = 0;
    s_grid.anchor_x = s_grid.anchor_y = -1;
    s_grid.release_x = s_grid.release_y = -1;
    s_grid.end_x = s_grid.end_y = -1;
}

void zo_dasgrid_begin(int rack, int wells) {
    s_grid.s_iRackType = rack;
    s_grid.s_iNumWells = wells;
    s_grid.s_iMkrBlot = DAS_MKR_FIRST;
    zo_dasgrid_reset();
}

int zo_dasgrid_count(int* marker) {
    int n;
    if (s_grid.s_iRackType == ELISA_MKG) {
        n = 2;
        if (marker) *marker = s_grid.s_iMkrBlot;
    } else {
        n = s_grid.s_iNumWells;
        if (marker) *marker = -1;
    }
    return std::clamp(n, 0, (int)DAS_MAX_RECTS);
}

int zo_dasgrid_complete() {
    const int n = zo_dasgrid_count(nullptr);
    return n > 0 && s_grid.S_curr_blot >= n;
}

int zo_dasgrid_first(int ax, int ay, int rx, int ry) {
    s_grid.anchor_x = ax;
    s_grid.anchor_y = ay;
    s_grid.release_x = rx;
    s_grid.release_y = ry;
    if (mt_distance(ax, ay, rx, ry) <= 3) return 0;
    s_grid.rects[0] = {std::min(ax, rx), std::min(ay, ry), std::abs(rx - ax), std::abs(ry - ay)};
    s_grid.S_curr_blot = 1;
    s_grid.anchor_x = s_grid.anchor_y = -1;
    s_grid.release_x = s_grid.release_y = -1;
    s_grid.end_x = s_grid.end_y = -1;
    return 1;
}

void zo_dasgrid_spread_at(int i, int n, int ex, int ey, int* x, int* y) {
    const DAS_RECT& r0 = s_grid.rects[0];
    *x = spread_one(r0.x, ex, i, n);
    *y = spread_one(r0.y, ey, i, n);
}

int zo_dasgrid_move(int width, int height, int* x, int* y) {
    const int n = zo_dasgrid_count(nullptr);
    if (s_grid.S_curr_blot < 1 || s_grid.S_curr_blot >= n) return 0;
    const DAS_RECT& r0 = s_grid.rects[0];
    // the last rectangle stays wholly inside the image
    *x = std::min(*x, width - r0.width - 1);
    *y = std::min(*y, height - r0.height - 1);
    s_grid.end_x = *x;
    s_grid.end_y = *y;
    return 1;
}

int zo_dasgrid_fix() {
    if (s_grid.S_curr_blot < 1) return 0;
    const int n = zo_dasgrid_count(nullptr);
    if (n == 1) {
        s_grid.S_curr_blot = 1;
        return 1;
    }
    if (s_grid.end_x == -1) return 0; // no move yet: nowhere to spread to
    const DAS_RECT r0 = s_grid.rects[0];
    for (int i = 0; i < n; i++) {
        int x, y;
        zo_dasgrid_spread_at(i, n, s_grid.end_x, s_grid.end_y, &x, &y);
        s_grid.rects[i] = {x, y, r0.width, r0.height};
    }
    s_grid.S_curr_blot = (int16_t)n;
    return 1;
}

void zo_dasgrid_undo(int double_click) {
    if (double_click)
        s_grid.S_curr_blot = 0;
    else
        s_grid.S_curr_blot = zo_dasgrid_complete() ? 1 : 0;
    s_grid.anchor_x = s_grid.anchor_y = -1;
    s_grid.release_x = s_grid.release_y = -1;
    s_grid.end_x = s_grid.end_y = -1;
}

void zo_dasgrid_select_marker(int index) {
    s_grid.s_iMkrBlot = index;
}

void zo_dasgrid_getcell(BLOT_CELL* cell, int algorithm, int index) {
    if (!cell || index < 0 || index >= DAS_MAX_RECTS) return;
    const DAS_RECT& r = s_grid.rects[index];
    cell->uleft_x = r.x;
    cell->uleft_y = r.y;
    cell->uright_x = r.x + r.width;
    cell->uright_y = r.y;
    cell->lright_x = r.x + r.width;
    cell->lright_y = r.y + r.height;
    cell->lleft_x = r.x;
    cell->lleft_y = r.y + r.height;
    SLOG("zo_dasgrid_getcell", SLOG_DETAIL4, "algorithm %d, rect %d: %d %d %d %d", algorithm, index,
         r.x, r.y, r.width, r.height);
}

int zo_dasgrid_fill(BLOT_CELL* cells, int dots) {
    if (!cells || dots < 1 || dots > DAS_MAX_RECTS) return DASGRID_BAD_COUNT;
    const bool mkg = s_grid.s_iRackType == ELISA_MKG;
    const int need = mkg ? 2 : dots;
    if (s_grid.S_curr_blot < need) return DASGRID_TOO_FEW;
    if (mkg) {
        // scale the layout's locations by the drawn reaction-to-marker distance
        const int m = s_grid.s_iMkrBlot;
        const int lm = zo_elisa_blot_location(m);
        if (m < 1 || m >= dots || lm <= 0) {
            SLOG("zo_dasgrid_fill", SLOG_WARNING, "marker %d at location %d, no grid", m, lm);
            return DASGRID_BAD_MARKER;
        }
        const DAS_RECT r0 = s_grid.rects[0];
        // no band was measured on this strip: the drawn width stands for it
        if (s_iSpotWid <= 0 && !s_pPositive) s_iSpotWid = std::max(1, r0.width / 2);
        const double p = (double)(s_grid.rects[1].x - r0.x) / (lm / 100.0);
        for (int i = 1; i < dots; i++) {
            const int li = zo_elisa_blot_location(i);
            s_grid.rects[i] = {(int32_t)(li / 100.0 * p + r0.x + 0.5), r0.y, r0.width, r0.height};
        }
    }
    for (int i = 0; i < dots; i++) {
        BLOT_CELL* c = &cells[i];
        zo_dasgrid_getcell(c, s_grid.s_iRackType, i);
        zo_elisa_blot_name(i, c->name, sizeof c->name);
        if (mkg)
            zo_elisa_cell_corners(c, (int)((c->uleft_x + c->uright_x) * 0.5 + 0.5),
                                  (int)((c->uleft_y + c->uright_y) * 0.5 + 0.5));
    }
    return DASGRID_BUILT;
}
