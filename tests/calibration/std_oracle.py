#!/usr/bin/python3
"""std_oracle.py - an independent reference for the standard curves.

Given a standards list, its curve method and a set of queries, prints the
value the program should give for each query. It shares no code with the
program: the curves are computed the plain way with numpy and scipy
(interp1d on v, ln v or exp v; the reciprocal curve q + k / (p - t) from a
3 x 3 linear system; least squares with numpy.polyfit; an iteratively
reweighted fit with Andrews weights in numpy; planes and 4 x 4 inverses with
numpy.linalg), and the comparison test runs both on the same cases.

Usage:  std_oracle.py CASES        answers every query of the case file
        std_oracle.py --self-check  checks the oracle on values worked out
                                    by hand and against scipy's curve_fit

Case file (plain text, one record a line, fields separated by blanks; '#'
starts a comment line, blank lines are ignored):

    case NAME                   starts a case (NAME without blanks)
    method M                    the list's int_method (default 0)
    extrap E                    the list's extrap_method (default 1)
    repeat L U                  repeat_length L and use_repeats U (default 0 0)
    marker X Y V LANE FLAGS     a marker of the list, in the order added
    image YRES YSCALE           the image's y resolution and its power-of-ten
                                scale (methods 10 and 11; default 1 0)
    slots N                     the standards array has N slots; slot 0 holds
                                the list, the others are null (default 1)
    lane N X YTOP YBOT TIER     a lane numbered N whose centre line runs
                                straight down column X from row YTOP to row
                                YBOT, 10 pixels wide on each side
    tol R                       relative tolerance of the case (see below)
    end                         ends the case

  and the queries, answered in file order:

    query X Y                   the curve's value at image point (X, Y)
    cell V                      the concentration of a blot cell whose
                                measured value is V
    band LANE X Y PREV          a band of lane LANE at integer (X, Y) whose
                                value was PREV before the lane values were
                                computed (all bands of a case are computed
                                together, as one call does for a lane set)
    plane K X Y X1 Y1 V1 X2 Y2 V2 X3 Y3 V3
                                the value at (X, Y) of the plane through the
                                three markers (Xi, Yi, Vi), int_method K
    invert4 A11 A12 ... A44     the inverse of a 4 x 4 matrix, row by row

Output: one line per query, "NAME K ANSWER", K counting the case's queries
from 0. ANSWER is a value printed with Python's repr (it reads back to the
same double), or BIG where the program has no value and gives
-99999999.999; a band gives "VALUE BIT", BIT being 1 when the band is found
to be a standard; invert4 gives 16 values or BIG.

Agreement: |program - oracle| <= R x max(|oracle|, S), S being the largest
|V| of the case's markers (of the plane's markers, of the inverse's entries;
1 when there is none). R is 1e-9, 1e-4 for cases of method 2 (a stop test
that falls on the other side of its threshold moves a robust result by about
one step), or the case's `tol`.

The oracle answers only the cases it models and refuses the others (exit
status 2), so a generated table cannot hold a case it would answer wrongly:
- query and cell: a list of fewer than 2 markers; a list of one row
  (whatever its lanes); or a list whose markers all lie in one lane (lane 0
  for blots) with one marker per value, so that a value's position is the y
  of its marker.
- band: every lane holding markers (a standards lane) holds exactly one
  marker of every value; standards lanes are numbered in increasing x; a
  lane without markers (a sample lane) needs two standards lanes, and there
  the row of a value lies on the straight line through the markers of that
  value in the standards lanes around the lane's column (extended from the
  two nearest on one side).
- the impure methods (12 to 14) need the markers at distinct rows.
- method 7, whose values come from an outside program, is not modelled.
"""

import math
import sys

import numpy as np
from scipy.interpolate import interp1d

BIG = -99999999.999  # the program's "no value"
IMPURE_NONE = -9999.99  # the impure methods' "no value"


class CaseError(Exception):
    """A case outside what the oracle models."""


# ---------------------------------------------------------------- helpers


def finite_or_big(v):
    return v if v is not None and math.isfinite(v) else BIG


def round_half_up(v):
    return math.floor(v + 0.5)


def rows_of(markers):
    """The distinct values of the markers, smallest first."""
    return sorted({m["v"] for m in markers})


# ------------------------------------------------- two-point curves (1, 3, 8)


def domain(method, va, vb):
    """The forward and backward maps of a chord between two values: Log
    works on ln v when both values are positive, Exponential on exp v,
    everything else on v."""
    if method == 1 and va > 0 and vb > 0:
        return np.log, np.exp
    if method == 8:
        return np.exp, np.log
    return (lambda a: np.asarray(a, dtype=float)), (lambda a: a)


