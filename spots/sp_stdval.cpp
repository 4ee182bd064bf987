// sp_stdval.cpp - the standard spots of a list and the values of a spot
// from the 2-D standards (see sp_stdval.h).

#include "spots/sp_stdval.h"

#include "calibration/std_find.h"
#include "calibration/std_tint.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "lanes/sp_make.h"
#include "spots/sp_bin.h"

// Connects the markers of a standards list with spots and derives spot values from them. Markers
// are first matched to the spots under them; a value is then read from the plane through three
// markers, chosen by the network's triangle or by distance. The last function does this for both
// values of a spot. Failure is passed on as -STD_BIG_FLOAT.
int zo_spot_std_spots(STDLIST* list, SPB_BIN* bin, SPOT*** out) {
    if (out) *out = nullptr;
    if (!list || !bin || !out || list->num_points < 1) return 0;
    auto** spots = (SPOT**)kx_alloc_msg((long)list->num_points * (long)sizeof(SPOT*));
    if (!spots) return 0;
    int n = 0;
    for (int i = 0; i < list->num_points; i++) {
        const MARKER& m = list->markers[i];
        SPOT* s = nullptr;
        // Markers without a spot are skipped, so an index into the array is not a marker index.
        if (spb_find_spot(bin, &s, (int)m.x, (int)m.y, nullptr) == SPB_DONE && s) spots[n++] = s;
    }
    if (!n) {
        kx_free(spots);
        spots = nullptr;
    }
    *out = spots;
    SLOG("zo_spot_std_spots", SLOG_DETAIL4, "%d of %d markers on a spot", n, list->num_points);
    return n;
}

double sp_std_value(STDLIST* list, TD_TRIANGLE* const* net, int size, const SPOT* spot) {
    if (!list || !spot) return -STD_BIG_FLOAT;
    if (net && size >= 1) {
        TD_TRIANGLE* tri = nullptr;
        td_net_find_triangle(spot, net, size, &tri);
        // A failed network lookup ends here; the nearest markers are not tried instead.
        if (!tri) return -STD_BIG_FLOAT;
        // copies: a later lookup may move the list's array
        MARKER m[3];
        for (int k = 0; k < 3; k++) {
            const SPOT* v = tri->vertex[k];
            // Corners are tied to markers by position, so each corner spot needs a marker found at
            // its own centre.
            const MARKER* found = v ? std_find_marker_xy(list, v->x, v->y) : nullptr;
            if (!found) return -STD_BIG_FLOAT;
            m[k] = *found;
        }
        return std_tint_plane_value(spot->x, spot->y, &m[0], &m[1], &m[2], list->int_method);
    }
    MARKER m[3];
    if (std_find_nearest_markers(list, spot->x, spot->y, 3, 0, m, 0, 0) < 3) return -STD_BIG_FLOAT;
    return std_tint_plane_value(spot->x, spot->y, &m[0], &m[1], &m[2], list->int_method);
}

void sp_std_spot_values(SPOT* spot, STDLIST* mw, TD_TRIANGLE* const* mw_net, int mw_size,
                        STDLIST* pi, TD_TRIANGLE* const* pi_net, int pi_size) {
    if (!spot) return;
    // A plane needs three markers. Once the tests pass, the result is stored even if it is
    // -STD_BIG_FLOAT.
    if (mw && mw->num_points > 2 && !(spot->flags & SPOT_KEEP_VALUE))
        spot->value = sp_std_value(mw, mw_net, mw_size, spot);
    if (pi && pi->num_points > 2 && !(spot->flags & SPOT_KEEP_VALUE2))
        spot->value2 = sp_std_value(pi, pi_net, pi_size, spot);
}
