#!/usr/bin/python3
"""make_std_cases.py - writes std_cases.txt, the case table that the
standard-curve comparison test runs through both the program and
tests/calibration/std_oracle.py (whose header describes the format).

    make_std_cases.py [OUT]      (default: std_cases.txt beside this script)

The table holds hand-written cases (values worked out by hand, and the
corners: one marker, one row, two rows at one position, positions running
against the values, blots, lanes of unknown tiers) and seeded random ones
over every method and extrapolation: single-lane lists and blot lists
queried before, on, between and beyond their rows; gels of two or three
standards lanes with sample lanes; planes and 4 x 4 inverses.

A random case enters the table only when the oracle answers it and the
answer does not hang on a last bit: the rows of sample lanes, which the
program and the oracle compute by different arithmetic, are moved by a
billionth and every answer must stay put, and every robust fit must
converge well away from its stop threshold with a well-conditioned system.
The output depends on the seed alone.
"""

import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import std_oracle as oracle  # noqa: E402

SEED = 20240517
CURVE_METHODS = [0, 1, 2, 3, 4, 8, 12, 13, 14]
NO_CURVE = [5, 6, 9, 10, 11, 99]


def num(v):
    """A number as the table writes it: integers plainly, others by repr."""
    v = float(v)
    return str(int(v)) if v.is_integer() and abs(v) < 1e15 else repr(v)


class Builder:
    """Collects the lines of one case."""

    def __init__(self, name, method=0, extrap=1):
        self.name = name
        self.lines = [f"case {name}", f"method {method}", f"extrap {extrap}"]

    def add(self, *fields):
        self.lines.append(" ".join(f if isinstance(f, str) else num(f) for f in fields))
        return self

    def text(self):
        return "\n".join(self.lines + ["end"]) + "\n"


# ------------------------------------------------------------ hand-written


def single_lane(name, method, extrap, rows, queries, lane=1, x=150, repeat=None, tol=None):
    """A list of one lane: rows (y, value); queries are rows y."""
    b = Builder(name, method, extrap)
    if repeat:
        b.add("repeat", *repeat)
    if tol:
        b.add("tol", tol)
    for y, v in rows:
        b.add("marker", x, y, v, lane, 9)
    for y in queries:
        b.add("query", x, y)
    return b.text()


