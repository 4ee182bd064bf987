// fish_shape.cpp - the embryo finder's shape analysis.
//
// An embryo seen from above is a dark head disc with one dark band, the
// body and tail, leaving it. The max-black scan measures how far darkness
// reaches from a point in 36 directions; the embryo test asks that the
// longest run be long enough, the run across it wide enough, and the long
// runs form one connected band; the body point and the tail direction are
// then the darkest rays within 60 degrees of that band.
//
// Where the time goes: the rays (36 of 50 samples per scan, table-stepped
// in tq_win), about half of it, then the window loads (151 rows copied),
// one per examination unless the window is asked for again where its
// pixels were last copied.

#include "spots/fish_shape.h"

#include "core/sl_code.h"
#include "spots/tq_result.h"
#include "spots/tq_win.h"

#include <cmath>
#include <cstring>

namespace {

FISH_STATE s_state;

// The ray buffers: values and the window points they were read at.
int32_t s_v[FISH_RAY], s_x[FISH_RAY], s_y[FISH_RAY];
int s_break_level = 90;
long s_loads = 0; // window loads since the program started
int s_running_min = 0;

// Copied: the image square the scan window's pixels were last copied from
// in full (valid), with the rectangle it covered; its lines may have been
// given back since.
struct Copied {
    bool valid = false;
    const QT_WINDOW* window = nullptr;
    const IMG_INFO* info = nullptr;
    const IMG_CACHE* cache = nullptr;
    int x_left = 0, x_right = -1, y_top = 0, y_bottom = -1;
};
Copied s_copied;

// The cross-section table: per direction its angle and run length.
int s_xsec_angle[FISH_DIRS];
int s_xsec_len[FISH_DIRS];

int wrap360(int a) {
    a %= 360;
    return a < 0 ? a + 360 : a;
}

// dark_run: walks the ray in s_v from sample 0 with the break test; the
// accepted samples and the sum of squares above the dark level.
void dark_run(int count, int dark, int* length, uint64_t* ss) {
    int n = 0;
    uint64_t sum = 0;
    for (int i = 0; i < count; i++) {
        if (fish_xsec_break(i)) break;
        n++;
        if (i > 0 && s_v[i] > dark) sum += (uint64_t)((int64_t)(s_v[i] - dark) * (s_v[i] - dark));
    }
    *length = n;
    *ss = sum;
}

// scan_runs: the dark runs of count rays of FISH_RAY samples from the
// window centre at the given angles, each walked with the break test at
// level white_dv from a dark level of dark_percent of its first sample:
// lengths[k], the longest run (the first of equal ones) with its entry in
// *max_idx, the entry of the largest sum of squares in *ss_idx (-1 when
// every sum is 0).
int scan_runs(const QT_WINDOW* win, const int* angles, int count, int dark_percent, int* lengths,
              int* max_idx, int* ss_idx) {
    fish_set_break_level(s_state.white_dv);
    int best = -1, best_k = -1, ss_k = -1;
    uint64_t best_ss = 0;
    for (int k = 0; k < count; k++) {
        qt_coordsradxsec(s_v, s_x, s_y, angles[k], win, FISH_WIN_HALF, FISH_WIN_HALF, FISH_RAY, 0);
        uint64_t ss = 0;
        dark_run(FISH_RAY, fish_percent(s_v[0], dark_percent), &lengths[k], &ss);
        if (lengths[k] > best) {
            best = lengths[k];
            best_k = k;
        }
        if (ss > best_ss) {
            best_ss = ss;
            ss_k = k;
        }
    }
    if (max_idx) *max_idx = best_k;
    if (ss_idx) *ss_idx = ss_k;
    return best;
}

// smooth3: the circular 3-point mean of the 36 lengths, rounded.
void smooth3(const int* l, int* s) {
    for (int k = 0; k < FISH_DIRS; k++) {
        const int a = l[(k + FISH_DIRS - 1) % FISH_DIRS], b = l[k], c = l[(k + 1) % FISH_DIRS];
        s[k] = (int)((a + b + c) / 3.0 + 0.5);
    }
}

// rotate_to_valley: r = s rotated to start at the first minimum; the minimum.
int rotate_to_valley(const int* s, int* r) {
    int valley = s[0];
    for (int k = 1; k < FISH_DIRS; k++)
        if (s[k] < valley) valley = s[k];
    int j = 0;
    while (s[j] > valley)
        j++;
    for (int k = 0; k < FISH_DIRS; k++)
        r[k] = s[(j + k) % FISH_DIRS];
    return valley;
}

// tail_search: the direction, of the 25 within 60 degrees of body_dir, whose
// median-filtered ray from the body point (window coordinates) is darkest.
int tail_search(const QT_WINDOW* win, int body_dir, int bx, int by, int body_len) {
    const int count = s_state.max_len - body_len;
    int best = -1, tail = wrap360(body_dir - 60);
    for (int j = 0; j < 25; j++) {
        const int a = wrap360(body_dir - 60 + 5 * j);
        qt_radial_xsec(s_v, a, win, bx, by, count);
        int sum = 0;
        for (int i = 0; i < count; i++)
            sum += s_v[i];
        if (sum > best) {
            best = sum;
            tail = a;
        }
    }
    return tail;
}

} // namespace

