// tq_win.cpp - spot windows, fixed-point trigonometry and radial
// cross-sections.
//
// A loaded window's hold on the image lines is kept here, beside the
// window: which cache and which lines it took. Giving back exactly those
// on a reload or a free keeps one use per covered line however often the
// persisting windows move, and never gives back a use a window did not
// take (a copy of a window, a window of an earlier image's cache).
//
// The bound finders step along rays one sample at a time in every window
// they search, so the trigonometry is a table look-up: 19 sines in 5-degree
// steps, times 65536, mirrored into the four quadrants. A step of c / 65536
// is an exact binary fraction, so sample coordinates are exact and the
// sampling rule gives the same pixel on every machine.

#include "spots/tq_win.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// WINDOW_RUNS: the window table as runs of equal values: value k + 1 from
// index WINDOW_RUNS[k] up to the next start, 38 up to 256.
constexpr int WINDOW_RUNS[] = {0,   1,   7,   13,  21,  28,  34,  42,  49,  55,  63,  70,  76,
                               84,  91,  97,  111, 117, 124, 130, 137, 144, 150, 157, 164, 170,
                               177, 184, 190, 197, 204, 210, 217, 224, 230, 237, 244, 250};
constexpr int WINDOW_TABLE_LAST = 256;
constexpr int QUANT_MARGIN = 11; // c of the window size

// Held: the image lines a loaded window holds a use of.
struct Held {
    const QT_WINDOW* window;
    IMG_CACHE* cache;
    int top, bottom; // lines, both included; top > bottom: none
};
std::vector<Held> s_held;

// give_back: the uses window holds, given back to cache when it is the
// cache they were taken from; the window then holds none.
void give_back(const QT_WINDOW* window, IMG_CACHE* cache) {
    for (size_t i = 0; i < s_held.size(); i++) {
        if (s_held[i].window != window) continue;
        if (cache && s_held[i].cache == cache)
            for (int line = s_held[i].top; line <= s_held[i].bottom; line++)
                tdi_release_line(cache, line);
        s_held.erase(s_held.begin() + (long)i);
        return;
    }
}

// Persisting: one of the two windows that follow the spots.
struct Persisting {
    QT_WINDOW* window = nullptr;
    int remembered = TQ_START_WINDOW_SIZE;
};
Persisting s_windows[2]; // shared, marked bounds

// SINE: round(65536 x sin(5 i degrees)), i = 0 .. 18.
constexpr int32_t SINE[19] = {0,     5712,  11380, 16962, 22415, 27697, 32768, 37590, 42126, 46341,
                              50203, 53684, 56756, 59396, 61584, 63303, 64540, 65287, 65536};

// pixel: the window pixel at (x, y), both clamped into the window.
inline int32_t pixel(const QT_WINDOW* w, int x, int y) {
    const int last = w->size - 1;
    x = x < 0 ? 0 : (x > last ? last : x);
    y = y < 0 ? 0 : (y > last ? last : y);
    return w->rows[y][x];
}

} // namespace

QT_WINDOW* tq_alloc_window(int cx, int cy, int size) {
    QT_WINDOW* w = qt_alloc_window(cx, cy, size);
    if (w) {
        // nothing covered yet
        w->y_top = 0;
        w->y_bottom = -1;
        w->x_left = 0;
        w->x_right = -1;
    }
    return w;
}

QT_WINDOW* tq_free_window(QT_WINDOW* window, const IMG_INFO*, IMG_CACHE* cache) {
    if (!window) return nullptr;
    give_back(window, cache);
    qt_free_window(window);
    return nullptr;
}

QT_WINDOW* tq_copy_window(const QT_WINDOW* window) {
    return qt_copy_window(window);
}