def chord(p, v, a, b, y, method):
    """The value at y of the chord through rows a and b, extended beyond
    them. A vertical chord (both rows at one position) gives the middle of
    its two values."""
    fwd, back = domain(method, v[a], v[b])
    with np.errstate(all="ignore"):
        fa, fb = float(fwd(v[a])), float(fwd(v[b]))
        if p[a] == p[b]:
            r = (fa + fb) / 2
        else:
            r = float(interp1d([p[a], p[b]], [fa, fb], fill_value="extrapolate")(y))
        return float(back(r))


def path_order(p):
    """Row indices in the order the curve meets them going down the
    positions: rows in order when the last row lies below the first, else
    reversed; so at a position held by several rows the curve jumps from
    the row met first to the row met last."""
    n = len(p)
    return list(range(n)) if p[-1] > p[0] else list(range(n - 1, -1, -1))


def outside(p, y):
    """(before, beyond): y lies before row 0 or beyond the last row."""
    if p[-1] > p[0]:
        return y < p[0], y > p[-1]
    return y > p[0], y < p[-1]


def snap(val, v, a, b, length):
    """The repeat grid of the two rows used: from 6d - 5e in steps of
    length, (e - d) // length + 10 (e - d) + 1 values, d <= e being the two
    values truncated; the nearest grid value (the first of equal ones), or
    the first when none lies within sqrt(9999999)."""
    d, e = sorted((int(v[a]), int(v[b])))
    count = (e - d) // length + 10 * (e - d) + 1
    grid = (6 * d - 5 * e) + length * np.arange(count, dtype=np.int64)
    d2 = (grid.astype(float) - val) ** 2
    k = int(np.argmin(d2))
    return float(grid[k]) if d2[k] < 9999999 else float(grid[0])


def two_point_curve(p, v, y, method, extrap, repeat):
    """Linear (3), Log (1) and Exponential (8): the curve through the rows
    (p[r], v[r]), straight on v, ln v or exp v between neighbouring rows;
    beyond the rows by extrap (0 none, 2 the chord of the first and last
    row, any other the chord of the two end rows on that side)."""
    n = len(p)
    if n < 2:
        return BIG
    before, beyond = outside(p, y)
    if before or beyond:
        if extrap == 0:
            return BIG
        if extrap == 2:
            a, b = 0, n - 1
        elif before:
            a, b = 0, 1
        else:
            a, b = n - 2, n - 1
        val = chord(p, v, a, b, y, method)
    else:
        order = path_order(p)
        at = [r for r in order if p[r] == y]
        if len(at) == 1:
            a = b = at[0]
            val = v[a]
        elif at:
            a, b = at[0], at[-1]  # the two sides of the jump
            val = chord(p, v, a, b, y, method)
        else:
            k = next(i for i, r in enumerate(order) if p[r] > y)
            a, b = order[k - 1], order[k]
            # the whole table in the domain of y's segment (values it cannot
            # map are left out as NaN); interp1d finds the segment itself
            fwd, back = domain(method, v[a], v[b])
            with np.errstate(all="ignore"):
                fv = [float(fwd(v[r])) if fwd is not np.log or v[r] > 0 else math.nan for r in order]
                f = interp1d([p[r] for r in order], fv, fill_value="extrapolate")
                val = float(back(float(f(y))))
    if not math.isfinite(val):
        return BIG
    length, use = repeat
    if use and length >= 1:
        val = snap(val, v, a, b, length)
    return val


# ------------------------------------------------------------ reciprocal (0)

COLLINEAR = 1e-8  # chord slopes agreeing this closely: a straight line


def mean_of_lines(pts, y):
    """The mean of the three chords through the pairs of three points."""
    vals = []
    for i, j in ((0, 1), (0, 2), (1, 2)):
        (pa, va), (pb, vb) = pts[i], pts[j]
        if pa == pb:
            vals.append((va + vb) / 2)
        else:
            vals.append(float(interp1d([pa, pb], [va, vb], fill_value="extrapolate")(y)))
    return sum(vals) / 3


