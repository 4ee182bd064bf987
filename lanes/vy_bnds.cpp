// vy_bnds.cpp - band outlines: the bound finder and the outline fill.
//
// A band lies across its lane, so its top and bottom edges are searched on
// vertical cross-sections (each the mean of five columns, median-smoothed),
// filtered with the second-derivative kernel of the band's expected
// half-thickness v: the band is where the filter is positive, an edge where
// it turns non-positive and stays so deeply. The ends are searched on rays
// from the outermost sections. Distances that cannot be found are filled
// from their neighbours or guessed, and outliers are pulled into line, so
// that quantification always has a closed outline to fill.
//
// Everything is integer arithmetic on window pixels; roundings are done
// exactly (floor divisions rather than floating point) so the same window
// always gives the same points. Every window access stays inside the
// window: cross-section columns are kept within 2 .. size - 3 (the
// result's extents can be anything a stored band held), and rays never
// reach past the nearer window edge. The sections lie at the result's
// extents, which are ints: a band's own left_ext and right_ext are bytes.
//
// The filter is chosen here from v: kernel c = (2v - 3) / 2 clamped to
// 0..6, length Lf = 2c + 3. mt_2df_filter is given min(v, 8) as its
// expected length, which selects that same kernel, so the filter and Lf
// always agree.

#include "lanes/vy_bnds.h"

#include "core/kx_mem.h"
#include "core/mt_median.h"
#include "core/sl_code.h"
#include "lanes/ln_feat.h"
#include "lanes/ln_util.h"
#include "spots/tq_win.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// REACH_FROM[k]: the first half-length with reach k + 2.
constexpr int REACH_FROM[] = {1,   7,   13,  21,  28,  34,  42,  49,  55,  63,  70,  76,  84,
                              91,  97,  111, 117, 124, 130, 137, 144, 150, 157, 164, 170, 177,
                              184, 190, 197, 204, 210, 217, 224, 230, 237, 244, 250};

// The cross-section each side point was measured on, left to right: the
// six left sections from the leftmost (12) to the nearest (7), the centre
// (0), the six right sections (1 .. 6).
constexpr int SIDE_SECTION[13] = {12, 11, 10, 9, 8, 7, 0, 1, 2, 3, 4, 5, 6};
constexpr int TOP_POINTS[13] = {30, 31, 32, 33, 34, 35, 0, 1, 2, 3, 4, 5, 6};
constexpr int BOTTOM_POINTS[13] = {24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12};
constexpr int RIGHT_END[7] = {6, 7, 8, 9, 10, 11, 12};
constexpr int LEFT_END[7] = {30, 29, 28, 27, 26, 25, 24};
constexpr int RIGHT_ANGLES[5] = {60, 30, 0, 330, 300};
constexpr int LEFT_ANGLES[5] = {240, 210, 180, 150, 120};

inline int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

inline int sign(int64_t v) {
    return (v > 0) - (v < 0);
}

// far_out: the reversal rule's test, 0.8 f > g / 2 or f / 0.8 < g / 2, in
// exact integers.
inline bool far_out(int64_t f, int64_t g) {
    return 8 * f > 5 * g || 5 * f < 2 * g;
}

// Work: the arrays of one bound search, each of the window's size.
struct Work {
    int32_t* block = nullptr;
    int32_t *sec, *filt, *ray, *fwd, *opp, *prof, *pfilt;
    explicit Work(int n) {
        block = (int32_t*)kx_alloc_msg(7L * n * (long)sizeof(int32_t));
        if (!block) return;
        int32_t* p = block;
        for (int32_t** a : {&sec, &filt, &ray, &fwd, &opp, &prof, &pfilt}) {
            *a = p;
            p += n;
        }
    }
    ~Work() { kx_free(block); }
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;
};

// filter: out = the band filter of the count values of in; all 0 when the
// profile is shorter than the kernel.
void filter(int expected, int count, const int32_t* in, int32_t* out) {
    if (count < 1) return;
    std::memset(out, 0, (size_t)count * sizeof(int32_t));
    mt_2df_filter(expected, count, in, out);
}

// fill_escaped: whether the fill's box (qt_recur_fill) reaches beyond the
// box around the outline's points: a closed outline holds its fill inside
// that box, so the fill went round an open side.
bool fill_escaped(const int* fill, const int32_t* xs, const int32_t* ys) {
    if (fill[0] > fill[1]) return false; // nothing filled
    int32_t x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
    for (int k = 1; k < 36; k++) {
        x0 = std::min(x0, xs[k]);
        x1 = std::max(x1, xs[k]);
        y0 = std::min(y0, ys[k]);
        y1 = std::max(y1, ys[k]);
    }
    return fill[0] < x0 || fill[1] > x1 || fill[2] < y0 || fill[3] > y1;
}

