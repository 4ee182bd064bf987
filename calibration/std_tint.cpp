// std_tint.cpp - the plane value of three 2-D standards and the markers by
// position.
//
// The plane value is found without solving the plane: the line from the
// point through the third marker meets the side m1-m2 at Q, the value at Q
// is interpolated between m1 and m2, and the point's value between the
// third marker and Q. With linear interpolation this is exactly the plane's
// value; the logarithmic and exponential methods bend it as the 1-D curves
// do. Lines are handled by slope, and a vertical line (two equal x) never
// gets a slope: it enters the tests only through the rules that compare it
// with lines steeper than 100, and the angle tests (2 and 4 degrees, by the
// difference of arc tangents) apply only to two lines that both have a
// slope. A point whose line to the third marker runs nearly parallel to the
// side opposite would put Q far away, so the markers are turned until
// another marker serves as the third; when none can, there is no value.

#include "calibration/std_tint.h"

#include "calibration/std_int.h"
#include "calibration/std_sort.h"
#include "core/sl_code.h"

#include <cmath>

namespace {

// below this arc-tangent difference the markers count as in one line
constexpr double COLLINEAR = 0.03490658503988659; // 2 degrees
// below this one the line to the third marker counts as parallel to m1-m2
constexpr double PARALLEL = 0.06981317007977318; // 4 degrees
// a line with an absolute slope above this counts as vertical beside a vertical one
constexpr double STEEP = 100;

// Line: the line through two points, with its slope unless it is vertical.
struct Line {
    bool vertical;
    double slope; // 0 for a vertical line, never read then
    Line(double x1, double y1, double x2, double y2)
        : vertical(x1 == x2), slope(x1 == x2 ? 0 : (y2 - y1) / (x2 - x1)) {}
    bool steep() const { return !vertical && std::fabs(slope) > STEEP; }
};

// nearly_parallel: two lines within limit of one direction: both with a
// slope and their arc tangents closer than limit, or one vertical and the
// other vertical too or steep.
bool nearly_parallel(const Line& a, const Line& b, double limit) {
    if (a.vertical) return b.vertical || b.steep();
    if (b.vertical) return a.steep();
    return std::fabs(std::atan(a.slope) - std::atan(b.slope)) < limit;
}

} // namespace

double std_tint_plane_value(double x, double y, const MARKER* m1, const MARKER* m2,
                            const MARKER* m3, int int_method) {
    if (!m1 || !m2 || !m3) return -STD_BIG_FLOAT;
    const int k = int_method == 6 ? STD_LOG : int_method == 9 ? STD_EXPONENTIAL : STD_LINEAR;
    const MARKER* m[3] = {m1, m2, m3};
    // each marker serves as the third at most once
    for (int turn = 0; turn < 3; turn++) {
        const MARKER *a = m[0], *b = m[1], *c = m[2];
        if (b->value == a->value && c->value == a->value) return a->value;

        Line l12(a->x, a->y, b->x, b->y), l13(a->x, a->y, c->x, c->y), lp(x, y, c->x, c->y);
        // markers nearly in one line: no plane
        if (nearly_parallel(l12, l13, COLLINEAR)) return -STD_BIG_FLOAT;
        // the line to the third marker nearly parallel to m1-m2: turn the markers
        if (nearly_parallel(l12, lp, PARALLEL)) {
            m[0] = c, m[1] = a, m[2] = b;
            continue;
        }

        // Q, where the line through the point and m3 meets the line m1-m2
        double b12 = a->y - l12.slope * a->x, bp = c->y - lp.slope * c->x;
        double qx, qy;
        if (l12.vertical) {
            qx = a->x;
            qy = lp.slope * a->x + bp;
        } else if (lp.vertical) {
            qx = x;
            qy = l12.slope * x + b12;
        } else {
            qx = (b12 - bp) / (lp.slope - l12.slope);
            qy = b12 + l12.slope * qx;
        }
        // along y where a line is vertical, else along x
        double vq = l12.vertical ? std_linlog_interpolate(a->y, b->y, a->value, b->value, qy, k)
                                 : std_linlog_interpolate(a->x, b->x, a->value, b->value, qx, k);
        if (vq == -STD_BIG_FLOAT) return -STD_BIG_FLOAT; // no value at Q: none here either
        double v = lp.vertical ? std_linlog_interpolate(c->y, qy, c->value, vq, y, k)
                               : std_linlog_interpolate(c->x, qx, c->value, vq, x, k);
        return std::isfinite(v) ? v : -STD_BIG_FLOAT;
    }
    SLOG("std_tint_plane_value", SLOG_DETAIL4,
         "(%g, %g): every marker in line with the point, no value", x, y);
    return -STD_BIG_FLOAT;
}

MARKER* std_find_marker_xy(STDLIST* list, int x, int y) {
    if (!list || !list->markers) return nullptr;
    for (int i = 0; i < list->num_points; i++) {
        MARKER* mk = &list->markers[i];
        // compared as doubles: a marker far outside the int range never matches
        if (std::trunc(mk->x) == (double)x && std::trunc(mk->y) == (double)y) return mk;
    }
    return nullptr;
}

int std_del_marker_xy(STDLIST* list, int x, int y) {
    MARKER* mk = std_find_marker_xy(list, x, y);
    if (mk) std_del_marker(list, (int)(mk - list->markers));
    return 0;
}
