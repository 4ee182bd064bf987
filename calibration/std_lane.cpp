// std_lane.cpp - standard values of bands and blot cells.
//
// For each lane a working list is made: one marker per row of the tier's
// list, placed where that standard value lies in this lane, so the curve of
// a lane runs through its own rows and two lanes whose standards run at
// different heights give different values at one row. The working list is
// the lane's own and freed when the lane is done; the tier lists are only
// cleaned and asked, and record the method used.
//
// The molecular-weight and isoelectric-point methods fit one straight line
// per lane, of migration on log10 of the value; a fit that cannot be made
// leaves the lane's bands as they were rather than store a number that
// means nothing.

#include "calibration/std_lane.h"

#include "calibration/std_find.h"
#include "calibration/std_int.h"
#include "calibration/std_rob.h"
#include "calibration/std_sort.h"
#include "calibration/std_user.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "lanes/ln_util.h"

#include <climits>
#include <cmath>

namespace {

// MOLE_WGT_MAX_POINTS: the most rows a molecular-weight fit takes.
constexpr int MOLE_WGT_MAX_POINTS = 20;

// round_int: floor(v + 0.5) as an int, held inside the int range (NaN: 0).
int round_int(double v) {
    double r = std::floor(v + 0.5);
    if (!(r == r)) return 0;
    if (r > (double)INT_MAX) return INT_MAX;
    if (r < (double)INT_MIN) return INT_MIN;
    return (int)r;
}

// finite_or_big: v, or -STD_BIG_FLOAT when it is not a finite number.
double finite_or_big(double v) {
    return std::isfinite(v) ? v : -STD_BIG_FLOAT;
}

// tier_list: the standards list of the lane's tier; null (traced) when the
// tier is not a slot of stds or its slot is empty.
STDLIST* tier_list(const LANE* lane, STDLIST** stds, int slots) {
    int t = lane->tier_num;
    if (t < 0 || t >= slots || !stds[t]) {
        SLOG("std_lane_spots_calc", SLOG_WARNING, "lane %d: tier %d has no standards, kept",
             lane->lane_number, t);
        return nullptr;
    }
    return stds[t];
}

// has_centre: whether the lane has a centre line to place rows on.
bool has_centre(const LANE* lane) {
    if (lane->num_center_points >= 1 && lane->center_coords) return true;
    SLOG("std_lane_spots_calc", SLOG_WARNING, "lane %d has no centre line, kept",
         lane->lane_number);
    return false;
}

// standard_band_test: sets SPOT2_STANDARD of the band when the marker of
// the tier list nearest to it lies on it (both coordinates rounded equal),
// else clears it.
void standard_band_test(STDLIST* tier, SPOT* band) {
    int m = std_nearest_marker(tier, band->x, band->y);
    bool on = m >= 0 && round_int(tier->markers[m].x) == band->x &&
              round_int(tier->markers[m].y) == band->y;
    if (on) {
        band->flags2 |= SPOT2_STANDARD;
    } else {
        band->flags2 &= ~(uint32_t)SPOT2_STANDARD;
    }
}

// working_list: the rows of the tier's list placed in the lane, one marker
// each (value, the row's position, the centre's x there, lane 1, the row,
// flags active and assigned), with the methods of entry 0. With
// from_markers, a row takes the position of the last marker of the tier
// carrying its value wherever it lies. Null when memory runs out.
STDLIST* working_list(STDLIST* tier, const STDLIST* e0, const LANE* lane, bool from_markers) {
    STDLIST* work = std_new_list();
    if (!work) return nullptr;
    work->int_method = e0->int_method;
    work->extrap_method = e0->extrap_method;
    work->precision = e0->precision;
    work->repeat_length = e0->repeat_length;
    work->use_repeats = e0->use_repeats;
    // a lane without bands runs no curve: it reads as the method asked for
    work->int_method_used = e0->int_method;
    int rows = std_num_rows(tier);
    double x0 = lane->center_coords[0].x;
    for (int r = 0; r < rows; r++) {
        MARKER m{};
        m.value = std_row_value(tier, r);
        MARKER at{};
        if (from_markers && std_value_marker_xy(m.value, tier, &at)) {
            m.x = at.x;
            m.y = at.y;
        } else {
            m.y = std_rect_find_loc(tier, x0, m.value, lane->lane_number);
            m.x = ln_center_x(round_int(m.y), lane);
        }
        m.lane_num = 1;
        m.row_num = r;
        m.flags = MARKER_ACTIVE | MARKER_ASSIGNED;
        if (!std_add_marker(work, &m)) {
            std_free_list(work);
            return nullptr;
        }
    }
    work->num_rows = rows;
    return work;
}

// row_value_of: the value of the first marker of row r of a list as it
// stands (not cleaned); 0.0 when no marker has that row or its value is
// -STD_BIG_FLOAT.
double row_value_of(const STDLIST* list, int r) {
    for (int i = 0; i < list->num_points; i++) {
        if (list->markers[i].row_num != r) continue;
        double v = list->markers[i].value;
        return v == -STD_BIG_FLOAT ? 0.0 : v;
    }
    return 0.0;
}

// lane_bands: the bands of the lane in increasing y (freed by the caller
// with kx_free); 0 and null when it has none.
int lane_bands(SPOT* band_head, const LANE* lane, SPOT*** bands) {
    *bands = nullptr;
    int n = ln_fdinlane(band_head, bands, lane, nullptr, nullptr);
    return n > 0 ? n : 0;
}

// curve_lane: the values of one lane's bands from the working list's curve;
// Robust and Regression fall back to Reciprocal for a band they cannot
// value. Records the method used in the tier list and the lane.
void curve_lane(STDLIST* tier, const STDLIST* e0, LANE* lane, SPOT* band_head) {
    STDLIST* work = working_list(tier, e0, lane, false);
    if (!work) {
        SLOG("std_lane_spots_calc", SLOG_WARNING, "lane %d: can't make working list, kept",
             lane->lane_number);
        return;
    }
    SPOT** bands;
    int n = lane_bands(band_head, lane, &bands);
    int method = work->int_method;
    bool fit = method == STD_ROBUST || method == STD_REGRESSION;
    for (int i = 0; i < n; i++) {
        SPOT* band = bands[i];
        if (fit) {
            double v = method == STD_ROBUST ? std_robust_interpolation(work, band->x, band->y)
                                            : std_regress_interpolation(work, band->x, band->y);
            work->int_method_used = method;
            if (!(v >= 0)) {
                // the fit failed for this band: the Reciprocal curve values it
                work->int_method = STD_RECIPROCAL;
                v = std_rectangular_interp(work, band->x, band->y);
                work->int_method = method;
                work->int_method_used = STD_RECIPROCAL;
            }
            band->value = finite_or_big(v);
        } else {
            band->value = finite_or_big(std_rectangular_interp(work, band->x, band->y));
        }
        standard_band_test(tier, band);
    }
    tier->int_method_used = work->int_method_used;
    tier->precision = work->precision;
    lane->int_method = work->int_method_used;
    kx_free(bands);
    std_free_list(work);
}

} // namespace

