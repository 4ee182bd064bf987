// tq_bnds.cpp - the 36 radial bounds of a 2-D spot.
//
// Per spot: 36 rays of two half-profiles of n div 2 samples each, one
// filter pass and one crossing search per ray, all on int arrays of the
// window's size; the rays' trigonometry comes from the fixed-point table,
// and only the expected radius uses floating sine and cosine.

#include "spots/tq_bnds.h"

#include "core/sl_code.h"
#include "lanes/ln_feat.h"
#include "lanes/vy_bnds.h"
#include "spots/tq_win.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int MAX_KERNEL_INDEX = 6;

// pick_radius: the bound's distance from the centre among the crossings
// (0 when none qualifies).
int pick_radius(const QT_CROSSINGS& cr, int E, int estimate) {
    if (cr.count == 0) return 0;
    if (estimate) {
        // outwards while the crossings grow no shallower
        int k = 0;
        while (k + 1 < cr.count && cr.depth[k + 1] >= cr.depth[k])
            k++;
        return cr.position[k];
    }
    const int near = (int)std::floor(0.85 * E + 0.5), far = (int)std::floor(1.15 * E + 0.5);
    int best = 0;
    int64_t best_score = 0;
    for (int k = 0; k < cr.count && cr.position[k] <= 2 * E; k++) {
        const int p = cr.position[k];
        double f = 1;
        if (p < near)
            f = p / (1.7 * E) + 0.5;
        else if (p > far)
            f = 1.6764705882352942 - p / (1.7 * E);
        const int64_t score = (int64_t)std::floor(f * (double)cr.depth[k] + 0.5);
        if (score > best_score) {
            best_score = score;
            best = p;
        }
    }
    return best;
}

// median5: the middle of five values.
int median5(int a, int b, int c, int d, int e) {
    int v[5] = {a, b, c, d, e};
    std::sort(v, v + 5);
    return v[2];
}

} // namespace

int tq_expected_radius(int width, int height, int angle) {
    const double w2 = (width / 2.0) * (width / 2.0), h2 = (height / 2.0) * (height / 2.0);
    const double a = angle * (M_PI / 180.0);
    const double s = std::sin(a), c = std::cos(a);
    const double den = s * s * w2 + c * c * h2;
    if (!(den > 0)) return 2;
    const double e = std::sqrt(w2 * h2 / den);
    return e < 2 ? 2 : (int)e;
}

int tq_2df_bnds(const SPOT* spot, const QT_WINDOW* window, TQ_RESULT* result, int estimate) {
    SLOG("tq_2df_bnds", SLOG_ENTRY, "spot %p, window %p, estimate %d", (const void*)spot,
         (const void*)window, estimate);
    if (!spot || !window || !window->rows || !result) {
        SLOG("tq_2df_bnds", SLOG_EXIT, "no spot, window or result, %d", TQ_POINTS);
        return TQ_POINTS;
    }
    const int n = window->size, L = n / 2, cx = n / 2, cy = n / 2;
    std::vector<int32_t> fwd((size_t)L + 1), opp((size_t)L + 1), prof(2 * (size_t)L + 1),
        filt(2 * (size_t)L + 1);
    int radius[TQ_POINTS];
    for (int i = 0; i < TQ_POINTS; i++) {
        const int a = 10 * i;
        const int E = tq_expected_radius(spot->width, spot->height, a);
        const int k = std::clamp((2 * E - 3) / 2, 0, MAX_KERNEL_INDEX);
        const int h = (2 * k + 3) / 2;
        // the profile through the centre: the opposite half reversed, then
        // the forward half (the centre pixel in both)
        qt_radial_xsec(fwd.data(), a, window, cx, cy, L);
        qt_radial_xsec(opp.data(), (a + 180) % 360, window, cx, cy, L);
        for (int j = 0; j < L; j++) {
            prof[(size_t)j] = opp[(size_t)(L - 1 - j)];
            prof[(size_t)(L + j)] = fwd[(size_t)j];
        }
        QT_CROSSINGS cr;
        cr.count = 0;
        // the kernel of index k is that of expected length min(E, 8)
        if (L - h > 0 && mt_2df_filter(std::min(E, 8), 2 * L - 1, prof.data(), filt.data()) == 0)
            qt_zero_crossings(filt.data() + L, L - h, &cr);
        radius[i] = pick_radius(cr, E, estimate);
    }
    int failures = 0;
    const int left = window->cx - n / 2, top = window->cy - n / 2;
    for (int i = 0; i < TQ_POINTS; i++) {
        const int r = median5(radius[(i + 34) % 36], radius[(i + 35) % 36], radius[i],
                              radius[(i + 1) % 36], radius[(i + 2) % 36]);
        failures += r == 0;
        if (estimate) {
            result->bnd_x[i] = r;
            result->bnd_y[i] = result->img_bnd_x[i] = result->img_bnd_y[i] = -1;
            continue;
        }
        if (r == 0) {
            result->bnd_x[i] = result->bnd_y[i] = result->img_bnd_x[i] = result->img_bnd_y[i] = -1;
            continue;
        }
        int32_t c, s;
        mt_cossin(10 * i, &c, &s);
        result->bnd_x[i] = (int32_t)std::floor((double)r * c / 65536 + 0.5) + cx;
        result->bnd_y[i] = (int32_t)std::floor((double)r * s / 65536 + 0.5) + cy;
        result->img_bnd_x[i] = result->bnd_x[i] + left;
        result->img_bnd_y[i] = result->bnd_y[i] + top;
    }
    SLOG("tq_2df_bnds", SLOG_EXIT, "%d rays without a bound", failures);
    return failures;
}

int tq_FdBnds(SPOT* spot, int estimate) {
    TQ_RESULT* r = spot ? (TQ_RESULT*)spot->result : nullptr;
    if (!r) {
        SLOG("tq_FdBnds", SLOG_WARNING, "trouble, can't create result, 0");
        return 0;
    }
    tq_2df_bnds(spot, r->spot_win, r, estimate);
    return 1;
}