int tq_load_window(QT_WINDOW* window, const IMG_INFO* info, IMG_CACHE* cache) {
    SLOG("tq_load_window", SLOG_ENTRY, "%p", (void*)window);
    if (!window || !window->rows || window->row_mode != QT_OWN_ROWS || !info || !cache) {
        SLOG("tq_load_window", SLOG_EXIT, "no window, header or cache, 0");
        return 0;
    }
    // the old rectangle is given back after the new one is taken, so that
    // a buffer both share is never freed and read again in between
    Held old{nullptr, nullptr, 0, -1};
    for (size_t i = 0; i < s_held.size(); i++)
        if (s_held[i].window == window) {
            old = s_held[i];
            s_held.erase(s_held.begin() + (long)i);
            break;
        }
    auto give_back_old = [&]() {
        if (old.cache == cache)
            for (int line = old.top; line <= old.bottom; line++)
                tdi_release_line(cache, line);
    };
    const int n = window->size, half = n / 2;
    const int left = window->cx - half, top = window->cy - half;
    const int x0 = std::max(left, 0), x1 = std::min(left + n - 1, info->width - 1);
    const int y0 = std::max(top, 0), y1 = std::min(top + n - 1, info->height - 1);
    window->x_left = x0;
    window->x_right = x1;
    window->y_top = y0;
    window->y_bottom = y1;
    if (x0 > x1 || y0 > y1) {
        for (int r = 0; r < n; r++)
            std::fill(window->rows[r], window->rows[r] + n, 0);
        give_back_old();
        SLOG("tq_load_window", SLOG_EXIT, "outside the image, 1");
        return 1;
    }
    // what lies outside the image reads 0; the rest is overwritten below
    // (and set to 0 too should a line fail)
    const int count = x1 - x0 + 1;
    for (int r = 0; r < n; r++) {
        int32_t* row = window->rows[r];
        if (r < y0 - top || r > y1 - top) {
            std::fill(row, row + n, 0);
        } else {
            std::fill(row, row + (x0 - left), 0);
            std::fill(row + (x0 - left) + count, row + n, 0);
        }
    }
    int ok = 1, taken = y0 - 1;
    for (int y = y0; y <= y1; y++) {
        const unsigned char* p = tdi_get_line(cache, y, x0);
        if (!p) {
            ok = 0;
            for (int r = y; r <= y1; r++)
                std::fill(window->rows[r - top], window->rows[r - top] + n, 0);
            break;
        }
        taken = y;
        int32_t* to = window->rows[y - top] + (x0 - left);
        if (info->bytes == 2) {
            for (int j = 0; j < count; j++)
                to[j] = (int32_t)p[2 * j] | (int32_t)p[2 * j + 1] << 8;
        } else {
            for (int j = 0; j < count; j++)
                to[j] = p[j];
        }
    }
    s_held.push_back({window, cache, y0, taken});
    give_back_old();
    SLOG("tq_load_window", SLOG_EXIT, "%d, lines %d..%d, columns %d..%d", ok, y0, y1, x0, x1);
    return ok;
}

void tq_unload_window(QT_WINDOW* window, IMG_CACHE* cache) {
    if (!window) return;
    give_back(window, cache);
    window->y_top = 0;
    window->y_bottom = -1;
    window->x_left = 0;
    window->x_right = -1;
}

int tq_window_table(int v) {
    if (v < 0) v = 0;
    if (v > WINDOW_TABLE_LAST) return v / 7 + 2;
    const int* end = WINDOW_RUNS + sizeof WINDOW_RUNS / sizeof WINDOW_RUNS[0];
    return (int)(std::upper_bound(WINDOW_RUNS, end, v) - WINDOW_RUNS);
}

int tq_window_size(const SPOT* spot) {
    if (!spot || spot->width <= 0) return -1;
    const int W = spot->width, H = spot->height;
    const int t = tq_window_table(std::max({6, H / 2, W / 2}));
    const long size = W / 20 > t ? (long)W + 2 * (W / 10) + 2 * QUANT_MARGIN + 2
                                 : (long)W + 4L * t + 2 * QUANT_MARGIN + 2;
    return (int)(size | 1);
}

namespace {

// load_persisting: window k made ready at the spot with size (a size of 5
// or more is remembered).
int load_persisting(int k, IMG_CACHE* cache, QT_WINDOW** out, const SPOT* spot, int size,
                    const IMG_INFO* info) {
    Persisting& p = s_windows[k];
    if (size >= TQ_MIN_REMEMBERED_SIZE) p.remembered = size;
    // a window of another size goes only once its successor holds its
    // lines, so that a buffer both cover is not freed and read again
    QT_WINDOW* old = nullptr;
    if (p.window && p.window->size != p.remembered) {
        old = p.window;
        p.window = nullptr;
    }
    if (!p.window) p.window = tq_alloc_window(spot->x, spot->y, p.remembered);
    if (out) *out = p.window;
    int r = TQ_NO_WINDOW;
    if (p.window) {
        p.window->cx = spot->x;
        p.window->cy = spot->y;
        r = tq_load_window(p.window, info, cache) ? 0 : TQ_NO_WINDOW;
    }
    tq_free_window(old, info, cache);
    return r;
}

} // namespace

int tq_spot_load(IMG_CACHE* cache, QT_WINDOW** shared, const SPOT* spot, const IMG_INFO* info) {
    SLOG("tq_spot_load", SLOG_ENTRY, "spot %p", (const void*)spot);
    if (shared) *shared = nullptr;
    const int size = tq_window_size(spot);
    if (size < 0) {
        SLOG("tq_spot_load", SLOG_EXIT, "no window size, %d", TQ_NO_WINDOW_SIZE);
        return TQ_NO_WINDOW_SIZE;
    }
    if (!cache || !info) return TQ_NO_WINDOW;
    const int r = load_persisting(0, cache, shared, spot, size, info);
    SLOG("tq_spot_load", SLOG_EXIT, "size %d, %d", s_windows[0].remembered, r);
    return r;
}