def hand_cases():
    out = []
    lin = [(100, 1000), (200, 500)]
    # straight line between rows, extended by the end rows or not at all
    out.append(single_lane("linear_end", 3, 1, lin, [150, 250, 100, 200, 50]))
    out.append(single_lane("linear_none", 3, 0, lin, [150, 250, 50, 100]))
    out.append(single_lane("linear_code_7_as_end", 3, 7, lin, [250, 50]))
    out.append(single_lane("log", 1, 1, [(100, 1000), (200, 100)], [150, 100, 250, 50]))
    out.append(single_lane("log_zero_is_linear", 1, 1, [(100, 1000), (200, 0)], [150, 250]))
    out.append(single_lane("exponential", 8, 1, [(0, 1), (1, 2)], [0.5, 0, 1, 1.5, -0.5]))
    # exp of 800 is not a double: only the rows themselves keep a value
    out.append(single_lane("exponential_overflow", 8, 1, [(100, 800), (200, 900)], [100, 150, 200]))
    # ln of a chord gone below 0 far beyond the rows
    out.append(single_lane("exponential_below_zero", 8, 1, [(100, 3), (200, 1)], [150, 400, 900]))
    out.append(single_lane("reciprocal_two_rows", 0, 1, lin, [150, 250]))
    # 151.2 on the grid from -400 in steps of 3 is 152; a row snaps to its
    # whole part
    out.append(single_lane("repeat_grid", 3, 1, [(0, 100), (100, 200)], [51.2, 0, 10.7, 140], repeat=(3, 1)))
    out.append(single_lane("repeat_grid_beyond", 3, 1, [(0, 100.5), (100, 200.25)], [-37.3, 171.9], repeat=(7, 1)))
    out.append(single_lane("repeat_off", 3, 1, [(0, 100), (100, 200)], [51.2], repeat=(3, 0)))
    out.append(single_lane("repeat_log", 1, 2, [(0, 1000), (60, 400), (100, 200)], [51.2, 130], repeat=(5, 1)))
    imp = [(100, 10), (200, 20)]
    out.append(single_lane("impure_none", 12, 1, imp, [110, 140, 150, 160, 190, 200, 100, 40, 250]))
    out.append(single_lane("impure_midpoint", 13, 1, imp, [110, 124, 125, 140, 150, 175, 176, 190, 40, 250]))
    out.append(single_lane("impure_extended", 14, 1, imp, [100, 90, 75, 60, 50, 40, 25, 20, 0, 150, 250]))
    out.append(single_lane("impure_three", 13, 1, [(100, 30), (160, 20), (300, 5)], [130, 131, 200, 230, 260, 301]))
    # three rows on a line: the line itself (not a curve through two)
    out.append(single_lane("reciprocal_line", 0, 1, [(100, 30), (150, 20), (200, 10)], [175, 125, 150, 220, 90]))
    out.append(
        single_lane("reciprocal_nearly_line", 0, 1, [(100, 30), (150, 20), (200.000005, 10)], [175, 125], tol=1e-7)
    )
    hyp = lambda t: 7 + 3000 / (t + 20)  # noqa: E731
    rows = [(t, hyp(t)) for t in (40, 90, 160, 260, 400)]
    out.append(single_lane("reciprocal_curve", 0, 1, rows, [60, 90, 120, 200, 300, 399, 30, 500]))
    out.append(single_lane("reciprocal_curve_none", 0, 0, rows, [60, 30, 500]))
    out.append(single_lane("reciprocal_curve_line", 0, 2, rows, [30, 500, 200]))
    # two rows at one position: a jump, whose middle the position itself gets
    two = [(100, 50), (150, 40), (150, 30), (200, 20)]
    for m in (3, 1, 8, 0, 4):
        out.append(single_lane(f"two_rows_one_place_{m}", m, 1, two, [150, 125, 175, 100, 200, 90, 210]))
    out.append(single_lane("two_rows_one_place_end", 3, 1, [(200, 20), (200, 30), (150, 40)], [220, 200, 175, 100]))
    out.append(single_lane("two_rows_one_place_line", 3, 2, [(200, 20), (200, 30), (150, 40)], [220, 100]))
    # a value of the rows not positive: Log goes straight on that segment
    out.append(single_lane("log_negative_row", 1, 1, [(300, -5), (200, 10), (100, 100)], [250, 150, 350, 50]))
    out.append(single_lane("regression_quarter", 4, 1, [(0, 10), (50, 20), (100, 30)], [75, 0, 150]))
    out.append(single_lane("regression_against", 4, 1, [(120, 90), (300, 40), (450, 22), (610, 11)], [200, 700]))
    # methods without a curve of their own
    for m in NO_CURVE:
        out.append(single_lane(f"no_curve_{m}", m, 1, lin, [150]))
    # fewer than two markers: 0.0 whatever the method
    for m in CURVE_METHODS + [10]:
        out.append(single_lane(f"one_marker_{m}", m, 1, [(100, 20)], [100, 150]))
    # one row, in two lanes
    for m in CURVE_METHODS:
        b = Builder(f"one_row_{m}", m, 1)
        b.add("marker", 100, 150, 40, 1, 9).add("marker", 300, 160, 40, 2, 9)
        for y in (100, 150, 155, 160, 170):
            b.add("query", 200, y)
        out.append(b.text())
    # blots: lane 0, column 0, the row is the measured value
    blot = [(0.1, 1), (0.25, 2), (0.5, 5), (0.8, 10)]
    for m in (3, 1, 0, 4, 13):
        b = Builder(f"blot_{m}", m, 1)
        for y, v in blot:
            b.add("marker", 0, y, v, 0, 9)
        for c in (0.0004, 0.0005, 0.05, 0.1, 0.3, 0.5, 0.65, 0.8, 1.2):
            b.add("cell", c)
        b.add("query", 0, 0.25)
        out.append(b.text())
    # measured values whose rounded span is empty: no regression
    b = Builder("blot_regression_no_span", 4, 1)
    for y, v in [(0.6, 1), (0.9, 2), (1.2, 3), (1.4, 4)]:
        b.add("marker", 0, y, v, 0, 9)
    for c in (0.7, 1.3, 2.2):
        b.add("cell", c)
    out.append(b.text())
    b = Builder("blot_one_row", 3, 1)
    b.add("marker", 0, 0.2, 5, 0, 9).add("marker", 0, 0.4, 5, 0, 9)
    b.add("cell", 0.3).add("cell", 0.0001)
    out.append(b.text())
    out.extend(hand_gels())
    out.extend(hand_planes())
    out.extend(hand_inverses())
    return out