def hyperbola3(pts, y):
    """The value at y of v = q + k / (p - t) through three points (p, v).
    Written as v p = q p + m + t v with m = k - q t, the curve is the
    solution (q, m, t) of a linear system in three unknowns. Values that do
    not run one way (or a singular system: three points on a line) give the
    straight-line estimate instead; two points at one position lie on no
    such curve, and y on the asymptote has no value."""
    (pa, va), (pb, vb), (pc, vc) = pts
    if not (va > vb > vc or va < vb < vc):
        return finite_or_big(mean_of_lines(pts, y))
    if len({pa, pb, pc}) < 3:
        return BIG
    s1 = (vb - va) / (pb - pa)
    s2 = (vc - vb) / (pc - pb)
    if abs(s1 / s2 - 1) < COLLINEAR:
        return finite_or_big(mean_of_lines(pts, y))
    a = np.array([[pa, 1.0, va], [pb, 1.0, vb], [pc, 1.0, vc]])
    rhs = np.array([va * pa, vb * pb, vc * pc])
    try:
        q, m, t = np.linalg.solve(a, rhs)
    except np.linalg.LinAlgError:
        return finite_or_big(mean_of_lines(pts, y))
    if y == t:
        return BIG
    k = m + q * t
    with np.errstate(all="ignore"):
        return finite_or_big(float(q + k / (y - t)))


def reciprocal_inside(p, v, y):
    """Inside the rows (three or more): the hyperbola through each interior
    row bracketing y and its two neighbours; with two of them, their values
    at y blended linearly between the two bracketing rows' positions."""
    n = len(p)
    pa = np.asarray(p)
    ge = np.nonzero(pa >= y)[0]
    le = np.nonzero(pa <= y)[0]
    if p[-1] > p[0]:
        hi, lo = ge.min(), le.max()
    else:
        hi, lo = ge.max(), le.min()
    if hi == lo:
        return v[lo]
    h = l = None
    if 0 < hi < n - 1:
        h = hyperbola3([(p[r], v[r]) for r in (hi - 1, hi, hi + 1)], y)
    if 0 < lo < n - 1:
        l = hyperbola3([(p[r], v[r]) for r in (lo - 1, lo, lo + 1)], y)
    if h == BIG or l == BIG:
        return BIG
    if h is not None and l is not None and h != 0 and l != 0:
        return finite_or_big(float(interp1d([p[lo], p[hi]], [l, h], fill_value="extrapolate")(y)))
    return l if l is not None else (h if h is not None else BIG)


def reciprocal_curve(p, v, y, extrap, repeat):
    n = len(p)
    if n < 2:
        return BIG
    before, beyond = outside(p, y)
    if n == 2 or ((before or beyond) and extrap != 0):
        return two_point_curve(p, v, y, 3, extrap, repeat)
    if before or beyond:
        return BIG
    return reciprocal_inside(p, v, y)


# -------------------------------------------------------------- regression (4)


def regression_curve(p, v, marker_ys, y):
    """The least-squares line of the values on the positions, at y. The
    positions are measured relative to the span of the markers' rows
    (rounded; the largest taken from 0) widened by y's row: an empty span
    has no value, and neither has a set of one position."""
    rounded = [round_half_up(my) for my in marker_ys]
    ymin = min(rounded + [math.trunc(y)])
    ymax = max([0] + rounded + [math.trunc(y)])
    if ymax == ymin or len(set(p)) < 2:
        return BIG
    b, a = np.polyfit(np.asarray(p, float), np.asarray(v, float), 1)
    return finite_or_big(float(a + b * y))


# ------------------------------------------------------------------ robust (2)

STOP = 1e-5
ROUNDS = 100


class FitStats:
    """What a robust fit went through, for the case generator's checks."""

    def __init__(self):
        self.reason = "ok"  # or few, start, singular, nonfinite
        self.rounds = 0
        self.converged = False
        self.max_cond = 0.0
        self.min_margin = math.inf  # distance of the stop sums from STOP, relative


def andrews_weights(r):
    s = 2.1 * np.median(np.abs(r))
    with np.errstate(all="ignore"):
        u = r / s
        w = np.where(np.abs(u) > math.pi, 0.0, np.where(r == 0, 1.0, np.sin(u) / u))
    return w


def sigmoid(params, xx):
    a, b, c, d = params
    with np.errstate(all="ignore"):
        return a + b / (1 + c * np.power(xx, d))


