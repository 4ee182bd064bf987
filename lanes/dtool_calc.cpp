// dtool_calc.cpp - the densitometry tool's band array, volumes, report and
// boundaries file, without a window.
//
// Every rebuild of the band array makes a new block and frees the old one
// only once the new one is complete, so a failed allocation leaves the
// bands as they were. The shown bounds clamp everything a band may hold
// (an added peak's bounds run past the profile's ends, a first peak has no
// inflection point before it), so no profile index is ever read outside
// the profile.
//
// Where the time goes: adding a peak redoes the band array, the volumes and
// the report. The volumes look every profile position up once (two lookups)
// and then sum the bands from that one array, so the report costs about
// one plain pass over the profile plus its formatted cells.

#include "lanes/dtool_calc.h"

#include "calibration/ih_luval.h"
#include "calibration/std_int.h"
#include "calibration/std_list.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "lanes/ln_feat.h"
#include "lanes/ln_lane.h"
#include "lanes/ln_util.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Index c of this table and of DT_REPORT_WIDTH describes one report column, in print order, so the
// two must change together. A code selects the case that formats the cell in dtool_report_text
// and, as 2 * code + 1, the header string: 5 gives string 11, 25 gives 51. Code 6 has no case of
// its own and lands in the default branch, the band size.
const int DT_REPORT_CODE[DT_REPORT_COLUMNS] = {5, 25, 26, 29, 13, 27, 6};
const int DT_REPORT_WIDTH[DT_REPORT_COLUMNS] = {6, 10, 7, 7, 7, 10, 9};

namespace {

// A null lane, a lane without data and a count below 1 all come back as 0, so callers need one
// test before they use n - 1 as an index.
int profile_length(const LANE* lane) {
    return lane && lane->data_values && lane->num_data_values > 0 ? lane->num_data_values : 0;
}

// new_bands: a zero-filled array of n bands; null for n 0 (*ok stays true)
// and when memory runs out (*ok false).
DTBand* new_bands(int n, bool* ok) {
    *ok = true;
    // An empty array is a valid result, for instance after the last band is deleted; callers must
    // test ok, not the pointer.
    if (n <= 0) return nullptr;
    DTBand* b = (DTBand*)kx_alloc_msg((long)n * (long)sizeof(DTBand));
    if (!b) *ok = false;
    return b;
}

// install: the new array in place of the old one.
void install(DT_TOOL* tool, DTBand* bands, int count) {
    // The old block is gone after this line, so callers copy the bands they want to keep before
    // they call install.
    kx_free(tool->bands);
    tool->bands = bands;
    tool->count = count;
}

// trunc_position: trunc(x) kept inside a range no profile reaches, so a
// huge fraction never overflows an int.
int trunc_position(double x) {
    // Converting a double outside int's range is undefined, so the clamp has to come before the
    // cast; 1e9 still fits an int.
    const double limit = 1e9;
    return (int)std::trunc(std::clamp(x, -limit, limit));
}

// lookup_od: the image lookup's value of a digital value.
double lookup_od(const IMGINTINFO* lookup, int32_t v) {
    return ih_lookup_val(lookup, (uint32_t)v);
}

// The width serves as both minimum and maximum: short text is right-aligned and longer text keeps
// just its first characters, so columns stay lined up. With width 6, "abc" becomes three blanks,
// "abc" and the closing blank. A width must leave room for that blank and the terminator in the 64
// bytes.
void append_cell(std::string* out, int width, const char* text) {
    char cell[64];
    std::snprintf(cell, sizeof cell, "%*.*s ", width, width, text);
    out->append(cell);
}

// parse_number: a real number at *s (after blanks; an optional sign), as
// the C library reads one but always with '.'; *s moves past it.
bool parse_number(const char** s, double* v) {
    const char* p = *s;
    while (*p == ' ' || *p == '\t')
        p++;
    // std::from_chars does not accept a leading '+', so it is skipped by hand. That makes the next
    // test necessary: without it "+-5" would be read as -5.
    bool plus = *p == '+';
    if (plus) p++;
    if (plus && *p == '-') return false;
    const char* end = p + std::strlen(p);
    // This call ignores the locale, so a comma is never taken as a decimal point and stays free to
    // separate the fields. It does accept "inf" and "nan", which parse_boundary has to reject
    // itself. On failure *s has not moved.
    auto r = std::from_chars(p, end, *v, std::chars_format::general);
    if (r.ec != std::errc()) return false;
    *s = r.ptr;
    return true;
}

// parse_boundary: one line "start, end, name": two finite numbers each
// followed at once by a comma, the name the next word (1 to 20 characters).
bool parse_boundary(const char* line, double* start, double* end, char name[DT_BAND_NAME_SIZE]) {
    const char* p = line;
    if (!parse_number(&p, start) || *p++ != ',') return false;
    if (!parse_number(&p, end) || *p++ != ',') return false;
    // Written as a negated "less than" so that equal ends are refused as well as reversed ones.
    // Fractions below 0 or above 1 pass; dtool_band_bounds clamps the resulting positions later.
    if (!std::isfinite(*start) || !std::isfinite(*end) || !(*start < *end)) return false;
    while (*p == ' ' || *p == '\t')
        p++;
    // The name ends at the first blank and the rest of the line is ignored: "0.1, 0.25, main band"
    // yields the name "main". An empty name or one that would not fit with its terminator makes
    // the line invalid.
    size_t n = std::strcspn(p, " \t");
    if (n == 0 || n > DT_BAND_NAME_SIZE - 1) return false;
    std::memcpy(name, p, n);
    name[n] = '\0';
    return true;
}

} // namespace