def gel(name, method, extrap, std, samples, bands, repeat=None, image=None, slots=None):
    """std: {lane: (x, [(y, value)])}; samples: {lane: (x, ytop, ybot, tier)};
    bands: [(lane, x, y)] (prev -1.5)."""
    b = Builder(name, method, extrap)
    if repeat:
        b.add("repeat", *repeat)
    if image:
        b.add("image", *image)
    if slots:
        b.add("slots", slots)
    for n, (x, rows) in sorted(std.items()):
        ys = [y for y, _ in rows]
        b.add("lane", n, x, max(0, math.floor(min(ys)) - 30), math.ceil(max(ys)) + 30, 0)
        for y, v in rows:
            b.add("marker", x, y, v, n, 9)
    for n, lane in sorted(samples.items()):
        b.add("lane", n, *lane)
    for lane, x, y in bands:
        b.add("band", lane, x, y, -1.5)
    return b.text()


def hand_gels():
    out = []
    # a value at rows 200 and 260 of lanes at columns 100 and 300 lies at
    # row 230 in column 200 and at 290 in column 400
    std = {1: (100, [(200, 50), (300, 20)]), 3: (300, [(260, 50), (360, 20)])}
    samples = {2: (200, 100, 450, 0), 4: (400, 100, 450, 0)}
    bands = [(2, 200, 230), (4, 400, 290), (2, 200, 330), (2, 200, 280), (4, 400, 340), (1, 100, 200), (3, 300, 300)]
    for m in (3, 1, 0, 12, 13):
        out.append(gel(f"gel_between_{m}", m, 1, std, samples, bands))
    # two sample lanes whose standards run at different heights: one row,
    # two values
    std = {1: (100, [(100, 100), (200, 50), (300, 20)]), 4: (400, [(140, 100), (240, 50), (340, 20)])}
    samples = {2: (200, 50, 400, 0), 3: (300, 50, 400, 0)}
    bands = [(2, 200, 210), (3, 300, 210), (2, 201, 90), (3, 299, 360), (1, 100, 200), (4, 400, 240), (4, 401, 250)]
    for m in (0, 1, 2, 3, 4, 8, 12, 13, 14, 5):
        out.append(gel(f"gel_offset_{m}", m, 1, std, samples, bands))
    out.append(gel("gel_offset_none", 3, 0, std, samples, bands))
    out.append(gel("gel_offset_line", 3, 2, std, samples, bands))
    out.append(gel("gel_offset_repeat", 3, 1, std, samples, bands, repeat=(4, 1)))
    # one marker: no lane changes; one row: every band 0.0
    out.append(gel("gel_one_marker", 3, 1, {1: (100, [(150, 30)])}, {2: (200, 50, 300, 0)}, [(2, 200, 150), (1, 100, 150)]))
    std1 = {1: (100, [(150, 30)]), 3: (300, [(170, 30)])}
    for m in (3, 2, 4, 10):
        out.append(gel(f"gel_one_row_{m}", m, 1, std1, {2: (200, 50, 300, 0)}, [(2, 200, 160), (1, 100, 150)], image=(100, -3)))
    # lanes of a tier without a list keep their values
    bands = [(2, 200, 210), (3, 300, 210), (1, 100, 200)]
    out.append(gel("gel_unknown_tier", 3, 1, std, {2: (200, 50, 400, 0), 3: (300, 50, 400, 2)}, bands))
    out.append(gel("gel_null_slot", 3, 1, std, {2: (200, 50, 400, 0), 3: (300, 50, 400, 1)}, bands, slots=2))
    # molecular weights and isoelectric points by the per-lane line
    mw = [(120, 200000), (180, 116000), (230, 97000), (300, 66000), (390, 45000), (480, 31000), (560, 21500)]
    std = {1: (100, mw), 3: (300, [(y + 12, v) for y, v in mw])}
    samples = {2: (200, 80, 620, 0), 4: (420, 60, 640, 0)}
    bands = [(2, 200, 150), (2, 200, 333), (2, 201, 500), (4, 420, 100), (4, 420, 600), (1, 100, 180), (1, 100, 260)]
    bands += [(3, 300, 192), (3, 300, 242), (3, 300, 400)]
    out.append(gel("gel_mole_weight", 10, 1, std, samples, bands, image=(85, -3)))
    out.append(gel("gel_isoelectric", 11, 1, std, samples, bands, image=(85, -3)))
    out.append(gel("gel_mole_weight_no_resolution", 10, 1, std, samples, bands, image=(0, 0)))
    zero = [(120, 0), (180, 116000), (230, 97000), (300, 66000)]
    out.append(gel("gel_mole_weight_zero_value", 10, 1, {1: (100, zero), 3: (300, zero)}, samples, bands[:3], image=(1, 0)))
    many = [(100 + 20 * i, 250000 - 10000 * i) for i in range(21)]
    out.append(gel("gel_mole_weight_21_rows", 10, 1, {1: (100, many), 3: (300, many)}, samples, bands[:3], image=(1, 0)))
    out.append(gel("gel_mole_weight_20_rows", 10, 1, {1: (100, many[:20]), 3: (300, many[:20])}, samples, bands[:3], image=(1, 0)))
    # robust over a sigmoid; a band well above the top standard falls back
    # to the reciprocal curve
    sig = [(y, 5 + 300 / (1 + 0.02 * ((y - 100) + 1) ** 1.1)) for y in (100, 150, 190, 240, 300, 370, 450, 540)]
    std = {1: (100, sig), 3: (300, [(y + 8, v) for y, v in sig])}
    samples = {2: (200, 20, 600, 0)}
    bands = [(2, 200, 30), (2, 200, 120), (2, 200, 333), (2, 200, 560), (1, 100, 240), (1, 100, 200)]
    out.append(gel("gel_robust", 2, 1, std, samples, bands))
    return out