// median5: the running median of five with edge fill, in place, as
// mt_med_filter_ints(5, n, v, 1) makes it (positions 2 .. n - 3 the median
// of the original values around them, the two at each end the nearest of
// those; a line of five or fewer values unchanged), without its sorted
// window and allocation: thirteen sections a band take it on every row.
void median5(int32_t* v, int n) {
    if (n <= 5) return;
    auto order = [](int32_t& a, int32_t& b) {
        if (a > b) std::swap(a, b);
    };
    int32_t w0 = v[0], w1 = v[1], w2 = v[2], w3 = v[3]; // the originals before i + 2
    for (int i = 2; i < n - 2; i++) {
        int32_t a = w0, b = w1, c = w2, d = w3, e = v[i + 2];
        w0 = w1;
        w1 = w2;
        w2 = w3;
        w3 = e;
        // the third smallest of five: a sorting network's middle
        order(a, b);
        order(d, e);
        order(a, c);
        order(b, c);
        order(a, d);
        order(c, d);
        order(b, e);
        order(b, c);
        v[i] = c;
    }
    v[0] = v[1] = v[2];
    v[n - 1] = v[n - 2] = v[n - 3];
}

// ray_distance: vy_bound_on_ray's distance, 0 for an empty profile.
int32_t ray_distance(const int32_t* profile, int count, int v) {
    int32_t d = 0;
    if (count > 0) vy_bound_on_ray(profile, count, v, &d);
    return d;
}

} // namespace

int vy_reach(int v) {
    if (v > 256) return v / 7 + 2;
    int r = 1;
    for (int k = 0; k < (int)(sizeof REACH_FROM / sizeof REACH_FROM[0]); k++) {
        if (v < REACH_FROM[k]) break;
        r = k + 2;
    }
    return r;
}

void vy_window_xsec(int32_t* out, const QT_WINDOW* window, int column, int centre_row, int length) {
    if (!out || !window || !window->rows || window->size < 1 || length < 1) return;
    const int n = window->size;
    const int col = n >= 5 ? std::clamp(column, 2, n - 3) : std::clamp(column, 0, n - 1);
    int cols[5];
    for (int j = 0; j < 5; j++)
        cols[j] = std::clamp(col - 2 + j, 0, n - 1);
    const int top = centre_row - length / 2;
    for (int k = 0; k < length; k++) {
        const int32_t* row = window->rows[std::clamp(top + k, 0, n - 1)];
        int64_t sum = 0;
        for (int j = 0; j < 5; j++)
            sum += row[cols[j]];
        out[k] = (int32_t)(sum / 5);
    }
    median5(out, length);
}

int vy_xsec_middle(int v, const int32_t* s, const int32_t* f, int start, int n) {
    if (!s || !f || n < 1) return start;
    const int lo = std::max(0, start - v), hi = std::min(n - 1, start + v);
    int best = -1, best_dist = 0;
    int32_t best_s = 0;
    int i = lo;
    while (i <= hi) {
        if (f[i] < 0) {
            i++;
            continue;
        }
        int j = i;
        while (j <= hi && f[j] >= 0)
            j++;
        // the run i .. j - 1: its first largest value, to the middle of its flat top
        int p = i;
        for (int k = i + 1; k < j; k++)
            if (s[k] > s[p]) p = k;
        int e = p + 1;
        while (e < j && s[e] == s[p])
            e++;
        const int c = (p + e - 1) / 2;
        const int dist = std::abs(c - start);
        if (best < 0 || dist < best_dist || (dist == best_dist && s[c] > best_s)) {
            best = c;
            best_dist = dist;
            best_s = s[c];
        }
        i = j;
    }
    return best < 0 ? start : best;
}

int qt_zero_crossings(const int32_t* profile, int count, QT_CROSSINGS* crossings) {
    if (!crossings) return 0;
    crossings->count = 0;
    crossings->lead_depth = 0;
    if (!profile || count < 1) return 0;
    int i = 1;
    if (profile[0] < 1) {
        // the profile starts below the band: that run is no crossing
        i = 0;
        while (i < count && profile[i] < 1)
            crossings->lead_depth += 1 - (int64_t)profile[i++];
    }
    while (crossings->count < QT_MAX_CROSSINGS) {
        while (i < count && profile[i] >= 1)
            i++;
        if (i >= count) break;
        const int k = crossings->count++;
        crossings->position[k] = i - 1;
        int64_t depth = 0;
        while (i < count && profile[i] < 1)
            depth += 1 - (int64_t)profile[i++];
        crossings->depth[k] = depth;
    }
    return crossings->count;
}