// Overwrites the whole structure without freeing anything, so a tool that already holds bands must
// go through dtool_free_bands first. The lane is only pointed to; freeing the bands leaves it
// alone.
void dtool_init(DT_TOOL* tool, LANE* lane) {
    *tool = DT_TOOL{};
    tool->lane = lane;
    // -1 means no selection, since 0 is the first band.
    tool->selected = -1;
}

// Drops the bands and the selection but keeps the lane and the saved extrapolation method, so the
// tool can be filled again.
void dtool_free_bands(DT_TOOL* tool) {
    install(tool, nullptr, 0);
    tool->selected = -1;
}

void dtool_save_extrap(DT_TOOL* tool, const DT_INFO* info) {
    // Cleared first, so that without a standards list a later restore does nothing instead of
    // writing back a stale method.
    tool->extrap_saved = 0;
    if (info && info->std_list && *info->std_list) {
        tool->saved_extrap = (*info->std_list)->extrap_method;
        tool->extrap_saved = 1;
    }
}

// The saved flag stays set, so the restore can be repeated; re_find_peaks_and_boundaries does it
// on each run.
void dtool_restore_extrap(const DT_TOOL* tool, const DT_INFO* info) {
    if (tool->extrap_saved && info && info->std_list && *info->std_list)
        (*info->std_list)->extrap_method = tool->saved_extrap;
}

// This test decides whether sizes exist at all: dtool_band_size returns -1 without it, and
// dtool_readout_text falls back to a fraction of the lane.
int dtool_has_size_stds(const DT_INFO* info) {
    const STDLIST* list = info && info->std_list ? *info->std_list : nullptr;
    return list && list->int_method != STD_ROBUST && list->num_points > 0 ? 1 : 0;
}

double dtool_band_size(const DT_INFO* info, const LANE* lane, int p) {
    if (!dtool_has_size_stds(info) || !lane || lane->num_center_points < 1 || !lane->center_coords)
        return -1;
    // Profile index 0 lies on the image row of the first centre point, and the standards are
    // interpolated in image coordinates. With that row at 40, position 15 is looked up at row 55,
    // in the lane's centre column there.
    int y = p + lane->center_coords[0].y;
    return std_rectangular_interp(*info->std_list, (double)ln_center_x(y, lane), (double)y);
}

// Accepts the ends in either order and outside the profile, and returns -1 only when there is no
// profile. The strict comparison keeps the first of equal maxima: values 3, 7, 7, 2 over 0 to 3
// give index 1.
int dtool_max_index(const LANE* lane, int a, int b) {
    int n = profile_length(lane);
    if (n == 0) return -1;
    if (a > b) std::swap(a, b);
    a = std::clamp(a, 0, n - 1);
    b = std::clamp(b, 0, n - 1);
    int best = a;
    for (int k = a + 1; k <= b; k++)
        if (lane->data_values[k] > lane->data_values[best]) best = k;
    return best;
}