def robust_fit(xs, ys, queries, stats=None):
    """Fits v = a + b / (1 + c X^d), X = (x - x[0] + 0.01) x 100, by Gauss-
    Newton steps on residuals weighted with Andrews' sine weights (scale 2.1
    x the median absolute residual), started from the d = 1 form rearranged
    to a linear model, X v = const + a X - v / c. Stops when the relative
    steps add up to 1e-5 or less, at most 100 rounds; the queries are
    evaluated with the parameters from before the last step. None when the
    fit fails (fewer than 4 points, a singular system, parameters that stop
    being finite); BIG for a query before the first point by more than
    0.01."""
    stats = stats if stats is not None else FitStats()
    xs = np.asarray(xs, float)
    ys = np.asarray(ys, float)
    if len(xs) < 4:
        stats.reason = "few"
        return None
    with np.errstate(all="ignore"):
        X = (xs - xs[0] + 0.01) * 100
        yc = ys - ys.mean()
        Xc = X - X.mean()
        Z = X * ys
        Zc = Z - Z.mean()
        # the start: least squares of Zc on yc and Xc, no constant
        A2 = np.array([[yc @ yc, yc @ Xc], [yc @ Xc, Xc @ Xc]])
        try:
            E, F = np.linalg.solve(A2, np.array([Zc @ yc, Zc @ Xc]))
        except np.linalg.LinAlgError:
            stats.reason = "start"
            return None
        a = F
        c = -1 / E
        b = float(np.mean((ys - a) * (1 + c * X)))
        params = np.array([a, b, c, 1.0])
        if not np.all(np.isfinite(params)):
            stats.reason = "start"
            return None
        kept = params
        for it in range(ROUNDS):
            kept = params.copy()
            a, b, c, d = kept
            I = np.power(X, d)
            K = 1 + c * I
            r = ys - (a + b / K)
            J = np.column_stack([np.ones_like(X), 1 / K, -b * I / K**2, -b * c * I * np.log(X) / K**2])
            w = andrews_weights(r)
            N = J.T @ (w[:, None] * J)
            g = J.T @ (w * r)
            stats.rounds = it + 1
            if not (np.all(np.isfinite(N)) and np.all(np.isfinite(g))):
                stats.reason = "nonfinite"
                return None
            try:
                inv = np.linalg.inv(N)
            except np.linalg.LinAlgError:
                stats.reason = "singular"
                return None
            stats.max_cond = max(stats.max_cond, float(np.linalg.cond(N)))
            step = inv @ g
            params = kept + step
            if not np.all(np.isfinite(params)):
                stats.reason = "nonfinite"
                return None
            total = float(np.sum(np.abs(step / kept)))
            if math.isfinite(total):
                stats.min_margin = min(stats.min_margin, abs(total - STOP) / STOP)
            if total <= STOP:
                stats.converged = True
                break
        out = []
        for q in queries:
            h = (q - xs[0] + 0.01) * 100
            out.append(BIG if h < 0 else float(sigmoid(kept, h)))
        return out


def robust_curve(p, v, marker_ys, y, stats=None):
    """Robust over the rows: positions divided by the largest row (the
    markers' and y's), the points from the largest value down."""
    if len(marker_ys) < 2:
        return 0.0
    ymax = max(max(marker_ys), y)
    order = sorted(range(len(v)), key=lambda r: -v[r])
    with np.errstate(all="ignore"):
        xs = [p[r] / ymax for r in order]
        q = y / ymax
    res = robust_fit(xs, [v[r] for r in order], [q], stats)
    if res is None:
        return BIG
    val = res[0]
    return val if math.isfinite(val) and val >= 0 else BIG


# ---------------------------------------------------------- impure (12 - 14)


def impure(points, y, midpoints, extension):
    """Nearest-standard rules over the markers (y, value). Between two
    standards: the nearer one's value; with midpoints the half of the gap
    around the middle takes the mean of the two. Above the top standard,
    with the extension, the gap from row 0 down to it is split the same way
    with the values 0, value / 2 and value. Anywhere else: -9999.99."""
    ys = sorted(py for py, _ in points)
    if len(set(ys)) != len(ys):
        raise CaseError("impure methods need the markers at distinct rows")
    pts = sorted(points)
    for (yb, vb), (ya, va) in zip(pts, pts[1:]):
        if ya >= y > yb:
            if not midpoints:
                return va if ya - y <= y - yb else vb
            mid, mean = (ya + yb) / 2, (va + vb) / 2
            if y > mid:
                return va if ya - y <= y - mid else mean
            return mean if y - yb >= mid - y else vb
    top_y, top_v = pts[0]
    if y == top_y:
        return top_v
    if midpoints and extension and y < top_y:
        half = top_y / 2
        if y > half:
            return top_v if y - half >= top_y - y else top_v / 2
        return top_v / 2 if y >= half - y else 0.0
    return IMPURE_NONE


# ------------------------------------------------------------ the dispatcher