int vy_bound_on_ray(const int32_t* profile, int count, int v, int32_t* distance) {
    if (distance) *distance = 0;
    QT_CROSSINGS cr;
    const int n = qt_zero_crossings(profile, count, &cr);
    if (n == 0) return -1;
    const int64_t limit = (int64_t)v + 2 * (int64_t)vy_reach(v);
    int64_t largest = profile[0], smallest = 0;
    bool have_smallest = false;
    int scanned = 0; // profile[0 .. scanned - 1] are in largest
    int chosen = -1;
    int64_t chosen_swing = 0, chosen_depth = 0;
    for (int k = 0; k < n && cr.position[k] <= limit; k++) {
        const int pos = cr.position[k];
        for (; scanned <= pos; scanned++)
            largest = std::max(largest, (int64_t)profile[scanned]);
        for (int i = pos + 1; i < count && profile[i] < 1; i++) {
            if (!have_smallest || profile[i] < smallest) smallest = profile[i];
            have_smallest = true;
        }
        const int64_t swing = largest - smallest;
        if (swing > chosen_swing && cr.depth[k] > chosen_depth) {
            chosen = k;
            chosen_swing = swing;
            chosen_depth = cr.depth[k];
        }
    }
    if (distance && chosen >= 0 && cr.depth[chosen] >= 100) *distance = cr.position[chosen];
    return 0;
}

int vy_smooth_side(const int* points, int32_t* distances, const int32_t* middles, int a, int d,
                   int side) {
    const int64_t sg = side == VY_TOP_SIDE ? 1 : -1;
    // distances measured from the mean middle: D' = D + sg (a - middle)
    int64_t dp[13];
    bool present[13];
    for (int k = 0; k < 13; k++) {
        const int32_t dist = distances[points[k]];
        present[k] = dist > 0;
        dp[k] = present[k] ? dist + sg * ((int64_t)a - middles[k]) : 0;
    }
    // (means truncate towards zero; points still missing at the end keep 0)
    // a gap of one point between two found ones takes their mean
    int unfilled = 0;
    for (int k = 1; k < 12; k++) {
        if (present[k]) continue;
        if (present[k - 1] && present[k + 1]) {
            dp[k] = (dp[k - 1] + dp[k + 1]) / 2;
            present[k] = true;
        } else {
            unfilled++;
        }
    }
    int guessed = 0;
    if (unfilled > 4) {
        // the most frequent distance in 0..199, the first to reach the top count in point order
        int hist[200] = {};
        int64_t mode = 0;
        int top = 0;
        for (int k = 0; k < 13; k++) {
            if (dp[k] < 0 || dp[k] >= 200) continue;
            if (++hist[dp[k]] > top) {
                top = hist[dp[k]];
                mode = dp[k];
            }
        }
        int64_t guess = d;
        if (mode != 0 && unfilled < 9) guess = mode;
        for (int k = 0; k < 13; k++) {
            if (present[k]) continue;
            dp[k] = std::max<int64_t>(0, guess + sg * ((int64_t)a - middles[k]));
            present[k] = true;
        }
        guessed = 1;
    }
    // directions between neighbouring found points, noted before any change
    int dir[12];
    for (int k = 0; k < 12; k++)
        dir[k] = present[k] && present[k + 1] ? sign(dp[k + 1] - dp[k]) : 0;
    for (int k = 1; k < 12; k++) {
        if (dir[k - 1] * dir[k] >= 0) continue;
        const int64_t f = dp[k], g = dp[k - 1] + dp[k + 1];
        if (far_out(f, g)) dp[k] = floor_div(2 * (g + f) + 3, 6); // floor((g + f) / 3 + 0.5)
    }
    for (int k = 0; k < 13; k++)
        if (present[k]) distances[points[k]] = (int32_t)(dp[k] - sg * ((int64_t)a - middles[k]));
    return guessed;
}