def hand_planes():
    b = Builder("planes", 3, 1)
    tri = ((100, 100, 10), (300, 120, 20), (200, 300, 30))
    b.add("plane", 3, 190, 170, *tri[0], *tri[1], *tri[2])
    b.add("plane", 5, 10, 500, *tri[0], *tri[1], *tri[2])  # far outside: extended
    b.add("plane", 3, 300, 120, *tri[0], *tri[1], *tri[2])  # on a marker
    b.add("plane", 3, 50, 50, 0, 0, 7, 100, 100, 7, 200, 200, 7)  # one value
    b.add("plane", 3, 50, 60, 0, 0, 1, 100, 100, 2, 200, 200, 3)  # on a line
    b.add("plane", 3, 150, 70, 0, 0, 1, 100, 1, 2, 200, 3, 3)  # within 2 degrees
    b.add("plane", 3, 150, 180, 100, 100, 10, 100, 300, 20, 300, 200, 30)  # upright first side
    b.add("plane", 3, 200, 50, 100, 100, 10, 300, 120, 20, 200, 300, 30)  # point above the third
    b.add("plane", 3, 150, 100, 0, 0, 5, 100, 0, 9, 50, 100, 20)  # parallel to the first side
    b.add("plane", 3, 100, 0, 0, 0, 5, 100, 0, 9, 50, 100, 20)  # on the first side's line
    b.add("plane", 6, 190, 170, *tri[0], *tri[1], *tri[2])
    b.add("plane", 9, 190, 170, 100, 100, 1, 300, 120, 2, 200, 300, 3)
    return [b.text()]


def hand_inverses():
    b = Builder("inverses", 3, 1)
    b.add("invert4", *np.eye(4).ravel())
    b.add("invert4", 4, 7, 2, 3, 0, 5, 0, 1, 1, 1, 8, 2, 3, 0, 1, 9)
    b.add("invert4", 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0)  # needs row exchanges
    b.add("invert4", 1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3)  # two rows alike
    b.add("invert4", 1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3)  # a row of zeros
    b.add("invert4", 2, 0, 0, 0, 0, 1e-10, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4)  # small but far from nothing
    return [b.text()]


# ------------------------------------------------------------------ random