FISH_STATE& fish_state() {
    return s_state;
}

int fish_percent(int value, int percent) {
    return (int)(percent / 100.0 * value + 0.5);
}

void fish_set_break_level(int level) {
    s_break_level = level;
}

int32_t* fish_ray_values() {
    return s_v;
}

int fish_xsec_break(int i) {
    if (i < 0 || i >= FISH_RAY) return 3;
    if (s_v[i] <= s_break_level) return 3;
    if (i == 1) {
        s_running_min = s_v[1];
        return 0;
    }
    if (i > 1) {
        if (s_v[i] < s_running_min) s_running_min = s_v[i];
        if (s_v[i] > fish_percent(s_running_min, 110)) return 1;
    }
    if (i > 2 && s_v[i - 1] < s_v[i - 2] && s_v[i - 2] < s_v[i - 3] &&
        s_v[i] > fish_percent(s_v[i - 1], 105))
        return 2;
    return 0;
}

int fish_max_black(const QT_WINDOW* win, int* max_idx, int* ss_idx) {
    int angles[FISH_DIRS];
    for (int k = 0; k < FISH_DIRS; k++)
        s_xsec_angle[k] = angles[k] = 10 * k;
    return scan_runs(win, angles, FISH_DIRS, 80, s_xsec_len, max_idx, ss_idx);
}

int fish_xsec_length(int k) {
    return k >= 0 && k < FISH_DIRS ? s_xsec_len[k] : 0;
}

int fish_angle_xy(int ax, int ay, int bx, int by) {
    const int xdiff = ax - bx, ydiff = by - ay;
    if (xdiff == 0 && ydiff == 0) return 0;
    double a = std::atan2((double)ydiff, (double)xdiff) * 180.0 / M_PI;
    if (a < 0) a += 360.0;
    const int d = (int)a;
    return d >= 360 ? 0 : d;
}

int fish_angle(const SPOT* a, const SPOT* b) {
    return fish_angle_xy(a->x, a->y, b->x, b->y);
}

int fish_dist(int ax, int ay, int bx, int by) {
    // The squared distance k is an exact integer, and sqrt(k) is never
    // nearer than about 0.25 / (2 sqrt(k) + 1) to a half: a correctly
    // rounded root, rounded half up, gives the nearest integer at a small
    // part of the cost of hypot and lround (the growing steps and the
    // screens measure every candidate against every member).
    const double dx = (double)ax - bx, dy = (double)ay - by;
    return (int)(std::sqrt(dx * dx + dy * dy) + 0.5);
}