int std_lane_spots_calc(const IMG_INFO* info, LANE* lane_head, SPOT* band_head, STDLIST** stds,
                        int slots) {
    SLOG("std_lane_spots_calc", SLOG_ENTRY, "lanes %p, bands %p, stds %p, %d slots",
         (void*)lane_head, (void*)band_head, (void*)stds, slots);
    STDLIST* e0 = stds && slots >= 1 ? stds[0] : nullptr;
    if (!e0 || !e0->markers || e0->num_points < 2 || !lane_head) {
        SLOG("std_lane_spots_calc", SLOG_EXIT, "no standards or lanes, 0");
        return 0;
    }
    int method = e0->int_method;
    if (method == STD_USER) {
        std_user_lanes(lane_head, band_head, stds, slots);
        for (LANE* lane = lane_head->next_lane; lane; lane = lane->next_lane) {
            STDLIST* tier = tier_list(lane, stds, slots);
            if (!tier) continue;
            SPOT** bands;
            int n = lane_bands(band_head, lane, &bands);
            for (int i = 0; i < n; i++)
                standard_band_test(tier, bands[i]);
            kx_free(bands);
            lane->int_method = tier->int_method_used;
        }
    } else if (method == STD_MOLE_WGT || method == STD_IEF) {
        // the standard bands first: the fit gives them the row values
        for (LANE* lane = lane_head->next_lane; lane; lane = lane->next_lane) {
            STDLIST* tier = tier_list(lane, stds, slots);
            if (!tier) continue;
            SPOT** bands;
            int n = lane_bands(band_head, lane, &bands);
            for (int i = 0; i < n; i++)
                standard_band_test(tier, bands[i]);
            kx_free(bands);
        }
        for (LANE* lane = lane_head->next_lane; lane; lane = lane->next_lane) {
            STDLIST* tier = tier_list(lane, stds, slots);
            if (!tier || !has_centre(lane)) continue;
            STDLIST* work = working_list(tier, e0, lane, true);
            if (!work) {
                SLOG("std_lane_spots_calc", SLOG_WARNING, "lane %d: can't make working list",
                     lane->lane_number);
                continue;
            }
            SPOT** bands;
            int n = lane_bands(band_head, lane, &bands);
            std_mole_wgt_fit(work, info, lane, n, bands, method);
            kx_free(bands);
            std_free_list(work);
            tier->int_method_used = method;
            lane->int_method = method;
        }
    } else {
        for (LANE* lane = lane_head->next_lane; lane; lane = lane->next_lane) {
            STDLIST* tier = tier_list(lane, stds, slots);
            if (tier && has_centre(lane)) curve_lane(tier, e0, lane, band_head);
        }
    }
    SLOG("std_lane_spots_calc", SLOG_EXIT, "method %d, 0", method);
    return 0;
}

