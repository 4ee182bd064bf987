// zo_filt.cpp - the spot and colony filters over the information record's
// objects: the start of a filtering, one filter pass, the passes the
// preferences switch on, and the filter step of a Tesk run.
//
// A filtering is a pass bit (FILT_PASSES) set on every object and cleared
// by each pass an object fails; only the marks left at the end
// (Filt_SetFilteredFlag) are what views, pick lists and reports read. The
// too-close pass asks the bin for the objects in a square around each
// passing object, so its time grows with the objects and their crowding,
// not with the square of their number.

#include "spots/info/zo_filt.h"

#include "calibration/ih_luval.h"
#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "mainwin/tesk_plan.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_spot_meas.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"
#include "spots/tq_quant.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double MAX_WIDENING = 1.005; // area and intensity maxima are widened by this

// The whole add/delete field is compared, so a colony added by hand (FILT_ADDED in the same field)
// is not taken for a dropped one.
bool dropped(const SPOT* s) {
    return (s->flags & FILT_ADD_DEL) == FILT_DELETED;
}

// Null both for a null record and for a record without that index, so callers need only the one
// test.
SPB_BIN* bin_of(const ZO_INFO* info, int b2d) {
    return info ? (b2d ? info->spot_bin : info->colonies) : nullptr;
}

// in_limits: the range test of one measure: min <= v <= top for an upright
// range, v outside max..min for a reversed one.
bool in_limits(double v, double min, double max, double top) {
    // The kind of range is decided on max, not on the widened top: min 100.2 with max 100 is
    // reversed even when top is 100.5. A reversed range leaves its ends out and ignores top: with
    // min 10 and max 5, 4 and 11 pass while 5, 7 and 10 fail.
    if (min <= max) return min <= v && v <= top;
    return !(max <= v && v <= min);
}

// exclusion_pixels: the too-close distance in whole pixels.
int exclusion_pixels(const IMG_INFO* img, int exclude, int exclude_mm) {
    double w = exclude;
    if (exclude_mm) {
        double mmpp_x, mmpp_y;
        tq_mm_per_pixel(img, &mmpp_x, &mmpp_y);
        // One distance serves both directions, so the two pixel sizes are averaged: 2 mm at 0.1 mm
        // per pixel gives 20 pixels. Without a usable size, w keeps the plain number, read as
        // pixels.
        const double mean = (mmpp_x + mmpp_y) / 2;
        if (std::isfinite(mean) && mean > 0)
            w = exclude / mean;
        else
            SLOG("Filt_ApplyFilter", SLOG_WARNING, "pixel size %g x %g: %d taken in pixels", mmpp_x,
                 mmpp_y, exclude);
    }
    const double side = std::max(img->width, img->height);
    // NaN is replaced before the clamp, which would let it through to the int conversion. The cap
    // at the longer image side also keeps a huge distance within an int; the inner max keeps the
    // upper bound from falling below the lower one.
    w = std::clamp(std::isnan(w) ? 0.0 : w, 0.0, std::max(side, 0.0));
    return (int)(w + 0.5);
}

