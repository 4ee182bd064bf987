// zo_mikrogen.cpp - Mikrogen band strips (see zo_mikrogen.h).
//
// The profiles and the band records are fixed arrays of module state;
// every index into them is checked against MKG_PROFILE, so a strip wider
// than the profile is cut to it, and the band walk stops at MKG_MAX_BANDS.
// Profile sums are taken in 64 bits: a centroid's weighted sum over a long
// run would not fit in 32. The band walk is one pass over the peak
// profile; the dark profile one running sum over the line.

#include "assays/zo_mikrogen.h"

#include "assays/bl_coord.h"
#include "assays/zo_blotspacing.h"
#include "assays/zo_elisa.h"
#include "assays/zo_elisa_cell.h"
#include "assays/zo_elisa_ref.h"
#include "core/sl_code.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int32_t s_iDarkProfile[MKG_PROFILE];
// Holds sums while lines are being added and means once zo_mkg_density_finish has run. The order
// is clear, add line by line, finish, then find the bands.
int32_t s_iDensity[MKG_PROFILE];
int32_t s_iPeaks[MKG_PROFILE];
MKG_BAND s_sMKGBands[MKG_MAX_BANDS];
int s_iNumMKGBands = 0;

constexpr int DARK_TAIL = 202; // the dark profile ends this far left of x1
constexpr int TOO_FAR = 50;    // candidates end this far right of the last blot
// Further candidates are not stored, though they can still become the darkest spot.
constexpr int MAX_POSSIBLES = 50;
constexpr int SHIFT_REACH = 20; // blots further right of the base are shifted, not scaled

int round_half_up(double t) {
    return (int)std::floor(t + 0.5);
}

// Limits the upper end alone; callers raise a negative start to 0 themselves.
int limit_to_profile(int x) {
    return std::min(x, (int)MKG_PROFILE);
}

} // namespace

// Hands out the module's own array of MKG_PROFILE values, not a copy, and it is writable. The same
// goes for the density and the peaks, so what a caller changes there is what zo_mkg_find_bands
// will read.
int32_t* zo_mkg_dark_profile() {
    return s_iDarkProfile;
}
int32_t* zo_mkg_density() {
    return s_iDensity;
}
int32_t* zo_mkg_peaks() {
    return s_iPeaks;
}
const MKG_BAND* zo_mkg_bands() {
    return s_sMKGBands;
}
int zo_mkg_num_bands() {
    return s_iNumMKGBands;
}

void zo_mkg_reset() {
    std::memset(s_iDarkProfile, 0, sizeof s_iDarkProfile);
    zo_mkg_density_clear();
    std::memset(s_sMKGBands, 0, sizeof s_sMKGBands);
    s_iNumMKGBands = 0;
}

void zo_mkg_dark(const int32_t* line, int width, int x0, int x1, int* dark_left, int* dark_right) {
    std::memset(s_iDarkProfile, 0, sizeof s_iDarkProfile);
    x0 = std::max(x0, 0);
    // x1 is an exclusive end, held within both the profile and the line.
    x1 = std::min(limit_to_profile(x1), std::max(width, 0));
    // running 30-pixel sums over columns x0 .. x1 - 202 (all inside the line)
    const int last = x1 - DARK_TAIL;
    int64_t sum = 0;
    if (line && x0 <= last) {
        for (int k = x0; k < x0 + MKG_MEAN_WIDTH; k++)
            sum += line[k];
        for (int i = x0; i <= last; i++) {
            s_iDarkProfile[i] = (int32_t)(sum / MKG_MEAN_WIDTH);
            // Moves the window one column right by adding the pixel that enters and taking off the
            // one that leaves, so the cost does not grow with the window width.
            sum += line[i + MKG_MEAN_WIDTH] - line[i];
        }
    }
    // Finds the first dark run. dark_right is the column after its end. If no column reaches the
    // level, both results are x1, given that x0 lies below x1.
    int k = x0;
    while (k < x1 && s_iDarkProfile[k] < MKG_DARK_LEVEL)
        k++;
    if (dark_left) *dark_left = k;
    while (k < x1 && s_iDarkProfile[k] >= MKG_DARK_LEVEL)
        k++;
    if (dark_right) *dark_right = k;
}

