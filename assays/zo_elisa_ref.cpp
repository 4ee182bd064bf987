// zo_elisa_ref.cpp - the reference dots of a strip image and the dot
// searches of the grid builders (see zo_elisa_ref.h).
//
// All of it walks the candidate table from the left; the table is sorted
// by x, so a search that passes its right limit stops there. Ties go to
// the first candidate met. ii / variance is elisa_ratio's, so a variance
// of 0 reads as infinitely dark for a positive ii, never as NaN.

#include "assays/zo_elisa_ref.h"

#include "assays/zo_elisa.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_razerir.h"
#include "core/sl_code.h"
#include "lanes/sp_make.h"

#include <algorithm>

namespace {

// Size of the array of possible positives; once 30 are collected, further ones are ignored.
constexpr int MAX_POSSIBLES = 30;
// Columns skipped to the right of a taken dot before zo_elisa_next_darkest looks again.
constexpr int NEXT_SEARCH_GAP = 20;
constexpr double APD_MIN_II = 20.0;
constexpr double APD_MIN_AREA = 25.0;
constexpr double MKG_MAX_POSSIBLE_VAR = 4.5;
constexpr int MKG_PAIR_GAP = 55;
// Squared columns: 36 lets a pair's gap differ from 55 by up to 6, so 49 to 61 count as a pair.
constexpr int MKG_PAIR_TOLERANCE2 = 36;
constexpr double MKG_BAND_VAR = 18.0;
constexpr int MKG_IGG_FROM = 40;
constexpr int MKG_IGG_TO = 70;
constexpr int MKG_CUTOFF_WINDOW = 30;
constexpr int CELL_NEAR = 50;
constexpr int SEARCH_REACH = 300;
constexpr int DARKEST_REACH = 850;

// take_positive: candidate i becomes the positive control.
void take_positive(int i, bool mikrogen) {
    SPOT* s = s_pElisaSpots[i];
    elisa_set_assigned(s, 1);
    if (mikrogen) s->flags = (s->flags | ELISA_MKG_POSITIVE) & ~ELISA_MKG_NOT_POSITIVE;
    s_iIdxPositive = i;
    s_pPositive = s;
    // zo_elisa_next_darkest starts here, so neither the positive nor anything less than 20 columns
    // right of it is offered.
    s_iRightAdjustX = s->x + NEXT_SEARCH_GAP;
}

// mikrogen_pick: the positive among the possibles (indexes into the table).
int mikrogen_pick(const int* poss, int n) {
    if (n == 1) return poss[0];
    // Only neighbouring possibles are compared. They were collected in table order, so the gaps
    // are not negative, and on a tie the left pair stays.
    long long best = -1;
    int pair = -1;
    for (int i = 0; i + 1 < n; i++) {
        const long long g = (long long)s_pElisaSpots[poss[i + 1]]->x - s_pElisaSpots[poss[i]]->x;
        const long long e = (g - MKG_PAIR_GAP) * (g - MKG_PAIR_GAP);
        if (pair < 0 || e < best) {
            best = e;
            pair = i;
        }
    }
    // At least two possibles exist here, so a pair was chosen. A gap of 50 gives 25 and passes, a
    // gap of 62 gives 49 and fails. The left band of the pair is the positive.
    if (best <= MKG_PAIR_TOLERANCE2) {
        const SPOT* s = s_pElisaSpots[poss[pair]];
        SLOG("zo_elisa_positive", SLOG_DETAIL4,
             "Use MikrogenPair s_iIdxPositive %d (%4d) %7.2f %7.3f", poss[pair], s->x, s->ii,
             s->ii2);
        return poss[pair];
    }
    int darkest = 0;
    for (int i = 1; i < n; i++)
        if (s_pElisaSpots[poss[i]]->ii > s_pElisaSpots[poss[darkest]]->ii) darkest = i;
    int second = -1;
    double second_ii = -99.0;
    for (int i = 0; i < n; i++)
        if (i != darkest && s_pElisaSpots[poss[i]]->ii > second_ii) {
            second = i;
            second_ii = s_pElisaSpots[poss[i]]->ii;
        }
    // A second band left of the darkest wins unless the darkest is at least 1.5 times as dark.
    // With 90 against 70, 90 is below 105 and the left one is taken; with 90 against 50, 90 is
    // above 75 and the darkest stays.
    if (second >= 0 && s_pElisaSpots[poss[darkest]]->ii < 1.5 * second_ii && second < darkest) {
        SLOG("zo_elisa_positive", SLOG_DETAIL4, "moving to the left-most %d", poss[second]);
        return poss[second];
    }
    return poss[darkest];
}

} // namespace