def answers(text, perturb=0.0, fits=None):
    """The oracle's answers to one case's text; the rows of sample lanes
    multiplied by 1 + perturb and the robust positions likewise; each
    robust fit's statistics appended to fits."""
    cases = oracle.parse(text.splitlines())
    case = cases[0]
    std_lanes = {m["lane"] for m in case.markers}
    orig_positions, orig_fit = oracle.lane_positions, oracle.robust_fit

    def positions(c, v):
        out = orig_positions(c, v)
        return {n: (r if r is None or n in std_lanes else [p * (1 + perturb) for p in r]) for n, r in out.items()}

    def fit(xs, ys, queries, stats=None):
        st = oracle.FitStats()
        res = orig_fit([x * (1 + perturb) for x in xs], ys, queries, st)
        if fits is not None:
            fits.append(st)
        return res

    oracle.lane_positions, oracle.robust_fit = positions, fit
    try:
        return [line.split()[2:] for line in oracle.answer_case(case)]
    finally:
        oracle.lane_positions, oracle.robust_fit = orig_positions, orig_fit


def steady(text, scale):
    """True when the case's answers do not hang on a last bit."""
    case = oracle.parse(text.splitlines())[0]
    fits = []
    try:
        base = answers(text, 0.0, fits)
    except oracle.CaseError:
        return False
    for st in fits:
        if st.reason == "nonfinite" and st.rounds == 1:
            continue  # positions before the first point's: no logarithm
        if st.reason not in ("ok", "few"):
            return False  # a run-away fit: where it fails is chance
        if st.reason == "ok" and (not st.converged or st.max_cond > 1e12 or st.min_margin < 1e-2):
            return False
    for eps in (1e-9, -1e-9):
        moved = answers(text, eps)
        for a, b in zip(base, moved):
            for x, y in zip(a, b):
                if (x == "BIG") != (y == "BIG"):
                    return False
                if x != "BIG" and abs(float(x) - float(y)) > 1e-6 * max(abs(float(x)), scale):
                    return False
    if case.method in (2, 4):
        for a in base:
            # a fit's sign decides whether it is taken (exact zeros come
            # from rules, not fits)
            if a[0] not in ("BIG", "0.0") and abs(float(a[0])) < 1e-6 * scale:
                return False
    return True


def values_for(method, n, rng):
    """n distinct standard values suited to the method, smallest first."""
    if method == 8:
        v = np.sort(rng.uniform(0.3, 9.0, n))
    elif method == 10:
        v = np.sort(np.exp(rng.uniform(math.log(8000), math.log(250000), n)))
    elif method in (12, 13, 14, 0, 3) and rng.random() < 0.5:
        v = np.sort(rng.choice(np.arange(1, 400), n, replace=False)).astype(float)
    else:
        v = np.sort(np.exp(rng.uniform(math.log(2), math.log(300), n)))
    if len(set(np.round(v, 4))) < n or np.min(np.diff(v)) < 0.01:
        return values_for(method, n, rng)
    return [float(round(x, 6)) for x in v]


def positions_for(n, rng, lo=40.0, hi=900.0, gap=6.0, whole=False):
    while True:
        p = np.sort(rng.uniform(lo, hi, n))
        if whole:
            p = np.round(p)
        if n < 2 or np.min(np.diff(p)) >= gap:
            return [float(round(x, 3)) for x in p]


def sigmoid_rows(n, rng, against=True):
    """Rows whose values follow a robust-model sigmoid of the position,
    with a little noise."""
    a, b, c, d = rng.uniform(2, 20), rng.uniform(80, 400), rng.uniform(0.005, 0.05), rng.uniform(0.8, 1.3)
    p = positions_for(n, rng, 60, 800, 15)
    v = [a + b / (1 + c * ((y - p[0]) / 8 + 1) ** d) for y in p]
    v = [x * (1 + rng.normal(0, 0.004)) for x in v]
    if not against:
        v = v[::-1]
    order = sorted(range(n), key=lambda i: v[i])
    return [p[i] for i in order], [float(round(v[i], 6)) for i in order]