// Works in passes over one new array: inflection bounds, valley bounds around those, trimming
// against the next band, then the final peak positions. The feature lists must ascend by y,
// because the walks never go back. On a failed allocation the tool is untouched.
int build_band_array(DT_TOOL* tool, const LANE* lane) {
    SLOG("build_band_array", SLOG_ENTRY, "lane %p", (const void*)lane);
    int count = 0;
    // The list's head node is not a band, so both counting and filling start at its successor and
    // must agree.
    for (const FEATURE* f = lane && lane->peak ? lane->peak->next : nullptr; f; f = f->next)
        count++;
    bool ok;
    DTBand* bands = new_bands(count, &ok);
    if (!ok) {
        SLOG("build_band_array", SLOG_EXIT, "no memory for %d bands, 0", count);
        return 0;
    }
    int last = lane ? lane->num_data_values - 1 : -1;

    // inflection bounds around each peak; the walk goes on from band to band
    const FEATURE* infl = lane ? lane->infl_pt : nullptr;
    int i = 0;
    for (const FEATURE* f = count ? lane->peak->next : nullptr; f; f = f->next, i++) {
        DTBand& b = bands[i];
        b.peak = f->feat.y;
        // Stops at the last inflection point at or before the peak; the point after it closes the
        // band. Points 10, 30, 50, 70 and a peak at 40 give 30 to 50. With no further point the
        // band runs to the profile's last index.
        while (infl && infl->next && infl->next->feat.y <= b.peak)
            infl = infl->next;
        b.start = infl ? infl->feat.y : -1;
        b.end = infl && infl->next ? infl->next->feat.y : last;
    }
    // valley bounds around those
    const FEATURE* valley = lane ? lane->valley : nullptr;
    for (i = 0; i < count; i++) {
        DTBand& b = bands[i];
        // The outer valley is the last one at or before the band's start: valleys 5 and 60 around
        // a band from 30 to 50 give 5 to 60.
        while (valley && valley->next && valley->next->feat.y <= b.start)
            valley = valley->next;
        b.low_start = valley ? valley->feat.y : -1;
        // The end is searched with a second pointer. Advancing the shared one past this band's end
        // could skip the valley in front of the next band.
        const FEATURE* v = valley;
        while (v && v->next && v->next->feat.y <= b.end)
            v = v->next;
        b.low_end = v && v->next ? v->next->feat.y : last;
    }
    // neighbours do not overlap
    for (i = 0; i + 1 < count; i++) {
        // The outer end is cut first because the inner end is then cut to it. With low_end 80, end
        // 78 and the next band's low_start 75, both become 75. Only ends move, so the low_start
        // values compared here are still the original ones.
        bands[i].low_end = std::min(bands[i].low_end, bands[i + 1].low_start);
        bands[i].end = std::min(bands[i].end, bands[i].low_end);
    }
    install(tool, bands, count);
    // The feature positions served to find the bounds; now that these are trimmed, the peak
    // becomes the highest profile value inside them. Writing through the local pointer is still
    // valid, as the tool now owns that same block.
    for (i = 0; i < count; i++)
        bands[i].peak = dtool_max_index(lane, bands[i].start, bands[i].end);
    tool->selected = -1;
    SLOG("build_band_array", SLOG_EXIT, "%d bands, 1", count);
    return 1;
}

// Gives the bounds as shown: the valley pair when lowest is set, else the inflection pair, with 0
// <= start <= end < n on success. The stored band is not changed: one stored as -3 to 2 is
// reported as 0 to 2. Returns 0 for a bad index or an empty profile and then leaves the outputs
// unset; outputs not wanted may be null.
int dtool_band_bounds(const DT_TOOL* tool, int i, int* peak, int* start, int* end) {
    int n = profile_length(tool->lane);
    if (i < 0 || i >= tool->count || n == 0) return 0;
    const DTBand& b = tool->bands[i];
    int s = tool->lowest ? b.low_start : b.start;
    int e = tool->lowest ? b.low_end : b.end;
    s = std::clamp(s, 0, n - 1);
    e = std::max(std::clamp(e, 0, n - 1), s);
    if (peak) *peak = std::min(std::clamp(b.peak, 0, n - 1), e);
    if (start) *start = s;
    if (end) *end = e;
    return 1;
}

int dtool_position_at(const AXIS_SCALE* scale, int16_t p) {
    // Adding 0.5 before the floor rounds to the nearest position, halves upwards. NaN would pass
    // through the clamp below, so it is caught separately before the cast.
    double v = std::floor(kx_scale_to_value(scale, p) + 0.5);
    if (std::isnan(v)) return 0;
    return (int)std::clamp(v, (double)INT_MIN, (double)INT_MAX);
}