// Must run before the other searches, which read the positive and the start column it sets.
// AlphaDia takes the first fitting dot from the left, Mikrogen collects possibles and lets
// mikrogen_pick choose.
int zo_elisa_find_positive(int layout_chosen) {
    SLOG("zo_elisa_positive", SLOG_ENTRY, "layout chosen %d, %d spots", layout_chosen,
         s_iNumElisaSpots);
    // Cleared ahead of the early returns, so that a failed search leaves no pointers to an earlier
    // strip's dots.
    s_pPositive = s_pMKGCutoff = s_pMKGIgG = nullptr;
    s_iIdxPositive = -1;
    s_iMKGUnitDist = -1;
    s_iRightAdjustX = 0;
    s_bRecalcBandWidth = 0;
    if (!layout_chosen) {
        SLOG("zo_elisa_positive", SLOG_EXIT,
             "user canceled alt layout selection, no further processing");
        return 0;
    }
    if (s_iNumElisaSpots <= 0) {
        SLOG("zo_elisa_positive", SLOG_EXIT, "no spots, FALSE");
        return 0;
    }
    // Success here leaves s_pPositive null, so a result of 1 does not promise a positive.
    if (s_iRackType == ELISA_IMC) {
        SLOG("zo_elisa_positive", SLOG_EXIT, "OK, IMMCO is done");
        return 1;
    }
    const bool mikrogen = s_iRackType == ELISA_MKG;
    const bool apd = elisa_is_apd(s_iRackType);
    double best_ii = -999.0;
    int poss[MAX_POSSIBLES];
    int nposs = 0;
    for (int i = 0; i < s_iNumElisaSpots; i++) {
        const SPOT* s = s_pElisaSpots[i];
        if (mikrogen) {
            // Only the left quarter can hold the positive; the table is sorted by x, so the first
            // candidate beyond it ends the search.
            if (s->x > s_iImgWid * 0.25) {
                SLOG("zo_elisa_positive", SLOG_DETAIL4, "Mkg break");
                break;
            }
            // Remembers the darkest candidate whatever its status, as the fallback when no
            // possible qualifies.
            if (s->ii > best_ii) {
                best_ii = s->ii;
                s_iIdxPositive = i;
            }
            if (elisa_status(s) == ELISA_DOT && s->ii2 < MKG_MAX_POSSIBLE_VAR &&
                nposs < MAX_POSSIBLES)
                poss[nposs++] = i;
        } else if (apd && elisa_status(s) == ELISA_DOT &&
                   (s->ii >= APD_MIN_II || s->area >= APD_MIN_AREA)) {
            // Either enough darkness or enough area is sufficient, and the leftmost such dot wins
            // even if a darker one follows.
            take_positive(i, false);
            SLOG("zo_elisa_positive", SLOG_EXIT, "AlphaDia s_iIdxPositive %d (%4d %4d) %7.2f", i,
                 s->x, s->y, s->ii);
            return 1;
        }
    }
    if (apd) {
        SLOG("zo_elisa_positive", SLOG_EXIT, "AlphaDia failed to find Positive, FALSE");
        return 0;
    }
    if (mikrogen) {
        SLOG("zo_elisa_positive", SLOG_DETAIL4, "iNumPossibles %d", nposs);
        // The fallback only sets the pointer: the band is not marked assigned or flagged as
        // positive, and s_iRightAdjustX stays 0. Without any candidate in the quarter the positive
        // stays null and the result is still 1.
        if (nposs > 0)
            take_positive(mikrogen_pick(poss, nposs), true);
        else if (s_iIdxPositive >= 0)
            s_pPositive = s_pElisaSpots[s_iIdxPositive];
    }
    SLOG("zo_elisa_positive", SLOG_EXIT, "s_iIdxPositive %d, TRUE", s_iIdxPositive);
    return 1;
}

