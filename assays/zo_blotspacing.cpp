// zo_blotspacing.cpp - the x position of every blot of the current layout
// along a strip image, from the strip's reference dots.
//
// The layout gives each blot a location in its own units along a
// reference strip. An AlphaDia strip is anchored on its positive control
// (blot 0) and stretched so that the layout's last location falls where
// the reference strip's scale puts it in this image; a Mikrogen strip is
// anchored on its positive, IgG and cut-off bands and scaled by the
// measured cut-off distance. Rounding is floor(t + 0.5) throughout.

#include "assays/zo_blotspacing.h"

#include "assays/zo_elisadb.h"
#include "core/sl_code.h"
#include "lanes/sp_make.h"

#include <cmath>
#include <cstdlib>

namespace {

int s_iXPosInImage[BLOT_POSITIONS];

int round_half_up(double t) {
    return (int)std::floor(t + 0.5);
}

bool in_table(int i) {
    return i >= 0 && i < BLOT_POSITIONS;
}

// fill_from: positions from..29 at the strip's right end, where the walk
// stopped.
void fill_from(int from, int image_width) {
    for (int i = from; i < BLOT_POSITIONS; i++)
        s_iXPosInImage[i] = image_width - BLOT_EDGE_MARGIN;
}

} // namespace

int BlotSpacingSetup(const SPOT* positive, const SPOT* igg, const SPOT* cutoff, int image_width,
                     int mkg_distance, int algorithm) {
    SLOG("BlotSpacingSetup", SLOG_ENTRY, "pos %p, igg %p, cutoff %p, width %d, dist %d, algor %d",
         (const void*)positive, (const void*)igg, (const void*)cutoff, image_width, mkg_distance,
         algorithm);
    if (!positive) {
        SLOG("BlotSpacingSetup", SLOG_EXIT, "Positive Spot NULL, big trouble, 0");
        return 0;
    }
    const CURR_LAYOUT* layout = zo_elisa_current_layout();
    const int n = layout ? layout->iNumBlots : 0;
    const int last_edge = image_width - BLOT_EDGE_MARGIN;
    int count;
    if (algorithm == ELISA_MKG) {
        if (!igg || !cutoff) {
            SLOG("BlotSpacingSetup", SLOG_EXIT, "Mikrogen without IgG %p or cutoff %p, 0",
                 (const void*)igg, (const void*)cutoff);
            return 0;
        }
        s_iXPosInImage[0] = positive->x;
        s_iXPosInImage[1] = igg->x;
        s_iXPosInImage[2] = cutoff->x;
        const int loc2 = zo_elisa_blot_location(2);
        if (loc2 == 0) {
            fill_from(1, image_width);
            SLOG("BlotSpacingSetup", SLOG_EXIT, "loc(2) is 0, position 0 only, 1");
            return 1;
        }
        const double scale = (double)mkg_distance / loc2;
        count = 3;
        for (int i = 3; i < n && i < BLOT_POSITIONS; i++) {
            const int x = round_half_up(zo_elisa_blot_location(i) * scale) + s_iXPosInImage[0];
            if (x >= last_edge) {
                SLOG("BlotSpacingSetup", SLOG_DETAIL4, "OFF RIGHT EDGE at [%2d] %4d", i, x);
                break;
            }
            s_iXPosInImage[i] = x;
            count++;
        }
    } else {
        const int d = positive->x;
        s_iXPosInImage[0] = d;
        const int first = zo_elisa_blot_location(0), last = zo_elisa_blot_location(n - 1);
        const int length = layout ? layout->iStripLength : 0;
        if (length <= 0 || (n > 1 && last == first)) {
            fill_from(1, image_width);
            SLOG("BlotSpacingSetup", SLOG_EXIT,
                 "strip length %d, locations %d..%d of %d blots: position 0 only, 1", length, first,
                 last, n);
            return 1;
        }
        const double cx = (double)last / length;
        const int expected_last = round_half_up(cx * image_width);
        const int span = expected_last - d;
        count = 1;
        for (int i = 1; i < n && i < BLOT_POSITIONS; i++) {
            const double ratio = (double)(zo_elisa_blot_location(i) - first) / (last - first);
            const int x = d + round_half_up(ratio * span);
            if (x >= last_edge) {
                SLOG("BlotSpacingSetup", SLOG_DETAIL4, "OFF RIGHT EDGE at [%2d] %4d", i, x);
                break;
            }
            s_iXPosInImage[i] = x;
            count++;
        }
    }
    fill_from(count, image_width);
    SLOG("BlotSpacingSetup", SLOG_EXIT, "%d", count);
    return count;
}

int BlotSpacing(int first, int other, int) {
    if (first < 0) first = 0;
    if (!in_table(first) || !in_table(other)) {
        SLOG("BlotSpacing", SLOG_WARNING, "BIG TROUBLE: idx %d %d, 0", first, other);
        return 0;
    }
    return s_iXPosInImage[other] - s_iXPosInImage[first];
}

int BlotSpacingClosest(int count, int x) {
    if (count <= 0) return -1;
    if (count > BLOT_POSITIONS) count = BLOT_POSITIONS;
    int best = 0;
    long long best_d = std::llabs((long long)x - s_iXPosInImage[0]);
    for (int i = 1; i < count; i++) {
        const long long d = std::llabs((long long)x - s_iXPosInImage[i]);
        if (d < best_d) {
            best = i;
            best_d = d;
        }
    }
    return best;
}

int BlotSpacingGet(int i) {
    return in_table(i) ? s_iXPosInImage[i] : 0;
}

void BlotSpacingSet(int i, int x) {
    if (in_table(i)) s_iXPosInImage[i] = x;
}

int zo_elisa_last_blot_x() {
    const CURR_LAYOUT* layout = zo_elisa_current_layout();
    return layout ? BlotSpacingGet(layout->iNumBlots - 1) : 0;
}

void BlotSpacingReset() {
    for (int& x : s_iXPosInImage)
        x = 0;
}