def curve(method, extrap, repeat, v, p, marker_ys, impure_points, y, stats=None):
    """The value at row y of a list whose rows (v[r], p[r]) are known, by
    the list's method; marker_ys are the rows of all its markers."""
    if len(marker_ys) < 2:
        return 0.0
    if method in (1, 3, 8):
        return two_point_curve(p, v, y, method, extrap, repeat)
    if method == 0:
        return reciprocal_curve(p, v, y, extrap, repeat)
    if method == 2:
        return robust_curve(p, v, marker_ys, y, stats)
    if method == 4:
        return regression_curve(p, v, marker_ys, y)
    if method in (12, 13, 14):
        return impure(impure_points, y, method != 12, method == 14)
    if method == 7:
        raise CaseError("method 7 takes its values from an outside program")
    return BIG


# ---------------------------------------------------------------- the cases


class Case:
    def __init__(self, name):
        self.name = name
        self.method = 0
        self.extrap = 1
        self.repeat = (0, 0)
        self.markers = []
        self.image = (1, 0)
        self.slots = 1
        self.lanes = {}
        self.tol = None
        self.queries = []

    def scale(self):
        vals = [abs(m["v"]) for m in self.markers]
        return max(vals) if vals else 1.0


def direct_rows(case):
    """The rows of a list whose value positions are its markers' rows."""
    ms = case.markers
    v = rows_of(ms)
    if len(ms) < 2 or len(v) < 2:
        return v, [0.0] * len(v)
    if len({m["lane"] for m in ms}) != 1 or len(v) != len(ms):
        raise CaseError(f"{case.name}: direct queries need one lane and one marker per value")
    pos = {m["v"]: m["y"] for m in ms}
    return v, [pos[x] for x in v]


def answer_direct(case, x, y):
    v, p = direct_rows(case)
    marker_ys = [m["y"] for m in case.markers]
    pts = [(m["y"], m["v"]) for m in case.markers]
    if case.method in (0, 1, 3, 8) and len(p) >= 2:
        d = np.diff(p)
        if np.any(d > 0) and np.any(d < 0):
            raise CaseError(f"{case.name}: positions must run one way")
    return curve(case.method, case.extrap, case.repeat, v, p, marker_ys, pts, y)


def answer_cell(case, value):
    if value < 0.0005:
        return 0.0
    return answer_direct(case, 0.0, value)


def lane_positions(case, v):
    """For every lane of the case, the row of every value in it (None for a
    lane of an unknown tier): a standards lane's own markers; in a sample
    lane, the straight line through the standards lanes' markers of the
    value around the lane's column, extended from the two nearest."""
    std = {}
    for m in case.markers:
        std.setdefault(m["lane"], []).append(m)
    for lane, ms in std.items():
        if lane not in case.lanes:
            raise CaseError(f"{case.name}: markers of lane {lane} without a lane record")
        if sorted(m["v"] for m in ms) != v:
            raise CaseError(f"{case.name}: standards lane {lane} must hold every value once")
    std_lanes = sorted(std)
    xs_by_lane = [np.mean([m["x"] for m in std[n]]) for n in std_lanes]
    if any(b <= a for a, b in zip(xs_by_lane, xs_by_lane[1:])):
        raise CaseError(f"{case.name}: standards lanes must be numbered in increasing x")
    out = {}
    for n, (x0, ytop, ybot, tier) in case.lanes.items():
        if tier != 0:  # only slot 0 holds a list
            out[n] = None
            continue
        if n in std:
            pos = {m["v"]: m["y"] for m in std[n]}
            out[n] = [pos[val] for val in v]
            continue
        if len(std_lanes) < 2:
            raise CaseError(f"{case.name}: a sample lane needs two standards lanes")
        rows = []
        for val in v:
            pts = sorted((m["x"], m["y"]) for m in case.markers if m["v"] == val)
            mx = [q[0] for q in pts]
            if len(set(mx)) != len(mx) or x0 in mx:
                raise CaseError(f"{case.name}: markers of one value at one column")
            rows.append(float(interp1d(mx, [q[1] for q in pts], fill_value="extrapolate")(x0)))
        out[n] = rows
    return out


def is_standard_band(case, bx, by):
    """The band is a standard when the marker nearest to it lies on the
    band's pixel."""
    best = None
    for m in case.markers:
        dist = math.hypot(bx - m["x"], by - m["y"])
        if best is None or dist < best[0]:
            best = (dist, m)
    if best is None:
        return False
    m = best[1]
    return round_half_up(m["x"]) == bx and round_half_up(m["y"]) == by