// too_close: the too-close pass with distance w over bin.
void too_close(SPB_BIN* bin, int w, int b2d) {
    // Two walks are nested here, each needing its own cursor: chains for the whole bin, the inner
    // one for the square around s.
    void* chains = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(bin, &head, &chains) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next) {
            // An object that already failed starts no search but is still found as a neighbour,
            // which makes the result independent of the walk's order. With A, B and C in a row 10
            // apart and w 12, A fails itself and B; B is then skipped, yet C still finds B and
            // fails too.
            if (!(s->flags2 & FILT_PASSES)) continue;
            // The corner is cut at 0 and the extent is reckoned from the cut corner, so the far
            // edge stays at s->x + w: x 5 with w 8 gives x0 0 and extent 13.
            const int x0 = std::max(s->x - w, 0), y0 = std::max(s->y - w, 0);
            void* cursor = nullptr;
            SPOT* n = nullptr;
            while (spb_next_in_area(bin, &n, &cursor, x0, y0, s->x + w - x0, s->y + w - y0,
                                    nullptr) == SPB_DONE) {
                // The search also returns s itself, recognised by its position; another object at
                // exactly the same centre is passed over with it. A dropped colony crowds nobody
                // out.
                if ((n->x == s->x && n->y == s->y) || (!b2d && dropped(n))) continue;
                // The square reaches beyond w at its corners, so the distance decides; a neighbour
                // at exactly w is too close.
                if (mt_distance(s->x, s->y, n->x, n->y) > w) continue;
                for (SPOT* o : {s, n}) {
                    o->flags2 &= ~FILT_PASSES;
                    o->flags |= FILT_TOO_CLOSE_BIT;
                }
            }
        }
}

} // namespace

// Must run before the first pass of a filtering, since passes only clear FILT_PASSES and never set
// it. The number returned is of all objects walked, dropped colonies among them, because continue
// still runs the loop's n++.
int Filt_InitSpotBin(ZO_INFO* info, int clear_picked, int b2d) {
    SLOG("Filt_InitSpotBin", SLOG_ENTRY, "clear picked %d, 2-D %d", clear_picked, b2d);
    SPB_BIN* bin = bin_of(info, b2d);
    if (!bin) {
        SLOG("Filt_InitSpotBin", SLOG_EXIT, "BIG TROUBLE: NULL Spot Bin, 0");
        return 0;
    }
    int n = 0;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next, n++) {
            s->flags &= ~FILT_TOO_CLOSE_BIT;
            if (clear_picked) s->flags &= ~(FILT_PICKED | FILT_HAND_PICKED);
            // a dropped colony is no colony any more: it never passes
            if (!b2d && dropped(s)) {
                s->flags2 = (s->flags2 & ~FILT_PASSES) | FILT_FILTERED;
                continue;
            }
            s->flags2 = (s->flags2 | FILT_PASSES) & ~FILT_FILTERED;
        }
    zo_spot_stats(info, b2d, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    SLOG("Filt_InitSpotBin", SLOG_EXIT, "%d", n);
    return n;
}

// Passes accumulate: each one tests only objects still passing, so successive calls keep what
// meets every limit. FILT_FILTERED is not touched here; the caller turns the pass bits into marks
// afterwards. An unknown code clears nothing and just returns the count.
int Filt_ApplyFilter(ZO_INFO* info, int which, double min, double max, int exclude, int exclude_mm,
                     int b2d) {
    SLOG("Filt_ApplyFilter", SLOG_ENTRY, "which %d, %g .. %g, exclude %d%s, 2-D %d", which, min,
         max, exclude, exclude_mm ? " mm" : "", b2d);
    SPB_BIN* bin = bin_of(info, b2d);
    if (!bin || !info->img_info || !info->img_int_info) {
        SLOG("Filt_ApplyFilter", SLOG_EXIT, "BIG TROUBLE: NULL %s, 0",
             !bin              ? "Spot Bin"
             : !info->img_info ? "IMG_INFO"
                               : "lookup");
        return 0;
    }
    const IMGINTINFO* lookup = info->img_int_info;
    if (which == FILT_TOO_CLOSE) {
        const int w = exclusion_pixels(info->img_info, exclude, exclude_mm);
        SLOG("Filt_ApplyFilter", SLOG_DETAIL4, "too close within %d pixels", w);
        too_close(bin, w, b2d);
    } else if (which == FILT_AREA || which == FILT_INTENSITY || which == FILT_THIRD) {
        // The widening lets an area of 201 pass a maximum of 200; the third measure is held to its
        // exact maximum.
        const double top = which == FILT_THIRD ? max : max * MAX_WIDENING;
        void* cursor = nullptr;
        SPOT* head = nullptr;
        while (spb_next_bin(bin, &head, &cursor) == SPB_DONE)
            for (SPOT* s = head; s; s = s->next) {
                if (!(s->flags2 & FILT_PASSES)) continue;
                // For intensity, signal and background are each converted through the lookup and
                // then subtracted, not the raw values subtracted first.
                const double v = which == FILT_AREA ? s->area
                                 : which == FILT_THIRD
                                     ? s->ii
                                     : ih_lookup_val(lookup, (uint32_t)s->sig_dv) -
                                           ih_lookup_val(lookup, (uint32_t)s->back_dv);
                if (!in_limits(v, min, max, top)) s->flags2 &= ~FILT_PASSES;
            }
    }
    // Counted in a separate walk because the too-close pass can fail objects the walk has already
    // gone by.
    int passing = 0;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(bin, &head, &cursor) == SPB_DONE)
        for (const SPOT* s = head; s; s = s->next)
            passing += (s->flags2 & FILT_PASSES) != 0;
    SLOG("Filt_ApplyFilter", SLOG_EXIT, "%d pass", passing);
    return passing;
}