// Needed before the first line of a new strip, since zo_mkg_density_add only adds to what is
// there. The peaks go too, because finish leaves them alone when there is just one line.
void zo_mkg_density_clear() {
    std::memset(s_iDensity, 0, sizeof s_iDensity);
    std::memset(s_iPeaks, 0, sizeof s_iPeaks);
}

void zo_mkg_density_add(const int32_t* line, int width, int x0, int x1) {
    // A null line adds nothing, but finish divides by the number it is given, so such a line must
    // not be counted there.
    if (!line) return;
    x1 = std::min(limit_to_profile(x1), width);
    for (int k = std::max(x0, 0); k < x1; k++)
        s_iDensity[k] += line[k];
}

void zo_mkg_density_finish(int lines) {
    if (lines <= 1) return; // one line: no peaks, so no band
    // Divides in place, so finish may run once for a set of lines; a second call would divide the
    // means again.
    for (int32_t& v : s_iDensity)
        v /= lines;
    // The margins keep both neighbours inside the array; the peaks there stay 0 from the clear.
    for (int k = MKG_LAP_STEP; k < MKG_PROFILE - MKG_LAP_STEP; k++) {
        const int32_t p =
            2 * s_iDensity[k] - s_iDensity[k - MKG_LAP_STEP] - s_iDensity[k + MKG_LAP_STEP];
        // Dropping values of 1 and below leaves zeros between the peaks, and these zeros are what
        // separates one band from the next. Density 120 with neighbours 90 and 100 gives 50.
        s_iPeaks[k] = p <= 1 ? 0 : p;
    }
}

int zo_mkg_find_bands(int x0, int x1, int top, int height) {
    std::memset(s_sMKGBands, 0, sizeof s_sMKGBands);
    s_iNumMKGBands = 0;
    x0 = std::max(x0, 0);
    x1 = limit_to_profile(x1);
    int k = x0;
    while (k < x1 && s_iPeaks[k] == 0)
        k++;
    if (k >= x1) {
        SLOG("zo_elisa_MKGbands", SLOG_EXIT, "BIG TROUBLE: no non-0 values, 0");
        return 0;
    }
    SLOG("zo_elisa_MKGbands", SLOG_DETAIL4, "       X   wid   dv   bck");
    while (s_iNumMKGBands < MKG_MAX_BANDS) {
        while (k < x1 && s_iPeaks[k] == 0)
            k++;
        if (k >= x1) break;
        const int a = k;
        int j = a;
        while (j < x1 && s_iPeaks[j] != 0)
            j++;
        // Must come before the width test: a run that is too short goes back to the loop head,
        // which would otherwise find the same run again.
        k = j;
        // Counts the column before the run and the one after it. A run from 100 to 111 has a = 100
        // and j = 112, so d is 14, with left 99 and right 112.
        const int d = j - a + 2;
        if (d < MKG_MIN_RUN) continue;
        // The centroid weighs columns by their peak value. total cannot be 0, because column a is
        // in the sum and finish leaves no negative peaks.
        int64_t weighted = 0, total = 0;
        for (int c = std::max(a - 1, 0); c <= j - 1; c++) {
            weighted += (int64_t)c * s_iPeaks[c];
            total += s_iPeaks[c];
        }
        MKG_BAND& b = s_sMKGBands[s_iNumMKGBands++];
        // The division cuts the fraction before 1 is added: equal peaks over columns 100 to 110
        // give 105 and so x = 106.
        b.x = (int32_t)(weighted / total) + 1;
        b.y = top + round_half_up(height / 2.0);
        b.left = a - 1;
        b.right = j;
        b.dv = s_iDensity[b.x];
        b.height = height;
        b.width = d;
        // The background is read three columns outside left and right, clear of the band's flanks.
        // Values of 12 and 15 give 13.5, rounded to 14. The tests keep both reads within range.
        b.back = a - 1 > 3 ? s_iDensity[a - 4] : 0;
        if (j < x1 - 3) b.back = round_half_up((s_iDensity[j + 3] + b.back) / 2.0);
        SLOG("zo_elisa_MKGbands", SLOG_DETAIL4, "    %4d  %4d  %4d  %4d", b.x, b.width, b.dv,
             b.back);
    }
    return s_iNumMKGBands;
}

