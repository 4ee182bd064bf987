#!/usr/bin/python3
"""An independent reference of the 2-D spot pipeline, written from the
description of the detector, the spot windows and bounds, the
quantification and the cell background (with the mends the program makes
to them), sharing no code with the program:

    /usr/bin/python3 spots_reference.py NAME.json           the whole run
    /usr/bin/python3 spots_reference.py --table NAME.json   the cell table and
                                                            the truth spots'
                                                            backgrounds only

NAME.json is a truth file of data/make_gels2d.py; the image is read from the
.tvx beside it, the lookup and the pixel size from the truth. The run: find
over the settings' box (the filter as one numpy expression, runs joined
into blobs in a plain sweep), the cell table and every spot's background,
then every spot quantified: its window, 36 radial bounds (or the ellipse of
a faint spot), the outline drawn and filled as the 4-connected component of
the unmarked cells holding the seed (scipy.ndimage.label), the statistics
and the Gaussian volume. Lines, one record each (reals printed with 17
digits), after the settings of the run ("set box X0 Y0 X1 Y1" and "set find
MIN_SIZE MIN_INTENSITY FILTER_WIDTH MIN_WIDTH SPOT_THRESH"):

    fixture NAME
    image W H BITS
    pixel MMX MMY
    found N
    spot NUM X Y WIDTH HEIGHT AREA SIG
    table ROWS_PER_CELL COLS_PER_CELL V0 .. V63
    back NUM BACK
    quant NUM OK QT_STATUS LEFT_EXT RIGHT_EXT STATE WIDTH HEIGHT PIXELS FAINT
          BACKPIX WINDOW II II2 AREA
    bounds NUM X0 Y0 .. X35 Y35          (only for a spot measured)

With --table: the table line, then "back I BACK" for each truth spot I at
its rounded centre.
"""
import json
import math
import os
import sys

import numpy as np
from scipy import ndimage

FULL_WINDOW_TABLE = [0, 1, 7, 13, 21, 28, 34, 42, 49, 55, 63, 70, 76, 84, 91, 97, 111, 117, 124,
                     130, 137, 144, 150, 157, 164, 170, 177, 184, 190, 197, 204, 210, 217, 224,
                     230, 237, 244, 250]  # value k + 1 from each start on, 38 up to 256

KERNELS = [
    [10, -20, 10],
    [10, -5, -10, -5, 10],
    [5, 5, -5, -10, -5, 5, 5],
    [3, 4, 3, -5, -10, -5, 3, 4, 3],
    [3, 4, 3, -2, -4, -8, -4, -2, 3, 4, 3],
    [2, 3, 3, 2, -2, -4, -8, -4, -2, 2, 3, 3, 2],
    [1, 2, 4, 2, 1, -2, -4, -8, -4, -2, 1, 2, 4, 2, 1],
    [1, 2, 4, 2, 1, -1, -3, -3, -6, -3, -3, -1, 1, 2, 4, 2, 1],
    [1, 2, 2, 2, 2, 1, -1, -3, -3, -6, -3, -3, -1, 1, 2, 2, 2, 2, 1],
]

SINES = [int(math.floor(65536 * math.sin(5 * i * math.pi / 180) + 0.5)) for i in range(19)]


def real(v):
    return "%.17g" % v


# ---------------------------------------------------------------- inputs

def read_tvx(path):
    with open(path, "rb") as f:
        b = f.read()
    assert b[:2] == b"II"
    depth = int.from_bytes(b[2:4], "little")
    w = int.from_bytes(b[4:8], "little")
    h = int.from_bytes(b[8:12], "little")
    dt = "<u1" if depth == 1 else "<u2"
    return np.frombuffer(b, dtype=dt, count=w * h, offset=12).reshape(h, w).astype(np.int64), depth