void vy_smooth_ends(const int* points, int32_t* distances, int v) {
    int64_t dv[7];
    for (int k = 0; k < 7; k++)
        dv[k] = distances[points[k]];
    // missing interior points, filled in place left to right: a neighbour
    // filled just before holds a distance and counts as present
    for (int k = 1; k < 6; k++) {
        if (dv[k] > 0) continue;
        dv[k] = dv[k - 1] > 0 && dv[k + 1] > 0 ? (dv[k - 1] + dv[k + 1]) / 2 : v;
    }
    int dir[6];
    for (int k = 0; k < 6; k++)
        dir[k] = dv[k] > 0 && dv[k + 1] > 0 ? sign(dv[k + 1] - dv[k]) : 0;
    for (int k = 1; k < 6; k++) {
        if (dir[k - 1] * dir[k] >= 0) continue;
        const int64_t f = dv[k], g = dv[k - 1] + dv[k + 1];
        if (far_out(f, g)) dv[k] = (g + f) / 3;
    }
    for (int k = 1; k < 6; k++)
        distances[points[k]] = (int32_t)dv[k];
}

int vy_2df_bnds(SPOT* band, const QT_WINDOW* window, VY_RESULT* result, const LANE* lane,
                int find) {
    SLOG("vy_2df_bnds", SLOG_ENTRY, "band %p, window %p, find %d", (void*)band, (const void*)window,
         find);
    if (!band || !window || !window->rows || !result || window->size < 1) {
        SLOG("vy_2df_bnds", SLOG_EXIT, "missing argument, -40");
        return VY_NO_WORK_MEMORY;
    }
    const int n = window->size, h = n / 2;
    // expected half-thickness and the filter it selects
    int v = band->height == 0 ? band->band_fw : band->height / 2;
    if (v < 2) v = 2;
    const int lh = (2 * std::min((2 * v - 3) / 2, 6) + 3) / 2; // Lf / 2
    const int expected = std::min(v, 8);
    const int x0 = window->cx - h, y0 = window->cy - h;
    result->xsec_col[0] = h;
    result->xsec_row[0] = h;
    if (!ln_xyinlane(x0 + h, y0 + h, lane)) {
        SLOG("vy_2df_bnds", SLOG_EXIT, "centre %d %d not in the lane, -63", x0 + h, y0 + h);
        return VY_CENTRE_OUTSIDE;
    }
    if (!find) {
        for (int k = 0; k < 36; k++) {
            const int32_t bx = band->bnd_x[k], by = band->bnd_y[k];
            result->img_bnd_x[k] = bx;
            result->img_bnd_y[k] = by;
            result->win_bnd_x[k] = bx == -1 ? -1 : bx - x0;
            result->win_bnd_y[k] = by == -1 ? -1 : by - y0;
        }
        SLOG("vy_2df_bnds", SLOG_EXIT, "stored bounds kept, 0");
        return 0;
    }
    Work w(n);
    if (!w.block) {
        SLOG("vy_2df_bnds", SLOG_EXIT, "no work arrays, -40");
        return VY_NO_WORK_MEMORY;
    }

    int col[13], mid[13];
    int32_t dist[36] = {};
    auto clamp_col = [n](int x) {
        return n >= 5 ? std::clamp(x, 2, n - 3) : std::clamp(x, 0, n - 1);
    };
    // section: the cross-section at column x, its middle searched from start and kept
    // within the jump limit of the previous section at (pcol, pmid); its distances up
    // and down go to the two points
    auto section = [&](int x, int pcol, int pmid, bool first, int up_point, int down_point,
                       int& m) {
        vy_window_xsec(w.sec, window, x, h, n);
        filter(expected, n, w.sec, w.filt);
        m = vy_xsec_middle(v, w.sec, w.filt, pmid, n);
        if (!first) {
            const int limit = (3 * std::abs(x - pcol) + 1) / 2; // floor(1.5 dx + 0.5)
            m = std::clamp(m, pmid - limit, pmid + limit);
        }
        dist[down_point] = ray_distance(w.filt + m, n - lh - m, v);
        const int up = m - lh;
        for (int k = 0; k < up; k++)
            w.ray[k] = w.filt[m - k];
        dist[up_point] = ray_distance(w.ray, up, v);
    };

    // the centre column and the six right sections
    int pcol = h, pmid = h;
    for (int i = 0; i < 7; i++) {
        const int x = clamp_col((int)(h + (int64_t)i * result->right_ext / 7));
        section(x, pcol, pmid, i == 0, i, 18 - i, mid[i]);
        col[i] = x;
        pcol = x;
        pmid = mid[i];
    }
    const int top_default = dist[0] > 0 ? dist[0] : v;
    const int bottom_default = dist[18] > 0 ? dist[18] : v;
    // the six left sections
    pcol = col[0];
    pmid = mid[0];
    for (int j = 0; j < 6; j++) {
        const int x = clamp_col((int)(h - (int64_t)(j + 1) * result->left_ext / 7));
        section(x, pcol, pmid, false, 35 - j, 19 + j, mid[7 + j]);
        col[7 + j] = x;
        pcol = x;
        pmid = mid[7 + j];
    }

    // the ends: rays from the outermost sections. Each profile runs from the
    // opposite ray through the start point along the ray, 2K - 1 values with
    // the start point (the ray's own first sample) in the middle, and is
    // searched from there outwards
    auto end = [&](int px, int py, const int* angles, int first_point) {
        const int jx = px > h ? n - px : px + 1, jy = py > h ? n - py : py + 1;
        const int j = std::min(jx, jy);
        const int k = 2 * j > n ? j - 1 : j; // samples per ray, the start point included
        if (k < 1) return;
        const int len = 2 * k - 1;
        for (int e = 0; e < 5; e++) {
            qt_radial_xsec(w.fwd, angles[e], window, px, py, k);
            qt_radial_xsec(w.opp, (angles[e] + 180) % 360, window, px, py, k);
            for (int t = 1; t < k; t++)
                w.prof[k - 1 - t] = w.opp[t];
            for (int t = 0; t < k; t++)
                w.prof[k - 1 + t] = w.fwd[t];
            filter(expected, len, w.prof, w.pfilt);
            dist[first_point + e] = ray_distance(w.pfilt + k - 1, k - lh, v);
        }
    };
    end(col[6], mid[6], RIGHT_ANGLES, 7);
    end(col[12], mid[12], LEFT_ANGLES, 25);

    // fill and smooth the sides against the mean middle, then the ends
    int64_t sum = 0;
    for (int k = 0; k < 13; k++)
        sum += mid[k];
    const int a = (int)(sum / 13);
    int32_t side_mid[13];
    for (int k = 0; k < 13; k++)
        side_mid[k] = mid[SIDE_SECTION[k]];
    int guessed = vy_smooth_side(TOP_POINTS, dist, side_mid, a, top_default, VY_TOP_SIDE);
    guessed |= vy_smooth_side(BOTTOM_POINTS, dist, side_mid, a, bottom_default, VY_BOTTOM_SIDE);
    vy_smooth_ends(RIGHT_END, dist, v);
    vy_smooth_ends(LEFT_END, dist, v);

    // distances to points: from each point's section (or end) along its direction
    for (int p = 0; p < 36; p++) {
        int s, angle;
        if (p <= 6) {
            s = p, angle = 90;
        } else if (p <= 11) {
            s = 6, angle = RIGHT_ANGLES[p - 7];
        } else if (p <= 18) {
            s = 18 - p, angle = 270;
        } else if (p <= 24) {
            s = 7 + p - 19, angle = 270;
        } else if (p <= 29) {
            s = 12, angle = LEFT_ANGLES[p - 25];
        } else {
            s = 7 + 35 - p, angle = 90;
        }
        if (dist[p] <= 0) {
            result->win_bnd_x[p] = result->win_bnd_y[p] = -1;
            result->img_bnd_x[p] = result->img_bnd_y[p] = -1;
            continue;
        }
        int32_t c, ms;
        mt_cossin(angle, &c, &ms);
        const int wx = col[s] + (int)floor_div((int64_t)dist[p] * c + 32768, 65536);
        const int wy = mid[s] + (int)floor_div((int64_t)dist[p] * ms + 32768, 65536);
        result->win_bnd_x[p] = wx;
        result->win_bnd_y[p] = wy;
        result->img_bnd_x[p] = wx + x0;
        result->img_bnd_y[p] = wy + y0;
    }
    for (int k = 0; k < 13; k++) {
        result->xsec_col[k] = col[k];
        result->xsec_row[k] = mid[k];
    }
    SLOG("vy_2df_bnds", SLOG_EXIT, "%d (v %d, mean middle %d)", guessed, v, a);
    return guessed;
}