int std_blot_conc_calc(const BLOT_HDR* hdr, BLOT_CELL* cells, STDLIST* list) {
    SLOG("std_blot_conc_calc", SLOG_ENTRY, "hdr %p, cells %p, list %p", (const void*)hdr,
         (void*)cells, (void*)list);
    if (!hdr || !cells || hdr->num_rows <= 0 || hdr->num_cols <= 0) {
        SLOG("std_blot_conc_calc", SLOG_EXIT, "no grid, 0");
        return 0;
    }
    long long count = (long long)hdr->num_rows * hdr->num_cols;
    bool user = list && list->int_method == STD_USER;
    for (long long i = 0; i < count; i++) {
        BLOT_CELL& cell = cells[i];
        // a value that is not a number counts as nothing measured
        if (!(cell.ii >= 0.0005)) {
            cell.conc = 0.0;
        } else if (user) {
            cell.conc = finite_or_big(std_user_blot(list, 0, 0, cell.ii));
        } else {
            cell.conc = finite_or_big(std_rectangular_interp(list, 0, cell.ii));
        }
    }
    SLOG("std_blot_conc_calc", SLOG_EXIT, "%lld cells, 0", count);
    return 0;
}

int std_mole_wgt_fit(const STDLIST* work, const IMG_INFO* info, const LANE* lane, int nbands,
                     SPOT** bands, int method) {
    SLOG("std_mole_wgt_fit", SLOG_ENTRY, "work %p, lane %d, %d bands, method %d", (const void*)work,
         lane ? lane->lane_number : -1, nbands, method);
    if (!work || !work->markers || !lane) {
        SLOG("std_mole_wgt_fit", SLOG_EXIT, "no list or lane, 0");
        return 0;
    }
    double length = std_lane_length(info, lane);
    if (!(length != 0) || !std::isfinite(length)) {
        SLOG("std_mole_wgt_fit", SLOG_EXIT, "lane %d has no length, kept, 0", lane->lane_number);
        return 0;
    }
    // points (log10 value, migration) of the rows that have both
    double su = 0, st = 0, suu = 0, sut = 0;
    int n = 0;
    for (int i = 0; i < work->num_points; i++) {
        const MARKER& m = work->markers[i];
        if (!(m.value > 0) || !(m.y > -STD_BIG_FLOAT) || !std::isfinite(m.y)) continue;
        if (n == MOLE_WGT_MAX_POINTS) {
            SLOG("std_mole_wgt_fit", SLOG_EXIT, "more than %d rows, kept, 0", MOLE_WGT_MAX_POINTS);
            return 0;
        }
        double u = std::log10(m.value);
        double t = std_lane_rf(lane, m.y) * length;
        su += u;
        st += t;
        suu += u * u;
        sut += u * t;
        n++;
    }
    double denominator = n * suu - su * su;
    double b = n >= 2 ? (n * sut - su * st) / denominator : 0;
    double a = n >= 2 ? st / n - b * (su / n) : 0;
    if (n < 2 || denominator == 0 || b == 0 || !std::isfinite(b) || !std::isfinite(a)) {
        SLOG("std_mole_wgt_fit", SLOG_EXIT, "%d points, no line, kept, 0", n);
        return 0;
    }
    int rows = work->num_rows;
    int standards = 0;
    for (int i = 0; i < nbands; i++) {
        SPOT* band = bands[i];
        if (band->flags2 & SPOT2_STANDARD) {
            // standards from the top take the rows from the largest value down
            band->value = standards < rows ? row_value_of(work, rows - 1 - standards) : 0.0;
            standards++;
            continue;
        }
        double v = std::pow(10.0, (std_lane_rf(lane, band->y) * length - a) / b);
        if (method == STD_MOLE_WGT) v = std::trunc(v / 100 + 0.5) * 100;
        band->value = finite_or_big(v);
    }
    SLOG("std_mole_wgt_fit", SLOG_EXIT, "A %g, B %g from %d points, 1", a, b, n);
    return 1;
}

double std_lane_length(const IMG_INFO* info, const LANE* lane) {
    if (!info || !lane || lane->num_center_points < 1 || !lane->center_coords) return 0.0;
    const LN_POINT* p = lane->center_coords;
    double rows = (double)p[lane->num_center_points - 1].y - (double)p[0].y;
    return rows * info->y_resolution * std::pow(10.0, info->y_scale) / 10;
}

double std_lane_rf(const LANE* lane, double y) {
    if (!lane || lane->num_center_points < 1 || !lane->center_coords) return 0.0;
    const LN_POINT* p = lane->center_coords;
    double first = p[0].y, last = p[lane->num_center_points - 1].y;
    if (last == first) return 0.0;
    return (y - first) / (last - first);
}

int std_value_marker_xy(double value, const STDLIST* list, MARKER* out) {
    if (!list || !list->markers || !out) return 0;
    for (int i = list->num_points - 1; i >= 0; i--) {
        if (list->markers[i].value != value) continue;
        out->x = list->markers[i].x;
        out->y = list->markers[i].y;
        return 1;
    }
    return 0;
}
