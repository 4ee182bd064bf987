// zo_elisa_cell.cpp - the boxes of a strip grid's cells (see
// zo_elisa_cell.h).
//
// A box's corners are stored in the cell: left x in uleft_x and lleft_x,
// right x in uright_x and lright_x, top y in uleft_y and uright_y, bottom
// y in lright_y and lleft_y. y counts from the top of the strip image,
// whose strip starts below a 25-row pad. Rounding is "+ 0.5, truncated"
// (also for the negative steps of a strip that slopes upwards).

#include "assays/zo_elisa_cell.h"

#include "assays/bl_coord.h"
#include "assays/zo_blotspacing.h"
#include "assays/zo_elisa.h"
#include "assays/zo_elisa_ref.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_razerir.h"
#include "core/sl_code.h"
#include "lanes/sp_make.h"

#include <algorithm>

namespace {

constexpr int MARGIN = 2;
constexpr int MAX_STEPS = 50;
constexpr int MKG_BAND_HALF_HEIGHT = 10;

int cells() {
    return std::clamp(s_iElisaDots, 0, (int)DAS_SPOTS);
}

// dot_x / dot_y: where cell i's dot lies: its spot, else its expected centre.
int dot_x(int i) {
    return s_sDasSpot[i].spot ? s_sDasSpot[i].spot->x : s_sDasSpot[i].x;
}
int dot_y(int i) {
    return s_sDasSpot[i].spot ? s_sDasSpot[i].spot->y : s_sDasSpot[i].y;
}

// place: cell i's expected centre and its box.
void place(int i, int x, int y) {
    s_sDasSpot[i].x = x;
    s_sDasSpot[i].y = y;
    if (s_sDasSpot[i].cell) s_sDasSpot[i].cell->flags &= ~CELL_DELETED;
    zo_elisa_cell_corners(s_sDasSpot[i].cell, x, y);
}

// interpolate: cells strictly between a and b at their share of the way
// from a's dot to b's.
void interpolate(int a, int b) {
    const int ax = dot_x(a), ay = dot_y(a), bx = dot_x(b), by = dot_y(b);
    for (int i = a + 1; i < b && i < DAS_SPOTS; i++) {
        const double f = (double)(i - a) / (b - a);
        place(i, ax + elisa_round(f * (bx - ax)), ay + elisa_round(f * (by - ay)));
    }
}

// bracket: the first cell after a (at most 50 on) whose dot is usable and,
// with min_ii, at least that dark; -1 when none.
int bracket(int a, double min_ii, bool use_ii) {
    for (int j = a + 1; j <= a + MAX_STEPS && j < DAS_SPOTS; j++) {
        const SPOT* s = s_sDasSpot[j].spot;
        if (s && elisa_status(s) == ELISA_DOT && (!use_ii || s->ii >= min_ii)) return j;
    }
    return -1;
}

// bracket_pass: from cell a, the cells between each two bracketing dots
// interpolated; the cell the pass ended at.
int bracket_pass(int a, const char* pass, double min_ii, bool use_ii) {
    const int n = cells();
    for (int step = 0; step < MAX_STEPS && a < n; step++) {
        if (!s_sDasSpot[a].spot) {
            a++;
            continue;
        }
        const int b = bracket(a, min_ii, use_ii);
        if (b < 0) {
            SLOG("zo_elisa_cell_final", SLOG_DETAIL4, "no more brackets, done with %s pass", pass);
            break;
        }
        if (a >= DAS_SPOTS || b >= DAS_SPOTS) {
            SLOG("zo_elisa_cell_final", SLOG_DETAIL4, "BIG TROUBLE: %s pass iFirst %d, iSecond %d",
                 pass, a, b);
            break;
        }
        interpolate(a, b);
        a = b;
    }
    return a;
}

// band_width: the Mikrogen band's width: the positive's, raised by the
// wider dark bands of the strip's left half.
int band_width() {
    int width = s_pPositive->width;
    for (int i = 0; i < s_iNumElisaSpots; i++) {
        const SPOT* s = s_pElisaSpots[i];
        if (s->x > s_iImgWid / 2) break;
        const int st = elisa_status(s);
        if ((st == ELISA_DOT || st == ELISA_FAINT_RECT) && s->ii > s_pPositive->ii &&
            s->ii2 < 2 * s_pPositive->ii2 && s->width > width) {
            width = s->width;
            SLOG("zo_elisa_cell_corners", SLOG_DETAIL4, "[%2d] (%4d) %7.2f %7.2f new width %d", i,
                 s->x, s->ii, s->ii2, width);
        }
    }
    return width;
}

} // namespace