// With no filter on, no mark or pick is changed and the region's own count is returned, so the
// result is not always a count of pass bits.
int Filt_ApplyPrefFilters(ZO_INFO* info, const FILT_PREFS* prefs, int mark_picked,
                          int mark_selected, int b2d) {
    SLOG("Filt_ApplyPrefFilters", SLOG_ENTRY, "picked %d, selected %d, 2-D %d", mark_picked,
         mark_selected, b2d);
    SPB_BIN* bin = bin_of(info, b2d);
    const SPOT_REGION* region = !info ? nullptr
                                : b2d ? info->spot_region_hdr
                                      : zo_colony_region(info);
    if (!bin || !region || !info->img_info || !info->img_int_info || !prefs) {
        SLOG("Filt_ApplyPrefFilters", SLOG_EXIT, "BIG TROUBLE: NULL %s, 0",
             !bin      ? "Spot Bin"
             : !region ? "region"
             : !prefs  ? "preferences"
                       : "image header or lookup");
        return 0;
    }
    int ran = 0, passing = 0;
    // The filtering is started by the first pass that is switched on, and only once, as a second
    // start would undo the passes before it. Each pass overwrites passing, so the last value
    // counts the objects that met them all.
    auto pass = [&](bool on, int which, double min, double max, int exclude, int mm) {
        if (!prefs->bInitialized || !on) return;
        if (!ran++) Filt_InitSpotBin(info, 1, b2d);
        passing = Filt_ApplyFilter(info, which, min, max, exclude, mm, b2d);
    };
    const int codes[3] = {FILT_AREA, FILT_INTENSITY, FILT_THIRD};
    for (int k = 0; k < 3; k++)
        pass(prefs->measure[k].bInUse != 0, codes[k], prefs->measure[k].min, prefs->measure[k].max,
             0, 0);
    // Run last, so that objects the limits have already failed need no neighbour search.
    pass(prefs->bUseTooClose != 0, FILT_TOO_CLOSE, 0, 0, prefs->too_close, prefs->bTooCloseMM);
    if (!ran) {
        SLOG("Filt_ApplyPrefFilters", SLOG_EXIT, "no filter on, %d", region->num_spots);
        return region->num_spots;
    }
    Filt_SetFilteredFlag(bin, mark_picked, mark_selected);
    SLOG("Filt_ApplyPrefFilters", SLOG_EXIT, "%d filters, %d pass", ran, passing);
    return passing;
}