def random_single_lane(k, rng):
    method = CURVE_METHODS[k % len(CURVE_METHODS)] if k % 13 else int(rng.choice(NO_CURVE))
    extrap = int(rng.choice([0, 1, 2, 1, 3]))
    n = int(rng.integers(2, 11)) if method != 2 else int(rng.integers(5, 11))
    if method == 2:
        p, v = sigmoid_rows(n, rng, against=rng.random() < 0.85)
    else:
        v = values_for(method, n, rng)
        p = positions_for(n, rng, whole=rng.random() < 0.5)
        if rng.random() < 0.7:  # positions running against the values
            p = p[::-1]
    lane = int(rng.integers(1, 9))
    x = float(rng.integers(30, 600))
    b = Builder(f"lane_{k}_m{method}", method, extrap)
    if method in (0, 1, 3, 8) and rng.random() < 0.3:
        b.add("repeat", int(rng.integers(1, 8)), 1)
    for y, val in zip(p, v):
        b.add("marker", x + round(float(rng.uniform(-2, 2)), 2), y, val, lane, 9)
    lo, hi = min(p), max(p)
    qs = [lo - float(rng.uniform(1, 80)), hi + float(rng.uniform(1, 80))]
    qs += [float(rng.choice(p)) for _ in range(2)]
    qs += [round(float(rng.uniform(lo, hi)), 2) for _ in range(5)]
    for y in qs:
        b.add("query", float(rng.integers(0, 700)), y)
    return b.text()


def random_blot(k, rng):
    method = [3, 1, 0, 4, 13, 2, 8, 12][k % 8]
    n = int(rng.integers(2, 8)) if method != 2 else int(rng.integers(5, 9))
    extrap = int(rng.choice([0, 1, 2]))
    y = positions_for(n, rng, 0.02, 2.5, 0.05)
    conc = values_for(1, n, rng) if method != 8 else values_for(8, n, rng)
    b = Builder(f"blot_{k}_m{method}", method, extrap)
    for m, c in zip(y, conc):
        b.add("marker", 0, m, c, 0, 9)
    cells = [0.0001, float(rng.uniform(0.0005, y[0])), float(rng.choice(y)), y[-1] + float(rng.uniform(0.01, 1))]
    cells += [float(rng.uniform(y[0], y[-1])) for _ in range(3)]
    for c in cells:
        b.add("cell", round(c, 5))
    return b.text()


def random_gel(k, rng):
    methods = CURVE_METHODS + [10, 11, 5]
    method = methods[k % len(methods)]
    extrap = int(rng.choice([0, 1, 2, 1]))
    n = int(rng.integers(2, 10)) if method != 2 else int(rng.integers(6, 11))
    if method == 2:
        base, v = sigmoid_rows(n, rng)
    else:
        v = values_for(method, n, rng)
        base = positions_for(n, rng, 80, 700, 14)
        if method in (10, 11) or rng.random() < 0.75:
            base = base[::-1]  # the largest value at the top
    nstd = int(rng.integers(2, 4))
    nsample = int(rng.integers(1, 4))
    # the lanes left to right, numbered in that order
    kinds = ["s"] * nstd + ["u"] * nsample
    rng.shuffle(kinds)
    if kinds.count("s") < 2:
        return None
    xs = [60 + 70 * i + int(rng.integers(-5, 6)) for i in range(len(kinds))]
    b = Builder(f"gel_{k}_m{method}", method, extrap)
    if method in (0, 1, 3, 8) and rng.random() < 0.25:
        b.add("repeat", int(rng.integers(1, 6)), 1)
    if method in (10, 11):
        b.add("image", int(rng.integers(20, 200)), int(rng.integers(-4, -1)))
    bands = []
    std_rows = {}
    for i, (kind, x) in enumerate(zip(kinds, xs)):
        lane = i + 1
        if kind == "s":
            shift, stretch = float(rng.uniform(-25, 25)), float(rng.uniform(0.92, 1.08))
            frac = rng.random() < 0.4
            rows = []
            for p, val in zip(base, v):
                y = 100 + (p - 100) * stretch + shift + float(rng.uniform(-2, 2))
                y = round(y, 2) if frac else float(round(y))
                mx = x + (round(float(rng.uniform(-2, 2)), 2) if frac else 0)
                rows.append((mx, y, val))
            ys = [r[1] for r in rows]
            if len(set(ys)) < len(ys):
                return None
            std_rows[lane] = rows
            b.add("lane", lane, x, max(0, math.floor(min(ys)) - 30), math.ceil(max(ys)) + 30, 0)
            for mx, y, val in rows:
                b.add("marker", mx, y, val, lane, 9)
                bands.append((lane, math.floor(mx + 0.5), math.floor(y + 0.5)))
            for y in rng.integers(max(0, math.floor(min(ys)) - 30), math.ceil(max(ys)) + 30, 2):
                bands.append((lane, x, int(y)))
        else:
            top = int(rng.integers(20, 90))
            bot = int(rng.integers(760, 900))
            b.add("lane", lane, x, top, bot, 0)
            for y in rng.choice(np.arange(top, bot + 1), int(rng.integers(4, 9)), replace=False):
                bands.append((lane, x + int(rng.integers(-3, 4)), int(y)))
    seen = set()
    for lane, bx, by in bands:
        if (bx, by) in seen:
            continue
        seen.add((bx, by))
        b.add("band", lane, bx, by, -1.5)
    return b.text()