// Binary search over the shown peaks, which requires the bands to be in ascending peak order;
// dtool_add_peak inserts with that in mind.
int dtool_nearest_band(const DT_TOOL* tool, int pos) {
    if (tool->count <= 0 || profile_length(tool->lane) == 0) return -1;
    auto peak = [tool](int i) {
        int p = 0;
        dtool_band_bounds(tool, i, &p, nullptr, nullptr);
        return p;
    };
    int last = tool->count - 1;
    if (pos <= peak(0)) return 0;
    if (pos >= peak(last)) return last;
    int lo = 0, hi = last;
    // Throughout the loop peak(lo) < pos <= peak(hi) holds; the two early returns above establish
    // it, and the loop ends with lo and hi adjacent.
    while (lo < hi - 1) {
        int mid = (lo + hi) / 2;
        if (peak(mid) < pos)
            lo = mid;
        else
            hi = mid;
    }
    // A tie goes to the later band: between peaks 10 and 20, position 15 selects the one at 20.
    return pos - peak(lo) < peak(hi) - pos ? lo : hi;
}

int dtool_select_band(DT_TOOL* tool, int i) {
    tool->selected = i >= 0 && i < tool->count ? i : -1;
    return tool->selected;
}

// Clicking nearest to the selected band clears the selection, and another band replaces it. While
// the bands come from a file, a click changes nothing.
int dtool_click(DT_TOOL* tool, int pos) {
    if (tool->use_file) return tool->selected;
    int i = dtool_nearest_band(tool, pos);
    return dtool_select_band(tool, i == tool->selected ? -1 : i);
}

// Two percent of the last index, truncated: 526 values give 10, while 50 values give 0.
int dtool_add_half(int n) {
    return (int)std::trunc((double)(n - 1) * 0.02);
}

// Inserts in front of the first band whose peak is not below p, keeping the order
// dtool_nearest_band relies on: p 30 among 10, 30, 50 goes to index 1. The new band becomes the
// selected one. On failure the old bands and selection remain.
int dtool_add_peak(DT_TOOL* tool, int p, int start, int end) {
    bool ok;
    DTBand* bands = new_bands(tool->count + 1, &ok);
    if (!ok) return 0;
    int at = 0;
    while (at < tool->count && tool->bands[at].peak < p)
        at++;
    if (at > 0) std::memcpy(bands, tool->bands, (size_t)at * sizeof(DTBand));
    if (at < tool->count)
        std::memcpy(bands + at + 1, tool->bands + at, (size_t)(tool->count - at) * sizeof(DTBand));
    DTBand& b = bands[at];
    b.peak = p;
    // Both pairs get the same bounds, so switching lowest does not alter an added band. They are
    // stored unclamped and limited on reading.
    b.start = b.low_start = start;
    b.end = b.low_end = end;
    install(tool, bands, tool->count + 1);
    dtool_select_band(tool, at);
    return 1;
}

// The index is clamped rather than refused, so -1 deletes the first band and a too large one the
// last. Returns 0 for an empty array or a failed allocation.
int dtool_delete_peak(DT_TOOL* tool, int i) {
    if (tool->count <= 0) return 0;
    i = std::clamp(i, 0, tool->count - 1);
    bool ok;
    // For a single band this asks for 0 elements and gets null with ok true, which install takes
    // as the empty array.
    DTBand* bands = new_bands(tool->count - 1, &ok);
    if (!ok) return 0;
    if (i > 0) std::memcpy(bands, tool->bands, (size_t)i * sizeof(DTBand));
    if (i + 1 < tool->count)
        std::memcpy(bands + i, tool->bands + i + 1, (size_t)(tool->count - i - 1) * sizeof(DTBand));
    install(tool, bands, tool->count - 1);
    tool->selected = -1;
    return 1;
}

// With which equal to 1 the start moves to x, otherwise the end does, measured from the shown
// bounds. Dragging past the fixed side turns the band over: moving the start of 20 to 40 to x 50
// gives 40 to 50.
void dtool_move_bound(DT_TOOL* tool, int x, int i, int which) {
    int s, e;
    if (!dtool_band_bounds(tool, i, nullptr, &s, &e)) return;
    int fixed = which == 1 ? e : s;
    int lo = std::max(std::min(x, fixed), 0);
    int hi = std::min(std::max(x, fixed), tool->lane->num_data_values - 1);
    DTBand& b = tool->bands[i];
    // Both pairs are overwritten, so after a move the inflection and valley bounds are the same.
    b.start = b.low_start = lo;
    b.end = b.low_end = hi;
    b.peak = dtool_max_index(tool->lane, lo, hi);
}