int vy_FdBnds(const LANE* lane, SPOT* band, int find) {
    SLOG("vy_FdBnds", SLOG_ENTRY, "lane %p, band %p, find %d", (const void*)lane, (void*)band,
         find);
    VY_RESULT* result = band ? (VY_RESULT*)band->result : nullptr;
    if (!result || !result->own_win) {
        SLOG("vy_FdBnds", SLOG_EXIT, "no result, 0");
        return 0;
    }
    const int r = vy_2df_bnds(band, result->own_win, result, lane, find);
    if (r < 0 || r >= 13) {
        band->left_ext = (int8_t)(r < 0 ? r : -r);
        SLOG("vy_FdBnds", SLOG_EXIT, "code %d, 0", r);
        return 0;
    }
    SLOG("vy_FdBnds", SLOG_EXIT, "1");
    return 1;
}

int vy_check_bounds(const SPOT* band) {
    const VY_RESULT* result = band ? (const VY_RESULT*)band->result : nullptr;
    if (!result) return 1;
    // unset: y -1; points are counted from 0 to 35, not round from 35 to 0
    int run = 0;
    for (int k = 0; k < 36; k++) {
        run = result->win_bnd_y[k] == -1 ? run + 1 : 0;
        if (run > 4) return VY_BOUNDS_UNSET;
    }
    return 1;
}