class Lookup:
    """Digital value to optical density: the end points scale along the
    line through the origin, inside linear or in transmittance."""

    def __init__(self, lk):
        self.d = list(lk["dig_values"])
        self.v = list(lk["wedge_values"])
        self.kind = lk["interp_type"]
        self.memo = {}

    def __call__(self, x):
        r = self.memo.get(x)
        if r is None:
            r = self.memo[x] = self.compute(x)
        return r

    def compute(self, x):
        d, v, n = self.d, self.v, len(self.d)
        if n < 2:
            return float(x)
        up = v[1] >= v[0]
        end = -1
        if (x <= d[0]) if up else (x >= d[0]):
            end = 0
        elif (x >= d[-1]) if up else (x <= d[-1]):
            end = n - 1
        if end >= 0:
            return v[end] if d[end] == 0 else float(x) * v[end] / float(d[end])
        i = 1
        while i < n - 1 and ((d[i] < x) if up else (d[i] > x)):
            i += 1
        if d[i] == x:
            return v[i]
        lo, hi = (i - 1, i) if d[i - 1] < d[i] else (i, i - 1)
        t = (float(x) - d[lo]) / (float(d[hi]) - d[lo])
        if self.kind != 0:
            return v[lo] + t * (v[hi] - v[lo])
        tl, tu = 10.0 ** (-v[lo]), 10.0 ** (-v[hi])
        return -math.log10(tl + t * (tu - tl))


# ---------------------------------------------------------------- detection

def laplace(img, w):
    """The filter of every pixel that has all its partners in the image: 2P
    less the largest of the sums of the pairs w apart across, down and d
    apart along both diagonals. Rows and columns within w of the edges are
    left 0."""
    h, wd = img.shape
    d = int(math.floor(w * 0.7071067811865476 + 0.5))
    out = np.zeros_like(img)
    c = slice(w, h - w)
    j = slice(w, wd - w)
    P = img[c, j]
    H = img[c, 0:wd - 2 * w] + img[c, 2 * w:wd]
    V = img[0:h - 2 * w, j] + img[2 * w:h, j]
    D1 = img[w - d:h - w - d, w + d:wd - w + d] + img[w + d:h - w + d, w - d:wd - w - d]
    D2 = img[w - d:h - w - d, w - d:wd - w - d] + img[w + d:h - w + d, w + d:wd - w + d]
    out[c, j] = 2 * P - np.maximum(np.maximum(H, V), np.maximum(D1, D2))
    return out


class Run:
    __slots__ = ("start", "end", "line", "peak", "up")

    def __init__(self, start, end, line, peak):
        self.start, self.end, self.line, self.peak, self.up = start, end, line, peak, None


def runs_of(values, line, thresh, min_len):
    runs = []
    n = len(values)
    i = 0
    while i < n:
        if values[i] < thresh:
            i += 1
            continue
        s = i
        while i < n and values[i] >= thresh:
            i += 1
        if i - s >= min_len:
            runs.append(Run(s, i - 1, line, int(values[s:i].max())))
    return runs


