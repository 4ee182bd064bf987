// ln_band.cpp - bands from the peaks of lane profiles, and the splitting of
// thick bands.
//
// Band finding runs the feature detection of every lane once and walks each
// lane's peak and inflection lists side by side, so a lane costs its
// profile's filtering plus one pass over its features. Splitting counts the
// band heights of each row window in a 256-bin histogram (one pass over the
// band list per window) and walks the band list once per fitted line.

#include "lanes/ln_band.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "lanes/ln_feat.h"
#include "lanes/ln_prof.h"
#include "lanes/ln_util.h"
#include "lanes/vy_result.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Window: a window of rows with its most frequent band height.
struct Window {
    int h, t, b;
};

int centre(const Window& w) {
    return (int)(w.t + ((int64_t)w.b - w.t) / 2);
}

// band_values: sig_dv and back_dv of the band from the lane at its row, as
// band finding sets them; 0 (nothing read) when the row lies outside the
// lane's profile.
int band_values(const LANE* lane, SPOT* s) {
    if (!lane || !lane->data_values || !lane->center_coords || lane->num_center_points < 1)
        return 0;
    int64_t i = (int64_t)s->y - lane->center_coords[0].y;
    if (i < 0 || i >= lane->num_data_values) return 0;
    s->sig_dv = lane->data_values[i];
    s->back_dv = ln_baseline_at(s->y, lane);
    if (s->sig_dv < s->back_dv) s->sig_dv = s->back_dv;
    return 1;
}

// first_lane_at: the first of the lanes that holds the point, or null.
LANE* first_lane_at(LANE** lanes, int count, int x, int y) {
    for (int i = 0; lanes && i < count; i++)
        if (lanes[i] && ln_xyinlane(x, y, lanes[i])) return lanes[i];
    return nullptr;
}

// fit: the line through the windows' centres and heights.
void fit(const Window* w, int n, double* a, double* b) {
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; i++) {
        x[i] = centre(w[i]);
        y[i] = w[i].h;
    }
    mt_line_fit(x.data(), y.data(), n, a, b);
}

// split_thick_bands: the windows, the line and the splits over [r0, r1].
// Returns the bands added, or -1 when a window table cannot be allocated.
int split_thick_bands(SPOT* head, int r0, int r1, LANE** lanes, int count) {
    int index = lanes[0]->min_bot_band_thick;
    // the range on 64 bits: rows from a damaged file may lie 2^32 apart
    const int64_t range = (int64_t)r1 - r0;
    int64_t A = range / 500 + 1;
    int s = (int)(range / A);
    // every step moves at least one row, so a range of a row or two ends
    int half = std::max(1, s / 2), whole = std::max(1, s);
    long capacity = (long)(range / half + 2);
    auto* win = (Window*)kx_alloc_msg(capacity * (long)sizeof(Window));
    if (!win) return -1;
    // 1. overlapping windows from the bottom up
    int n = 0, prev = 0;
    for (int64_t t = (int64_t)r1 - s, b = r1; t >= r0 && n < capacity; t -= half) {
        int h = sp_band_height(head, (int)t, (int)b, SP_HEIGHT_MIN_BANDS, prev);
        if (h > 0) {
            win[n++] = {h, (int)t, (int)b};
            prev = h;
            b -= half;
        }
    }
    if (n == 0) {
        kx_free(win);
        SLOG("ln_find_bands", SLOG_DETAIL4, "no window of %d bands: nothing split",
             SP_HEIGHT_MIN_BANDS);
        return 0;
    }
    // 2. a low first window is raised; a sudden rise takes the height below
    if (n > 3) {
        int raised = (int)(0.8 * (win[1].h + win[2].h + win[3].h) / 3);
        if (win[0].h < raised) win[0].h = raised;
    }
    for (int i = 1; i < n; i++)
        if (win[i - 1].h < 0.8 * win[i].h) win[i].h = win[i - 1].h;
    // 3. the line of height against row
    double intercept = win[0].h, slope = 0;
    if (n >= 2) fit(win, n, &intercept, &slope);
    SLOG("ln_find_bands", SLOG_DETAIL4, "%d windows, height %.3f + %.5f x row", n, intercept,
         slope);
    int added = 0;
    if (slope >= 0) {
        // 4. one line for the whole range
        added = sp_split_bands(head, r0, r1, index, slope, intercept, lanes, count);
    } else {
        // 5. windows without overlap, heights never rising upwards, a line
        // between each two neighbours
        int K = 0;
        prev = 0;
        for (int64_t t = (int64_t)r1 - s, b = r1; t >= r0 && K < capacity; t -= whole) {
            int h = sp_band_height(head, (int)t, (int)b, SP_HEIGHT_MIN_BANDS, prev);
            if (h > 0) {
                win[K++] = {h, (int)t, (int)b};
                prev = h;
                b = t;
            }
        }
        for (int k = 1; k < K; k++)
            win[k].h = std::min(win[k].h, win[k - 1].h);
        if (K == 1) {
            added = sp_split_bands(head, r0, r1, index, slope, intercept, lanes, count);
        } else {
            for (int k = 1; k < K; k++) {
                double a = 0, b = 0;
                fit(win + k - 1, 2, &a, &b);
                int lo = k == K - 1 ? r0 : centre(win[k]);
                int hi = k == 1 ? r1 : centre(win[k - 1]);
                added += sp_split_bands(head, lo, hi, index, b, a, lanes, count);
            }
        }
    }
    kx_free(win);
    return added;
}

} // namespace