int fish_load_at(int x, int y) {
    QT_WINDOW* w = s_state.win;
    if (!w) return 0;
    // The image does not change while the finder runs and a window given
    // back keeps its pixels: one asked for again at the same centre (the
    // growing steps examine a member, then measure from it) already holds
    // them, and only its covered rectangle is put back.
    Copied& c = s_copied;
    if (c.valid && c.window == w && c.info == s_state.info && c.cache == s_state.cache &&
        w->cx == x && w->cy == y) {
        w->x_left = c.x_left;
        w->x_right = c.x_right;
        w->y_top = c.y_top;
        w->y_bottom = c.y_bottom;
        return 1;
    }
    s_loads++;
    w->cx = x;
    w->cy = y;
    const int ok = tq_load_window(w, s_state.info, s_state.cache);
    c = {ok == 1, w, s_state.info, s_state.cache, w->x_left, w->x_right, w->y_top, w->y_bottom};
    return ok;
}

void fish_forget_window() {
    s_copied.valid = false;
}

long fish_window_loads() {
    return s_loads;
}

void fish_release() {
    tq_unload_window(s_state.win, s_state.cache);
}

FishExam::FishExam(SPOT* spot, int x, int y) : spot_(spot) {
    open_ = true;
    ok_ = fish_load_at(x, y);
    if (ok_ && spot_) tq_attach_result(spot_, s_state.win);
}

void FishExam::end() {
    if (!open_) return;
    open_ = false;
    if (spot_) tq_free_result(&spot_->result, s_state.info, s_state.cache);
    fish_release();
}

FishExam::~FishExam() {
    end();
}

void fish_set_words(SPOT* spot, int body_x, int body_y, int tail_dir) {
    const uint32_t bx = (uint32_t)(body_x < 0 ? 0 : body_x > 0xFFFF ? 0xFFFF : body_x);
    const uint32_t by = (uint32_t)(body_y < 0 ? 0 : body_y > 0xFFFF ? 0xFFFF : body_y);
    spot->embryo_a = bx | (uint32_t)((wrap360(tail_dir) / 5) & 0xFF) << 16;
    spot->embryo_b = by;
}

int fish_body_search(int direction, const QT_WINDOW* win, int px, int py, int* body_x, int* body_y,
                     int* body_dir) {
    const int lb = (2 * s_state.max_len) / 5;
    int best = -1, best_j = 0, bx = FISH_WIN_HALF, by = FISH_WIN_HALF;
    for (int j = 0; j < 25; j++) {
        const int a = wrap360(direction - 60 + 5 * j);
        qt_coordsradxsec(s_v, s_x, s_y, a, win, FISH_WIN_HALF, FISH_WIN_HALF, lb, 0);
        int sum = 0;
        for (int i = 0; i < lb; i++)
            sum += s_v[i];
        if (sum > best) {
            best = sum;
            best_j = j;
            bx = s_x[lb - 1];
            by = s_y[lb - 1];
        }
    }
    if (body_x) *body_x = bx + px - FISH_WIN_HALF;
    if (body_y) *body_y = by + py - FISH_WIN_HALF;
    if (body_dir) *body_dir = wrap360(direction - 60 + 5 * best_j);
    return best_j;
}

