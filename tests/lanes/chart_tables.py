#!/usr/bin/python3
"""Cases and expected tables of the lane charts, computed with numpy.

    /usr/bin/python3 chart_tables.py

Writes to standard output the lanes of each case (profiles, baselines,
selection, names) and the table numpy makes of them, for the tests of
lanes/ln_table and of the lane panels to build the same lanes, run the
C++ and compare. It shares no code with the C++: the tables are made with
whole-array operations from the charts' own description.

Profile window: the selected lanes with a profile, in order, while
(lanes + 1) x longest <= 16383; every selected lane after the first that
would pass that is deselected. Each lane's curve is its profile padded
with its last value to the longest length, less its baseline (padded
alike) when subtracting; stacked curves are raised by the ranges
(max - min + 8) of the curves before them; inverted values are
max_value - value; with the log or invert option 0 becomes 1.

Background panel: rows (i, profile[i], baseline[i]); no baseline is 0.

Output, one record a line, integers separated by one space:

    case NAME MAXV SUBTRACT STACK LOG INVERT
    lane NAME SELECTED N v0 .. vN-1       a lane of the set, in list order
    base N b0 .. bN-1                     its baseline values (N 0: none)
    expect LANES DROPPED SKIPPED ROWS COLS
    shown i0 i1 ..                        list indexes (from 0) of the lanes shown
    selected s0 s1 ..                     every lane's selection afterwards
    table v0 v1 ..                        ROWS x COLS values, row by row
    end
    bkgd NAME                             the background table of the lane after it
    lane ... / base ...
    table v0 v1 ..                        N x 3 values
    axis N END                            N rounded up to a multiple of 10
    end
"""

import numpy as np

LIMIT = 16383
rng = np.random.default_rng(19)


def line(*fields):
    print(" ".join(str(int(f)) if not isinstance(f, str) else f for f in fields))


def profile(n, maxv, base=0):
    """A profile of n values: a slow background with a few Gaussian bands."""
    x = np.arange(n)
    v = base + 0.2 * maxv * (1 - x / max(n, 1))
    for _ in range(rng.integers(1, 5)):
        c, s, h = rng.uniform(0, n), rng.uniform(2, 12), rng.uniform(0.1, 0.6) * maxv
        v = v + h * np.exp(-0.5 * ((x - c) / s) ** 2)
    return np.clip(np.rint(v), 0, maxv).astype(np.int64)


