// zo_spot_meas.cpp - backgrounds, measure ranges and the size unit of the
// record's spots, colonies and embryos.

#include "spots/info/zo_spot_meas.h"

#include "calibration/ih_luval.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "lanes/sp_make.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"
#include "spots/td_bkgd.h"
#include "spots/td_img.h"
#include "spots/tq_quant.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double MIN_FILL_AREA = 0.0001; // mm^2: no fill ratio for a colony this small

} // namespace

// Opens the image cache on first use and keeps it in the record, so later calls return 1 at once.
// After a successful opening the status text is still showing, and the caller clears it, as
// zo_spot_background does at its end.
int zo_image_cache(ZO_INFO* info) {
    if (!info) return 0;
    if (info->img_cache) return 1;
    zo_status_text("%s", zo_msg(ZO_MSG_READING_IMAGE));
    const int r = tdi_init(&info->img_cache, info->img_path, info->img_info);
    if (r != TDI_OK || !info->img_cache) {
        SLOG("zo_image_cache", SLOG_ERROR, "tdi_init %s: %d", info->img_path, r);
        // Nulled whatever tdi_init left there, so that the next call tries again instead of taking
        // a failed cache as ready.
        info->img_cache = nullptr;
        zo_status_clear();
        return 0;
    }
    return 1;
}