int fish_isfish(SPOT* spot, int* num_short) {
    if (num_short) *num_short = 0;
    if (!spot) return 0;
    FishExam exam(spot, spot->x, spot->y);
    if (!exam.ok()) {
        SLOG("fish_isfish", SLOG_DETAIL4, "(%d, %d) window not loaded, 0", spot->x, spot->y);
        return 0;
    }
    for (int k = 0; k < 36; k++)
        spot->bnd_x[k] = spot->bnd_y[k] = -1;
    const QT_WINDOW* win = s_state.win;
    const int min_len = s_state.min_len;
    int max_idx = 0;
    const int max_black = fish_max_black(win, &max_idx, nullptr);
    int shorts = 0, very_short = 0;
    for (int k = 0; k < FISH_DIRS; k++) {
        if (s_xsec_len[k] <= 2 * min_len) shorts++;
        if (s_xsec_len[k] <= min_len) very_short++;
    }
    if (num_short) *num_short = shorts;
    if (max_black <= 2 * min_len) {
        SLOG("fish_isfish", SLOG_DETAIL4, "(%d, %d) MaxBlack too short", spot->x, spot->y);
        return 0;
    }
    const int angle = 10 * max_idx;
    int minus = 0, plus = 0;
    mt_angle90(angle, &minus, &plus);
    int lm = -1, lp = -1;
    for (int k = 0; k < FISH_DIRS; k++) {
        if (s_xsec_angle[k] == minus) lm = s_xsec_len[k];
        if (s_xsec_angle[k] == plus) lp = s_xsec_len[k];
    }
    if (lm < 0 || lp < 0) {
        SLOG("fish_isfish", SLOG_DETAIL4, "(%d, %d) Trouble in Paradise", spot->x, spot->y);
        return 0;
    }
    if (lm + lp <= min_len) {
        SLOG("fish_isfish", SLOG_DETAIL4, "(%d, %d) short axis too short", spot->x, spot->y);
        return 0;
    }
    int s[FISH_DIRS], r[FISH_DIRS];
    smooth3(s_xsec_len, s);
    if (very_short > 24) {
        SLOG("fish_isfish", SLOG_DETAIL4, "(%d, %d) too many short lengths (%d)", spot->x, spot->y,
             very_short);
        return 0;
    }
    const int valley = rotate_to_valley(s, r);
    // the long directions must form one connected band
    bool long_seen = false, back = false;
    for (int k = 0; k < FISH_DIRS - 1; k++) {
        if (long_seen && r[k] <= valley + 2) back = true;
        if (r[k] > 2 * valley) {
            if (back) {
                SLOG("fish_isfish", SLOG_DETAIL4, "(%d, %d) Pattern Analysis fails at [%2d]",
                     spot->x, spot->y, k);
                return 0;
            }
            long_seen = true;
        }
    }
    int bx = 0, by = 0, body_dir = 0;
    fish_body_search(angle, win, spot->x, spot->y, &bx, &by, &body_dir);
    const int lb = (2 * s_state.max_len) / 5;
    const int tail =
        tail_search(win, body_dir, bx - spot->x + FISH_WIN_HALF, by - spot->y + FISH_WIN_HALF, lb);
    fish_set_words(spot, bx, by, tail);
    SLOG("fish_isfish", SLOG_DETAIL4, "(%d, %d) embryo, body (%d, %d), tail %d", spot->x, spot->y,
         bx, by, tail);
    return 1;
}

int fish_modes_loaded(int* num_long) {
    if (num_long) *num_long = 0;
    fish_max_black(s_state.win, nullptr, nullptr);
    int s[FISH_DIRS], r[FISH_DIRS];
    smooth3(s_xsec_len, s);
    int longs = 0;
    for (int k = 0; k < FISH_DIRS; k++)
        if (s[k] >= s_state.max_len / 2) longs++;
    if (num_long) *num_long = longs;
    rotate_to_valley(s, r);
    int longest = 0;
    for (int k = 0; k < 34; k++)
        if (r[k] > longest) longest = r[k];
    auto slope = [](int a, int b) { return b >= a + 2 ? 1 : a >= b + 2 ? -1 : 0; };
    int d[FISH_DIRS];
    for (int k = 0; k < 34; k++)
        d[k] = slope(r[k], r[k + 2]);
    d[34] = slope(r[34], r[0]);
    d[35] = slope(r[35], r[1]);
    int modes = 0, run = 0, highest = 0;
    for (int k = 0; k < FISH_DIRS; k++) {
        if (d[k] < 0) {
            if (run >= 2 && highest > 12) modes++;
            run = 0;
        } else if (d[k] > 0) {
            run++;
            if (r[k] > highest) highest = r[k];
        } else if (run >= 2) {
            run++;
            if (r[k] > highest) highest = r[k];
        }
    }
    if (run >= 2) modes++;
    if (longest < 12 && modes > 2) modes = 2;
    return modes;
}

int fish_num_modes(SPOT* spot, int* num_long) {
    if (num_long) *num_long = 0;
    if (!spot) return 0;
    FishExam exam(spot, spot->x, spot->y);
    if (!exam.ok()) return 0;
    return fish_modes_loaded(num_long);
}

int fish_get_halfxsec(const QT_WINDOW* win, const int* angles, int* black_idx, int* ss_idx) {
    int lengths[18];
    return scan_runs(win, angles, 18, 50, lengths, black_idx, ss_idx);
}