def baseline(p):
    """A baseline at or below the profile: a straight line under its minimum."""
    n = len(p)
    if n == 0:
        return np.zeros(0, dtype=np.int64)
    lo = int(p.min())
    return np.minimum(np.linspace(lo, lo // 2, n).round().astype(np.int64), p)


class Lane:
    def __init__(self, name, values, base, selected=1):
        self.name, self.values, self.base, self.selected = name, values, base, selected


def padded(a, n):
    return np.pad(a, (0, n - len(a)), mode="edge") if len(a) < n else a[:n]


def profile_case(name, lanes, maxv, subtract=0, stack=0, log=0, invert=0):
    line("case", name, maxv, subtract, stack, log, invert)
    for ln in lanes:
        line("lane", ln.name, ln.selected, len(ln.values), *ln.values)
        line("base", len(ln.base), *ln.base)
    # choose the lanes
    shown, dropped, skipped, longest, full = [], 0, 0, 0, False
    selected = [ln.selected for ln in lanes]
    for i, ln in enumerate(lanes):
        if not ln.selected:
            continue
        if not full and len(ln.values) == 0:
            skipped += 1
            continue
        n = max(longest, len(ln.values))
        if not full and (len(shown) + 2) * n > LIMIT:
            full = True
        if full:
            selected[i] = 0
            dropped += 1
            continue
        shown.append(i)
        longest = n
    cols = len(shown) + 1 if shown else 0
    if not shown:
        line("expect", 0, dropped, skipped, 0, 0)
        line("shown")
        line("selected", *selected)
        line("table")
        line("end")
        return
    curves = []
    for i in shown:
        ln = lanes[i]
        c = padded(ln.values, longest).astype(np.int64)
        if subtract and len(ln.base):
            c = c - padded(ln.base, longest)
        curves.append(c)
    curves = np.array(curves)
    if stack and len(shown) > 1:
        ranges = curves.max(axis=1) - curves.min(axis=1) + 8
        curves = curves + np.concatenate(([0], np.cumsum(ranges)[:-1]))[:, None]
    if invert:
        curves = maxv - curves
    if log or invert:
        curves = np.where(curves == 0, 1, curves)
    table = np.column_stack((np.arange(longest), curves.T))
    line("expect", len(shown), dropped, skipped, longest, cols)
    line("shown", *shown)
    line("selected", *selected)
    line("table", *table.ravel())
    line("end")


def bkgd_case(name, ln):
    line("bkgd", name)
    line("lane", ln.name, ln.selected, len(ln.values), *ln.values)
    line("base", len(ln.base), *ln.base)
    n = len(ln.values)
    base = ln.base if len(ln.base) else np.zeros(n, dtype=np.int64)
    table = np.column_stack((np.arange(n), ln.values, base)) if n else np.zeros((0, 3))
    line("table", *table.ravel())
    line("axis", n, int(np.ceil(n / 10) * 10))
    line("end")


def lanes_of(lengths, maxv, selected=None, with_base=True):
    out = []
    for k, n in enumerate(lengths):
        p = profile(n, maxv, base=rng.integers(0, maxv // 8))
        b = baseline(p) if with_base else np.zeros(0, dtype=np.int64)
        s = 1 if selected is None else selected[k]
        out.append(Lane(str(k + 1), p, b, s))
    return out


# 8-bit lanes of different lengths, one not selected: every option alone
# and stacking with subtraction
eight = lanes_of([120, 95, 140, 60, 133], 255, selected=[1, 1, 0, 1, 1])
profile_case("plain", eight, 255)
profile_case("subtract", eight, 255, subtract=1)
profile_case("stack", eight, 255, stack=1)
profile_case("stack_subtract", eight, 255, subtract=1, stack=1)
profile_case("log", eight, 255, log=1)
profile_case("invert", eight, 255, invert=1)
profile_case("invert_stack", eight, 255, invert=1, stack=1)
# one lane shown: stacking is ignored
profile_case("one_lane_stack", lanes_of([80], 255), 255, stack=1)

# 16-bit: the brightest value inverts to 0, plotted as 1
sixteen = lanes_of([200, 180], 65535)
sixteen[0].values[10] = 65535
sixteen[1].values[:5] = 0
profile_case("invert16", sixteen, 65535, invert=1)
profile_case("subtract_log16", sixteen, 65535, subtract=1, log=1)

# ten selected lanes of 2000 positions: seven fit (8 x 2000 = 16000), the
# other three are deselected
profile_case("ten_2000", lanes_of([2000] * 10, 255), 255)
# a lane whose profile is longer than the rest fills the table early
profile_case("long_lane_first", lanes_of([1000, 9000, 50, 50], 255), 255)

# a selected lane without a profile is skipped and stays selected; a lane
# without baseline values has nothing subtracted
gaps = lanes_of([70, 0, 90], 255) + lanes_of([65], 255, with_base=False)
profile_case("no_profile", gaps, 255, subtract=1, stack=1)
# nothing to show
profile_case("none_selected", lanes_of([30, 40], 255, selected=[0, 0]), 255)

bkgd_case("eight", lanes_of([137], 255)[0])
bkgd_case("sixteen", lanes_of([250], 65535)[0])
bkgd_case("no_base", lanes_of([41], 255, with_base=False)[0])
bkgd_case("tens", lanes_of([30], 255)[0])
bkgd_case("empty", Lane("9", np.zeros(0, dtype=np.int64), np.zeros(0, dtype=np.int64)))