// Prefers, among spots at least as dark as the cut-off band and with a ratio of 1 or more, the one
// with the lowest variance. Failing that, the darkest spot in range is taken if its status is
// ELISA_MIN_II.
SPOT* zo_elisa_MKGadjust(int start_x, SPOT* cutoff) {
    SLOG("zo_elisa_MKGadjust", SLOG_ENTRY, "start x %d", start_x);
    if (!cutoff) {
        SLOG("zo_elisa_MKGadjust", SLOG_EXIT, "no cut-off band, NULL");
        return nullptr;
    }
    const int too_far = zo_elisa_last_blot_x() + TOO_FAR;
    SLOG("zo_elisa_MKGadjust", SLOG_DETAIL4, "iTooFarX %d", too_far);
    SPOT* darkest = nullptr;
    SPOT* possibles[MAX_POSSIBLES];
    int count = 0;
    for (int i = 0; i < s_iNumElisaSpots; i++) {
        SPOT* s = s_pElisaSpots[i];
        if (!s || s->x <= start_x) continue;
        // Ending the loop here instead of skipping the spot relies on s_pElisaSpots being ordered
        // by x.
        if (s->x >= too_far) break;
        if (!darkest || s->ii > darkest->ii) darkest = s;
        if (elisa_ratio(s) >= 1.0 && s->ii >= cutoff->ii && count < MAX_POSSIBLES)
            possibles[count++] = s;
    }
    if (count > 0) {
        SPOT* best = possibles[0];
        // The strict comparison keeps the earlier spot when two variances are equal.
        for (int i = 1; i < count; i++)
            if (elisa_variance_of(possibles[i]) < elisa_variance_of(best)) best = possibles[i];
        SLOG("zo_elisa_MKGadjust", SLOG_EXIT, "Adjust Spot (%4d) %7.2f %7.2f %7.2f", best->x,
             best->ii, elisa_variance_of(best), elisa_ratio(best));
        return best;
    }
    if (darkest && elisa_status(darkest) == ELISA_MIN_II) {
        SLOG("zo_elisa_MKGadjust", SLOG_EXIT, "returning darkest II: [%d] (%4d) %7.2f %7.2f %7.2f",
             elisa_status(darkest), darkest->x, darkest->ii, elisa_variance_of(darkest),
             elisa_ratio(darkest));
        return darkest;
    }
    SLOG("zo_elisa_MKGadjust", SLOG_EXIT, "none possible, NULL");
    return nullptr;
}

