// tq_win.cpp - spot windows, fixed-point trigonometry and radial
// cross-sections.
//
// The bound finders step along rays one sample at a time in every window
// they search, so the trigonometry is a table look-up: 19 sines in 5-degree
// steps, times 65536, mirrored into the four quadrants. A step of c / 65536
// is an exact binary fraction, so sample coordinates are exact and the
// sampling rule gives the same pixel on every machine.

#include "spots/tq_win.h"

#include "core/kx_mem.h"
#include "core/mt_median.h"
#include "core/sl_code.h"

#include <cmath>

namespace {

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

int qt_radial_xsec(int32_t* out, int angle, const QT_WINDOW* window, int x0, int y0, int count) {
    SLOG("qt_radial_xsec", SLOG_ENTRY, "angle %d from %d %d, count %d", angle, x0, y0, count);
    if (!out || !window || !window->rows || window->size < 1) {
        SLOG("qt_radial_xsec", SLOG_EXIT, "no window or output, -1");
        return -1;
    }
    int32_t ci, si;
    mt_cossin(angle, &ci, &si);
    const double c = ci / 65536.0, s = si / 65536.0;
    for (int i = 0; i < count; i++) {
        const double x = x0 + i * c, y = y0 + i * s;
        const double xf = std::floor(x), yf = std::floor(y);
        const double fx = x - xf, fy = y - yf;
        if (fx < 0.1 || fy > 0.9 || (fx > 0.9 && fy < 0.1)) {
            out[i] = pixel(window, (int)std::floor(x + 0.5), (int)std::floor(y + 0.5));
        } else {
            const int xi = (int)xf, yi = (int)yf;
            const double p00 = pixel(window, xi, yi), p01 = pixel(window, xi + 1, yi);
            const double p10 = pixel(window, xi, yi + 1), p11 = pixel(window, xi + 1, yi + 1);
            out[i] = (int32_t)((1 - fy) * ((1 - fx) * p00 + fx * p01) +
                               fy * ((1 - fx) * p10 + fx * p11));
        }
    }
    mt_med_filter_ints(5, count, out, 1);
    SLOG("qt_radial_xsec", SLOG_EXIT, "0");
    return 0;
}
