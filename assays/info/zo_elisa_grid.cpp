// zo_elisa_grid.cpp - the steps of a strip image's analysis that change
// the information record: merging candidates in the spot bin, the
// positive control, and the one-row strip grid (see zo_elisa_grid.h).
//
// The grid's cells are the record's (blot_hdr, blot_grid); the
// Das-to-Spot table (zo_elisa.h) points into them while the grid is
// built. A layout has at most 30 dots, the table's size; the grid is
// refused before anything is made for any other count.

#include "assays/info/zo_elisa_grid.h"

#include "assays/bl_coord.h"
#include "assays/info/zo_blot.h"
#include "assays/info/zo_mikrogen.h"
#include "assays/zo_blotspacing.h"
#include "assays/zo_elisa.h"
#include "assays/zo_elisa_cand.h"
#include "assays/zo_elisa_cell.h"
#include "assays/zo_elisa_ref.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_mikrogen.h"
#include "assays/zo_razerir.h"
#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_lang.h"
#include "spots/sp_bin.h"

#include <cstring>

namespace {

constexpr int MERGE_GAP = 3;

bool bounds_failed(const SPOT* s) {
    const int st = elisa_status(s);
    return st == ELISA_FEW_BOUNDS || st == ELISA_NO_BOUND_0_17;
}

// dots_ok: the layout's dot count fits the grid's table.
bool dots_ok(const char* fn) {
    if (s_iElisaDots >= 1 && s_iElisaDots <= DAS_SPOTS) return true;
    SLOG(fn, SLOG_EXIT, "BIG TROUBLE: s_iElisaDots %d, FALSE", s_iElisaDots);
    return false;
}

// norm_index: the negative control's cell.
int norm_index() {
    switch (s_iRackType) {
    case ELISA_APD:
    case ELISA_APDA:
        return s_iElisaDots - 1;
    case ELISA_MKG:
    case ELISA_IMC:
        return 2;
    default:
        return 0;
    }
}

// new_grid: the record's grid of one row of s_iElisaDots cells; null when
// it cannot be made.
BLOT_CELL* new_grid(ZO_INFO* info, const char* reason) {
    info->blot_hdr->num_cols = s_iElisaDots;
    info->blot_hdr->num_rows = 1;
    zo_blot_create_grid(info, 1, reason);
    return info->blot_grid;
}

// anchor_mikrogen: the reference bands' cells, the spacing re-scaled to a
// band where one is found, the antigen cells on their bands and fitted to
// the strip's edges. 0 when the cells cannot be placed.
int anchor_mikrogen(ZO_INFO* info, int count) {
    zo_elisa_cell_corners(s_sDasSpot[1].cell, s_pMKGIgG->x, s_pMKGIgG->y);
    zo_elisa_cell_corners(s_sDasSpot[2].cell, s_pMKGCutoff->x, s_pMKGCutoff->y);
    if (SPOT* band = zo_elisa_MKGadjust(2 * s_pMKGCutoff->x - s_pPositive->x, s_pMKGCutoff)) {
        const int index = BlotSpacingClosest(count, band->x);
        zo_elisa_adjustMKGadjust(count, index, s_pPositive->width, band);
    }
    if (!zo_elisa_cell_adjustMKG(count)) return 0;
    zo_elisa_MKGedges(info);
    zo_elisa_cell_slog("Mikrogen");
    return 1;
}

} // namespace

int zo_elisa_combine(ZO_INFO* info) {
    SLOG("zo_elisa_combine", SLOG_ENTRY, "%d candidates", s_iNumElisaSpots);
    SPB_BIN* bin = info ? info->spot_bin : nullptr;
    const int count = s_iNumElisaSpots;
    int merged = 0, i = 0;
    for (; i < count - 1 && s_pElisaSpots[i]; i++) {
        SPOT* cur = s_pElisaSpots[i];
        SPOT* next = s_pElisaSpots[i + 1];
        if (!next) break;
        if (bounds_failed(cur)) {
            SLOG("zo_elisa_combine", SLOG_DETAIL4, "Curr (%4d %4d) fails bounds (%d)", cur->x,
                 cur->y, elisa_status(cur));
            continue;
        }
        if (bounds_failed(next)) {
            SLOG("zo_elisa_combine", SLOG_DETAIL4, "Next (%4d %4d) fails bounds (%d)", next->x,
                 next->y, elisa_status(next));
            continue;
        }
        if (next->x - cur->x > MERGE_GAP) continue;
        // next leaves the bin before current moves, which may take its place
        const int removed = bin && spb_remove_spot(bin, next) == SPB_DONE;
        const int old_x = cur->x, old_y = cur->y;
        zo_elisa_merge(cur, next);
        const int new_x = cur->x, new_y = cur->y;
        if (bin) {
            cur->x = old_x;
            cur->y = old_y;
            if (spb_move_spot(bin, cur, new_x, new_y) != SPB_DONE) {
                SLOG("zo_elisa_combine", SLOG_WARNING,
                     "BIG TROUBLE: (%4d %4d) not moved to (%4d %4d)", old_x, old_y, new_x, new_y);
                cur->x = new_x;
                cur->y = new_y;
            }
        }
        // a spot the bin did not hold is not the bin's to free
        if (removed) sp_free_spot(next);
        if (info && info->spot_region_hdr) info->spot_region_hdr->num_spots--;
        if (info && info->spot_hdr) info->spot_hdr->nrec++;
        if (info) info->img_edited = 1;
        for (int j = i + 1; j < count - 1; j++)
            s_pElisaSpots[j] = s_pElisaSpots[j + 1];
        s_pElisaSpots[count - 1] = nullptr;
        merged++;
    }
    SLOG("zo_elisa_combine", SLOG_EXIT, "iLastIdx %d, nCombined %d", i, merged);
    return merged;
}