double sp_split_sensitivity(int k) {
    static const double table[10] = {1.4, 1.1, 0.9, 0.85, 0.8, 0.75, 0.7, 0.65, 0.6, 0.55};
    if (k <= 0) return 1.4 + (1 - k) * 0.05;
    if (k <= 10) return table[k - 1];
    // from 21 on the formula reaches 0 and below: the value at 20 stays
    return 0.55 - (std::min(k, 20) - 10) * 0.05;
}

void mt_line_fit(const double* x, const double* y, int count, double* a, double* b) {
    double ra = 0, rb = 0;
    if (count > 0 && x && y) {
        double sx = 0, sy = 0;
        for (int i = 0; i < count; i++) {
            sx += x[i];
            sy += y[i];
        }
        double xm = sx / count, sxx = 0, sxy = 0;
        for (int i = 0; i < count; i++) {
            sxx += (x[i] - xm) * (x[i] - xm);
            sxy += (x[i] - xm) * y[i];
        }
        rb = sxx != 0 ? sxy / sxx : 0;
        ra = (sy - rb * sx) / count;
    }
    if (a) *a = ra;
    if (b) *b = rb;
}

int sp_band_height(SPOT* head, int a, int b, int min_count, int previous) {
    int lo = std::min(a, b), hi = std::max(a, b);
    int hist[256] = {};
    int n = 0;
    for (SPOT* s = head ? head->next : nullptr; s; s = s->next) {
        if (s->y < lo || s->y > hi) continue;
        n++;
        if (s->height >= 0 && s->height <= 255) hist[s->height]++;
    }
    if (n == 0) return 0;
    if (n < min_count) return -1;
    int most = *std::max_element(hist, hist + 256);
    if (most == 0) return 0;
    int smallest = -1, below = -1;
    for (int h = 0; h < 256; h++) {
        if (hist[h] != most) continue;
        if (smallest < 0) smallest = h;
        if (previous > 0 && h <= previous) below = h;
    }
    return previous > 0 && below >= 0 ? below : smallest;
}

int sp_split_bands(SPOT* head, int r0, int r1, int index, double slope, double intercept,
                   LANE** lanes, int count) {
    SLOG("sp_split_bands", SLOG_ENTRY, "rows %d..%d, index %d, %.3f + %.5f x row", r0, r1, index,
         intercept, slope);
    if (!head) return 0;
    double e = sp_split_sensitivity(index);
    int added = 0;
    // new bands go first in the list, before the walk: they are not met again
    for (SPOT* s = head->next; s; s = s->next) {
        if (s->y < r0 || s->y > r1) continue;
        double H = std::max(2.0, s->y * slope + intercept);
        // no part under one row: m is at most the height
        double q = s->height / (e * H);
        int m = q >= s->height ? s->height : (int)q;
        if (m <= 1) continue;
        // the lane is the one holding the band where it lies before it
        // moves: a first part moved above that lane's profile keeps its values
        LANE* lane = first_lane_at(lanes, count, s->x, s->y);
        if (!lane) continue; // in no lane: left as it is
        int height = s->height, hm = height / m;
        s->y += hm / 2 - height / 2;
        s->height = hm;
        s->area = (double)hm * s->width;
        band_values(lane, s);
        for (int j = 1; j < m; j++) {
            SPOT* part = sp_make_spot();
            if (!part) break;
            part->x = s->x;
            part->y = s->y + j * hm;
            part->width = s->width;
            part->band_fw = s->band_fw;
            part->height = hm;
            part->area = (double)hm * s->width;
            part->number = 0;
            band_values(lane, part);
            sp_add_spot(part, head);
            added++;
        }
    }
    SLOG("sp_split_bands", SLOG_EXIT, "%d added", added);
    return added;
}