int vy_fdarea(const SPOT* band, RUN_TABLE* runs) {
    SLOG("vy_fdarea", SLOG_ENTRY, "band %p", (const void*)band);
    const VY_RESULT* result = band ? (const VY_RESULT*)band->result : nullptr;
    if (!result || !result->own_win || !runs) {
        SLOG("vy_fdarea", SLOG_EXIT, "no result, -84");
        return VY_NO_GRID;
    }
    const QT_WINDOW* own = result->own_win;
    // the grid: one zero-filled block with its row pointers, as the window's
    // own rows would be but made in one allocation (every band needs one)
    const int n = own->size;
    int32_t* cells = (int32_t*)kx_alloc_msg((long)n * n * (long)sizeof(int32_t));
    int32_t** rows =
        cells ? (int32_t**)kx_alloc_msg((long)(n + 1) * (long)sizeof(int32_t*)) : nullptr;
    if (!rows) {
        kx_free(cells);
        SLOG("vy_fdarea", SLOG_EXIT, "no grid, -84");
        return VY_NO_GRID;
    }
    for (int r = 0; r < n; r++)
        rows[r] = cells + (long)r * n;
    rows[n] = nullptr;
    QT_WINDOW grid_window = *own;
    grid_window.rows = rows;
    grid_window.row_mode = QT_BORROWED_ROWS;
    QT_WINDOW* grid = &grid_window;
    // unset points repeat the last set point before them (the first set point at the start)
    int32_t xs[36], ys[36];
    int first = -1;
    for (int k = 0; k < 36 && first < 0; k++)
        if (result->win_bnd_y[k] != -1) first = k;
    int last = first;
    for (int k = 0; k < 36; k++) {
        if (result->win_bnd_y[k] != -1) last = k;
        const int from = result->win_bnd_y[k] != -1 ? k : last;
        xs[k] = from < 0 ? -1 : result->win_bnd_x[from];
        ys[k] = from < 0 ? -1 : result->win_bnd_y[from];
    }
    qt_perim_draw(grid, xs, ys, 36);

    const int cx = band->x - (own->cx - n / 2), cy = band->y - (own->cy - n / 2);
    int code = VY_INVALID_BOUNDS;
    int seed = -1;
    if (cx >= 0 && cx < n) {
        auto cell = [&](int r) { return grid->rows[r][cx]; };
        // the centre column: a top run of the outline, empty cells, a bottom outline
        // cell; the seed is the band's row when it lies in the empty cells, else
        // the middle of the empty cells
        int top = 0;
        while (top < n && cell(top) == 0)
            top++;
        int top_end = top;
        while (top_end + 1 < n && cell(top_end + 1) != 0)
            top_end++;
        int bottom = top_end + 1;
        while (bottom < n && cell(bottom) == 0)
            bottom++;
        const bool pattern = top < n && top_end + 1 < n && bottom < n;
        const bool row_marked = cy >= 0 && cy < n && cell(cy) != 0;
        if (pattern && ((cy >= top && cy <= bottom) || row_marked)) {
            seed = (cy > top_end && cy < bottom) ? cy : (top_end + bottom) / 2;
            code = 1;
        }
    }
    if (code == 1) {
        int fill[4];
        qt_recur_fill(grid, cx, seed, fill);
        if (fill_escaped(fill, xs, ys))
            code = VY_INVALID_BOUNDS;
        else if (!qt_fill_runs(grid, seed, runs))
            code = VY_TOO_MANY_RUNS;
    }
    kx_free(rows);
    kx_free(cells);
    SLOG("vy_fdarea", SLOG_EXIT, "%d (%d runs)", code, code == 1 ? runs->count : 0);
    return code;
}