// Takes the darkest low-variance band 40 to 70 columns right of the positive, so
// zo_elisa_find_positive has to come first. For a positive at 100 the window is 140 to 170, both
// ends included.
int zo_elisa_MKGIgG() {
    if (s_iRackType != ELISA_MKG) {
        SLOG("zo_elisa_MKGIgG", SLOG_EXIT, "Not Mikrogen, this is OK");
        return 1;
    }
    if (!s_pPositive || s_iNumElisaSpots <= 0) {
        SLOG("zo_elisa_MKGIgG", SLOG_EXIT, "BIG TROUBLE: s_pPositive %p, s_iNumElisaSpots %d",
             (void*)s_pPositive, s_iNumElisaSpots);
        return 0;
    }
    const int px = s_pPositive->x;
    SPOT* best = nullptr;
    for (int i = 0; i < s_iNumElisaSpots; i++) {
        SPOT* s = s_pElisaSpots[i];
        if (s->ii2 > MKG_BAND_VAR || s->x < px + MKG_IGG_FROM) continue;
        if (s->x > px + MKG_IGG_TO) break;
        if (!best || s->ii > best->ii) best = s;
    }
    if (!best) {
        SLOG("zo_elisa_MKGIgG", SLOG_EXIT, "No IgG spot, FALSE");
        return 0;
    }
    s_pMKGIgG = best;
    // The measured distance gives zo_elisa_MKGcutoff the strip's scale; the window keeps it
    // between 40 and 70.
    s_iMKGUnitDist = best->x - px;
    SLOG("zo_elisa_MKGIgG", SLOG_EXIT, "IgG (%4d) %7.2f, s_iMKGUnitDist %d", best->x, best->ii,
         s_iMKGUnitDist);
    return 1;
}

// Needs the positive and the results of zo_elisa_MKGIgG. It scales the layout's distance to this
// strip, then takes the darkest low-variance band within 30 columns of the computed place.
int zo_elisa_MKGcutoff() {
    if (s_iRackType != ELISA_MKG) {
        SLOG("zo_elisa_MKGcutoff", SLOG_EXIT, "Not Mikrogen, this is OK");
        return 1;
    }
    if (!s_pPositive || !s_pMKGIgG || s_iNumElisaSpots <= 0 || s_iMKGUnitDist < 0) {
        SLOG("zo_elisa_MKGcutoff", SLOG_EXIT,
             "BIG TROUBLE: s_pPositive %p, s_pMKGIgG %p, s_iNumElisaSpots %d, s_iMKGUnitDist %d",
             (void*)s_pPositive, (void*)s_pMKGIgG, s_iNumElisaSpots, s_iMKGUnitDist);
        return 0;
    }
    const int d1 = zo_elisa_blot_location(1), d2 = zo_elisa_blot_location(2);
    SLOG("zo_elisa_MKGcutoff", SLOG_DETAIL4, "iDistIgG %d, iDistCutoff %d, s_iMKGUnitDist %d", d1,
         d2, s_iMKGUnitDist);
    // d1 is the divisor below.
    if (d1 <= 0) {
        SLOG("zo_elisa_MKGcutoff", SLOG_EXIT, "loc(1) %d: No Cutoff spot, FALSE", d1);
        return 0;
    }
    const int px = s_pPositive->x;
    // The cast keeps the fraction. With a unit distance of 55, d1 50 and d2 100, the offset is
    // 110.
    const int offset = elisa_round((double)s_iMKGUnitDist / d1 * d2);
    const int centre = px + offset;
    SLOG("zo_elisa_MKGcutoff", SLOG_DETAIL4, "iCalcCutoff %d (%d)", offset, centre);
    // Provisional value: if no cutoff band is found, the distance to the IgG band remains for the
    // limit in zo_elisa_next_darkest.
    s_iMKGCutoffDist = s_pMKGIgG->x - px;
    int best = -1;
    for (int i = 0; i < s_iNumElisaSpots; i++) {
        const SPOT* s = s_pElisaSpots[i];
        if (s->ii2 > MKG_BAND_VAR || s->x < centre - MKG_CUTOFF_WINDOW) continue;
        if (s->x > centre + MKG_CUTOFF_WINDOW) break;
        if (best < 0 || s->ii > s_pElisaSpots[best]->ii) best = i;
    }
    if (best < 0) {
        SLOG("zo_elisa_MKGcutoff", SLOG_EXIT, "No Cutoff spot, FALSE");
        return 0;
    }
    s_pMKGCutoff = s_pElisaSpots[best];
    s_iMKGCutoffDist = s_pMKGCutoff->x - px;
    SLOG("zo_elisa_MKGcutoff", SLOG_EXIT, "iCutoffIdx %d, dCutoffII %7.2f", best, s_pMKGCutoff->ii);
    return 1;
}

