// tq_mark.cpp - the geometry of outlines and axes marked by hand (see
// tq_mark.h). Coordinates are taken in 64 bits, so that no difference of
// two int32 values overflows; the slopes of the axis crossing are compared
// exactly in integers before any division.

#include "spots/tq_mark.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t to32(int64_t v) {
    // Saturates instead of wrapping, so a result past the int32 range sticks at the nearer limit.
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

// A single -1 coordinate is enough to make the point missing, so x and y must be set together.
bool present(const int32_t* bx, const int32_t* by, int i) {
    return bx[i] != -1 && by[i] != -1;
}

// The ends may come in either order, since an axis can run in either direction; both ends count as
// inside, and a NaN v fails.
bool between(double v, int64_t a, int64_t b) {
    return v >= (double)std::min(a, b) && v <= (double)std::max(a, b);
}

} // namespace

int tq_mark_resample(const int32_t (*points)[2], int count, int32_t (*out)[2]) {
    if (!points || !out || count < 1) return 0;
    if (count <= TQ_OUTLINE_POINTS) {
        for (int i = 0; i < count; i++) {
            out[i][0] = points[i][0];
            out[i][1] = points[i][1];
        }
        return count;
    }
    // For 50 points, i = 35 gives (3500 + 36) / 72 = 49, the last point. With more than 36 points
    // k stays below count, so no index needs clamping.
    for (int i = 0; i < TQ_OUTLINE_POINTS; i++) {
        // floor(i x count / 36 + 0.5) in integers
        const int64_t k = (2 * (int64_t)i * count + TQ_OUTLINE_POINTS) / (2 * TQ_OUTLINE_POINTS);
        out[i][0] = points[k][0];
        out[i][1] = points[k][1];
    }
    return TQ_OUTLINE_POINTS;
}

int tq_mark_surrounds(const int32_t (*points)[2], int count, int32_t cx, int32_t cy) {
    if (!points) return 0;
    bool left = false, right = false, above = false, below = false;
    for (int i = 0; i < count; i++) {
        // The comparisons are strict, so a point in the centre's own column counts for neither
        // side. One diagonal point can satisfy two directions, so two opposite corners are enough.
        left |= points[i][0] < cx;
        right |= points[i][0] > cx;
        above |= points[i][1] < cy;
        below |= points[i][1] > cy;
    }
    return left && right && above && below;
}

int tq_mark_axes(const int32_t axes[8], int32_t cx, int32_t cy, int32_t* x, int32_t* y) {
    const int32_t p[4][2] = {
        {axes[0], axes[1]}, {axes[2], axes[3]}, {axes[4], axes[5]}, {axes[6], axes[7]}};
    if (!tq_mark_surrounds(p, 4, cx, cy)) return TQ_AXES_NOT_AROUND;
    const int64_t x0 = axes[0], y0 = axes[1], x1 = axes[2], y1 = axes[3];
    const int64_t x2 = axes[4], y2 = axes[5], x3 = axes[6], y3 = axes[7];
    if (x0 == x1) return TQ_AXES_FIRST_UPRIGHT;
    if (y2 == y3) return TQ_AXES_SECOND_LEVEL;
    // An upright second axis has no finite slope; its column is then the crossing's x.
    const bool upright_b = x2 == x3;
    // equal slopes never cross (and would divide by zero below)
    // (the products of two 33-bit differences need more than 64 bits)
    if (!upright_b && (__int128)(y1 - y0) * (x3 - x2) == (__int128)(y3 - y2) * (x1 - x0))
        return TQ_AXES_APART;
    const double sa = y0 == y1 ? 0.0 : (double)(y1 - y0) / (double)(x1 - x0);
    const double t = (double)y0 - sa * (double)x0;
    double ix = (double)x2;
    if (!upright_b) {
        const double sb = (double)(y3 - y2) / (double)(x3 - x2);
        // For axes (0,2)-(10,6) and (4,0)-(6,10): sa = 0.4, t = 2, sb = 5, so -22 / -4.6 = 4.78
        // rounds to x = 5.
        ix = std::floor(((double)y2 - sb * (double)x2 - t) / (sa - sb) + 0.5);
    }
    // Uses the x already rounded: 2 + 0.4 x 5 = 4 in that example.
    const double iy = y0 == y1 ? (double)y0 : std::floor(t + sa * ix + 0.5);
    // Tested after rounding, so a crossing just beyond an end still counts if it rounds onto it.
    // Passing also bounds both values by int32 coordinates before the casts below.
    if (!between(ix, x0, x1) || !between(ix, x2, x3) || !between(iy, y0, y1) ||
        !between(iy, y2, y3))
        return TQ_AXES_APART;
    if (x) *x = to32((int64_t)ix);
    if (y) *y = to32((int64_t)iy);
    return TQ_AXES_CROSS;
}

void tq_mark_range(int32_t cx, int32_t cy, const int32_t* bx, const int32_t* by, int32_t width,
                   int32_t height, int32_t range[4]) {
    int64_t lo_x = INT64_MAX, hi_x = INT64_MIN, lo_y = INT64_MAX, hi_y = INT64_MIN;
    for (int i = 0; i < TQ_OUTLINE_POINTS; i++) {
        if (!present(bx, by, i)) continue;
        lo_x = std::min<int64_t>(lo_x, bx[i]);
        hi_x = std::max<int64_t>(hi_x, bx[i]);
        lo_y = std::min<int64_t>(lo_y, by[i]);
        hi_y = std::max<int64_t>(hi_y, by[i]);
    }
    // No int32 coordinate can reach the starting value, so it still being there means that no
    // point was present.
    if (lo_x == INT64_MAX) {
        range[0] = 0;
        range[1] = to32((int64_t)width - 1);
        range[2] = 0;
        range[3] = to32((int64_t)height - 1);
        return;
    }
    // With cx 50, points from x = 40 to 65 and width 100, the centre may go from 10 to 84. An
    // outline wider than the image gives a lower limit above the upper one.
    range[0] = to32((int64_t)cx - lo_x);
    range[1] = to32((int64_t)width - 1 - (hi_x - cx));
    range[2] = to32((int64_t)cy - lo_y);
    range[3] = to32((int64_t)height - 1 - (hi_y - cy));
}

int tq_mark_translate(const int32_t* bx, const int32_t* by, int64_t dx, int64_t dy,
                      int32_t (*out)[2]) {
    // Counts only the points kept, so after a gap an index in out no longer matches the outline's
    // index.
    int n = 0;
    for (int i = 0; i < TQ_OUTLINE_POINTS; i++) {
        if (!present(bx, by, i)) continue;
        out[n][0] = to32(bx[i] + dx);
        out[n][1] = to32(by[i] + dy);
        n++;
    }
    return n;
}