// Writes the detection settings into the lane, detects the features again and rebuilds the bands
// from them, in that order, since build_band_array reads the lists the detection leaves. Added,
// moved and file bands are replaced when the rebuild succeeds. info must not be null once there is
// a lane.
int re_find_peaks_and_boundaries(DT_TOOL* tool, const DT_INFO* info, const char* caller) {
    SLOG("re_find_peaks_and_boundaries", SLOG_ENTRY, "for <%s>", caller ? caller : "");
    dtool_restore_extrap(tool, info);
    LANE* lane = tool->lane;
    if (!lane) {
        SLOG("re_find_peaks_and_boundaries", SLOG_EXIT, "no lane, 0");
        return 0;
    }
    lane->min_top_band_thick = info->band_thick;
    lane->min_bot_band_thick = info->band_thick2;
    // One percent of the image's value range, but at least 1, so a narrow range still gives a
    // usable step. For 0 to 255 it is 2.55, and a band_dark of 4 then sets the threshold to 10
    // (10.2 rounded).
    double range = std::max(((double)info->max_value - (double)info->min_value) / 100.0, 1.0);
    lane->band_threshold = (int32_t)std::floor(range * info->band_dark + 0.5);
    lane->band_threshold2 = 0;
    lane->max_detect = 0;
    lane->pct_threshold = 20;
    ln_detect_features(lane, 0, (lane->f & LANE_SPLIT_BANDS) ? 1 : 0);
    int r = build_band_array(tool, lane);
    tool->selected = -1;
    SLOG("re_find_peaks_and_boundaries", SLOG_EXIT, "%d bands, %d", tool->count, r);
    return r;
}

int dtool_lane_width(const char* text) {
    if (!text) return 100;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // Text without a leading number means full width. Otherwise trailing text is ignored and the
    // value is limited: "40px" gives 40, "5" gives 10 and "250" gives 100.
    if (end == text) return 100;
    return (int)std::clamp(v, 10L, 100L);
}

// Fills interleaved triples of index, profile value and baseline, so data must have room for 3 * n
// values; position 2 occupies slots 6 to 8. A missing baseline is drawn as 0.
void dtool_fill_chart_data(const LANE* lane, int32_t* data) {
    int n = profile_length(lane);
    for (int i = 0; i < n; i++) {
        data[3 * i] = i;
        data[3 * i + 1] = lane->data_values[i];
        data[3 * i + 2] = lane->baseline_values ? lane->baseline_values[i] : 0;
    }
}

void dtool_chart_range(const LANE* lane, DT_CHART_RANGE* out) {
    *out = DT_CHART_RANGE{};
    int n = profile_length(lane);
    if (n == 0) return;
    int32_t lo = lane->data_values[0], hi = lane->data_values[0];
    for (int i = 1; i < n; i++) {
        lo = std::min(lo, lane->data_values[i]);
        hi = std::max(hi, lane->data_values[i]);
    }
    out->x_max = n - 1;
    // Integer division: 401 values give a last index of 400, major steps of 40 and minor ones of
    // 20, while a profile of 10 or fewer values gives a step of 0. The y steps below derive from
    // the maximum alone, not from the span between minimum and maximum.
    out->x_major = (n - 1) / 10;
    out->x_minor = out->x_major / 2;
    out->y_min = lo;
    out->y_max = hi;
    out->y_major = hi / 8;
    out->y_minor = out->y_major / 2;
}

void dtool_readout_text(const DT_INFO* info, const LANE* lane, int axis, double v, char* out,
                        size_t size) {
    if (!out || size == 0) return;
    // Set before the checks, so a value that cannot be shown leaves an empty string and not old
    // text.
    out[0] = '\0';
    if (!std::isfinite(v)) return;
    double r = std::floor(v + 0.5);
    if (axis == DT_AXIS_Y) {
        // Limited to the unsigned 32-bit range before the cast, since a chart coordinate may be
        // negative or very large.
        double d = std::clamp(r, 0.0, (double)UINT32_MAX);
        std::snprintf(out, size, "%.2f",
                      ih_lookup_val(info ? info->img_int_info : nullptr, (uint32_t)d));
        return;
    }
    if (dtool_has_size_stds(info) && lane && lane->center_coords && lane->num_center_points > 0) {
        int y0 = lane->center_coords[0].y;
        double row = std::clamp(r, -1e9, 1e9);
        // The rounded row serves just to find the lane's centre column; the interpolation itself
        // gets the unrounded position, so the size varies smoothly between rows.
        double w = std_rectangular_interp(*info->std_list, (double)ln_center_x((int)row + y0, lane),
                                          v + y0);
        if (w > 0)
            std::snprintf(out, size, "%.2f", w);
        else
            std::snprintf(out, size, "n/a");
        return;
    }
    int n = lane ? lane->num_data_values : 0;
    // Dividing by n - 1 makes the last position read 1.00. A position outside the lane gives a
    // fraction outside 0 to 1 and leaves the text empty.
    double w = n > 1 ? v / (double)(n - 1) : 0.0; // one position: the start of the lane
    if (w >= 0 && w <= 1) std::snprintf(out, size, "%.2f", w);
}