def answer_bands(case):
    """Every band's (value, bit) after the lane values are computed."""
    bands = [q for q in case.queries if q[0] == "band"]
    result = {id(b): (b[4], 0) for b in bands}
    if len(case.markers) < 2:
        return result
    v = rows_of(case.markers)
    positions = lane_positions(case, v)
    method = case.method
    for b in bands:
        if b[1] not in case.lanes:
            raise CaseError(f"{case.name}: band of an unknown lane {b[1]}")
    if method in (10, 11):
        return mole_weight_bands(case, bands, v, positions, result)
    for b in bands:
        _, lane, bx, by, prev = b
        p = positions[lane]
        if p is None:
            continue
        pts = list(zip(p, v))
        if method in (2, 4):
            val = curve(method, case.extrap, case.repeat, v, p, p, pts, by)
            if val < 0:  # a failed fit: the reciprocal curve instead
                val = curve(0, case.extrap, case.repeat, v, p, p, pts, by)
        else:
            val = curve(method, case.extrap, case.repeat, v, p, p, pts, by)
        result[id(b)] = (val, int(is_standard_band(case, bx, by)))
    return result


def mole_weight_bands(case, bands, v, positions, result):
    """Methods 10 and 11: per lane, the least-squares line of migration on
    log10 of the value over the rows (as the list's last marker of each
    value places them), inverted at each band; standard bands take the row
    values from the largest down. 10 rounds to a multiple of 100. A lane
    whose line cannot be made keeps its values."""
    for b in bands:
        if positions[b[1]] is not None:
            result[id(b)] = (b[4], int(is_standard_band(case, b[2], b[3])))
    # the last marker of each value in list order (lane, then row)
    last = {}
    for m in sorted(case.markers, key=lambda m: (m["lane"], math.trunc(m["y"]))):
        last[m["v"]] = m["y"]
    yres, yscale = case.image
    for lane, (x0, ytop, ybot, tier) in case.lanes.items():
        if positions[lane] is None:
            continue
        length = (ybot - ytop) * yres * 10.0**yscale / 10

        def rf(y):
            return 0.0 if ybot == ytop else (y - ytop) / (ybot - ytop)

        u, t = [], []
        for val in v:
            if val <= 0:
                continue
            u.append(math.log10(val))
            t.append(rf(last[val]) * length)
        if len(u) > 20 or len(u) < 2 or length == 0 or len(set(t)) < 2:
            continue
        slope, icpt = np.polyfit(np.asarray(u), np.asarray(t), 1)
        mine = sorted((b for b in bands if b[1] == lane), key=lambda b: b[3])
        nstd = 0
        for b in mine:
            bit = result[id(b)][1]
            if bit:
                val = v[len(v) - 1 - nstd] if nstd < len(v) else 0.0
                nstd += 1
            else:
                val = 10.0 ** ((rf(b[3]) * length - icpt) / slope)
                if case.method == 10:
                    val = math.trunc(val / 100 + 0.5) * 100.0
            result[id(b)] = (finite_or_big(val), bit)
    return result


# ------------------------------------------------------- planes and inverses

DEG2 = 0.03490658503988659
DEG4 = 0.06981317007977318


def slope(a, b):
    """The slope of the line through points a and b; None when vertical."""
    return None if a[0] == b[0] else (b[1] - a[1]) / (b[0] - a[0])


def plane_value(k, x, y, m1, m2, m3):
    """The value at (x, y) of the plane through three markers (x, y, v):
    on v, or on ln v (k = 6) or exp v (k = 9). Nearly collinear markers
    (the two sides at the first marker within 2 degrees, or one side
    vertical and the other steeper than 100) have no value; when the line
    from the point to the third marker nearly parallels the first side (4
    degrees, or the vertical forms of it) the markers are taken again
    rotated, and when every marker has served as the third, there is no
    value."""
    ms = [m1, m2, m3]
    for turn in range(3):
        a, b, c = ms
        if b[2] == a[2] and c[2] == a[2]:
            return a[2]
        s12, s13, sp = slope(a, b), slope(a, c), slope((x, y), c)
        if s12 is None and s13 is None:
            return BIG
        if (s12 is None and abs(s13) > 100) or (s13 is None and abs(s12) > 100):
            return BIG
        if s12 is not None and s13 is not None and abs(math.atan(s12) - math.atan(s13)) < DEG2:
            return BIG
        rotate = (
            (s12 is not None and sp is not None and abs(math.atan(s12) - math.atan(sp)) < DEG4)
            or (s12 is None and (sp is None or abs(sp) > 100))
            or (sp is None and s12 is not None and abs(s12) > 100)
        )
        if not rotate:
            break
        ms = [c, a, b]
    else:
        return BIG
    vals = [m[2] for m in ms]
    if k == 6:
        if min(vals) <= 0:
            raise CaseError("logarithmic planes need positive values")
        fwd, back = np.log, np.exp
    elif k == 9:
        fwd, back = np.exp, np.log
    else:
        fwd, back = (lambda t: t), (lambda t: t)
    a = np.array([[m[0], m[1], 1.0] for m in ms])
    coef = np.linalg.solve(a, np.array([fwd(val) for val in vals], dtype=float))
    with np.errstate(all="ignore"):
        return finite_or_big(float(back(coef[0] * x + coef[1] * y + coef[2])))