int zo_elisa_positive(int layout_chosen, ZO_INFO*) {
    return zo_elisa_find_positive(layout_chosen);
}

int zo_elisa_create(ZO_INFO* info) {
    SLOG("zo_elisa_create", SLOG_ENTRY, "info %p, %d dots, rack %d", (void*)info, s_iElisaDots,
         s_iRackType);
    if (!info || !info->blot_hdr) {
        SLOG("zo_elisa_create", SLOG_EXIT, "BIG TROUBLE: no record or grid header, FALSE");
        return 0;
    }
    if (!dots_ok("zo_elisa_create")) return 0;
    info->blot_hdr->num_cols = s_iElisaDots;
    info->blot_hdr->num_rows = 1;
    if (s_iRackType == ELISA_IMC) {
        SLOG("zo_elisa_create", SLOG_EXIT, "IMMCO doesn't need this, TRUE");
        return 1;
    }
    const int count = BlotSpacingSetup(s_pPositive, s_pMKGIgG, s_pMKGCutoff, s_iImgWid,
                                       s_iMKGCutoffDist, s_iRackType);
    if (!count) {
        SLOG("zo_elisa_create", SLOG_EXIT, "Big Trouble: BlotSpacingSetup returns 0, FALSE");
        return 0;
    }
    if (count != s_iElisaDots) {
        SLOG("zo_elisa_create", SLOG_DETAIL4, "Walked off right edge (%d)", count);
        char text[UI_LANG_TEXT_SIZE];
        mh_alert(MH_ALERT_INFO, "%s",
                 ui_lang_string(UI_LANG_MISSING_BANDS,
                                "The image does not contain all the expected bands.", text,
                                sizeof text));
    }
    BLOT_CELL* cells = new_grid(info, "zo_elisa_create");
    if (!cells) {
        SLOG("zo_elisa_create", SLOG_EXIT, "Big Trouble: blot_grid is NULL, FALSE");
        return 0;
    }
    info->blot_hdr->f &= ~BLOT_MANUAL_STRIP;
    for (int i = count; i < s_iElisaDots; i++)
        cells[i].flags |= CELL_MISSING;
    const bool mikrogen = s_iRackType == ELISA_MKG;
    if (!zo_elisa_dasspot_setup(0, s_pPositive)) {
        SLOG("zo_elisa_create", SLOG_EXIT, "trouble setting up DasSpot 0");
        return 0;
    }
    if (mikrogen && (s_iElisaDots < 3 || !zo_elisa_dasspot_setup(1, s_pMKGIgG) ||
                     !zo_elisa_dasspot_setup(2, s_pMKGCutoff))) {
        SLOG("zo_elisa_create", SLOG_EXIT, "trouble setting up DasSpot 1");
        return 0;
    }
    for (int i = 0; i < s_iElisaDots; i++)
        s_sDasSpot[i].cell = &cells[i];
    zo_elisa_cell_corners(s_sDasSpot[0].cell, s_pPositive->x, s_pPositive->y);
    if (mikrogen) {
        if (!anchor_mikrogen(info, count)) {
            SLOG("zo_elisa_create", SLOG_EXIT, "Big Trouble: adjustMKG failed");
            return 0;
        }
    } else {
        zo_elisa_anchor_alphadia();
    }
    for (int i = 0; i < s_iElisaDots; i++)
        zo_elisa_blot_name(i, cells[i].name, sizeof cells[i].name);
    info->blot_hdr->sel_norm_idx = norm_index();
    info->img_edited = 1;
    SLOG("zo_elisa_create", SLOG_EXIT, "OK");
    return 1;
}

int zo_elisa_create_manual(ZO_INFO* info) {
    SLOG("zo_elisa_create_manual", SLOG_ENTRY, "info %p, %d dots", (void*)info, s_iElisaDots);
    if (!info || !info->blot_hdr || !dots_ok("zo_elisa_create_manual")) return 0;
    if (!new_grid(info, "zo_elisa_create_manual")) {
        SLOG("zo_elisa_create_manual", SLOG_EXIT, "Big Trouble: blot_grid is NULL, FALSE");
        return 0;
    }
    info->blot_hdr->f |= BLOT_MANUAL_STRIP;
    info->blot_hdr->sel_norm_idx = norm_index();
    info->img_edited = 1;
    SLOG("zo_elisa_create_manual", SLOG_EXIT, "TRUE");
    return 1;
}

int zo_elisa_MKG_manual(ZO_INFO*) {
    SLOG("zo_elisa_MKG_manual", SLOG_EXIT, "no bands needed, TRUE");
    return 1;
}