// Returns 0 only when the band array cannot be allocated. After a 1 the caller owns out->band,
// which may be null when there are no bands, and releases it with dtool_free_volumes.
int dtool_volumes(const DT_TOOL* tool, const DT_INFO* info, DT_VOLUMES* out) {
    *out = DT_VOLUMES{};
    const LANE* lane = tool->lane;
    int n = profile_length(lane);
    if (tool->count > 0) {
        out->band = (double*)kx_alloc_msg((long)tool->count * (long)sizeof(double));
        if (!out->band) return 0;
    }
    if (n == 0) return 1;
    std::vector<double> net((size_t)n);
    const IMGINTINFO* lookup = info->img_int_info;
    double sum = 0;
    for (int k = 0; k < n; k++) {
        double d = lookup_od(lookup, lane->data_values[k]);
        // Value and baseline are converted separately and then subtracted, so the difference is in
        // the lookup's units, not in digital values. Without a baseline the lookup's value for 0
        // is taken as background.
        double b = lane->baseline_values ? lookup_od(lookup, lane->baseline_values[k])
                                         : lookup_od(lookup, 0);
        // A profile below its baseline counts as 0 and cannot reduce a band's volume.
        net[(size_t)k] = std::max(d - b, 0.0);
        sum += net[(size_t)k];
    }
    // the lane's profile averages left_width + right_width + 1 columns
    double pixel = (double)info->y_res * std::pow(10.0, (double)info->y_scale);
    // Turns a sum of column averages into a volume: widths of 10 and 10 make 21 columns, and each
    // pixel counts as a square with the vertical resolution as its side.
    double scale = (double)(lane->left_width + lane->right_width + 1) * pixel * pixel;
    out->lane_total = sum * scale;
    for (int i = 0; i < tool->count; i++) {
        int s, e;
        dtool_band_bounds(tool, i, nullptr, &s, &e);
        double v = 0;
        // Both ends are included, so a band whose start equals its end still counts one position,
        // and a position shared by two bands counts in both.
        for (int k = s; k <= e; k++)
            v += net[(size_t)k];
        out->band[i] = v * scale;
        out->band_total += out->band[i];
    }
    return 1;
}

void dtool_free_volumes(DT_VOLUMES* v) {
    kx_free(v->band);
    v->band = nullptr;
}

void dtool_report_headers(const char* out[DT_REPORT_COLUMNS]) {
    for (int c = 0; c < DT_REPORT_COLUMNS; c++)
        out[c] = ndres_string(DT_REPORT_MODULE, DT_REPORT_LIST, 2 * DT_REPORT_CODE[c] + 1);
}