def invert4(values):
    a = np.array(values, dtype=float).reshape(4, 4)
    if np.linalg.matrix_rank(a) < 4:
        return None
    return [float(t) for t in np.linalg.inv(a).ravel()]


# ------------------------------------------------------------------ reading


def parse(lines):
    cases = []
    case = None
    for no, raw in enumerate(lines, 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        f = line.split()
        key, args = f[0], f[1:]
        try:
            if key == "case":
                if case is not None:
                    raise CaseError("case inside a case")
                case = Case(args[0])
                continue
            if case is None:
                raise CaseError(f"{key} outside a case")
            if key == "end":
                cases.append(case)
                case = None
            elif key == "method":
                case.method = int(args[0])
            elif key == "extrap":
                case.extrap = int(args[0])
            elif key == "repeat":
                case.repeat = (int(args[0]), int(args[1]))
            elif key == "marker":
                case.markers.append(
                    {"x": float(args[0]), "y": float(args[1]), "v": float(args[2]), "lane": int(args[3]), "flags": int(args[4])}
                )
            elif key == "image":
                case.image = (int(args[0]), int(args[1]))
            elif key == "slots":
                case.slots = int(args[0])
            elif key == "lane":
                case.lanes[int(args[0])] = (int(args[1]), int(args[2]), int(args[3]), int(args[4]))
            elif key == "tol":
                case.tol = float(args[0])
            elif key == "query":
                case.queries.append(("query", float(args[0]), float(args[1])))
            elif key == "cell":
                case.queries.append(("cell", float(args[0])))
            elif key == "band":
                case.queries.append(("band", int(args[0]), int(args[1]), int(args[2]), float(args[3])))
            elif key == "plane":
                n = [float(t) for t in args[1:]]
                case.queries.append(("plane", int(args[0]), n[0], n[1], tuple(n[2:5]), tuple(n[5:8]), tuple(n[8:11])))
            elif key == "invert4":
                if len(args) != 16:
                    raise CaseError("invert4 takes 16 numbers")
                case.queries.append(("invert4", [float(t) for t in args]))
            else:
                raise CaseError(f"unknown record {key}")
        except (IndexError, ValueError) as e:
            raise CaseError(f"line {no}: {line}: {e}")
        except CaseError as e:
            raise CaseError(f"line {no}: {e}")
    if case is not None:
        raise CaseError(f"case {case.name} has no end")
    return cases


def fmt(v):
    return "BIG" if v == BIG else repr(float(v))


def answer_case(case):
    """The answer lines of one case."""
    bands = answer_bands(case) if any(q[0] == "band" for q in case.queries) else {}
    out = []
    for k, q in enumerate(case.queries):
        kind = q[0]
        if kind == "query":
            text = fmt(answer_direct(case, q[1], q[2]))
        elif kind == "cell":
            text = fmt(answer_cell(case, q[1]))
        elif kind == "band":
            val, bit = bands[id(q)]
            text = f"{fmt(val)} {bit}"
        elif kind == "plane":
            text = fmt(plane_value(q[1], q[2], q[3], q[4], q[5], q[6]))
        else:
            inv = invert4(q[1])
            text = "BIG" if inv is None else " ".join(fmt(t) for t in inv)
        out.append(f"{case.name} {k} {text}")
    return out


# --------------------------------------------------------------- self-check


def self_check():
    """The oracle against values worked out by hand, and its robust fit
    against scipy's curve_fit on clean sigmoid data."""
    from scipy.optimize import curve_fit

    bad = []

    def near(what, got, want, rel=1e-9):
        if want == BIG or got == BIG:
            ok = got == want
        else:
            ok = abs(got - want) <= rel * max(abs(want), 1.0)
        if not ok:
            bad.append(f"{what}: {got!r}, expected {want!r}")

    # rows go by increasing value: 500 at 200 and 1000 at 100
    near("linear 150", two_point_curve([200.0, 100.0], [500.0, 1000.0], 150, 3, 1, (0, 0)), 750)
    near("linear 250 end", two_point_curve([200.0, 100.0], [500.0, 1000.0], 250, 3, 1, (0, 0)), 250)
    near("linear 250 none", two_point_curve([200.0, 100.0], [500.0, 1000.0], 250, 3, 0, (0, 0)), BIG)
    near("log 150", two_point_curve([200.0, 100.0], [100.0, 1000.0], 150, 1, 1, (0, 0)), math.sqrt(1e5))
    near("log with 0", two_point_curve([200.0, 100.0], [0.0, 1000.0], 150, 1, 1, (0, 0)), 500)
    near("exp", two_point_curve([0.0, 1.0], [1.0, 2.0], 0.5, 8, 1, (0, 0)), math.log((math.e + math.e**2) / 2))
    near("snap", snap(151.2, [100.0, 200.0], 0, 1, 3), 152)
    pts = [(100.0, 10.0), (200.0, 20.0)]
    for y, want in ((110, 10), (140, 15), (190, 20)):
        near(f"impure {y}", impure(pts, y, True, False), want)
    near("line of three", hyperbola3([(100, 30), (150, 20), (200, 10)], 175), 15)
    near("regression", regression_curve([0.0, 50.0, 100.0], [10.0, 20.0, 30.0], [0, 50, 100], 75), 25)
    near(
        "plane",
        plane_value(3, 190, 170, (100, 100, 10), (300, 120, 20), (200, 300, 30)),
        19.315789473684212,
        1e-12,
    )
    # a hyperbola through three of its points, and two rows at one position
    hyp = lambda t: 7 + 300 / (t + 20)  # noqa: E731
    near("hyperbola", hyperbola3([(10, hyp(10)), (60, hyp(60)), (140, hyp(140))], 95), hyp(95))
    near("same position", hyperbola3([(10, 3.0), (10, 4.0), (40, 5.0)], 20), BIG)

    # the weights: absolute residuals 1, 2, 3, 4 give the scale 2.1 x 2.5
    w = andrews_weights(np.array([1.0, -2.0, 3.0, 4.0, 0.0, 20.0]))
    u = np.array([1.0, -2.0, 3.0, 4.0]) / 5.25  # 2.1 x the median 2.5 of 0, 1, 2, 3, 4, 20
    near("weights", float(np.abs(w[:4] - np.sin(u) / u).max()), 0.0)
    near("weight of 0", float(w[4]), 1.0)
    near("weight past pi", float(w[5]), 0.0)
    near("scale", float(2.1 * np.median([1.0, 2.0, 3.0, 4.0])), 5.25)

    # robust: sigmoid data with a trace of noise (exact data leaves
    # residuals of rounding only, which no weighting can rank), the
    # oracle's fit against curve_fit's least squares
    rng = np.random.default_rng(1)
    missed = 0
    for trial in range(20):
        a, b, c, d = rng.uniform(2, 10), rng.uniform(50, 300), rng.uniform(0.005, 0.05), rng.uniform(0.8, 1.4)
        n = int(rng.integers(7, 13))
        xs = np.sort(rng.uniform(0.1, 0.9, size=n))
        X = (xs - xs[0] + 0.01) * 100
        ys = sigmoid((a, b, c, d), X) + 1e-5 * b * (-1) ** np.arange(n) * (1 + 0.3 * np.sin(np.arange(n)))
        qs = list(rng.uniform(xs[0], xs[-1], size=4))
        stats = FitStats()
        mine = robust_fit(xs, ys, qs, stats)
        if mine is None or not stats.converged:
            # plain Gauss-Newton steps may run away from a poor start; the
            # program's fit fails there too
            missed += 1
            continue
        popt, _ = curve_fit(lambda t, *pp: sigmoid(pp, t), X, ys, p0=(a * 1.1, b * 0.9, c * 1.2, d * 0.9), maxfev=20000)
        for q, got in zip(qs, mine):
            want = float(sigmoid(popt, (q - xs[0] + 0.01) * 100))
            near(f"robust trial {trial} at {q:.3f}", got, want, 1e-4)
    if missed > 3:
        bad.append(f"robust: {missed} of 20 fits did not converge")
    if bad:
        print("\n".join(bad))
        return 1
    print("self-check: all agree")
    return 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-check":
        return self_check()
    if len(argv) != 2:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    try:
        with open(argv[1], encoding="ascii") as f:
            cases = parse(f)
        out = []
        for case in cases:
            out.extend(answer_case(case))
    except CaseError as e:
        print(f"std_oracle: {e}", file=sys.stderr)
        return 2
    sys.stdout.write("\n".join(out) + ("\n" if out else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