void zo_elisa_cell_corners(BLOT_CELL* cell, int x, int y) {
    if (!cell) return;
    const bool mikrogen = s_iRackType == ELISA_MKG;
    int c, d;
    if (!mikrogen) {
        d = elisa_round(s_iSpotHgt * 1.2 / 2);
        c = elisa_round(s_iSpotWid * 1.2 / 2);
    } else if (!s_bRecalcBandWidth && s_pPositive) {
        c = elisa_round(band_width() * 1.5 / 2);
        d = MKG_BAND_HALF_HEIGHT;
        s_iSpotWid = c;
        s_iSpotHgt = d;
        s_bRecalcBandWidth = 1;
        SLOG("zo_elisa_cell_corners", SLOG_DETAIL4, "Band iWidBox %d", c);
    } else {
        c = s_iSpotWid;
        d = s_iSpotHgt;
    }
    // a centre outside the strip would make an inverted box
    const int right_most = std::max(MARGIN, s_iImgWid - MARGIN);
    const int bottom_most = std::max(MARGIN, DAS_TOP_PAD + s_iImgHgt - MARGIN);
    x = std::clamp(x, MARGIN, right_most);
    y = std::clamp(y, MARGIN, bottom_most);
    const int left = std::max(MARGIN, x - c), right = std::min(x + c, right_most);
    int top, bottom;
    if (mikrogen) {
        top = DAS_TOP_PAD + MARGIN;
        bottom = std::max(top, bottom_most);
    } else {
        top = std::max(MARGIN, y - d);
        bottom = std::min(y + d, bottom_most);
    }
    cell->uleft_x = cell->lleft_x = left;
    cell->uright_x = cell->lright_x = right;
    cell->uleft_y = cell->uright_y = top;
    cell->lright_y = cell->lleft_y = bottom;
}

void zo_elisa_cell_adjust(int end) {
    SLOG("zo_elisa_cell_adjust", SLOG_ENTRY, "%d, last %d", end, s_iLastAssignedIdx);
    const int width = s_pPositive ? s_pPositive->width : 0;
    if (end != 0) {
        if (s_iLastAssignedIdx < 0 || s_iLastAssignedIdx >= DAS_SPOTS) {
            SLOG("zo_elisa_cell_adjust", SLOG_EXIT, "BIG TROUBLE, iLastAssignedIdx %d",
                 s_iLastAssignedIdx);
            return;
        }
        if (end < 0 || end >= DAS_SPOTS) {
            SLOG("zo_elisa_cell_adjust", SLOG_EXIT, "BIG TROUBLE, iWhichIdx %d", end);
            return;
        }
        const int a = s_iLastAssignedIdx;
        const int ax = dot_x(a), ay = dot_y(a), bx = dot_x(end), by = dot_y(end);
        for (int i = std::min(a, end) + 1; i < std::max(a, end); i++) {
            const double f = (double)(i - a) / (end - a);
            const int x = ax + elisa_round(f * (bx - ax)), y = ay + elisa_round(f * (by - ay));
            s_sDasSpot[i].x = x;
            s_sDasSpot[i].y = y;
            if (s_sDasSpot[i].cell) s_sDasSpot[i].cell->flags &= ~CELL_DELETED;
            SPOT* found = zo_elisa_spot_nearest(x, y, width, width, s_pPositive, nullptr, 0, 0);
            if (found) {
                elisa_set_assigned(found, 1);
                s_sDasSpot[i].spot = found;
                zo_elisa_cell_corners(s_sDasSpot[i].cell, found->x, found->y);
            } else {
                zo_elisa_cell_corners(s_sDasSpot[i].cell, x, y);
            }
        }
    }
    s_iLastAssignedIdx = end;
    if (end < 0 || end >= DAS_SPOTS) return;
    const int ex = dot_x(end), ey = dot_y(end);
    for (int i = end + 1; i < cells(); i++) {
        s_sDasSpot[i].x = ex + BlotSpacing(end, i, s_iImgWid);
        s_sDasSpot[i].y = ey;
        zo_elisa_cell_corners(s_sDasSpot[i].cell, s_sDasSpot[i].x, s_sDasSpot[i].y);
    }
    for (int i = 0; i < cells(); i++)
        SLOG("zo_elisa_cell_adjust", SLOG_DETAIL5, "[%2d] (%4d)", i, s_sDasSpot[i].x);
}

void zo_elisa_cell_final() {
    SLOG("zo_elisa_cell_final", SLOG_ENTRY, "%d cells", cells());
    const double quarter = s_pPositive ? 0.25 * s_pPositive->ii : 0.0;
    const int first = bracket_pass(0, "first", quarter, true);
    const int second = bracket_pass(first, "second", 0.0, false);
    const int n = cells();
    if (second < n - 1 && second >= 0 && second < DAS_SPOTS) {
        SLOG("zo_elisa_cell_final", SLOG_DETAIL4, "ready for 3rd pass, iFirst %d, iSecond %d",
             first, second);
        const int y = dot_y(second);
        for (int i = second + 1; i < n; i++) {
            const BLOT_CELL* c = s_sDasSpot[i].cell;
            const int x = c ? elisa_round((c->lleft_x + c->lright_x) / 2.0) : s_sDasSpot[i].x;
            place(i, x, y);
        }
    } else {
        SLOG("zo_elisa_cell_final", SLOG_DETAIL4, "don't need 3rd pass");
    }
    SLOG("zo_elisa_cell_final", SLOG_EXIT, "done");
}

void zo_elisa_anchor_alphadia() {
    zo_elisa_cell_adjust(0);
    for (int k = 0; k < MAX_STEPS; k++) {
        SPOT* s = zo_elisa_next_darkest();
        if (!s) break;
        const int idx = zo_elisa_cell_nearest(s);
        if (idx < 0 || idx >= DAS_SPOTS) break;
        zo_elisa_cell_corners(s_sDasSpot[idx].cell, s->x, s->y);
        zo_elisa_cell_adjust(idx);
    }
    zo_elisa_cell_slog("Alphadia");
    zo_elisa_cell_final();
}