int ln_lane_bands(LANE* lane, int first_row, SPOT* head) {
    SLOG("ln_lane_bands", SLOG_ENTRY, "lane %p, first row %d", (void*)lane, first_row);
    if (!lane || !head) return 0;
    ln_detect_features(lane, 1, (lane->f & LANE_SPLIT_BANDS) ? 1 : 0);
    if (lane->max_detect > 0) ln_select_peaks(lane);
    int n = lane->data_values ? lane->num_data_values : 0;
    if (n <= 0 || !lane->center_coords || lane->num_center_points < 1) {
        SLOG("ln_lane_bands", SLOG_EXIT, "no profile, 0");
        return 0;
    }
    int top = lane->center_coords[0].y;
    // a band reaches at most the profile's image rows
    int first = 0, last = -1;
    ln_profile_span(lane, &first, &last);
    const FEATURE* infl = lane->infl_pt; // the last inflection point before the peak
    int made = 0;
    for (const FEATURE* pk = lane->peak->next; pk; pk = pk->next) {
        int p = pk->feat.y;
        if (p < 0 || p >= n) continue;
        while (infl->next && infl->next->feat.y < p)
            infl = infl->next;
        SPOT* s = sp_make_spot();
        if (!s) break;
        s->y = top + p;
        s->x = ln_center_x(s->y, lane);
        int upper = infl != lane->infl_pt ? top + infl->feat.y : top + first;
        int lower = infl->next ? top + infl->next->feat.y : top + last;
        s->height = lower - upper + 1;
        s->band_fw = (uint8_t)std::clamp(pk->band_fw, 0, 255);
        s->width = lane->left_width + lane->right_width + 1;
        s->area = (double)s->height * s->width;
        s->sig_dv = lane->data_values[p];
        s->back_dv = ln_baseline_at(s->y, lane);
        if (s->sig_dv < s->back_dv) s->sig_dv = s->back_dv;
        s->number = ++made;
        sp_add_spot(s, head);
    }
    SLOG("ln_lane_bands", SLOG_EXIT, "%d bands", made);
    return made;
}

int ln_find_bands(LANE** lanes, int count, int first_row, int last_row, SPOT* head, int detect) {
    SLOG("ln_find_bands", SLOG_ENTRY, "%d lanes, rows %d..%d, detect %d", count, first_row,
         last_row, detect);
    if (!lanes || count < 1 || !head) {
        SLOG("ln_find_bands", SLOG_EXIT, "no lanes or band list, 0");
        return 0;
    }
    // 1. baseline values where missing
    for (int i = 0; i < count; i++)
        if (lanes[i] && !lanes[i]->baseline_values) ln_baseline_values(lanes[i]);
    // 2. each lane's bands in the range go, and its new ones come
    int total = 0;
    for (int i = 0; i < count; i++) {
        LANE* lane = lanes[i];
        if (!lane) continue;
        SPOT** bands = nullptr;
        int nb = ln_fdinlane(head, &bands, lane, nullptr, nullptr);
        for (int j = 0; j < nb; j++) {
            SPOT* s = bands[j];
            if (first_row >= 0 && (s->y < first_row || s->y > last_row)) continue;
            vy_free_result(&s->result);
            sp_del_spot(s, head);
        }
        kx_free(bands);
        if (detect) total += ln_lane_bands(lane, first_row, head);
    }
    // 3. thick bands split, over the lanes' rows or the range given
    int result = total;
    if (lanes[0] && (lanes[0]->f & LANE_SPLIT_BANDS)) {
        int r0 = first_row, r1 = last_row, any = 1;
        if (first_row < 0) {
            // the rows of the lanes' profiles that lie in the image
            any = 0;
            for (int i = 0; i < count; i++) {
                const LANE* l = lanes[i];
                int first = 0, last = -1;
                ln_profile_span(l, &first, &last);
                if (!l || !l->center_coords || l->num_center_points < 1 || first > last) continue;
                int top = l->center_coords[0].y + first, bottom = l->center_coords[0].y + last;
                r0 = any ? std::min(r0, top) : top;
                r1 = any ? std::max(r1, bottom) : bottom;
                any = 1;
            }
        }
        if (any && r1 >= r0) {
            int added = split_thick_bands(head, r0, r1, lanes, count);
            result = added < 0 ? -1 : total + added;
        }
    }
    // 4. the feature lists are not kept
    for (int i = 0; i < count; i++) {
        if (!lanes[i]) continue;
        ln_free_features(lanes[i]->peak);
        ln_free_features(lanes[i]->valley);
        ln_free_features(lanes[i]->infl_pt);
    }
    SLOG("ln_find_bands", SLOG_EXIT, "%d", result);
    return result;
}