// Each call returns the darkest free dot from s_iRightAdjustX on and moves that start past it, so
// repeated calls walk to the right and lighter dots left of a returned one are passed over. The
// dot is not marked assigned here; zo_elisa_cell_nearest does that.
SPOT* zo_elisa_next_darkest() {
    bool limited = false;
    long long limit = 0;
    if (s_iRackType == ELISA_MKG && s_iMKGCutoffDist > 0 && s_pPositive) {
        const long long k = s_iMKGCutoffDist;
        // The last expected band plus a third of a step. For a positive at 100, a distance of 110
        // and 10 dots this is 100 + 37 + 990 = 1127.
        limit = s_pPositive->x + elisa_round(k * 0.3333) + k * (s_iElisaDots - 1);
        limited = true;
    }
    SPOT* best = nullptr;
    for (int i = 0; i < s_iNumElisaSpots; i++) {
        SPOT* s = s_pElisaSpots[i];
        if (s->x < s_iRightAdjustX) continue;
        if (limited && s->x > limit) {
            SLOG("zo_elisa_next_darkest", SLOG_DETAIL5, "MKG %4d too far right", s->x);
            continue;
        }
        const int st = elisa_status(s);
        // Only the two outline statuses are excluded; dots that failed a later test, such as the
        // faint ones, can still be returned.
        if (elisa_assigned(s) || st == ELISA_FEW_BOUNDS || st == ELISA_NO_BOUND_0_17) continue;
        if (!best || s->ii > best->ii) best = s;
    }
    if (!best) {
        SLOG("zo_elisa_next_darkest", SLOG_EXIT, "none left, NULL");
        return nullptr;
    }
    s_iRightAdjustX = best->x + NEXT_SEARCH_GAP;
    SLOG("zo_elisa_next_darkest", SLOG_EXIT, "(%4d %4d) %7.2f", best->x, best->y, best->ii);
    return best;
}

// Finds the closest cell without a dot and, within 50 pixels inclusive, binds the two. On -1
// neither table is changed.
int zo_elisa_cell_nearest(SPOT* spot) {
    if (!spot) return -1;
    const int n = std::min(s_iElisaDots, (int)DAS_SPOTS);
    int min_dist = 999999, min_idx = -1;
    for (int i = 0; i < n; i++) {
        if (s_sDasSpot[i].spot) continue;
        const int d = mt_distance(s_sDasSpot[i].x, s_sDasSpot[i].y, spot->x, spot->y);
        if (d < min_dist) {
            min_dist = d;
            min_idx = i;
        }
    }
    SLOG("zo_elisa_cell_nearest", SLOG_DETAIL4, "min_dist %d, min_idx %d", min_dist, min_idx);
    if (min_idx < 0 || min_dist > CELL_NEAR) {
        SLOG("zo_elisa_cell_nearest", SLOG_EXIT, "nothing close, -1");
        return -1;
    }
    DAS_SPOT& e = s_sDasSpot[min_idx];
    // The found position replaces the expected centre, and the assigned mark keeps the dot from
    // being given to a second cell.
    e.x = spot->x;
    e.y = spot->y;
    e.spot = spot;
    elisa_set_assigned(spot, 1);
    SLOG("zo_elisa_cell_nearest", SLOG_EXIT, "%d use (%4d %4d)", min_idx, spot->x, spot->y);
    return min_idx;
}