class Detector:
    def __init__(self, img, depth, st, mm):
        self.img, self.depth, self.mm = img, depth, mm
        lo, hi = int(img.min()), int(img.max())
        rng = float(hi - lo)
        self.thresh = st["spot_thresh"]
        self.min_run = 2 if st["min_size"] < 7 else 3
        self.min_intensity = lo + int(math.floor(max(1.0, rng / 100) * st["min_intensity"] + 0.5))
        self.min_lap = (int(math.floor(max(1.0, rng * 0.00048828125) * st["min_width"] + 0.5))
                        if depth == 2 else st["min_width"])
        self.spots = []
        self.taken = set()

    def finish(self, run, x0):
        area = col = lsum = lines = 0
        lo, hi, peak = run.start, run.end, run.peak
        r = run
        while r is not None:
            n = r.end - r.start + 1
            area += n
            col += (r.start + r.end) * n // 2
            lsum += r.line * n
            lo, hi, peak = min(lo, r.start), max(hi, r.end), max(peak, r.peak)
            lines += 1
            r = r.up
        W, H = hi - lo + 1, lines
        if not (area >= 2 and peak >= self.min_lap and W > 1 and H > 1 and H // W < 4
                and W // H < 4):
            return
        x = x0 + int(math.floor(col / area + 0.5))
        y = int(math.floor(lsum / area + 0.5))
        value = int(self.img[y, x])
        if value < self.min_intensity or (x, y) in self.taken:
            return
        self.taken.add((x, y))
        self.spots.append(dict(num=len(self.spots) + 1, x=x, y=y, width=W, height=H,
                               area=area * self.mm[0] * self.mm[1], sig=value))

    def join(self, above, below, x0):
        j = 0
        for a in above:
            while j < len(below) and below[j].end < a.start:
                j += 1
            if j < len(below) and below[j].start <= a.end:
                b = below[j]
                if b.up is None:
                    b.up = a
                    while j + 1 < len(below) and below[j + 1].start <= a.end:
                        s = below.pop(j + 1)
                        b.end, b.peak = max(b.end, s.end), max(b.peak, s.peak)
                else:
                    y, x = b.up, a
                    while True:
                        y.start, y.end, y.peak = min(y.start, x.start), max(y.end, x.end), \
                            max(y.peak, x.peak)
                        yu, xu = y.up, x.up
                        if yu is xu:
                            break
                        if yu is None:
                            y.up = xu
                            break
                        if xu is None:
                            break
                        y, x = yu, xu
            else:
                self.finish(a, x0)

    def run(self, box, w):
        h, wd = self.img.shape
        x0, y0 = max(box[0], 0), max(box[1], 0)
        x1, y1 = min(box[2], wd - 1), min(box[3], h)
        F = laplace(self.img[:, x0:x1 + 1], w)  # columns relative to x0
        above = []
        for line in range(y0 + w, y1 - w - 1):
            below = runs_of(F[line], line, self.thresh, self.min_run)
            self.join(above, below, x0)
            above = below
        self.join(above, [], x0)
        return self.spots


# ---------------------------------------------------------------- the cell table

def cell_level(cells, depth):
    bins, factor = (8192, 8) if depth == 2 else (256, 1)
    hist = np.bincount((cells // factor).ravel(), minlength=bins) if cells.size else \
        np.zeros(bins, dtype=np.int64)
    pixels = int(cells.size)
    five = int(0.05 * pixels)
    low, running = 0, 0
    for i in range(bins):
        running += int(hist[i])
        if hist[i] > 0 and (i > bins // 4 or running > five):
            low = i
            break
    high = bins - 1
    above = np.nonzero(hist[low + 1:])[0]
    if len(above):
        high = low + 1 + int(above[-1])
    end = max(low + int(0.25 * (high - low)), low + 1)
    peak, at, plateau, plateau_end = 0, 0, 0, -1
    for i in range(low, min(end, bins)):
        c = int(hist[i])
        if c > peak + int(peak * 0.1):
            peak, at, plateau, plateau_end = c, i, 0, i
        elif peak > 0 and i == plateau_end + 1 and c >= peak - int(peak * 0.1):
            plateau_end += 1
            plateau += 1
    return factor * (at + plateau // 2)


def fix_outliers(v):
    m = sum(v) * 0.015625
    sq = sum(int((x - m) * (x - m)) for x in v)
    d = 2 * math.sqrt(sq // 63)
    out = [x < m - d or x > m + d for x in v]

    def mean(parts):
        vals = [v[r * 8 + c] for r, c, use in parts if use]
        return sum(vals) // len(vals)

    def ok(r, c):
        return not out[r * 8 + c]

    for c in range(8):
        for r in (0, 7):
            if not out[r * 8 + c]:
                continue
            inner = 1 if r == 0 else 6
            if c in (0, 7):
                oc = 1 if c == 0 else 6
                v[r * 8 + c] = mean([(r, oc, ok(r, oc)), (inner, c, ok(inner, c)),
                                     (inner, oc, True)])
            else:
                v[r * 8 + c] = mean([(r, c - 1, ok(r, c - 1)), (r, c + 1, ok(r, c + 1)),
                                     (inner, c - 1, True), (inner, c, True), (inner, c + 1, True)])
    for r in range(1, 7):
        for c in (0, 7):
            if not out[r * 8 + c]:
                continue
            inner = 1 if c == 0 else 6
            v[r * 8 + c] = mean([(r - 1, c, ok(r - 1, c)), (r + 1, c, ok(r + 1, c)),
                                 (r - 1, inner, True), (r, inner, True), (r + 1, inner, True)])


def cell_table(img, depth):
    h, w = img.shape
    rpc, cpc = int(math.ceil(h * 0.125)), int(math.ceil(w * 0.125))
    v = []
    for r in range(8):
        band = img[r * rpc:min(r * rpc + rpc, h)]
        for c in range(8):
            v.append(cell_level(band[:, c * cpc:min((c + 1) * cpc, w - 1)], depth))
    fix_outliers(v)
    return rpc, cpc, v


def background(table, x, y):
    H, W, v = table
    x, y = max(x, W // 2), max(y, H // 2)
    c, r = (x - W // 2) // W, (y - H // 2) // H
    fx, fy = x - c * W - W // 2, y - r * H - H // 2
    if c > 6:
        c, fx = 6, W
    if r > 6:
        r, fy = 6, H
    tl, tr, bl, br = v[r * 8 + c], v[r * 8 + c + 1], v[r * 8 + 8 + c], v[r * 8 + 9 + c]
    top, bottom = (W - fx) * tl + fx * tr, (W - fx) * bl + fx * br
    return (top * (H - fy) + bottom * fy + (W * H) // 2) // (W * H)


# ---------------------------------------------------------------- windows and bounds

def window_table(v):
    v = max(v, 0)
    if v > 256:
        return v // 7 + 2
    return sum(1 for s in FULL_WINDOW_TABLE if s <= v)


def window_size(W, H):
    if W <= 0:
        return -1
    t = window_table(max(6, H // 2 if H >= 0 else -((-H) // 2), W // 2))
    size = W + 2 * (W // 10) + 24 if W // 20 > t else W + 4 * t + 24
    return size | 1


def load_window(img, cx, cy, n):
    h, w = img.shape
    win = np.zeros((n, n), dtype=np.int64)
    left, top = cx - n // 2, cy - n // 2
    x0, x1 = max(left, 0), min(left + n - 1, w - 1)
    y0, y1 = max(top, 0), min(top + n - 1, h - 1)
    if x0 <= x1 and y0 <= y1:
        win[y0 - top:y1 - top + 1, x0 - left:x1 - left + 1] = img[y0:y1 + 1, x0:x1 + 1]
    return win


def cossin(a):
    a %= 360
    i = a // 5
    if a < 90:
        return SINES[18 - i], -SINES[i]
    if a < 180:
        return -SINES[i - 18], -SINES[36 - i]
    if a < 270:
        return -SINES[54 - i], SINES[i - 36]
    return SINES[i - 54], SINES[72 - i]


def median5(vals):
    n = len(vals)
    if n <= 5:
        return list(vals)
    out = list(vals)
    for i in range(2, n - 2):
        out[i] = sorted(vals[i - 2:i + 3])[2]
    for i in range(2):
        out[i] = out[2]
    for i in range(n - 2, n):
        out[i] = out[n - 3]
    return out


def ray(win, angle, x0, y0, count):
    n = win.shape[0]
    ci, si = cossin(angle)
    c, s = ci / 65536.0, si / 65536.0

    def px(x, y):
        return int(win[min(max(y, 0), n - 1), min(max(x, 0), n - 1)])

    out = []
    for i in range(count):
        x, y = x0 + i * c, y0 + i * s
        xf, yf = math.floor(x), math.floor(y)
        fx, fy = x - xf, y - yf
        if fx < 0.1 or fy > 0.9 or (fx > 0.9 and fy < 0.1):
            out.append(px(int(math.floor(x + 0.5)), int(math.floor(y + 0.5))))
        else:
            xi, yi = int(xf), int(yf)
            p00, p01, p10, p11 = px(xi, yi), px(xi + 1, yi), px(xi, yi + 1), px(xi + 1, yi + 1)
            out.append(int((1 - fy) * ((1 - fx) * p00 + fx * p01)
                           + fy * ((1 - fx) * p10 + fx * p11)))
    return median5(out)


def second_derivative(expected, prof):
    c = min(max((2 * expected - 3) // 2, 0), 8)
    k = KERNELS[c]
    taps, h = len(k), len(k) // 2
    if len(prof) < taps:
        return None
    out = [0] * len(prof)
    for i in range(h, len(prof) - h):
        out[i] = -sum(k[j] * prof[i - h + j] for j in range(taps))
    return out


def crossings(p):
    """(position, depth) of each positive-to-non-positive crossing, at most
    64; a non-positive start is no crossing."""
    out, i, n = [], 1, len(p)
    if n == 0:
        return out
    if p[0] < 1:
        i = 0
        while i < n and p[i] < 1:
            i += 1
    while len(out) < 64:
        while i < n and p[i] >= 1:
            i += 1
        if i >= n:
            break
        pos, depth = i - 1, 0
        while i < n and p[i] < 1:
            depth += 1 - p[i]
            i += 1
        out.append((pos, depth))
    return out


def expected_radius(W, H, a):
    w2, h2 = (W / 2.0) * (W / 2.0), (H / 2.0) * (H / 2.0)
    r = a * (math.pi / 180.0)
    s, c = math.sin(r), math.cos(r)
    den = s * s * w2 + c * c * h2
    if not den > 0:
        return 2
    e = math.sqrt(w2 * h2 / den)
    return 2 if e < 2 else int(e)


def radial_bounds(win, W, H):
    """The 36 bound points (window coordinates, None when missing)."""
    n = win.shape[0]
    L, cx = n // 2, n // 2
    radii = []
    for i in range(36):
        a = 10 * i
        E = expected_radius(W, H, a)
        k = min(max((2 * E - 3) // 2, 0), 6)
        h = (2 * k + 3) // 2
        fwd = ray(win, a, cx, cx, L)
        opp = ray(win, (a + 180) % 360, cx, cx, L)
        prof = opp[::-1] + fwd
        r = 0
        if L - h > 0:
            f = second_derivative(min(E, 8), prof[:2 * L - 1])
            if f is not None:
                near, far = int(math.floor(0.85 * E + 0.5)), int(math.floor(1.15 * E + 0.5))
                best = 0
                for pos, depth in crossings(f[L:L + L - h]):
                    if pos > 2 * E:
                        break
                    fac = 1.0
                    if pos < near:
                        fac = pos / (1.7 * E) + 0.5
                    elif pos > far:
                        fac = 1.6764705882352942 - pos / (1.7 * E)
                    score = int(math.floor(fac * depth + 0.5))
                    if score > best:
                        best, r = score, pos
        radii.append(r)
    pts = []
    for i in range(36):
        r = sorted(radii[(i + k) % 36] for k in (-2, -1, 0, 1, 2))[2]
        if r == 0:
            pts.append(None)
            continue
        c, s = cossin(10 * i)
        pts.append((int(math.floor(r * c / 65536 + 0.5)) + cx,
                    int(math.floor(r * s / 65536 + 0.5)) + cx))
    return pts


def ellipse(W, H, cx):
    return [(int(math.floor(math.cos(2 * math.pi * i / 36) * W / 2 + 0.5)) + cx,
             int(math.floor(math.sin(2 * math.pi * i / 36) * H / 2 + 0.5)) + cx)
            for i in range(36)]


# ---------------------------------------------------------------- the outline filled

def draw_outline(grid, pts):
    n = grid.shape[0]

    def mark(x, y):
        if 0 <= x < n and 0 <= y < n:
            grid[y, x] = 1

    for k in range(36):
        (x0, y0), (x1, y1) = pts[k - 1], pts[k]
        dx, dy = x1 - x0, y1 - y0
        m = max(abs(dx), abs(dy))
        if m == 0:
            mark(x0, y0)
            continue
        for t in range(m):
            # floor(v + 0.5) of v = v0 + t d / m, in integers
            mark((2 * (x0 * m + t * dx) + m) // (2 * m), (2 * (y0 * m + t * dy) + m) // (2 * m))


def filled_runs(pts, n, cx, cy):
    """The runs of the outline and its filled inside, or a failure code."""
    if all(p is None for p in pts):
        return -81
    first = next(p for p in pts if p is not None)
    full, last = [], first
    for p in pts:
        if p is not None:
            last = p
        full.append(last)
    grid = np.zeros((n, n), dtype=np.int8)
    draw_outline(grid, full)
    col = grid[:, cx]
    row = 0
    while row < n and col[row] == 0:
        row += 1
    while row < n and col[row] != 0:
        row += 1
    b = row - 1
    while row < n and col[row] == 0:
        row += 1
    c = row
    if row >= n:
        return -81
    if col[cy] == 0 and (cy < b or cy > c):
        return -81
    seed = cy if b < cy < c else b + (c - b) // 2
    mask = grid != 0
    if grid[seed, cx] == 0:
        labels, _ = ndimage.label(grid == 0)  # 4-connected
        mask = mask | (labels == labels[seed, cx])
    runs = []

    def row_runs(r):
        cells = mask[r]
        got, x = [], 0
        while x < n:
            if not cells[x]:
                x += 1
                continue
            s = x
            while x < n and cells[x]:
                x += 1
            got.append((r, s, x - 1))
        return got

    runs += row_runs(seed)
    for r in range(seed - 1, -1, -1):
        got = row_runs(r)
        if not got:
            break
        runs += got
    for r in range(seed + 1, n):
        got = row_runs(r)
        if not got:
            break
        runs += got
    if len(runs) >= 1024:
        return -86
    return runs


# ---------------------------------------------------------------- the statistics

def gauss_volume(a, b, p, k):
    A, B = a / 2, b / 2
    if not A > 0:
        return 0.0
    s1, total, i = A / k, 0.0, 0
    while i * 0.25 < A:
        u = i * 0.25
        t = u / s1
        e = p * math.exp(-0.5 * (t * t))
        L = B * math.sqrt(1 - (u * u) / (A * A))
        if L > 0:
            s2 = L / k
            m = int(math.ceil(4 * L))  # w = 0, 0.25, ... below L
            q = (np.arange(m) * 0.25 + 0.125) / s2
            total += float(np.sum(e * np.exp(-0.5 * (q * q)) * 0.0625))
        i += 1
    return 4 * total


def end_value(win, runs, row, limit, use_limit):
    mine = [(s, e) for r, s, e in runs if r == row]
    if not mine:
        return 0
    lo, hi = min(s for s, _ in mine), max(e for _, e in mine)
    best = max((min(e, limit) for s, e in mine if min(e, limit) >= s), default=-1)
    if use_limit and best >= 0:
        return int(win[row, best])
    return min(int(win[row, lo]), int(win[row, hi]))


def measure(win, runs, spot, od, mm):
    n = win.shape[0]
    mid = n // 2
    b = spot["back"]
    ob = od(b)
    weak_limit = int(b * 1.05 + 0.5)
    total, peak, h = 0.0, 0.0, 0
    pixels = weak = back = col = rows = 0
    for r, s, e in runs:
        for c in range(s, e + 1):
            v = int(win[r, c])
            pixels += 1
            col += c
            rows += r
            d = od(v) - ob
            if d > 0:
                total += d
                if v < weak_limit:
                    weak += 1
                if d > peak:
                    peak, h = d, v - b
            else:
                back += 1
    lo, hi = min(s for _, s, _ in runs), max(e for _, _, e in runs)
    inside = [r for r, s, e in runs if s < mid < e] or [r for r, _, _ in runs]
    top, bottom = min(inside), max(inside)
    width, height = hi - lo + 1, bottom - top + 1

    def offset(sum_):
        o = int(math.floor(sum_ / pixels + 0.5)) - n // 2
        return 127 if o < -127 or o > 126 else o

    xo, yo = offset(col), offset(rows)
    if xo > 2 or xo < -2 or yo > 2 or yo < -2:
        yo = max(-int(math.floor(math.sqrt(xo * xo + yo * yo) + 0.5)), -128)

    def extent(side, edge, flat):
        if flat or edge <= 0 or h <= 0:
            return 2.5 * side
        return 2.5 * side / math.sqrt(-2 * math.log(edge / h))

    G = end_value(win, runs, (top + bottom) // 2, 0, False) - b
    limit = (lo + hi) // 2
    O = min(end_value(win, runs, top, limit, True), end_value(win, runs, bottom, limit, True)) - b
    cap = 2.5 * n
    across = min(extent(width, G, h <= G), cap)
    down = min(extent(height, O, O >= h), cap)
    ii2 = 0.0 if peak <= 0 else mm[0] * mm[1] * gauss_volume(down, across, peak, 3)
    return dict(ok=1, left=xo, right=yo, width=width, height=height, pixels=pixels, faint=weak,
                backpix=back, ii=total * mm[0] * mm[1], ii2=ii2, area=pixels * mm[0] * mm[1])


def quantify(img, spot, od, mm):
    W, H = spot["width"], spot["height"]
    n = window_size(W, H)
    out = dict(ok=0, status=0, left=0, right=0, width=W, height=H, pixels=0, faint=0, backpix=1,
               ii=0.0, ii2=0.0, area=spot["area"], window=n, bounds=None)
    if n < 0:
        out["status"] = -85
        return out
    win = load_window(img, spot["x"], spot["y"], n)
    cx = n // 2
    s, bk = od(spot["sig"]), od(spot["back"])
    if bk == 0:
        bk = 1
    if s / bk < 1.15:
        pts = ellipse(W, H, cx)
    else:
        pts = radial_bounds(win, W, H)
        gap = 0
        for p in pts:
            gap = gap + 1 if p is None else 0
            if gap >= 5:
                pts = ellipse(W, H, cx)
                break
    runs = filled_runs(pts, n, cx, cx)
    if not isinstance(runs, list):
        out["left"] = runs
        return out
    m = measure(win, runs, spot, od, mm)
    out.update(m)
    left, top = spot["x"] - cx, spot["y"] - cx
    out["bounds"] = [(-1, -1) if p is None else (p[0] + left, p[1] + top) for p in pts]
    return out


# ---------------------------------------------------------------- the run

def load(json_path):
    with open(json_path) as f:
        truth = json.load(f)
    img, depth = read_tvx(os.path.join(os.path.dirname(json_path), truth["image"]))
    xr, xs, yr, ys = truth["pixel_res"]
    mm = (xr * 10.0 ** xs, yr * 10.0 ** ys)
    return truth, img, depth, mm


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    if len(args) != 1:
        sys.stderr.write("usage: spots_reference.py [--table] NAME.json\n")
        return 2
    truth, img, depth, mm = load(args[0])
    table = cell_table(img, depth)
    table_line = "table %d %d %s" % (table[0], table[1], " ".join(str(v) for v in table[2]))
    if "--table" in argv:
        print(table_line)
        for i, s in enumerate(truth["spots"]):
            x, y = int(math.floor(s["x"] + 0.5)), int(math.floor(s["y"] + 0.5))
            print("back %d %d %d %d" % (i, x, y, background((table[0], table[1], table[2]), x, y)))
        return 0
    st = truth["settings"]
    print("set box %d %d %d %d" % tuple(st["box"]))
    print("set find %d %d %d %d %d" % (st["min_size"], st["min_intensity"], st["filter_width"],
                                       st["min_width"], st["spot_thresh"]))
    print("fixture %s" % truth["name"])
    print("image %d %d %d" % (img.shape[1], img.shape[0], 8 * depth))
    print("pixel %s %s" % (real(mm[0]), real(mm[1])))
    spots = Detector(img, depth, st, mm).run(st["box"], st["filter_width"])
    print("found %d" % len(spots))
    for s in spots:
        print("spot %d %d %d %d %d %s %d" % (s["num"], s["x"], s["y"], s["width"], s["height"],
                                            real(s["area"]), s["sig"]))
    print(table_line)
    for s in spots:
        s["back"] = background(table, s["x"], s["y"])
        print("back %d %d" % (s["num"], s["back"]))
    od = Lookup(truth["lookup"])
    for s in spots:
        q = quantify(img, s, od, mm)
        state = 1 if q["ok"] else 5
        print("quant %d %d %d %d %d %d %d %d %d %d %d %d %s %s %s" % (
            s["num"], q["ok"], q["status"], q["left"], q["right"], state, q["width"],
            q["height"], q["pixels"], q["faint"], q["backpix"], q["window"], real(q["ii"]),
            real(q["ii2"]), real(q["area"])))
        if q["ok"]:
            print("bounds %d %s" % (s["num"], " ".join("%d %d" % p for p in q["bounds"])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