void zo_spot_background(ZO_INFO* info) {
    SLOG("zo_spot_background", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    zo_busy();
    // The table is built once per record and then reused: while img_background is set, a call only
    // applies it to the spot bin again.
    if (!info->img_background) {
        if (!zo_image_cache(info)) {
            zo_unbusy();
            SLOG("zo_spot_background", SLOG_EXIT, "no image cache, nothing changed");
            return;
        }
        zo_status_text("%s", zo_msg(ZO_MSG_FINDING_BACKGROUND));
        // Built in a local and handed to the record only on TDB_OK, so a failed build leaves
        // img_background null and a later call can retry.
        BKGD_TABLE* table = nullptr;
        if (tdb_make_background(&table, info->img_info, info->img_cache) != TDB_OK) {
            zo_status_clear();
            zo_unbusy();
            SLOG("zo_spot_background", SLOG_EXIT, "no table, nothing changed");
            return;
        }
        info->img_background = table;
    }
    tdb_bin_background(info->img_background, info->spot_bin);
    zo_status_clear();
    zo_unbusy();
    SLOG("zo_spot_background", SLOG_EXIT, "done");
}

// Unlike zo_spot_background this never builds the table; without one the background level becomes
// 0, which zo_spot_stats then looks up like any other level.
void zo_colony_cell_background(ZO_INFO* info, SPOT* object) {
    if (!object) return;
    if (!info || !info->img_background) {
        object->back_dv = 0;
        return;
    }
    tdb_spot_background(info->img_background, object);
}

// Each axis falls back to 1.0 on its own, so both results are finite and above 0 and callers may
// multiply and divide by them unchecked. A pixel of 0.085 by 0 mm comes out as 0.085 and 1.0. Both
// output pointers must be valid.
void zo_object_scale(const IMG_INFO* img, double* mmpp_x, double* mmpp_y) {
    double x = 0, y = 0;
    if (img) tq_mm_per_pixel(img, &x, &y);
    *mmpp_x = std::isfinite(x) && x > 0 ? x : 1.0;
    *mmpp_y = std::isfinite(y) && y > 0 ? y : 1.0;
}

// The radius is in pixels: 100 at 0.1 x 0.1 mm gives pi x 10000 x 0.01, about 314.16 mm^2. A plate
// without a radius keeps its stored area.
double zo_plate_area(const ZO_INFO* info, const SPOT_REGION* plate) {
    if (!plate) return 0.0;
    if (plate->radius <= 0) return plate->area;
    double mmpp_x, mmpp_y;
    zo_object_scale(info ? info->img_info : nullptr, &mmpp_x, &mmpp_y);
    const double r = plate->radius;
    return std::numbers::pi * r * r * mmpp_x * mmpp_y;
}

// Multiplies in place without looking at the mark it sets, so a second call would scale the areas
// twice; zo_embryo_areas_loaded tests the mark first. At 0.085 x 0.085 mm an area of 400 pixels
// becomes 2.89.
void zo_embryo_areas_in_mm(ZO_INFO* info) {
    if (!info || !info->colonies) return;
    double mmpp_x, mmpp_y;
    zo_object_scale(info->img_info, &mmpp_x, &mmpp_y);
    SPOT* head = nullptr;
    void* cursor = nullptr;
    while (spb_next_bin(info->colonies, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next) {
            // an object added by hand was measured in mm^2 as it was added
            if (s->flags & FILT_ADDED) continue;
            // The area must be converted before the ratio is taken, because the ellipse it is
            // divided by is in mm^2.
            s->area *= mmpp_x * mmpp_y;
            zo_colony_fill_ratio(s, mmpp_x, mmpp_y);
        }
    // The mark is kept in the colony header, so a record without one gets one here.
    if (!info->colony_hdr) info->colony_hdr = (SPOT_HDR*)kx_alloc_msg(sizeof(SPOT_HDR));
    if (info->colony_hdr) info->colony_hdr->res_a = ZO_EMBRYO_AREAS_MM2;
}

int zo_embryo_areas_loaded(ZO_INFO* info) {
    if (!info || !info->colonies) return 0;
    if (info->colony_hdr && info->colony_hdr->res_a == ZO_EMBRYO_AREAS_MM2) return 0;
    // embryos, measured by the finder in whole pixels: a list that a build
    // saved in mm^2 without the mark keeps its sizes
    bool embryos = false, whole = true;
    SPOT* head = nullptr;
    void* cursor = nullptr;
    while (spb_next_bin(info->colonies, &head, &cursor) == SPB_DONE)
        for (const SPOT* s = head; s; s = s->next) {
            embryos = embryos || (s->flags & FILT_EMBRYO_HEAD);
            // A single fractional area, such as 2.89, is enough to keep the whole list as it is.
            // Objects added by hand are left out of the test, since their areas are in mm^2
            // already.
            if (!(s->flags & FILT_ADDED)) whole = whole && s->area == std::floor(s->area);
        }
    if (!embryos) return 0;
    if (!whole) {
        SLOG("zo_embryo_areas_loaded", SLOG_DETAIL1, "unmarked, but not in whole pixels: kept");
        return 0;
    }
    zo_embryo_areas_in_mm(info);
    // the limits were set against the sizes as they were shown: pixels,
    // and ratios over pixel areas
    double mmpp_x, mmpp_y;
    zo_object_scale(info->img_info, &mmpp_x, &mmpp_y);
    // The first node is only the list head, so the plates start at its next. Limits of 0 or less
    // stay untouched; a min_area of 400 at 0.1 x 0.1 mm becomes 4.
    for (SPOT_REGION* r = info->regions ? info->regions->next : nullptr; r; r = r->next)
        for (double* limit : {&r->min_area, &r->max_area, &r->min_ii, &r->max_ii})
            if (*limit > 0) *limit *= mmpp_x * mmpp_y;
    SLOG("zo_embryo_areas_loaded", SLOG_DETAIL1, "pixel areas made mm^2 at %g x %g mm", mmpp_x,
         mmpp_y);
    return 1;
}

void zo_colony_fill_ratio(SPOT* colony, double mmpp_x, double mmpp_y) {
    const double ellipse = M_PI * colony->height / 2 * mmpp_y * colony->width / 2 * mmpp_x;
    colony->ii = colony->area > MIN_FILL_AREA && ellipse > 0 ? colony->area / ellipse : 0;
}

// Any output pointer may be null. A missing bin writes -1 to the outputs, while a bin with nothing
// to count writes 0; both return 0.
int zo_spot_stats(ZO_INFO* info, int b2d, int selected_only, double* area_min, double* area_max,
                  double* int_min, double* int_max, double* ii_min, double* ii_max) {
    SLOG("zo_spot_stats", SLOG_ENTRY, "2-D %d, selected only %d", b2d, selected_only);
    double* outs[] = {area_min, area_max, int_min, int_max, ii_min, ii_max};
    SPB_BIN* bin = info ? (b2d ? info->spot_bin : info->colonies) : nullptr;
    if (!bin) {
        for (double* o : outs)
            if (o) *o = -1;
        SLOG("zo_spot_stats", SLOG_EXIT, "NULL bin ptr, 0");
        return 0;
    }
    double mmpp_x, mmpp_y;
    zo_object_scale(info->img_info, &mmpp_x, &mmpp_y);
    const IMGINTINFO* lookup = info->img_int_info;
    double v[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(bin, &head, &cursor) == SPB_DONE) {
        for (SPOT* s = head; s; s = s->next) {
            if (selected_only && !(s->flags2 & SPOT2_SELECTED)) {
                // A skipped object still changes: it loses FILT_ADD_DEL. A skipped colony also
                // keeps its old fill ratio, as the ratio is computed further down.
                s->flags &= ~FILT_ADD_DEL;
                continue;
            }
            // Each level is looked up before subtracting, since the lookup need not be linear; the
            // net value is negative when the background reads higher than the signal.
            const double intensity = ih_lookup_val(lookup, (uint32_t)s->sig_dv) -
                                     ih_lookup_val(lookup, (uint32_t)s->back_dv);
            if (!b2d) zo_colony_fill_ratio(s, mmpp_x, mmpp_y);
            const double m[3] = {s->area, intensity, s->ii};
            // Minima sit at even and maxima at odd places of v, in the order of outs: k = 1 fills
            // v[2] and v[3], the intensity range. The first object counted sets both ends, so the
            // starting zeros never pass for measurements.
            for (int k = 0; k < 3; k++) {
                if (count == 0 || m[k] < v[2 * k]) v[2 * k] = m[k];
                if (count == 0 || m[k] > v[2 * k + 1]) v[2 * k + 1] = m[k];
            }
            count++;
        }
    }
    for (int k = 0; k < 6; k++)
        if (outs[k]) *outs[k] = v[k];
    SLOG("zo_spot_stats", SLOG_EXIT, "%d", count);
    return count;
}