// The unnamed parameter is ignored. faint and dark are the distances allowed for weak and for
// clear dots; a caller passing the same value for both, as zo_elisa_cell_adjust does, gets one
// fixed radius.
SPOT* zo_elisa_spot_nearest(int x, int y, int faint, int dark, const SPOT*, const SPOT* reference,
                            int allow_assigned, int low_variance_check) {
    int best_d = 9999999;
    SPOT* best = nullptr;
    for (int i = 0; i < s_iNumElisaSpots; i++) {
        SPOT* s = s_pElisaSpots[i];
        if (s->x < x - SEARCH_REACH) continue;
        if (s->x > x + SEARCH_REACH) break;
        if (elisa_assigned(s) && !allow_assigned) {
            SLOG("zo_elisa_spot_nearest", SLOG_DETAIL5, "  already assigned");
            continue;
        }
        const double ratio = elisa_ratio(s);
        if (low_variance_check && ratio < 0.01) {
            SLOG("zo_elisa_spot_nearest", SLOG_DETAIL5, "  low variance ratio");
            continue;
        }
        const int d = mt_distance(x, y, s->x, s->y);
        if (d >= best_d) continue;
        int tolerance = faint;
        // A dot darker than the reference gets the dark tolerance if its variance is below 5 times
        // the reference's, or 2 times from column 1200 on.
        if (reference && reference->ii < s->ii && reference->ii2 * (s->x >= 1200 ? 2 : 5) > s->ii2)
            tolerance = dark;
        // A high ratio is enough without a reference: ii 10 with variance 400 gives 0.025.
        if (ratio > 0.02) tolerance = dark;
        // best_d changes only on acceptance, so a close dot outside its tolerance does not shut
        // out a farther one with a wider tolerance.
        if (d <= tolerance) {
            best_d = d;
            best = s;
        }
    }
    if (!best) SLOG("zo_elisa_spot_nearest", SLOG_EXIT, "no spot within tolerance, NULL");
    return best;
}

// Among the dots darker than the reference, from its column to 850 right of the positive, returns
// the one with the least variance, not the darkest.
SPOT* zo_elisa_spot_darkest(const SPOT* positive, const SPOT* reference) {
    if (!positive || !reference) {
        SLOG("zo_elisa_spot_darkest", SLOG_EXIT, "none meet criteria, NULL");
        return nullptr;
    }
    SPOT* darkest = nullptr;
    SPOT* best = nullptr;
    for (int i = 0; i < s_iNumElisaSpots; i++) {
        SPOT* s = s_pElisaSpots[i];
        if (s->x < reference->x) continue;
        if (s->x > positive->x + DARKEST_REACH) break;
        // Also drops the reference itself, since equal darkness does not pass.
        if (s->ii <= reference->ii) continue;
        if (!darkest || s->ii > darkest->ii) darkest = s;
        if (!best || s->ii2 < best->ii2) best = s;
    }
    // darkest and best are both set by the first dot that passes, so this one test covers both for
    // the trace below.
    if (!best) {
        SLOG("zo_elisa_spot_darkest", SLOG_EXIT, "none meet criteria, NULL");
        return nullptr;
    }
    SLOG("zo_elisa_spot_darkest", SLOG_EXIT, "darkest (%4d) %7.2f, least variance (%4d) %7.3f",
         darkest->x, darkest->ii, best->x, best->ii2);
    return best;
}