// Builds the text in a string and returns it as one kx_alloc_msg block the caller must free; null
// means the volumes or the final block could not be allocated. Without a profile only the title
// and header lines are written.
char* dtool_report_text(const DT_TOOL* tool, const DT_INFO* info,
                        const char* const headers[DT_REPORT_COLUMNS]) {
    SLOG("dtool_report_text", SLOG_ENTRY, "%d bands", tool->count);
    const LANE* lane = tool->lane;
    DT_VOLUMES vol;
    if (!dtool_volumes(tool, info, &vol)) {
        SLOG("dtool_report_text", SLOG_EXIT, "no memory, NULL");
        return nullptr;
    }
    std::string text;
    char line[2048];
    std::snprintf(line, sizeof line, "%s : %d : %s\n\n", info->img_name,
                  lane ? (int)lane->lane_number : 0, lane ? lane->lane_name : "");
    text += line;
    for (int c = 0; c < DT_REPORT_COLUMNS; c++)
        append_cell(&text, DT_REPORT_WIDTH[c], headers[c] ? headers[c] : "");
    text += '\n';
    for (int c = 0; c < DT_REPORT_COLUMNS; c++) {
        // The rule uses the same widths and closing blank as append_cell, so it lines up under the
        // headers.
        text.append((size_t)DT_REPORT_WIDTH[c], '=');
        text += ' ';
    }
    text += '\n';

    int n = profile_length(lane);
    // The precision is limited before it reaches the format below, where it sets the number of
    // decimals in a 32-byte cell.
    int precision = std::clamp((int)info->precision, 0, 15);
    for (int i = 0; i < tool->count; i++) {
        int p, s, e;
        // Also skips the rows when the profile is empty, which keeps n from being 0 in the
        // divisions below.
        if (!dtool_band_bounds(tool, i, &p, &s, &e)) continue;
        double v = vol.band[i];
        char cell[32];
        for (int c = 0; c < DT_REPORT_COLUMNS; c++) {
            switch (DT_REPORT_CODE[c]) {
            case 5:
                std::snprintf(cell, sizeof cell, "%d", i + 1);
                break;
            case 25:
                std::snprintf(cell, sizeof cell, "%.3f", v);
                break;
            case 26:
            case 29: {
                // Column 26 is the share of the whole lane, column 29 the share of the listed
                // bands: a volume of 2 with a lane total of 8 and a band total of 4 prints 25.0
                // and 50.0.
                double total = DT_REPORT_CODE[c] == 26 ? vol.lane_total : vol.band_total;
                if (total != 0)
                    std::snprintf(cell, sizeof cell, "%.1f", v * 100.0 / total);
                else
                    std::snprintf(cell, sizeof cell, "n/a");
                break;
            }
            case 13:
                std::snprintf(cell, sizeof cell, "%.3f", (double)p / (double)n);
                break;
            case 27:
                // The distance between the bounds as a fraction of the profile length: 20 to 30 in
                // 100 values prints 0.10.
                std::snprintf(cell, sizeof cell, "%.2f", (double)(e - s) / (double)n);
                break;
            default: {
                // -1, the result without size standards, prints as "n/a", as does an interpolated
                // size that is not positive.
                double size = dtool_band_size(info, lane, p);
                if (size > 0)
                    std::snprintf(cell, sizeof cell, "%.*f", precision, size);
                else
                    std::snprintf(cell, sizeof cell, "n/a");
                break;
            }
            }
            append_cell(&text, DT_REPORT_WIDTH[c], cell);
        }
        text += '\n';
    }
    // Freed before the result is allocated, so success and failure share this one release.
    dtool_free_volumes(&vol);
    char* out = (char*)kx_alloc_msg((long)text.size() + 1);
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    SLOG("dtool_report_text", SLOG_EXIT, "%zu characters", text.size());
    return out;
}

// Parses the whole file into local arrays before touching the tool. A single invalid line, a blank
// one included, too many lines or an empty file returns 0 and keeps the present bands.
int dtool_read_boundaries(DT_TOOL* tool, const char* path) {
    SLOG("dtool_read_boundaries", SLOG_ENTRY, "<%s>", path ? path : "(null)");
    if (!path) return 0;
    ND_FILE* f = FILE_New(path);
    if (!f || !FILE_TryOpen(f, ND_READ, ND_LINES)) {
        ndcore_file_free(f);
        SLOG("dtool_read_boundaries", SLOG_EXIT, "cannot open, 0");
        return 0;
    }
    double start[DT_MAX_BOUNDARIES], end[DT_MAX_BOUNDARIES];
    char names[DT_MAX_BOUNDARIES][DT_BAND_NAME_SIZE];
    int count = 0;
    bool ok = true;
    char line[1024];
    // A negative length ends the file. The count is tested before parse_boundary receives the
    // array elements, so an extra line is refused without writing past the arrays.
    for (long len; ok && (len = ndcore_file_read_line(f, line, (long)sizeof line)) >= 0;) {
        // a line too long for the buffer is not one of ours
        ok = len < (long)sizeof line - 1 && count < DT_MAX_BOUNDARIES &&
             parse_boundary(line, &start[count], &end[count], names[count]);
        if (ok) count++;
    }
    ndcore_file_free(f);
    if (!ok || count == 0) {
        SLOG("dtool_read_boundaries", SLOG_EXIT, "invalid after %d lines, 0", count);
        return 0;
    }
    DTBand* bands = new_bands(count, &ok);
    if (!ok) {
        SLOG("dtool_read_boundaries", SLOG_EXIT, "no memory, 0");
        return 0;
    }
    // fractions of the profile become positions, with or without size
    // standards: the rest of the tool works on positions only
    double last = tool->lane ? (double)(tool->lane->num_data_values - 1) : 0.0;
    for (int i = 0; i < count; i++) {
        DTBand& b = bands[i];
        // Fractions scale by the last index and are cut, not rounded: 0.25 of a 401-value profile
        // is position 100. Without a lane every position becomes 0.
        b.start = b.low_start = trunc_position(last * start[i]);
        b.end = b.low_end = trunc_position(last * end[i]);
        // The peak is the midpoint of the bounds, not the highest value between them; the sum is
        // taken in long long so it cannot overflow.
        b.peak = (int)(((long long)b.start + b.end) / 2);
        std::memcpy(b.name, names[i], sizeof b.name);
    }
    install(tool, bands, count);
    tool->selected = -1;
    SLOG("dtool_read_boundaries", SLOG_EXIT, "%d bands, 1", count);
    return 1;
}