int tq_mark_load(IMG_CACHE* cache, QT_WINDOW** marked, const SPOT* spot, int size,
                 const IMG_INFO* info) {
    if (marked) *marked = nullptr;
    if (!spot || !cache || !info) return TQ_NO_WINDOW;
    return load_persisting(1, cache, marked, spot, size, info);
}

QT_WINDOW* tq_persisting_window(int marked) {
    return s_windows[marked ? 1 : 0].window;
}

void tq_release_windows(IMG_CACHE* cache) {
    for (Persisting& p : s_windows) {
        p.window = tq_free_window(p.window, nullptr, cache);
        p.remembered = TQ_START_WINDOW_SIZE;
    }
}

namespace {

// Sample: where sample i of a ray falls from its start point, and how it
// is read. The start point is a whole pixel and a step along the ray is a
// multiple of 1 / 65536, so x0 + i c is exact and its fractional part does
// not depend on x0: the pattern of a ray is the same in every window, and
// is worked out once per angle (and grown as longer rays are asked for).
struct Sample {
    int32_t dx, dy; // the pixel taken, or the top-left one of the four
    bool nearest;   // take that pixel; else interpolate with fx, fy
    double fx, fy;  // fractional parts of the sample's x and y
    // the pixels samples 0 .. this one read, relative to the start point
    // (both included): a ray that stays inside the window needs no clamping
    int32_t lo_x, hi_x, lo_y, hi_y;
};
std::vector<Sample> s_rays[72]; // by angle / 5

const Sample* samples(int angle, int count) {
    angle %= 360;
    if (angle < 0) angle += 360;
    std::vector<Sample>& ray = s_rays[angle / 5];
    if ((int)ray.size() < count) {
        int32_t ci, si;
        mt_cossin(angle, &ci, &si);
        const double c = ci / 65536.0, s = si / 65536.0;
        for (int i = (int)ray.size(); i < count; i++) {
            const double x = i * c, y = i * s;
            const double xf = std::floor(x), yf = std::floor(y);
            const double fx = x - xf, fy = y - yf;
            Sample p{};
            p.nearest = fx < 0.1 || fy > 0.9 || (fx > 0.9 && fy < 0.1);
            p.dx = p.nearest ? (int32_t)std::floor(x + 0.5) : (int32_t)xf;
            p.dy = p.nearest ? (int32_t)std::floor(y + 0.5) : (int32_t)yf;
            p.fx = fx;
            p.fy = fy;
            const int32_t far = p.nearest ? 0 : 1;
            p.lo_x = ray.empty() ? p.dx : std::min(ray.back().lo_x, p.dx);
            p.hi_x = ray.empty() ? p.dx + far : std::max(ray.back().hi_x, p.dx + far);
            p.lo_y = ray.empty() ? p.dy : std::min(ray.back().lo_y, p.dy);
            p.hi_y = ray.empty() ? p.dy + far : std::max(ray.back().hi_y, p.dy + far);
            ray.push_back(p);
        }
    }
    return ray.data();
}

// median5: a running median of 5 over count values in place, the first
// and last two taking the nearest median (as mt_med_filter_ints with fill
// does); counts of 5 or less stay as they are. Four values behind the
// current one are kept aside, so no copy of the line is needed.
void median5(int32_t* v, int count) {
    if (count <= 5) return;
    // the middle of five by a sorting network of nine exchanges
    auto med = [](int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
        int32_t t[5] = {a, b, c, d, e};
        static constexpr int net[9][2] = {{0, 1}, {3, 4}, {2, 4}, {2, 3}, {0, 3},
                                          {0, 2}, {1, 4}, {1, 3}, {1, 2}};
        for (const auto& x : net) {
            const int32_t lo = std::min(t[x[0]], t[x[1]]), hi = std::max(t[x[0]], t[x[1]]);
            t[x[0]] = lo;
            t[x[1]] = hi;
        }
        return t[2];
    };
    int32_t w0 = v[0], w1 = v[1], w2 = v[2], w3 = v[3];
    for (int i = 2; i < count - 2; i++) {
        const int32_t w4 = v[i + 2];
        v[i] = med(w0, w1, w2, w3, w4);
        w0 = w1;
        w1 = w2;
        w2 = w3;
        w3 = w4;
    }
    v[0] = v[1] = v[2];
    v[count - 2] = v[count - 1] = v[count - 3];
}

} // namespace