def random_plane(k, rng):
    b = Builder(f"plane_{k}", 3, 1)
    for _ in range(6):
        while True:
            pts = rng.integers(0, 600, size=(3, 2)).astype(float)
            e = [pts[1] - pts[0], pts[2] - pts[0], pts[2] - pts[1]]
            ang = []
            for u, w in ((e[0], e[1]), (-e[0], e[2]), (e[1], e[2])):
                cosv = float(u @ w / (np.linalg.norm(u) * np.linalg.norm(w) + 1e-300))
                ang.append(math.degrees(math.acos(max(-1, min(1, cosv)))))
            if min(ang) > 8 and len({pts[0][0], pts[1][0], pts[2][0]}) == 3:
                break
        kind = int(rng.choice([3, 5, 6, 9]))
        if kind == 9:
            vals = rng.uniform(0.5, 6, 3)
            w = rng.dirichlet([2, 2, 2])
            px, py = w @ pts  # inside: the exponential plane stays positive
        else:
            vals = rng.uniform(1, 300, 3)
            px, py = rng.uniform(-100, 700, 2)
        p = [round(float(px), 3), round(float(py), 3)]
        m = [(float(pts[i][0]), float(pts[i][1]), round(float(vals[i]), 4)) for i in range(3)]
        # clear of the angle thresholds of the nearly-parallel rules
        if near_threshold(p, m):
            continue
        b.add("plane", kind, *p, *m[0], *m[1], *m[2])
    return b.text()


def near_threshold(p, m):
    for turn in range(3):
        a, b_, c = m[turn % 3], m[(turn + 1) % 3], m[(turn + 2) % 3]
        s12 = oracle.slope(a, b_)
        sp = oracle.slope(p, c)
        if s12 is None or sp is None:
            return True
        d = abs(math.degrees(math.atan(s12) - math.atan(sp)))
        if 3 < d < 5:
            return True
    return False


def random_inverse(k, rng):
    b = Builder(f"inverse_{k}", 3, 1)
    for _ in range(5):
        while True:
            a = rng.uniform(-10, 10, (4, 4)) * (10.0 ** rng.integers(-3, 4))
            if np.linalg.cond(a) < 1e4:
                break
        b.add("invert4", *[round(float(t), 6) for t in a.ravel()])
    return b.text()


def random_cases(rng):
    out = []

    def keep(text, scale_of):
        if text is not None and steady(text, scale_of):
            out.append(text)
            return True
        return False

    def scale(text):
        c = oracle.parse(text.splitlines())[0]
        return c.scale()

    made = 0
    k = 0
    while made < 90:
        t = random_single_lane(k, rng)
        made += keep(t, scale(t))
        k += 1
    made = 0
    while made < 40:
        t = random_blot(k, rng)
        made += keep(t, scale(t))
        k += 1
    made = 0
    while made < 120:
        t = random_gel(k, rng)
        made += t is not None and keep(t, scale(t))
        k += 1
    for i in range(6):
        out.append(random_plane(i, rng))
    for i in range(4):
        out.append(random_inverse(i, rng))
    return out


def main(argv):
    path = argv[1] if len(argv) > 1 else os.path.join(HERE, "std_cases.txt")
    rng = np.random.default_rng(SEED)
    cases = hand_cases() + random_cases(rng)
    # every case must be one the oracle answers
    for text in cases:
        oracle.answer_case(oracle.parse(text.splitlines())[0])
    head = (
        "# Standard-curve cases, written by make_std_cases.py (do not edit by hand;\n"
        "# change the script and run it again). The format is described at the\n"
        "# top of tests/calibration/std_oracle.py.\n"
    )
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="ascii") as f:
        f.write(head + "\n".join(cases))
    os.replace(tmp, path)
    print(f"{len(cases)} cases written to {path}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