int zo_elisa_adjustMKGadjust(int count, int index, int width, SPOT* band) {
    if (!band || index < 0 || index >= BLOT_POSITIONS) {
        SLOG("zo_elisa_adjustMKGadjust", SLOG_EXIT, "no band or index %d, FALSE", index);
        return 0;
    }
    // Read before the loop, which overwrites this entry too; all new positions are worked out from
    // the old one.
    const int base = BlotSpacingGet(index);
    const SPOT* found =
        zo_elisa_spot_nearest(base, band->y, width, 3 * width, s_pPositive, s_pMKGCutoff, 0, 1);
    if (!found) {
        SLOG("zo_elisa_adjustMKGadjust", SLOG_EXIT, "no recalc of BlotSpacing, FALSE");
        return 0;
    }
    const int d = found->x;
    // A base of 0 cannot be scaled from, so the factor is then 1.
    const double change = base != 0 ? (double)d / base : 1.0;
    SLOG("zo_elisa_adjustMKGadjust", SLOG_DETAIL4, "dChange %7.5f", change);
    // Positions 0 to 2 are left as they are. With base 300 and the spot at 330 the factor is 1.1:
    // position 200 becomes 220 and 310 becomes 341, while 400 lies past 320 and is shifted by 30
    // to 430.
    for (int i = 3; i < std::min(count, (int)BLOT_POSITIONS); i++) {
        const int x = BlotSpacingGet(i);
        const int now = x > base + SHIFT_REACH ? d + x - base : round_half_up(change * x);
        BlotSpacingSet(i, now);
        SLOG("zo_elisa_adjustMKGadjust", SLOG_DETAIL4, "[%2d] %4d now %4d", i, x, now);
    }
    return 1;
}

// Places the cells from index 3 on by the blot spacing, so corrections by zo_elisa_adjustMKGadjust
// have to be made before this call. The darkest spot is looked up for the trace alone.
int zo_elisa_cell_adjustMKG(int count) {
    const SPOT* darkest =
        s_pPositive && s_pMKGCutoff ? zo_elisa_spot_darkest(s_pPositive, s_pMKGCutoff) : nullptr;
    if (darkest)
        SLOG("zo_elisa_cell_adjustMKG", SLOG_DETAIL4, "darkest (%4d %4d) %7.2f", darkest->x,
             darkest->y, darkest->ii);
    if (!s_pPositive || !s_pMKGCutoff || s_iMKGCutoffDist <= 0) {
        SLOG("zo_elisa_cell_adjustMKG", SLOG_EXIT, "BIG TROUBLE: something bad %p %p %d",
             (void*)s_pPositive, (void*)s_pMKGCutoff, s_iMKGCutoffDist);
        return 0;
    }
    // The two search widths follow the positive band: a width of 20 gives 11 and 30.
    const int faint = (int)(s_pPositive->width * 0.5 + 1.5);
    const int dark = (int)(s_pPositive->width * 1.5 + 0.5);
    // Each cell is searched at the height of the last spot found, so the row follows a strip that
    // lies at a slant.
    const SPOT* last = s_pMKGCutoff;
    for (int i = 3; i < std::min(count, (int)DAS_SPOTS); i++) {
        DAS_SPOT& e = s_sDasSpot[i];
        if (e.cell) e.cell->flags &= ~(uint32_t)CELL_DELETED;
        e.x = BlotSpacingGet(i);
        e.y = last->y;
        // Stops at once: cells before this one have already been moved and their spots assigned,
        // in spite of the 0 returned.
        if (e.x >= s_iImgWid) {
            SLOG("zo_elisa_cell_adjustMKG", SLOG_EXIT, "BIG TROUBLE: walk off right edge");
            return 0;
        }
        SPOT* found = zo_elisa_spot_nearest(e.x, e.y, faint, dark, s_pPositive, s_pMKGCutoff, 0, 1);
        if (found) {
            elisa_set_assigned(found, 1);
            e.spot = found;
            // The cell is centred on the spot, while e.x and e.y keep the expected position.
            zo_elisa_cell_corners(e.cell, found->x, found->y);
            SLOG("zo_elisa_cell_adjustMKG", SLOG_DETAIL4, "  move to (%4d %4d)", found->x,
                 found->y);
            last = found;
        } else {
            // Without a spot the cell still goes to its expected place, e.spot is not touched, and
            // the next search keeps the earlier height.
            zo_elisa_cell_corners(e.cell, e.x, e.y);
        }
    }
    SLOG("zo_elisa_cell_adjustMKG", SLOG_EXIT, "OK, TRUE");
    return 1;
}