QT_WINDOW* tq_spot_window(const SPOT* spot, QT_WINDOW* large) {
    SLOG("tq_spot_window", SLOG_ENTRY, "spot %p, window %p", (const void*)spot, (void*)large);
    if (!spot || !large) {
        SLOG("tq_spot_window", SLOG_EXIT, "no spot or window, NULL");
        return nullptr;
    }
    QT_WINDOW* w = (QT_WINDOW*)kx_alloc_msg((long)sizeof(QT_WINDOW));
    if (!w) return nullptr;
    w->cx = spot->x;
    w->cy = spot->y;
    w->size = large->size;
    if (qt_borrow_window(w, large) != 0) {
        kx_free(w);
        SLOG("tq_spot_window", SLOG_EXIT, "does not fit, NULL");
        return nullptr;
    }
    SLOG("tq_spot_window", SLOG_EXIT, "%p", (void*)w);
    return w;
}

namespace {

// wrap: an angle within 0..359.
int wrap(int angle) {
    angle %= 360;
    return angle < 0 ? angle + 360 : angle;
}

} // namespace

void mt_angle90(int angle, int* minus, int* plus) {
    if (minus) *minus = wrap(angle - 90);
    if (plus) *plus = wrap(angle + 90);
}

void mt_angle60(int angle, int* minus, int* plus) {
    if (minus) *minus = wrap(angle - 60);
    if (plus) *plus = wrap(angle + 60);
}

void mt_cossin(int angle, int32_t* cosine, int32_t* minus_sine) {
    int a = angle % 360;
    if (a < 0) a += 360;
    const int i = a / 5;
    int32_t c, s;
    if (a < 90) {
        c = SINE[18 - i];
        s = -SINE[i];
    } else if (a < 180) {
        c = -SINE[i - 18];
        s = -SINE[36 - i];
    } else if (a < 270) {
        c = -SINE[54 - i];
        s = SINE[i - 36];
    } else {
        c = SINE[i - 54];
        s = SINE[72 - i];
    }
    if (cosine) *cosine = c;
    if (minus_sine) *minus_sine = s;
}

namespace {

// read_ray: the count samples of ray from window point (x0, y0), pixels
// read with their coordinates clamped into the window when clamp is set
// (a ray that stays inside reads the same pixels without it).
template <bool clamp>
void read_ray(int32_t* out, int32_t* xs, int32_t* ys, const Sample* ray, const QT_WINDOW* window,
              int x0, int y0, int count) {
    auto at = [window](int x, int y) -> int32_t {
        if constexpr (clamp)
            return pixel(window, x, y);
        else
            return window->rows[y][x];
    };
    for (int i = 0; i < count; i++) {
        const Sample& p = ray[i];
        const int px = x0 + p.dx, py = y0 + p.dy;
        if (p.nearest) {
            out[i] = at(px, py);
        } else {
            const double p00 = at(px, py), p01 = at(px + 1, py);
            const double p10 = at(px, py + 1), p11 = at(px + 1, py + 1);
            const double fx = p.fx, fy = p.fy;
            out[i] = (int32_t)((1 - fy) * ((1 - fx) * p00 + fx * p01) +
                               fy * ((1 - fx) * p10 + fx * p11));
        }
        if (xs) xs[i] = px;
        if (ys) ys[i] = py;
    }
}

} // namespace

int qt_radial_xsec(int32_t* out, int angle, const QT_WINDOW* window, int x0, int y0, int count) {
    return qt_coordsradxsec(out, nullptr, nullptr, angle, window, x0, y0, count, 1);
}

int qt_coordsradxsec(int32_t* out, int32_t* xs, int32_t* ys, int angle, const QT_WINDOW* window,
                     int x0, int y0, int count, int median) {
    SLOG("qt_coordsradxsec", SLOG_ENTRY, "angle %d from %d %d, count %d", angle, x0, y0, count);
    if (!out || !window || !window->rows || window->size < 1) {
        SLOG("qt_coordsradxsec", SLOG_EXIT, "no window or output, -1");
        return -1;
    }
    const Sample* ray = samples(angle, count);
    const int last = window->size - 1;
    const Sample* reach = count > 0 ? &ray[count - 1] : nullptr;
    if (reach && x0 + reach->lo_x >= 0 && x0 + reach->hi_x <= last && y0 + reach->lo_y >= 0 &&
        y0 + reach->hi_y <= last)
        read_ray<false>(out, xs, ys, ray, window, x0, y0, count);
    else
        read_ray<true>(out, xs, ys, ray, window, x0, y0, count);
    if (median) median5(out, count);
    SLOG("qt_coordsradxsec", SLOG_EXIT, "0");
    return 0;
}