// Returns -1 when nothing was redone, as distinct from 0, when filters ran and no object passed.
int Filt_ApplyRegionFilters(ZO_INFO* info, int b2d) {
    SLOG("Filt_ApplyRegionFilters", SLOG_ENTRY, "2-D %d", b2d);
    SPB_BIN* bin = bin_of(info, b2d);
    SPOT_REGION* region = !info ? nullptr : b2d ? info->spot_region_hdr : zo_colony_region(info);
    if (!bin || !region || !info->img_info || !info->img_int_info) {
        SLOG("Filt_ApplyRegionFilters", SLOG_EXIT, "no bin, region, header or lookup, -1");
        return -1;
    }
    // objects no filtering has marked (found since) are left unfiltered
    bool marked = false;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    // Dropped colonies are left out of the test: they carry FILT_FILTERED from the moment they are
    // dropped, which is no sign that a filtering took place.
    while (!marked && spb_next_bin(bin, &head, &cursor) == SPB_DONE)
        for (const SPOT* s = head; s && !marked; s = s->next)
            marked = !(!b2d && dropped(s)) && (s->flags2 & (FILT_PASSES | FILT_FILTERED));
    if (!marked) {
        SLOG("Filt_ApplyRegionFilters", SLOG_EXIT, "no filtering to redo, -1");
        return -1;
    }
    // Colonies take their limits either from the preferences or from those stored in the region;
    // 2-D spots use the region's in every case, so p is not read for them.
    const bool prefs = !b2d && (region->f & FILT_REGION_PREFS);
    const FILT_PREFS& p = info->filt_prefs[b2d ? 1 : 3];
    int ran = 0, passing = 0;
    auto pass = [&](int which, double min, double max, int exclude, int mm) {
        // Unlike Filt_ApplyPrefFilters, this start keeps the picked marks.
        if (!ran++) Filt_InitSpotBin(info, 0, b2d);
        passing = Filt_ApplyFilter(info, which, min, max, exclude, mm, b2d);
    };
    const uint32_t use[3] = {FILT_REGION_USE_AREA, FILT_REGION_USE_INTEN, FILT_REGION_USE_THIRD};
    const double region_min[3] = {region->min_area, region->min_i, region->min_ii};
    const double region_max[3] = {region->max_area, region->max_i, region->max_ii};
    // Here k itself is handed on as the filter code, so the arrays must stay in the order of the
    // codes.
    for (int k = 0; k < 3; k++) {
        const FILT_MEASURE& m = p.measure[k];
        if (prefs ? p.bInitialized && m.bInUse : (region->f & use[k]) != 0)
            pass(k, prefs ? m.min : region_min[k], prefs ? m.max : region_max[k], 0, 0);
    }
    if (!b2d && (prefs ? p.bInitialized && p.bUseTooClose : (region->f & FILT_REGION_USE_CLOSE)))
        pass(FILT_TOO_CLOSE, 0, 0, prefs ? p.too_close : region->filter_exclude,
             prefs ? p.bTooCloseMM : (region->f & FILT_REGION_CLOSE_MM) != 0);
    if (!ran) {
        SLOG("Filt_ApplyRegionFilters", SLOG_EXIT, "no filter on, -1");
        return -1;
    }
    Filt_SetFilteredFlag(bin, 0, 0);
    SLOG("Filt_ApplyRegionFilters", SLOG_EXIT, "%d filters, %d pass", ran, passing);
    return passing;
}

void Filt_Tesk(ZO_INFO* info, TESK_PLAN* plan, FILT_PREFS* prefs, int b2d) {
    SLOG("Filt_Tesk", SLOG_ENTRY, "info %p, Filter %d, 2-D %d", (void*)info,
         plan ? plan->Filter : -1, b2d);
    if (!info || !plan || !prefs || plan->Filter != 1) {
        SLOG("Filt_Tesk", SLOG_EXIT, "nothing filtered");
        return;
    }
    // Filt_ApplyPrefFilters starts a filtering itself, but only if some filter is on; this call
    // clears old marks and picks even when none is.
    Filt_InitSpotBin(info, 1, b2d);
    const int n = Filt_ApplyPrefFilters(info, prefs, 0, 1, b2d);
    SLOG("Filt_Tesk", SLOG_EXIT, "%d pass", n);
}
