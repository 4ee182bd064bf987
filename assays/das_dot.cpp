// das_dot.cpp - the dot test of AlphaDia strip candidates and the ray
// geometry it shares with the roundness test.
//
// One window, as high as the strip image, is made per image height and
// kept; each candidate loads it around its centre, and 36 rays are sampled
// from the window's centre (no smoothing: a one-pixel scratch must show).
// The three ray buffers are fixed (73 samples); a bound point further
// away than that is sampled only that far, so a ray never runs past its
// buffer. Costs: one window load (the image's rows, copied) and at most
// 36 x 73 samples per candidate.

#include "assays/das_dot.h"

#include "assays/zo_elisa.h"
#include "core/sl_code.h"
#include "lanes/qt_win.h"
#include "lanes/sp_make.h"
#include "spots/tq_win.h"

#include <algorithm>

namespace {

IMG_INFO* s_pImage = nullptr;
IMG_CACHE* s_pCache = nullptr;
IMG_CACHE* s_pLoadedFrom = nullptr; // the cache the window's lines were taken from
int s_iImageHeight = 0;
int s_iWinSize = 0;
int s_iLastWinSize = 0;
QT_WINDOW* s_pQtWin = nullptr;
int32_t s_iValues[DAS_RAY_SAMPLES];
int32_t s_iRayX[DAS_RAY_SAMPLES];
int32_t s_iRayY[DAS_RAY_SAMPLES];

void reset_rays() {
    std::fill(s_iValues, s_iValues + DAS_RAY_SAMPLES, 0);
    std::fill(s_iRayX, s_iRayX + DAS_RAY_SAMPLES, -1);
    std::fill(s_iRayY, s_iRayY + DAS_RAY_SAMPLES, -1);
}

} // namespace

int das_init(IMG_INFO* image, IMG_CACHE* cache, int image_height) {
    SLOG("das_init", SLOG_ENTRY, "image %p, cache %p, height %d", (void*)image, (void*)cache,
         image_height);
    s_pImage = image;
    s_pCache = cache;
    s_iImageHeight = image_height;
    s_iWinSize = image_height - 2;
    if (s_iWinSize % 2 == 0) s_iWinSize = image_height - 1;
    if (s_pQtWin && s_iLastWinSize == s_iWinSize && s_pLoadedFrom == cache) {
        SLOG("das_init", SLOG_EXIT, "windowsize %d kept, TRUE", s_iWinSize);
        return 1;
    }
    // lines of another cache are not given back: that cache may be gone
    s_pQtWin = tq_free_window(s_pQtWin, nullptr, s_pLoadedFrom == cache ? cache : nullptr);
    s_iLastWinSize = 0;
    s_pLoadedFrom = cache;
    s_pQtWin = tq_alloc_window(0, 0, s_iWinSize);
    if (!s_pQtWin) {
        SLOG("das_init", SLOG_EXIT, "tq_alloc_window fail, QT_ALLOCWIN_FAIL");
        return 0;
    }
    s_iLastWinSize = s_iWinSize;
    SLOG("das_init", SLOG_EXIT, "windowsize %d, TRUE", s_iWinSize);
    return 1;
}

int das_isdot(SPOT* spot) {
    reset_rays();
    if (!spot) return 0;
    SLOG("das_isdot", SLOG_ENTRY, "(%4d %4d)", spot->x, spot->y);
    if (elisa_dot_failed(spot)) {
        SLOG("das_isdot", SLOG_EXIT, "failed radii test, FALSE");
        return 0;
    }
    if (!s_pQtWin || !s_pImage || !s_pCache) {
        SLOG("das_isdot", SLOG_EXIT, "no window, QT_LOADWIN_FAIL");
        return 0;
    }
    s_pQtWin->cx = spot->x;
    s_pQtWin->cy = spot->y;
    if (!tq_load_window(s_pQtWin, s_pImage, s_pCache)) {
        SLOG("das_isdot", SLOG_EXIT, "tq_load_window fail, QT_LOADWIN_FAIL");
        return 0;
    }
    const int half = s_pQtWin->size / 2;
    int rays = 0;
    for (int k = 0; k < 36; k++) {
        if (spot->bnd_x[k] == -1 || spot->bnd_y[k] == -1) continue;
        const int bx = std::clamp(spot->bnd_x[k], 1, std::max(1, s_pImage->width - 2));
        const int by = std::clamp(spot->bnd_y[k], 1, std::max(1, s_iImageHeight - 2));
        int len = mt_distance(spot->x, spot->y, bx, by);
        if (len > DAS_RAY_SAMPLES) len = DAS_RAY_SAMPLES;
        reset_rays();
        qt_coordsradxsec(s_iValues, s_iRayX, s_iRayY, 10 * k, s_pQtWin, half, half, len, 0);
        SLOG("das_isdot", SLOG_DETAIL4, "[%2d] %3d len %d", k, 10 * k, len);
        int lo = s_iValues[0], hi = s_iValues[0], i = 1;
        for (; i < len - 2 && s_iValues[i] != 0; i++) {
            lo = std::min(lo, s_iValues[i]);
            hi = std::max(hi, s_iValues[i]);
        }
        SLOG("das_isdot", SLOG_DETAIL5, "  %3d %3d", lo, hi);
        if (hi - lo > DAS_MAX_SPAN) {
            elisa_set_dot_failed(spot);
            SLOG("das_isdot", SLOG_EXIT, "(%4d %4d) %d (%d) %d, FALSE", spot->x, spot->y, lo,
                 lo + DAS_MAX_SPAN, i);
            return 0;
        }
        rays++;
    }
    SLOG("das_isdot", SLOG_EXIT, "OK, nBnds %d", rays);
    return 1;
}

void das_fixradii(int angle, int radius, int* dx, int* dy) {
    int32_t c = 0, s = 0;
    mt_cossin(angle, &c, &s);
    const int x = (int)(c / 65536.0 * radius), y = (int)(s / 65536.0 * radius);
    if (dx) *dx = x;
    if (dy) *dy = y;
    SLOG("das_fixradii", SLOG_DETAIL5, "*end_x %d, *end_y %d", x, y);
}

IMG_INFO* das_image() {
    return s_pImage;
}

IMG_CACHE* das_cache() {
    return s_pCache;
}

int das_window_size() {
    return s_pQtWin ? s_iLastWinSize : 0;
}

void das_release(IMG_CACHE* cache) {
    s_pQtWin = tq_free_window(s_pQtWin, nullptr, cache && cache == s_pLoadedFrom ? cache : nullptr);
    s_iLastWinSize = 0;
    s_pLoadedFrom = nullptr;
    s_pImage = nullptr;
    s_pCache = nullptr;
    s_iImageHeight = 0;
}