// Same result as dtool_read_boundaries, but a failure of whatever kind also shows the user one
// message.
int bReadBoundariesFile(DT_TOOL* tool, const char* path) {
    if (dtool_read_boundaries(tool, path)) return 1;
    mh_info_box(DT_BOUNDS_INVALID);
    return 0;
}

int dtool_set_bounds_path(DT_INFO* info, const char* path) {
    // Checked before copying, so a path that does not fit leaves the previous one in place instead
    // of a shortened one.
    if (!path || std::strlen(path) > DT_BOUNDS_PATH_SIZE - 1) return 0;
    std::memcpy(info->bounds_path, path, std::strlen(path) + 1);
    return 1;
}

void dtool_bounds_label(const char* path, char* out, size_t size) {
    if (!path || !*path) {
        std::snprintf(out, size, "Use File");
        return;
    }
    char name[1024];
    // The label shows just the file name with its extension, without the folders.
    ndcore_path_part(path, ND_PATH_NAME | ND_PATH_EXT, name, sizeof name);
    std::snprintf(out, size, "Use %s", name);
}

void dtool_strip_to_8bit(const uint16_t* in, uint8_t* out, long count, int min_value,
                         int max_value) {
    // An empty or reversed range has no scale, so the strip becomes 0 throughout; a negative count
    // is treated as none.
    if (max_value <= min_value) {
        std::memset(out, 0, (size_t)std::max(count, 0L));
        return;
    }
    // Counting both ends makes the maximum map to 255 and not 256: with 0 to 4095, 4095 gives 255
    // and 2048 gives 128. Values outside the range are clamped.
    long long range = (long long)max_value - min_value + 1;
    for (long i = 0; i < count; i++) {
        long long v = ((long long)in[i] - min_value) * 256 / range;
        out[i] = (uint8_t)std::clamp(v, 0LL, 255LL);
    }
}

int dtool_strip_fit(int sw, int sh, int vw, int vh, int* out_w, int* out_h) {
    if (sw < 1 || sh < 1 || vw < 1 || vh < 1) return 0;
    // The larger of the two ratios decides, so both sides fit and the proportions stay: 200 by 100
    // into 50 by 50 has ratios 4 and 2 and becomes 50 by 25. A strip smaller than the view is
    // enlarged.
    double factor = 1.0 / std::max((double)sw / vw, (double)sh / vh);
    *out_w = (int)std::floor(sw * factor + 0.5);
    *out_h = (int)std::floor(sh * factor + 0.5);
    return 1;
}

int dtool_strip_rect(const LANE* lane, int image_width, DT_STRIP_RECT* out) {
    if (!lane || lane->num_center_points < 1 || !lane->center_coords) return 0;
    int lo = lane->center_coords[0].x, hi = lo;
    for (int i = 1; i < lane->num_center_points; i++) {
        lo = std::min(lo, (int)lane->center_coords[i].x);
        hi = std::max(hi, (int)lane->center_coords[i].x);
    }
    // Takes one and a half lane widths beyond the outermost centre points, so a curved lane stays
    // inside: a leftmost centre at 100 with left_width 10 gives 85. The halves are integer
    // divisions, so a width of 5 adds 7.
    out->left = std::max(lo - lane->left_width - lane->left_width / 2, 1);
    out->right = std::min(hi + lane->right_width + lane->right_width / 2, image_width - 1);
    out->top = lane->center_coords[0].y;
    out->bottom = lane->center_coords[lane->num_center_points - 1].y;
    // The clamping can leave nothing of a lane outside the image; the result is then 0, although
    // the rectangle has been written.
    return out->left <= out->right && out->top <= out->bottom ? 1 : 0;
}
