#!/usr/bin/python3
"""An independent reference of the lane and band pipeline, in plain Python,
for checking the C++ of lanes/ and spots/tq_win against it integer for
integer. It shares no code with the C++: it is written from the
algorithms' own description, step by step, so a reviewer can hold each
function beside that description.

    /usr/bin/python3 lanes_reference.py GEL.json [--settings]

GEL.json is a truth file of tests/lanes/data/make_gels.py; its "image"
(beside it) is read with its ".tvi", and its "settings" say what to run
(with --settings only the records up to the settings are printed).
The pipeline is the one the lane-finding and band commands run:

 1. track the lanes in the region reduced by a block mean (or take the
    given lanes), 2. load the profiles at 50 percent of the lane width,
 3. make the automatic baselines, 4. find the bands with split off, read
    each lane's strip and quantify every band of the lane with bounds
    searched, 5. the same with split on (fresh bands, same lanes).

The records come in the order listed below (strips before the band
stages, each band's quant, xsec and bounds together).

Output: one record a line, fields separated by one space; integers print
as integers, the float fields (ii, area, the pixel size) with "%.17g".
Records of the band stages carry the split flag s (0 off, 1 on), the lane
index k (0-based, list order) and the band's index i in its lane (the
lane's bands sorted by row, equal rows in list order).

    fixture NAME
    image WIDTH HEIGHT BITS
    pixel PW PH                       pixel width and height, mm
    set NAME VALUE...                 the settings (see make_gels.py)
    reduce F W H SUM                  the reduction factor, the reduced
                                      size and the sum of its pixels
    track k NPTS LEFT RIGHT x0 y0 x1 y1 ...
                                      a tracked lane: points, widths
    lane k NPTS LEFT RIGHT x0 y0 ...  a lane of the pipeline (tracked or
                                      given), after the settings
    profile k N v0 v1 ...             data_values
    basepts k COUNT p0 v0 p1 v1 ...   baseline list (feat.y, feat.x)
    baseline k N b0 b1 ...            baseline_values
    peaks s k COUNT p0 fw0 p1 fw1 ... peak positions and band_fw, as band
                                      finding leaves them (after the
                                      selection when max_detect > 0)
    valleys s k COUNT p0 p1 ...
    infl s k COUNT p0 p1 ...
    bands s COUNT                     number of bands in the list
    band s k i NUMBER Y X HEIGHT WIDTH AREA BAND_FW SIG_DV BACK_DV
    strip k X0 X1 Y0 Y1               the lane's strip, image columns and
                                      rows, inclusive (-1 -1 -1 -1: failed)
    quant s k i OK QT_STATUS LEFT_EXT RIGHT_EXT WIDTH SIZE II AREA
                                      after vy_doquant: OK 1/0, the failure
                                      codes (qt_status is 0 unless set),
                                      the extents and width the band width
                                      estimate left, the window size (0
                                      when no window), ii and area (those
                                      the band had when it failed)
    xsec s k i c0 .. c12 m0 .. m12    the result's 13 cross-section columns
                                      and middles (window coordinates;
                                      centre, six right, six left), when a
                                      result was attached (only the first
                                      column and middle, the rest 0, when
                                      the band's centre is not in the lane)
    bounds s k i x0 y0 .. x35 y35     the 36 bound points in image
                                      coordinates (-1 unset), when OK

Where the description leaves a choice open, the choice taken here is
written beside the code as "Chosen:"; the C++ must make the same ones.
"""
import json
import math
import os
import struct
import sys

import numpy as np

# ---------------------------------------------------------------- helpers


def cdiv(a, b):
    """Integer division truncating towards zero, as C does."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def round_ratio(num, den):
    """floor(num / den + 0.5) exactly, den > 0."""
    return (2 * num + den) // (2 * den)


def int8(v):
    """The value as a signed byte stores it (a failure code in left_ext)."""
    return ((v + 128) & 255) - 128


def byte_extent(v):
    """An extent as the band's byte keeps it: clamped, never wrapped."""
    return min(max(v, -128), 127)


def fmt(v):
    return "%.17g" % v


# ---------------------------------------------------------------- files


def read_tvx(path):
    """Native image: "II"/"MM", depth (1 or 2 bytes), width, height, rows."""
    with open(path, "rb") as f:
        data = f.read()
    end = ">" if data[0:1] == b"M" else "<"
    depth, width, height = struct.unpack(end + "HII", data[2:12])
    if depth not in (1, 2) or len(data) < 12 + width * height * depth:
        raise ValueError("not a native image: " + path)
    dt = "u1" if depth == 1 else end + "u2"
    pix = np.frombuffer(data, dtype=dt, count=width * height, offset=12)
    return pix.reshape(height, width).astype(np.int64), depth * 8


def read_tvi(path):
    """The image header (pixel size) and the intensity lookup of a ".tvi"."""
    with open(path, "rb") as f:
        data = f.read()
    end = ">" if data[0:2] == b"MM" else "<"
    count = struct.unpack(end + "I", data[8:12])[0]
    at = 28 + 20 * count
    info = lookup = None
    for k in range(count):
        typ, _, length, version, _ = struct.unpack(end + "5I", data[28 + 20 * k:48 + 20 * k])
        block = data[at:at + length]
        at += length
        if typ == 1:
            w = struct.unpack(end + "7i", block[:28])
            info = dict(x_resolution=w[3], x_scale=w[4], y_resolution=w[5], y_scale=w[6])
        elif typ == 2:
            interp, _, flags, _, _, _, n = struct.unpack(end + "7i", block[:28])
            wv = list(struct.unpack(end + "%dd" % n, block[28:28 + 8 * n]))
            dv = list(struct.unpack(end + "%di" % n, block[28 + 8 * n:28 + 12 * n]))
            if n == 2 and version == 0:  # an old two-point table is linear
                interp = 1
            lookup = dict(interp_type=interp, wedge_values=wv, dig_values=dv)
    return info, lookup


# ---------------------------------------------------------------- intensity lookup


def lookup_val(lk, x):
    """Digital value -> optical density through the image's table."""
    if lk is None or len(lk["dig_values"]) < 2:
        return float(x)
    dv, wv = lk["dig_values"], lk["wedge_values"]
    n = len(dv)
    asc = wv[1] >= wv[0]
    if (asc and x <= dv[0]) or (not asc and x >= dv[0]):
        return wv[0] if dv[0] == 0 else x * wv[0] / dv[0]
    if (asc and x >= dv[n - 1]) or (not asc and x <= dv[n - 1]):
        return wv[n - 1] if dv[n - 1] == 0 else x * wv[n - 1] / dv[n - 1]
    i = next(j for j in range(n) if (dv[j] >= x if asc else dv[j] <= x))
    if dv[i] == x:
        return wv[i]
    if asc:
        du, vu, dl, vl = dv[i], wv[i], dv[i - 1], wv[i - 1]
    else:
        du, vu, dl, vl = dv[i - 1], wv[i - 1], dv[i], wv[i]
    t = (x - dl) / (du - dl)
    if lk["interp_type"] == 1:
        return vl + t * (vu - vl)
    tl = 10.0 ** (-vl)
    tu = 10.0 ** (-vu)
    return -math.log10(tl + t * (tu - tl))


# ---------------------------------------------------------------- records


class FeatureList:
    """A sorted point list: positions strictly increasing, no two equal;
    each holds a value (band_fw of a peak, the value of a baseline point)."""

    def __init__(self):
        self.items = {}

    def add(self, pos, value=0):
        if pos in self.items:
            return False
        self.items[pos] = value
        return True

    def delete(self, pos):
        return self.items.pop(pos, None) is not None

    def positions(self):
        return sorted(self.items)

    def before(self, pos):
        c = [p for p in self.items if p < pos]
        return max(c) if c else None

    def after(self, pos):
        c = [p for p in self.items if p > pos]
        return min(c) if c else None

    def at_or_after(self, pos):
        c = [p for p in self.items if p >= pos]
        return min(c) if c else None


class Lane:
    def __init__(self):
        self.left_width = self.right_width = 0
        self.points = []          # centre polyline [(x, y)], increasing y
        self.max_angle = 30
        self.bckgrnd_type = 1
        self.min_top_band_thick = self.min_bot_band_thick = 0
        self.band_threshold = self.band_threshold2 = 0
        self.split_bands = 0
        self.max_detect = 0
        self.pct_threshold = 0
        self.data_values = []
        self.rows_above = self.rows_below = 0   # profile rows outside the image
        self.baseline_values = None
        self.base = FeatureList()
        self.peak = FeatureList()
        self.valley = FeatureList()
        self.infl = FeatureList()


class Band:
    def __init__(self):
        self.number = 0
        self.ii = 0.0
        self.area = 0.0
        self.flags = 0
        self.x = self.y = 0
        self.qt_status = 0
        self.height = self.width = 0
        self.band_fw = 0
        self.left_ext = self.right_ext = 0     # the bytes the record keeps
        self.le = self.re = 0                  # the extents as estimated
        self.sig_dv = self.back_dv = 0
        self.bnd_x = [-1] * 36
        self.bnd_y = [-1] * 36
        self.result = None
        self.window_size = 0


# ---------------------------------------------------------------- lane queries


def seg_x(x1, y1, x2, y2, y):
    """A segment's x at row y, floor(x1 + (y - y1)(x2 - x1) / (y2 - y1) + 0.5)
    computed exactly (a double gives the same for image-sized values);
    slope 0 when y1 = y2."""
    if y2 == y1:
        return x1
    num = x1 * (y2 - y1) + (y - y1) * (x2 - x1)
    return round_ratio(num, y2 - y1) if y2 > y1 else round_ratio(-num, y1 - y2)


def center_x(y, lane):
    """The middle of the lane's span at row y."""
    pts = lane.points
    if y <= pts[0][1]:
        x = pts[0][0]
    elif y >= pts[-1][1]:
        x = pts[-1][0]
    else:
        i = next(j for j in range(1, len(pts)) if pts[j][1] >= y)
        x = seg_x(pts[i - 1][0], pts[i - 1][1], pts[i][0], pts[i][1], y)
    return cdiv(lane.left_width + lane.right_width, 2) + x - lane.left_width


def center_index(y, lane):
    """Index (0-based, from 1 on) of the first centre point at or below row
    y; -1 for fewer than 2 points or none."""
    pts = lane.points
    if len(pts) < 2:
        return -1
    for j in range(1, len(pts)):
        if pts[j][1] >= y:
            return j
    return -1


def xyinseg(x, y, x1, y1, x2, y2, left, right):
    if not (y1 <= y <= y2):
        return False
    xc = seg_x(x1, y1, x2, y2, y)
    return xc - left <= x <= xc + right


def xyinlane(x, y, lane):
    pts = lane.points
    for j in range(1, len(pts)):
        if xyinseg(x, y, pts[j - 1][0], pts[j - 1][1], pts[j][0], pts[j][1],
                   lane.left_width, lane.right_width):
            return True
    return False


def lanes_at(x, y, lanes):
    for lane in lanes:
        if xyinlane(x, y, lane):
            return lane
    return None


def fdinlane(bands, lane):
    """The bands of the list that lie in the lane, by row (stable)."""
    inlane = [b for b in bands if xyinlane(b.x, b.y, lane)]
    return sorted(inlane, key=lambda b: b.y)


# ---------------------------------------------------------------- reduction and tracking


def block_mean(img, left, top, width, height, f):
    """The reduction of the block (left, top, width, height) by f: reduced
    pixel (r, c) is the integer mean (floor of sum / count) of the block's
    pixels in rows top + r f .. top + r f + f - 1 and columns likewise,
    those beyond the block's last row or column left out (a partial last
    block when the size rounds up). Reduced size floor(size / f + 0.5)."""
    w = (2 * width + f) // (2 * f)
    h = (2 * height + f) // (2 * f)
    blk = img[top:top + height, left:left + width]
    out = np.zeros((h, w), dtype=np.int64)
    for r in range(h):
        for c in range(w):
            cell = blk[r * f:r * f + f, c * f:c * f + f]
            out[r, c] = int(cell.sum()) // cell.size
    return out


def fill_fragment(pseudo, sx, sy):
    """The fill of one fragment from a seed, over 4-neighbours still 250
    (they become 25), never more than 5 rows below the box's top at the
    time a pixel is reached. Returns the box (x1, x2, y1, y2).
    Chosen: the fill visits as a recursion would that calls, for each
    pixel, its left, right, upper and lower neighbour in that order; an
    explicit stack in that order gives the same visits. The order only
    matters when the fill climbs above its seed row."""
    hgt, wid = pseudo.shape
    x1 = x2 = sx
    y1 = y2 = sy
    stack = [(sx, sy)]
    while stack:
        x, y = stack.pop()
        if x < 0 or x >= wid or y < 0 or y >= hgt or pseudo[y, x] != 250 or y > y1 + 5:
            continue
        pseudo[y, x] = 25
        x1, x2, y1, y2 = min(x1, x), max(x2, x), min(y1, y), max(y2, y)
        stack.extend([(x, y + 1), (x, y - 1), (x + 1, y), (x - 1, y)])
    return x1, x2, y1, y2


def find_pseudo(pseudo, M, G):
    """Fragments of marked pixels: their boxes, the largest width of all."""
    hgt, wid = pseudo.shape
    frags = []
    largest = 0
    for r in range(1, hgt - 1):
        c = 1
        while c <= wid - 2:
            if pseudo[r, c] == 250:
                x1, x2, y1, y2 = fill_fragment(pseudo, c, r)
                largest = max(largest, x2 - x1)
                if y2 - y1 > 0 and M < x2 - x1 < M + G:
                    frags.append(dict(x1=x1, x2=x2, y1=y1, y2=y2, cx=cdiv(x1 + x2, 2),
                                      cy=cdiv(y1 + y2, 2), lane=-1))
                    # Chosen: "skips its width" moves the scan on by x2 - x1
                    # columns from the seed, then one more as every column.
                    c += x2 - x1
            c += 1
    frags.sort(key=lambda fr: fr["y1"])  # stable: equal tops in scan order
    return frags, largest


def track_lanes(n, red, region_h, region_w, bytes_pp, corners, f, edge_cutoff, xoff, yoff):
    """Centre points and widths of n lanes tracked down the reduced region.
    Returns [(points, half width)]; the fields of the fresh lanes."""
    W = (2 * region_w + f) // (2 * f)
    H = (2 * region_h + f) // (2 * f)
    x1c, y1c, x2c, _, _, _, _, y4c = corners
    G = max(cdiv(cdiv(x2c - x1c, f), n), 1)
    left, right = cdiv(x1c - xoff, f), cdiv(x2c - xoff, f)
    top, bottom = cdiv(y1c - yoff, f), cdiv(y4c - yoff, f)
    M = cdiv(2 * G, 4)
    S = max(H // (3 * G), 4)

    # Gradient: nine-row sums of p(c + 1) - p(c - 1), over 9, truncated.
    g = np.zeros((H, W), dtype=np.int64)
    hist = np.zeros(65536, dtype=np.int64)
    if W >= 4 and H >= 10:
        diff = red[:, 2:W - 1] - red[:, 0:W - 3]          # columns 1 .. W - 3
        cs = np.concatenate([np.zeros((1, W - 3), dtype=np.int64), np.cumsum(diff, axis=0)])
        sums = cs[9:H + 1 - 1] - cs[0:H - 9]              # rows 4 .. H - 6
        q = np.abs(sums) // 9
        g[4:H - 5, 1:W - 2] = np.where(sums < 0, -q, q)
        vals = np.minimum(np.abs(g[4:H - 5, 1:W - 2]), 65534).ravel()
        hist += np.bincount(vals, minlength=65536)

    # Edge threshold: from the top bin down until the target is reached.
    target = W * H * edge_cutoff // 100
    total = 0
    b = 255 if bytes_pp == 1 else 65535
    # Chosen: with a target of 0 nothing is added and T is the top bin.
    while total < target and b >= 0:
        total += int(hist[b])
        b -= 1
    T = max(b, 0)

    pseudo = np.zeros((H, W), dtype=np.int64)

    def mark(N):
        """Marks runs between a rising and a falling edge. Chosen: a pass
        counts every pixel it marks, whether or not an earlier pass had."""
        count = 0
        for r in range(H):
            row = g[r]
            c = 0
            while c < W:
                if row[c] > N:
                    a = c
                    while a < W and row[a] > N:
                        a += 1
                    if a >= W:
                        break
                    e = a
                    while e < W and not row[e] < -N:
                        e += 1
                    if e < W and M < e - a < G:
                        pseudo[r, a:e] = 250
                        count += e - a
                        c = e + 1
                    else:
                        c = a + 1
                else:
                    c += 1
        return count

    tries = [T // 2, T, (3 * T) // 2]
    counts = [mark(N) for N in tries]
    mark(tries[counts.index(max(counts))])

    frags, largest = find_pseudo(pseudo, M, G)
    FW = min(largest, G)

    R = H // (S - 1)
    cx = [0] * n
    slots = []
    for k in range(n):
        sx1 = left + cdiv(k * (right - left), n)
        sx2 = left + cdiv((k + 1) * (right - left), n)
        slots.append([sx1, sx2])
        cx[k] = cdiv(sx1 + sx2, 2)
    steps = [[(cx[k], top)] for k in range(n)]
    prev = list(cx)
    for w in range(1, S):
        # Chosen: the candidates run from the first fragment of the table
        # whose centre y exceeds lo up to, not including, the first after
        # it whose centre y reaches hi.
        lo, hi = (w - 1) * R - R // 2, w * R - R // 2
        start = 0
        while start < len(frags) and frags[start]["cy"] <= lo:
            start += 1
        end = start
        while end < len(frags) and frags[end]["cy"] < hi:
            end += 1
        cands = frags[start:end]
        ystep = bottom if w == S - 1 else w * R - R // 2
        took = [False] * n
        vetoed = [False] * n
        newx = [0] * n
        for k in range(n):
            s = cnt = 0
            for fr in cands:
                if slots[k][0] < fr["cx"] < slots[k][1]:
                    if fr["lane"] == -1:
                        fr["lane"] = k
                        s += fr["cx"]
                        cnt += 1
                    elif fr["lane"] != k:
                        # Chosen: the other lane stays unknown for this step
                        # even when it is tracked after this lane; a fragment
                        # this lane took at an earlier step is passed over.
                        # (Neither can happen: the candidate ranges of two
                        # steps never share a fragment, so the other lane is
                        # always one tracked before this one at this step.)
                        vetoed[fr["lane"]] = True
            if cnt > 0:
                newx[k] = cdiv(s, cnt)
                took[k] = True
                if w == 1:
                    d = newx[k] - prev[k]
                    for j in range(k, n):
                        prev[j] += d
                        slots[j][0] += d
                        slots[j][1] += d
                        steps[j][0] = (prev[j], steps[j][0][1])
        # Chosen: unknown lanes are filled from the lanes known before any
        # filling, not from lanes filled at this step.
        known = [took[k] and not vetoed[k] for k in range(n)]
        cur = list(newx)
        for k in range(n):
            if known[k]:
                continue
            lk = next((j for j in range(k - 1, -1, -1) if known[j]), None)
            rk = next((j for j in range(k + 1, n) if known[j]), None)
            if lk is not None and rk is not None:
                # Chosen: integer interpolation, the product first, truncated.
                cur[k] = newx[lk] + cdiv((newx[rk] - newx[lk]) * (k - lk), rk - lk)
            elif rk is not None:
                cur[k] = newx[rk] + (prev[k] - prev[rk])
            elif lk is not None:
                cur[k] = newx[lk] + (prev[k] - prev[lk])
            else:
                cur[k] = prev[k]
        for k in range(n):
            steps[k].append((cur[k], ystep))
            if k == 0 or k == n - 1:
                slots[k] = [cur[k] - G // 2, cur[k] + G // 2]
            else:
                slots[k] = [cdiv(cur[k - 1] + cur[k], 2), cdiv(cur[k] + cur[k + 1], 2)]
        prev = cur

    # The half-width in image pixels: the fallback and the floor (reduced
    # widths) scaled by f as the fragment width is.
    h = (FW * f) // 2 + 1 if FW >= 1 else ((G // 2) * f) // 2 + 1
    if 2 * h < (G // 2) * f:
        h = (G // 2) * f
    out = []
    for k in range(n):
        pts = [(min(xoff + f * W + f // 2, xoff + f * x), yoff + f * y) for x, y in steps[k]]
        out.append((pts, h))
    return out, dict(W=W, H=H, G=G, M=M, S=S, T=T, fragments=len(frags), largest=largest)


# ---------------------------------------------------------------- profiles


def row_value(px):
    """(value, spike height, spike-free value) of a row's gathered pixels,
    or None when none were gathered (Chosen: such a row keeps 0 in all
    three)."""
    k = len(px)
    if k == 0:
        return None
    if k == 1:
        return px[0], 0, px[0]
    if k == 2:
        v = (px[0] + px[1]) // 2
        return v, 0, v
    inner = px[1:k - 1]
    value = round_ratio(sum(inner), len(inner))
    s = 1 + inner.index(max(inner))
    height = px[s] - (px[s - 1] + px[s + 1]) // 2
    w = k - 5
    if w % 2 == 0:
        w += 1
    w = max(w, 1)
    c = max((w - 1) // 2, 1)
    far = [px[j] for j in range(1, k - 1) if abs(j - s) > c]
    free = round_ratio(sum(far), len(far)) if far else 0
    return value, height, free


def row_center_x(lane, row):
    """The centre x of a profile row: on the segment whose lower end is the
    first point from index 1 on at or below the row (so the first row uses
    the first segment); a one-point lane uses its point."""
    pts = lane.points
    if len(pts) == 1:
        return pts[0][0]
    i = center_index(row, lane)
    if i < 0:
        i = len(pts) - 1
    (x1, y1), (x2, y2) = pts[i - 1], pts[i]
    return seg_x(x1, y1, x2, y2, row)


def load_data_values(img, lanes, percent):
    """Profiles of the lanes: per row the rounded mean of the middle N
    pixels, isolated bright specks suppressed."""
    H, W = img.shape
    for lane in lanes:
        pts = lane.points
        if not pts or pts[-1][1] < pts[0][1]:
            lane.data_values = []
            lane.rows_above = lane.rows_below = 0
            continue
        top, bottom = pts[0][1], pts[-1][1]
        N = (2 * percent * (lane.left_width + lane.right_width + 1) + 100) // 200
        n = bottom - top + 1
        vals, spike, free = [0] * n, [0] * n, [0] * n
        for i in range(n):
            row = top + i
            if row < 0 or row >= H:
                continue
            x = row_center_x(lane, row)
            c0 = x - N // 2 - 1
            px = [int(img[row, c]) for c in range(c0, c0 + N + 2) if 0 <= c < W]
            rv = row_value(px)
            if rv is not None:
                vals[i], spike[i], free[i] = rv
        lane.data_values = vals
        lane.rows_above = min(max(-top, 0), n)
        lane.rows_below = min(max(bottom - (H - 1), 0), n)
        lo, hi = span(lane)
        for i in range(lo + 1, hi):
            if spike[i] > 400 and spike[i] >= spike[i - 1] and spike[i] > spike[i + 1]:
                for j in range(max(lo, i - 10), min(hi, i + 10) + 1):
                    vals[j] = free[j]


# ---------------------------------------------------------------- baselines


def baseline_values(lane):
    n = len(lane.data_values)
    pts = [(p, lane.base.items[p]) for p in lane.base.positions()]
    bv = [0] * n
    if not pts:
        return bv
    p0, v0 = pts[0]
    for i in range(0, min(p0, n - 1) + 1):
        bv[i] = v0
    for (p1, v1), (p2, v2) in zip(pts, pts[1:]):
        for i in range(max(p1, 0), min(p2, n - 1) + 1):
            bv[i] = v1 if p2 == p1 else round_ratio(v1 * (p2 - p1) + (i - p1) * (v2 - v1), p2 - p1)
    pl, vl = pts[-1]
    for i in range(max(pl, 0), n):
        bv[i] = vl
    return bv


def baseline_at(row, lane, between=None):
    """The baseline at a row: a stored point, the end points beyond them, or
    between two points by between(v1, v2, p1, p2, p) (truncated by
    default)."""
    if lane.bckgrnd_type == 0 or not lane.base.items or not lane.points:
        return 0
    if between is None:
        between = lambda v1, v2, p1, p2, p: v1 + cdiv((v2 - v1) * (p - p1), p2 - p1)
    p = row - lane.points[0][1]
    pos = lane.base.positions()
    if p in lane.base.items:
        v = lane.base.items[p]
    elif p < pos[0]:
        v = lane.base.items[pos[0]]
    elif p > pos[-1]:
        v = lane.base.items[pos[-1]]
    else:
        p1 = lane.base.before(p)
        p2 = lane.base.after(p)
        v = between(lane.base.items[p1], lane.base.items[p2], p1, p2, p)
    return max(v, 0)


def baseline_real(row, lane):
    """The baseline at a row as baseline_at finds it, the division between
    two points not truncated: what a volume is measured above."""
    return baseline_at(row, lane,
                       lambda v1, v2, p1, p2, p: v1 + (v2 - v1) * (p - p1) / (p2 - p1))


def grey_level(values):
    """The values of one 8-bit grey level: 257 in a 16-bit profile (one
    with a value above 255), else 1."""
    return 257 if any(v > 255 for v in values) else 1


def slope_baseline(lane, positions):
    """Baseline points from candidate positions: the lowest first, then each
    whose slopes to its neighbouring points stay below tan(max_angle).
    Equal values are taken in increasing position. Chosen: the tangent is
    tan(max_angle * pi / 180) and a slope |dv| / level / |dp|, in doubles,
    with level the values of a grey level (a slope is in grey levels a row
    on every depth)."""
    d = lane.data_values
    level = float(grey_level(d))
    lo, hi = span(lane)
    lane.base = FeatureList()
    cands = sorted((d[p], p) for p in positions if lo <= p <= hi)
    if not cands:
        return
    lane.base.add(cands[0][1], cands[0][0])
    tanv = math.tan(lane.max_angle * math.pi / 180.0)
    for v, p in cands[1:]:
        if p in lane.base.items:
            continue
        pb, pa = lane.base.before(p), lane.base.after(p)
        s1 = abs(v - lane.base.items[pb]) / level / abs(p - pb) if pb is not None else 0.0
        s2 = abs(v - lane.base.items[pa]) / level / abs(p - pa) if pa is not None else 0.0
        if s1 < tanv and s2 < tanv:
            lane.base.add(p, v)


def adjust_baseline(lane):
    """Adds a point where the profile dips most below the baseline, in every
    span between points, until a pass adds none. Chosen: a pass takes its
    spans and baseline values as they were at its start.
    Returns (any added, the final positions)."""
    d = lane.data_values
    lo, hi = span(lane)
    added_any = False
    while True:
        lane.baseline_values = baseline_values(lane)
        bv = lane.baseline_values
        pos = lane.base.positions()
        # Without points (no valley: a profile shorter than its filter) the
        # one span is the whole image part over a baseline of 0.
        spans = [(lo, pos[0])] + list(zip(pos, pos[1:])) + [(pos[-1], hi)] if pos \
            else [(lo, hi)]
        new = []
        for a, b in spans:
            best, least = None, 0
            for i in range(max(a, lo), min(b, hi) + 1):
                if d[i] - bv[i] < least:
                    best, least = i, d[i] - bv[i]
            if best is not None:
                new.append(best)
        added = False
        for p in new:
            if lane.base.add(p, d[p]):
                added = True
        if not added:
            return added_any, lane.base.positions()
        added_any = True


def correct_baseline(lane):
    slope_baseline(lane, lane.valley.positions())
    added, positions = adjust_baseline(lane)
    if added:
        slope_baseline(lane, positions)
    d = lane.data_values
    lo, hi = span(lane)
    lane.baseline_values = [min(b, v) if lo <= i <= hi else b
                            for i, (b, v) in enumerate(zip(lane.baseline_values, d))]


def auto_baselines(lanes):
    for lane in lanes:
        if not lane.data_values:
            lane.base = FeatureList()
            lane.baseline_values = []
            continue
        if lane.baseline_values is None:
            lane.baseline_values = baseline_values(lane)
        # found on the profile in grey levels; a 16-bit profile's points
        # then take their values from the profile itself
        own = lane.data_values
        level = grey_level(own)
        if level > 1:
            lane.data_values = [math.floor(v / level + 0.5) for v in own]
        saved = lane.band_threshold, lane.band_threshold2
        lane.band_threshold, lane.band_threshold2 = 3, 0
        detect_features(lane, 0, 0)
        lane.band_threshold, lane.band_threshold2 = saved
        correct_baseline(lane)
        if level > 1:
            lane.data_values = own
            for p in lane.base.positions():
                lane.base.items[p] = own[p]
            lane.baseline_values = baseline_values(lane)
            lo, hi = span(lane)
            lane.baseline_values = [min(b, v) if lo <= i <= hi else b
                                    for i, (b, v) in enumerate(zip(lane.baseline_values, own))]


# ---------------------------------------------------------------- features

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

FRACTIONS = [0, 0.03, 0.06, 0.1, 0.17, 0.24, 0.38, 0.52, 0.74, 1.0]


def kernel_index(expected, top):
    return min(max(cdiv(2 * expected - 3, 2), 0), top)


def filter_with(c, prof):
    """The negated correlation of the profile with kernel c; the first and
    last half-length outputs 0. None when the profile is too short."""
    k = KERNELS[c]
    n = len(prof)
    if n < len(k):
        return None
    h = len(k) // 2
    out = [0] * n
    corr = np.correlate(np.asarray(prof, dtype=np.int64), np.asarray(k, dtype=np.int64), "valid")
    out[h:n - h] = [-int(v) for v in corr]
    return out


def mt_2df_filter(expected, prof):
    return filter_with(kernel_index(expected, 8), prof)


def span(lane):
    """The profile positions that hold image rows, (first, last)."""
    n = len(lane.data_values)
    return min(max(lane.rows_above, 0), n), n - 1 - min(max(lane.rows_below, 0), n)


def detect_features(lane, cleanup, split):
    """Peaks, valleys and inflection points of the lane's profile, found on
    the positions that hold image rows and kept in profile positions."""
    first, last = span(lane)
    peaks, valleys, infl = FeatureList(), FeatureList(), FeatureList()
    lane.peak, lane.valley, lane.infl = peaks, valleys, infl
    if last >= first:
        detect_on(lane, lane.data_values[first:last + 1], cleanup, split)
    for fl in (lane.peak, lane.valley, lane.infl):
        fl.items = {p + first: v for p, v in fl.items.items()}


def detect_on(lane, d, cleanup, split):
    """The detection over the profile values d, into the lane's lists."""
    n = len(d)
    lo = max(min(lane.band_threshold, lane.band_threshold2), 0)
    hi = max(lane.band_threshold, lane.band_threshold2)
    peaks, valleys, infl = lane.peak, lane.valley, lane.infl

    t = lane.min_top_band_thick
    u = lane.min_bot_band_thick
    if u < 1:
        u = t
    D = abs(u - t)
    nf = 10 if D > 0 else 1
    w = 2 * min(max(t, u), 8) + 6
    if n < (nf + 1) * w:
        nf, u, D = 1, t, 0
    Z = w + (n - w) / nf
    seglen = math.floor(Z + 0.5)
    starts, E, K, outs = [], [], [], []
    for k in range(nf):
        start = math.floor(k * (Z - w) + 0.5)
        length = min(seglen, n - start)
        e = t + FRACTIONS[k] * D if u >= t else t - FRACTIONS[k] * D
        kk = math.floor(e + 0.5)
        out = mt_2df_filter(kk, d[start:start + max(length, 0)])
        if out is None:
            return
        starts.append(start)
        E.append(e)
        K.append(kk)
        outs.append(out)

    def seg(i):
        if nf == 1:
            return 0
        return min(max(math.floor((i - w // 2) / (Z - w)), 0), nf - 1)

    fv = []
    for i in range(n):
        k = seg(i)
        off = i - starts[k]
        fv.append(outs[k][off] if 0 <= off < len(outs[k]) else 0)

    # Classification.
    i = 0
    while i < n:
        if fv[i] < 1:
            infl.add(i)
            m = j = i
            while j < n and fv[j] < 1:
                if d[j] < d[m]:
                    m = j
                j += 1
            e = m + 1
            while e < n and d[e] == d[m] and fv[e] < 1:
                e += 1
            valleys.add((m + e - 1) // 2)
            if i < j - 1:
                infl.add(j - 1)
            i = j
        else:
            m = j = i
            while j < n and fv[j] >= 1:
                if d[j] > d[m]:
                    m = j
                j += 1
            e = m + 1
            while e < n and d[e] == d[m] and fv[e] >= 1:
                e += 1
            p = (m + e - 1) // 2
            peaks.add(p, K[seg(p)])
            i = j

    # One peak per valley gap: the lower one goes, the later on a tie.
    p = peaks.at_or_after(0)
    while p is not None:
        v = valleys.after(p)
        q = peaks.after(p)
        while q is not None and (v is None or q <= v):
            if d[q] <= d[p]:
                peaks.delete(q)
            else:
                peaks.delete(p)
                p = q
                v = valleys.after(p)
            q = peaks.after(p)
        p = peaks.after(p)

    # Height test against the two thresholds. Chosen: the valleys before and
    # after a peak lie strictly before and after it, as the earlier peaks of
    # the walk have left them.
    for p in peaks.positions():
        pl, pr = valleys.before(p), valleys.after(p)
        vl = d[pl if pl is not None else 0]
        vr = d[pr if pr is not None else n - 1]
        h1 = d[p] - max(vl, vr)
        h2 = d[p] - min(vl, vr)
        if (lo < 1 or h1 >= lo) and h2 >= hi:
            continue
        peaks.delete(p)
        if h1 < 1 or h2 > 10:
            if vl < vr:
                if pr is not None:
                    valleys.delete(pr)
            elif pl is not None:
                valleys.delete(pl)

    # Inflection fit: move (or split) each peak between its inflections.
    # Chosen: a moved peak is taken out of the list and put back at its new
    # place; where a peak already lies the list refuses it and it is dropped.
    p = peaks.at_or_after(0)
    while p is not None:
        fw = peaks.items[p]
        L = infl.before(p)
        L = 0 if L is None else L
        R = infl.at_or_after(p)
        R = n - 1 if R is None else R
        W = R - L + 1
        if split:
            if 2.5 * E[seg(R)] + 0.5 <= W:
                peaks.delete(p)
                moved = L + W // 3
                peaks.add(moved, fw)
                infl.add(L + W // 2)
                valleys.add(L + W // 2)
                second = moved + W // 3
                peaks.add(second, fw)
                p = peaks.after(max(p, second))
            else:
                p = peaks.after(p)
        else:
            if K[seg(p)] <= W:
                peaks.delete(p)
                moved = L + W // 2
                peaks.add(moved, fw)
                p = peaks.after(max(p, moved))
            else:
                peaks.delete(p)
                p = peaks.after(p)

    # Valley cleanup: around each peak only the nearest valleys stay.
    if cleanup:
        vpos = -1
        while True:
            P = peaks.at_or_after(vpos)
            if P is None:
                for q in [x for x in valleys.positions() if x > vpos]:
                    valleys.delete(q)
                break
            S = valleys.after(vpos)
            if S is None:
                break
            while True:
                nxt = valleys.after(S)
                if nxt is not None and nxt < P:
                    valleys.delete(S)
                    S = nxt
                else:
                    break
            vpos = S

    valleys.add(0)
    valleys.add(n - 1)


def select_peaks(lane):
    """Keeps the max_detect highest peaks above the baseline, none below
    pct_threshold percent of the highest. Chosen: equal heights keep
    increasing position in the order."""
    d, bv = lane.data_values, lane.baseline_values
    hs = [(d[p] - bv[p], p) for p in lane.peak.positions()]
    if not hs:
        return 0
    order = sorted(hs, key=lambda t: -t[0])
    T = cdiv(lane.pct_threshold * order[0][0], 100)
    for rank, (h, p) in enumerate(order):
        if h < T or rank >= lane.max_detect:
            lane.peak.delete(p)
    return len(lane.peak.items)


# ---------------------------------------------------------------- band finding

SENSITIVITY = [1.4, 1.1, 0.9, 0.85, 0.8, 0.75, 0.7, 0.65, 0.6, 0.55]


def set_spot_values(lane, band):
    """sig_dv and back_dv from the lane's profile and baseline at the
    band's row; outside the profile nothing is read."""
    i = band.y - lane.points[0][1]
    if not (0 <= i < len(lane.data_values)):
        return
    band.sig_dv = lane.data_values[i]
    band.back_dv = baseline_at(band.y, lane)
    if band.sig_dv < band.back_dv:
        band.sig_dv = band.back_dv


def lane_bands(lane, bands, features):
    detect_features(lane, 1, lane.split_bands)
    if lane.max_detect > 0:
        select_peaks(lane)
    features.append((lane.peak.positions(), dict(lane.peak.items),
                     lane.valley.positions(), lane.infl.positions()))
    top = lane.points[0][1]
    first, last = span(lane)
    made = 0
    for number, p in enumerate(lane.peak.positions(), start=1):
        b = Band()
        b.y = top + p
        b.x = center_x(b.y, lane)
        L = lane.infl.before(p)
        R = lane.infl.at_or_after(p)
        upper = top + L if L is not None else top + first
        lower = top + R if R is not None else top + last
        b.height = lower - upper + 1
        b.band_fw = lane.peak.items[p] & 255
        b.width = lane.left_width + lane.right_width + 1
        b.area = float(b.height * b.width)
        b.sig_dv = lane.data_values[p]
        b.back_dv = baseline_at(b.y, lane)
        if b.sig_dv < b.back_dv:
            b.sig_dv = b.back_dv
        b.number = number
        bands.insert(0, b)
        made += 1
    return made


def band_height(bands, a, b, minimum, previous):
    """The most frequent height of the bands between rows a and b. Chosen:
    the minimum count counts every band of the range, also those taller
    than the histogram's 255."""
    lo, hi = min(a, b), max(a, b)
    inrange = [s for s in bands if lo <= s.y <= hi]
    if not inrange:
        return 0
    if len(inrange) < minimum:
        return -1
    hist = [0] * 256
    for s in inrange:
        if 0 <= s.height <= 255:
            hist[s.height] += 1
    top = max(hist)
    if top == 0:
        return 0
    best = [h for h in range(256) if hist[h] == top]
    if previous <= 0:
        return best[0]
    below = [h for h in best if h <= previous]
    return below[-1] if below else best[0]


def line_fit(xs, ys):
    """Least squares y = a + b x: b = sum((x - xm) y) / sum((x - xm)^2),
    a = (sum y - b sum x) / n, the sums taken in order in doubles."""
    n = len(xs)
    xm = sum(float(x) for x in xs) / n
    num = den = 0.0
    for x, y in zip(xs, ys):
        num += (x - xm) * y
        den += (x - xm) * (x - xm)
    b = num / den
    a = (sum(float(y) for y in ys) - b * sum(float(x) for x in xs)) / n
    return a, b


def sensitivity(k):
    """Split sensitivity e by index. Chosen: above 10 the index counts at
    most 20, whose value (0.55 - 10 x 0.05) is the least e can be."""
    if k <= 0:
        return 1.4 + (1 - k) * 0.05
    if k <= 10:
        return SENSITIVITY[k - 1]
    return 0.55 - (min(k, 20) - 10) * 0.05


def split_bands(bands, r0, r1, index, slope, intercept, lanes):
    """Splits the bands of rows r0..r1 much thicker than the line's height
    into parts of equal height. The walk goes over the list as it was: the
    parts, put first in the list, are not visited again."""
    e = sensitivity(index)
    added = 0
    for b in list(bands):
        if not (r0 <= b.y <= r1):
            continue
        H = max(2.0, b.y * slope + intercept)
        m = min(int(b.height / (e * H)), b.height)
        if m <= 1:
            continue
        hm = b.height // m
        # Chosen: the lane is the first that holds the band where it lies
        # before it moves, so a first part moved above its lane's profile
        # reads nothing and keeps its values; a band in no lane keeps
        # everything it had and is not split.
        lane = lanes_at(b.x, b.y, lanes)
        if lane is None:
            continue
        b.y = b.y + hm // 2 - b.height // 2
        b.height = hm
        b.area = float(hm * b.width)
        set_spot_values(lane, b)
        for q in range(1, m):
            s = Band()
            s.y = b.y + q * hm
            s.x = b.x
            s.width = b.width
            s.band_fw = b.band_fw
            s.height = hm
            s.area = float(hm * b.width)
            set_spot_values(lane, s)
            s.number = 0
            bands.insert(0, s)
            added += 1
    return added


def find_bands(lanes, bands):
    """Bands of every lane, split when the first lane asks for it. Returns
    the features each lane's band finding saw."""
    features = []
    for lane in lanes:
        if lane.baseline_values is None:
            lane.baseline_values = baseline_values(lane)
    for lane in lanes:
        for b in fdinlane(bands, lane):
            bands.remove(b)
        if lane.data_values:
            lane_bands(lane, bands, features)
        else:
            features.append(([], {}, [], []))
    if lanes and lanes[0].split_bands:
        split_all(lanes, bands)
    for lane in lanes:
        lane.peak, lane.valley, lane.infl = FeatureList(), FeatureList(), FeatureList()
    return features


def split_all(lanes, bands):
    # the rows of the lanes' profiles that lie in the image
    rows = [(ln.points[0][1] + span(ln)[0], ln.points[0][1] + span(ln)[1])
            for ln in lanes if ln.points and span(ln)[0] <= span(ln)[1]]
    if not rows:
        return 0
    r0 = min(a for a, _ in rows)
    r1 = max(b for _, b in rows)
    A = (r1 - r0) // 500 + 1
    s = (r1 - r0) // A
    step = max(1, s // 2)
    windows = []
    t, b, prev = r1 - s, r1, 0
    while t >= r0:
        h = band_height(bands, t, b, 30, prev)
        if h > 0:
            windows.append([h, t, b])
            prev = h
            t -= step
            b -= step
        else:
            t -= step
    if not windows:
        return 0
    if len(windows) > 3:
        raised = int(0.8 * (windows[1][0] + windows[2][0] + windows[3][0]) / 3)
        if windows[0][0] < raised:
            windows[0][0] = raised
    for k in range(1, len(windows)):
        if windows[k - 1][0] < 0.8 * windows[k][0]:
            windows[k][0] = windows[k - 1][0]
    xs = [wt + (wb - wt) // 2 for _, wt, wb in windows]
    ys = [h for h, _, _ in windows]
    if len(windows) >= 2:
        intercept, slope = line_fit(xs, ys)
    else:
        intercept, slope = float(ys[0]), 0.0
    index = lanes[0].min_bot_band_thick
    if slope >= 0:
        return split_bands(bands, r0, r1, index, slope, intercept, lanes)
    # Falling line: windows again without overlap, a line per window pair.
    wins = []
    t, b, prev = r1 - s, r1, 0
    while t >= r0:
        h = band_height(bands, t, b, 30, prev)
        if h > 0:
            wins.append([h, t, b])
            b = t
            prev = h
        t -= max(1, s)
    for k in range(1, len(wins)):
        if wins[k][0] > wins[k - 1][0]:
            wins[k][0] = wins[k - 1][0]
    if not wins:
        return 0
    if len(wins) == 1:
        return split_bands(bands, r0, r1, index, slope, intercept, lanes)
    added = 0
    K = len(wins)
    for k in range(1, K):
        c0 = wins[k - 1][1] + (wins[k - 1][2] - wins[k - 1][1]) // 2
        c1 = wins[k][1] + (wins[k][2] - wins[k][1]) // 2
        # Chosen: the line through the two windows is the least-squares
        # line of the two points.
        intercept_k, slope_k = line_fit([c0, c1], [wins[k - 1][0], wins[k][0]])
        lo = r0 if k == K - 1 else c1
        hi = r1 if k == 1 else c0
        added += split_bands(bands, lo, hi, index, slope_k, intercept_k, lanes)
    return added


# ---------------------------------------------------------------- strips and windows

REACH_FROM = [1, 7, 13, 21, 28, 34, 42, 49, 55, 63, 70, 76, 84, 91, 97, 111, 117, 124, 130,
              137, 144, 150, 157, 164, 170, 177, 184, 190, 197, 204, 210, 217, 224, 230, 237,
              244, 250]


def reach(v):
    if v > 256:
        return v // 7 + 2
    r = 1
    for k, start in enumerate(REACH_FROM):
        if v >= start:
            r = k + 2
    return r


def x_extent(lane):
    largest = max(x for x, _ in lane.points) + lane.right_width
    smallest = min(x for x, _ in lane.points) - lane.left_width
    return largest, smallest


def rd_img(lane, img, bits, info):
    """The lane's strip: the lane's columns and rows with a lane width
    beyond each side, clipped to the image."""
    H, W = img.shape
    w = lane.left_width + lane.right_width + 1
    largest, smallest = x_extent(lane)
    x0, x1 = max(smallest - w, 0), min(largest + w, W - 1)
    y0, y1 = max(lane.points[0][1] - w, 0), min(lane.points[-1][1] + w, H - 1)
    if x0 > x1 or y0 > y1:
        return None
    return dict(x0=x0, x1=x1, y0=y0, y1=y1, img=img, white=255 if bits == 8 else 65535,
                pw=info["x_resolution"] * 10.0 ** info["x_scale"],
                ph=info["y_resolution"] * 10.0 ** info["y_scale"])


class Window:
    def __init__(self, size, cx, cy):
        self.size, self.cx, self.cy = size, cx, cy
        self.pix = None

    def load(self, strip):
        """The strip's part of the square, the rest repeating its nearest
        pixel (white when nothing of the strip lies inside); ext records
        that part in image columns and rows (a, b, c, d)."""
        n = self.size
        xl, yt = self.cx - n // 2, self.cy - n // 2
        a, b = max(xl, strip["x0"]), min(xl + n - 1, strip["x1"])
        c, d = max(yt, strip["y0"]), min(yt + n - 1, strip["y1"])
        self.ext = (a, b, c, d)
        if a <= b and c <= d:
            part = strip["img"][c:d + 1, a:b + 1]
            self.pix = np.pad(part, ((c - yt, yt + n - 1 - d), (a - xl, xl + n - 1 - b)),
                              mode="edge").astype(np.int64)
        else:
            self.pix = np.full((n, n), strip["white"], dtype=np.int64)

    def inside(self, r, x):
        """Whether window cell (row r, column x) holds an image pixel."""
        a, b, c, d = self.ext
        n = self.size
        return a <= self.cx - n // 2 + x <= b and c <= self.cy - n // 2 + r <= d


class Shared:
    """The shared band window, kept between bands, with its remembered size."""

    def __init__(self):
        self.win = None
        self.remembered = 75


def band_window_size(band):
    W, H, f = band.width, band.height, band.band_fw
    if W // 2 >= 257 or W == 0:
        return -1
    e = 2 * kernel_index(f, 6) + 3
    t = max(f, H // 2, W // 14)
    r = reach(t)
    if r < W // 20:
        size = W + 2 * e + 2 * ((2 * W) // 20) + 2
    else:
        size = W + 4 * r + 2 * e + 2
    return size | 1


def quantwin(shared, band, strip, reuse):
    s = band_window_size(band)
    if s < 0:
        return -85
    if shared.win is not None:
        if reuse and shared.win.size >= s:
            return 0
        if s == shared.remembered:
            shared.win.cx, shared.win.cy = band.x, band.y
            shared.win.load(strip)
            return 0
        shared.win = None
    if s > 4:
        shared.remembered = s
    shared.win = Window(shared.remembered, band.x, band.y)
    shared.win.load(strip)
    return 0


def band_width(band, win):
    """The band's width from the valleys of a horizontal profile through
    its window."""
    band.le = band.re = band.width // 2
    band.left_ext = band.right_ext = byte_extent(band.width // 2)
    b = band.height if band.height != 0 else 2 * band.band_fw
    N = win.size
    n = min(N, int(band.width * 2.5 + 1))
    d = min(N, 4 * b) // 2
    # Chosen: the n columns centred in the window start at N/2 - n/2.
    c0 = N // 2 - n // 2
    prof = [int(win.pix[N // 2 - d:N // 2 + d + 1, c0 + q].sum()) // (2 * d + 1)
            for q in range(n)]
    tmp = Lane()
    tmp.data_values = prof
    tmp.min_top_band_thick = tmp.min_bot_band_thick = band.width // 4
    tmp.band_threshold, tmp.band_threshold2 = 1, 0
    detect_features(tmp, 0, 0)
    k = n // 2
    if not prof:
        return 1
    c = prof[k]
    left = [p for p in tmp.valley.positions() if p < k]
    right = [p for p in tmp.valley.positions() if p >= k]
    if left and right:
        i = min(left, key=lambda p: (prof[p], -p))    # equal: nearer the centre
        j = min(right, key=lambda p: (prof[p], p))    # equal: the first
        e, g = prof[i], prof[j]
        lim = int(0.4 * (c - e) + e)
        while i < n - 1 and prof[i] < lim:
            i += 1
        lim = int(0.4 * (c - g) + g)
        while j > 0 and prof[j] < lim:
            j -= 1
        L, R = k - i + 1, j - k + 1
        if 0.33 * R <= L <= 3 * R:
            band.width = j - i + 1
            band.le, band.re = k - i, j - k
            band.left_ext, band.right_ext = byte_extent(k - i), byte_extent(j - k)
    return 1


# ---------------------------------------------------------------- bounds

SIN_TABLE = [math.floor(65536 * math.sin(math.radians(5 * i)) + 0.5) for i in range(19)]


def cossin(angle):
    """Fixed-point cosine and minus sine (x 65536), 5-degree steps."""
    a = angle // 5
    T = SIN_TABLE
    if angle < 90:
        return T[18 - a], -T[a]
    if angle < 180:
        return -T[a - 18], -T[36 - a]
    if angle < 270:
        return -T[54 - a], T[a - 36]
    return T[a - 54], T[72 - a]


def median5(vals):
    """Running median of 5, the two ends copying the nearest filtered value;
    unchanged when there are 5 values or fewer."""
    n = len(vals)
    if n == 0 or 5 >= n:
        return list(vals)
    out = list(vals)
    for i in range(2, n - 2):
        out[i] = sorted(vals[i - 2:i + 3])[2]
    out[0] = out[1] = out[2]
    out[n - 1] = out[n - 2] = out[n - 3]
    return out


def pixel_at(win, x, y):
    n = win.size
    return int(win.pix[min(max(y, 0), n - 1), min(max(x, 0), n - 1)])


def sample(win, x, y):
    """The window's value at a fractional point: the nearest pixel near a
    grid point, else the bilinear mean truncated."""
    xi, yi = math.floor(x), math.floor(y)
    fx, fy = x - xi, y - yi
    if fx < 0.1 or fy > 0.9 or (fx > 0.9 and fy < 0.1):
        return pixel_at(win, math.floor(x + 0.5), math.floor(y + 0.5))
    p00, p01 = pixel_at(win, xi, yi), pixel_at(win, xi + 1, yi)
    p10, p11 = pixel_at(win, xi, yi + 1), pixel_at(win, xi + 1, yi + 1)
    v = (1 - fy) * ((1 - fx) * p00 + fx * p01) + fy * ((1 - fx) * p10 + fx * p11)
    return int(v)


def radial_xsec(angle, win, x0, y0, count):
    c, s = cossin(angle)
    vals = [sample(win, x0 + i * c / 65536.0, y0 + i * s / 65536.0) for i in range(count)]
    return median5(vals)


def window_xsec(win, column, centre, length):
    out = []
    for k in range(length):
        r = min(max(centre - length // 2 + k, 0), win.size - 1)
        out.append(int(win.pix[r, column - 2:column + 3].sum()) // 5)
    return median5(out)


def xsec_middle(v, s, f, start, N):
    """The band's middle on a cross-section: among the maxima of the runs of
    non-negative filter values near the start, the nearest to it."""
    lo, hi = max(0, start - v), min(N - 1, start + v)
    cands = []
    i = lo
    while i <= hi:
        if f[i] >= 0:
            j = m = i
            while j <= hi and f[j] >= 0:
                if s[j] > s[m]:
                    m = j
                j += 1
            # Chosen: the run of equal values ends with the filter run.
            e = m + 1
            while e < j and s[e] == s[m]:
                e += 1
            cands.append((m + e - 1) // 2)
            i = j
        else:
            i += 1
    if not cands:
        return start
    best = cands[0]
    for c in cands[1:]:
        if abs(c - start) < abs(best - start) or \
                (abs(c - start) == abs(best - start) and s[c] > s[best]):
            best = c
    return best


def zero_crossings(p):
    """Crossings (position, depth, first, end of the non-positive run after
    it) of a filtered profile read from its start outwards, at most 64.
    Scanning starts at 1, or at 0 behind a leading non-positive run (its
    depth kept apart, unused here). Chosen: a profile that ends on positive
    values has no crossing there."""
    n = len(p)
    out = []
    if n == 0:
        return out
    i = 1
    if p[0] < 1:
        i = 0
        while i < n and p[i] < 1:
            i += 1
    while len(out) < 64:
        while i < n and p[i] > 0:
            i += 1
        if i >= n:
            break
        pos = i - 1
        first = i
        depth = 0
        while i < n and p[i] <= 0:
            depth += 1 - p[i]
            i += 1
        out.append((pos, depth, first, i))
    return out


def bound_on_ray(p, v):
    """Distance of the band's edge along a filtered profile; 0 when none
    (a profile without a crossing gives no distance either)."""
    cross = zero_crossings(p)
    if not cross:
        return 0
    limit = v + 2 * reach(v)
    largest = None
    smallest = None
    chosen, c_swing, c_depth = None, 0, 0
    for pos, depth, first, end in cross:
        if pos > limit:
            break
        top = max(p[0:pos + 1])
        largest = top if largest is None else max(largest, top)
        low = min(p[first:end])
        smallest = low if smallest is None else min(smallest, low)
        swing = largest - smallest
        # Chosen: before any choice the swing and depth to beat are 0.
        if swing > c_swing and depth > c_depth:
            chosen, c_swing, c_depth = pos, swing, depth
    if chosen is None or c_depth < 100:
        return 0
    return chosen


def sign(v):
    return (v > 0) - (v < 0)


def reversal_rule(vals, present, rounded):
    """At every interior point where the direction of change reverses, a
    value far from its neighbours' is pulled towards them. Chosen: the
    directions are noted once, before any value changes; the values are
    changed left to right, each using those already changed; a direction
    exists only between two present neighbouring points."""
    n = len(vals)
    dirs = [sign(vals[k + 1] - vals[k]) if present[k] and present[k + 1] else None
            for k in range(n - 1)]
    for k in range(1, n - 1):
        a, b = dirs[k - 1], dirs[k]
        if a is None or b is None or not ((a > 0 > b) or (a < 0 < b)):
            continue
        f = vals[k]
        g = vals[k - 1] + vals[k + 1]
        if f > 0.625 * g or f < 0.4 * g:
            vals[k] = (2 * (g + f) + 3) // 6 if rounded else cdiv(g + f, 3)


def smooth_side(D, mids, a, d, top):
    """Fills and smooths the 13 distances of one side; returns the new
    distances and whether some were guessed."""
    sg = 1 if top else -1
    D = list(D)
    present = [x > 0 for x in D]
    Dp = [D[k] + sg * (a - mids[k]) if present[k] else 0 for k in range(13)]
    have = list(present)
    counted = 0
    for k in range(1, 12):
        if not present[k]:
            if present[k - 1] and present[k + 1]:
                Dp[k] = cdiv(Dp[k - 1] + Dp[k + 1], 2)
                have[k] = True
            else:
                counted += 1
    guessed = False
    if counted > 4:
        # Chosen: all 13 values count, missing ones as 0; the value that
        # first reaches the top count wins.
        hist = {}
        best, mode = 0, 0
        for k in range(13):
            val = Dp[k]
            if 0 <= val <= 199:
                hist[val] = hist.get(val, 0) + 1
                if hist[val] > best:
                    best, mode = hist[val], val
        if mode != 0 and counted < 9:
            d = mode
        for k in range(13):
            if not have[k]:
                Dp[k] = max(0, d + sg * (a - mids[k]))
                have[k] = True
        guessed = True
    reversal_rule(Dp, have, True)
    out = [Dp[k] - sg * (a - mids[k]) if have[k] else 0 for k in range(13)]
    return out, guessed


def smooth_ends(D, v):
    """Fills the five end rays between the two side points and smooths
    them. Chosen: the points are filled in place from left to right, so a
    neighbour filled just before counts as present (it holds a distance,
    as "present" means in the reversal rule); the right neighbour is never
    filled yet."""
    D = list(D)
    for k in range(1, 6):
        if D[k] <= 0:
            D[k] = (D[k - 1] + D[k + 1]) // 2 if D[k - 1] > 0 and D[k + 1] > 0 else v
    reversal_rule(D, [x > 0 for x in D], False)
    return D


RIGHT_END = [60, 30, 0, 330, 300]
LEFT_END = [240, 210, 180, 150, 120]


def end_ray(win, px, py, angle, c, Lf, v):
    """The distance along one end ray from (px, py). Chosen: the profile is
    the opposite ray reversed without its first sample, then the ray
    itself (the centre once, from the ray searched); when 2J > N the ray
    length J itself is one less, so every count below uses it."""
    N = win.size
    jx = N - px if px > N // 2 else px + 1
    jy = N - py if py > N // 2 else py + 1
    J = min(jx, jy)
    if 2 * J > N:
        J -= 1
    if J < 1:
        return 0
    fwd = radial_xsec(angle, win, px, py, J)
    opp = radial_xsec((angle + 180) % 360, win, px, py, J)
    prof = opp[:0:-1] + fwd
    f = filter_with(c, prof)
    if f is None:
        return 0
    cnt = J - Lf // 2
    if cnt <= 0:
        return 0
    return bound_on_ray(f[J - 1:J - 1 + cnt], v)


def twodf_bnds(band, win, lane, find, res):
    """The 36 bound distances and points of a band in its own window."""
    N = win.size
    h = N // 2
    v = band.height // 2 if band.height != 0 else band.band_fw
    v = max(v, 2)
    c = kernel_index(v, 6)
    Lf = 2 * c + 3
    x0, y0 = win.cx - h, win.cy - h
    res["cols"] = [h] + [0] * 12
    res["rows"] = [h] + [0] * 12
    if not xyinlane(x0 + h, y0 + h, lane):
        return -63
    dist = [0] * 36

    def column(x):
        return min(max(x, 2), N - 3)

    def section(x, start, prev_x, prev_m):
        """Middle and bound distances of the cross-section at column x. The
        jump limit uses the distance between the two columns, on either
        side. Chosen: a window shorter than the filter gives a section
        without crossings."""
        s = window_xsec(win, x, h, N)
        f = filter_with(c, s)
        if f is None:
            f = [0] * N
        m = xsec_middle(v, s, f, start, N)
        if prev_x is not None:
            lim = math.floor(1.5 * abs(x - prev_x) + 0.5)
            if abs(m - prev_m) > lim:
                m = prev_m + lim * sign(m - prev_m)
        down = f[m:N - Lf // 2] if N - Lf // 2 - m > 0 else []
        up = [f[m - q] for q in range(max(m - Lf // 2, 0))]
        return m, bound_on_ray(down, v), bound_on_ray(up, v)

    xr, mr = [], []
    prev_x, prev_m = None, h
    for i in range(7):
        x = column(h + cdiv(i * res["right_ext"], 7))
        m, dn, upd = section(x, prev_m, prev_x, prev_m)
        dist[18 - i], dist[i] = dn, upd
        xr.append(x)
        mr.append(m)
        prev_x, prev_m = x, m
    dtop = dist[0] if dist[0] > 0 else v
    dbot = dist[18] if dist[18] > 0 else v
    xl, ml = [], []
    prev_x, prev_m = xr[0], mr[0]
    for j in range(6):
        x = column(h - cdiv((j + 1) * res["left_ext"], 7))
        m, dn, upd = section(x, prev_m, prev_x, prev_m)
        dist[19 + j], dist[35 - j] = dn, upd
        xl.append(x)
        ml.append(m)
        prev_x, prev_m = x, m
    res["cols"] = xr + xl
    res["rows"] = mr + ml

    for k, ang in enumerate(RIGHT_END):
        dist[7 + k] = end_ray(win, xr[6], mr[6], ang, c, Lf, v)
    for k, ang in enumerate(LEFT_END):
        dist[25 + k] = end_ray(win, xl[5], ml[5], ang, c, Lf, v)

    a = sum(mr + ml) // 13
    result = 0
    top_idx = [30, 31, 32, 33, 34, 35, 0, 1, 2, 3, 4, 5, 6]
    bot_idx = [24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12]
    mids = ml[::-1] + mr
    new, guessed = smooth_side([dist[k] for k in top_idx], mids, a, dtop, True)
    for k, val in zip(top_idx, new):
        dist[k] = val
    result |= guessed
    new, guessed = smooth_side([dist[k] for k in bot_idx], mids, a, dbot, False)
    for k, val in zip(bot_idx, new):
        dist[k] = val
    result |= guessed
    for idx in ([6, 7, 8, 9, 10, 11, 12], [30, 29, 28, 27, 26, 25, 24]):
        new = smooth_ends([dist[k] for k in idx], v)
        for k, val in zip(idx, new):
            dist[k] = val

    # Points: the section (or end) point plus the distance along its ray.
    # Chosen: a point without a distance stays (-1, -1) in window and image
    # coordinates alike.
    base = {}
    for i in range(7):
        base[i] = (xr[i], mr[i], 90)
        base[18 - i] = (xr[i], mr[i], 270)
    for j in range(6):
        base[19 + j] = (xl[j], ml[j], 270)
        base[35 - j] = (xl[j], ml[j], 90)
    for k, ang in enumerate(RIGHT_END):
        base[7 + k] = (xr[6], mr[6], ang)
    for k, ang in enumerate(LEFT_END):
        base[25 + k] = (xl[5], ml[5], ang)
    wx, wy, ix, iy = [-1] * 36, [-1] * 36, [-1] * 36, [-1] * 36
    for k in range(36):
        D = dist[k]
        if D <= 0:
            continue
        bx, by, ang = base[k]
        cs, sn = cossin(ang)
        wx[k] = bx + (2 * D * cs + 65536) // 131072
        wy[k] = by + (2 * D * sn + 65536) // 131072
        ix[k], iy[k] = wx[k] + x0, wy[k] + y0
    res.update(wx=wx, wy=wy, ix=ix, iy=iy, dist=dist)
    return int(result)


def fd_bnds(lane, band, find):
    r = twodf_bnds(band, band.result["own"], lane, find, band.result)
    if r < 0:
        band.left_ext = int8(r)
        return False
    if r >= 13:
        band.left_ext = int8(-r)
        return False
    return True


def check_bounds(res):
    """-82 when more than four consecutive points are unset, else 1.
    Chosen: in index order, not wrapping from 35 to 0."""
    run = 0
    for k in range(36):
        run = run + 1 if res["wy"][k] == -1 else 0
        if run > 4:
            return -82
    return 1


def perim_draw(grid, xs, ys):
    """Marks with 1 the cells of the closed polygon: each edge from the
    point before, one cell per step along the longer axis, the other
    rounded; the end cell is drawn as the next edge's start. Chosen: an
    edge of length 0 draws its start cell."""
    n = grid.shape[0]
    count = len(xs)
    for k in range(count):
        xa, ya = xs[k - 1], ys[k - 1]
        xb, yb = xs[k], ys[k]
        dx, dy = xb - xa, yb - ya
        L = max(abs(dx), abs(dy))
        for s in range(max(L, 1)):
            if abs(dx) >= abs(dy):
                x = xa + s * sign(dx)
                y = (2 * (ya * L + s * dy) + L) // (2 * L) if L else ya
            else:
                y = ya + s * sign(dy)
                x = (2 * (xa * L + s * dx) + L) // (2 * L)
            if 0 <= x < n and 0 <= y < n:
                grid[y, x] = 1


def recur_fill(grid, col, row):
    """Fills with 2 the empty cells reachable from the seed through empty
    4-neighbours (cells outside the grid count as marked): run by run,
    then the empty cells above and below each run. A run can never reach
    more than the window's size beyond the seed, so that limit never
    stops a fill inside the window."""
    n = grid.shape[0]
    stack = [(col, row)]
    while stack:
        x, y = stack.pop()
        if not (0 <= x < n and 0 <= y < n) or grid[y, x] != 0:
            continue
        l = x
        while l - 1 >= 0 and grid[y, l - 1] == 0:
            l -= 1
        r = x
        while r + 1 < n and grid[y, r + 1] == 0:
            r += 1
        grid[y, l:r + 1] = 2
        for q in range(l, r + 1):
            for yy in (y - 1, y + 1):
                if 0 <= yy < n and grid[yy, q] == 0:
                    stack.append((q, yy))


def get_runs(grid, row, runs):
    added = False
    cells = grid[row]
    n = len(cells)
    q = 0
    while q < n:
        if cells[q] != 0:
            a = q
            while q + 1 < n and cells[q + 1] != 0:
                q += 1
            if len(runs) < 1024:
                runs.append((row, a, q))
                added = True
        q += 1
    return added


def fill_runs(grid, seed):
    runs = []
    r = seed
    while r >= 0 and get_runs(grid, r, runs):
        r -= 1
    r = seed + 1
    while r < grid.shape[0] and get_runs(grid, r, runs):
        r += 1
    return runs, len(runs) < 1024


def fdarea(res, win):
    """Runs of pixels inside the outline, or a failure code. In the centre
    column the outline must show a top run (last row b), empty cells and a
    bottom cell (row c); an unmarked centre above b or below c is outside
    (-81)."""
    N = win.size
    grid = np.zeros((N, N), dtype=np.int64)
    xs, ys = list(res["wx"]), list(res["wy"])
    set_pts = [k for k in range(36) if ys[k] != -1]
    if set_pts:
        first = set_pts[0]
        last = None
        for k in range(36):
            if ys[k] != -1:
                last = k
            elif last is None:
                xs[k], ys[k] = xs[first], ys[first]
            else:
                xs[k], ys[k] = xs[last], ys[last]
    perim_draw(grid, xs, ys)
    col = N // 2
    r = 0
    while r < N and grid[r, col] != 1:
        r += 1
    if r >= N:
        return -81, None
    while r < N and grid[r, col] == 1:
        r += 1
    b = r - 1
    while r < N and grid[r, col] != 1:
        r += 1
    if r >= N:
        return -81, None
    c = r
    cr = N // 2
    if grid[cr, col] != 1 and (cr < b or cr > c):
        return -81, None
    seed = cr if b < cr < c else b + (c - b) // 2
    recur_fill(grid, col, seed)
    # A fill beyond the box of the points went round an open side.
    rows, cols = np.nonzero(grid == 2)
    if len(rows) and (cols.min() < min(xs) or cols.max() > max(xs) or rows.min() < min(ys)
                      or rows.max() > max(ys)):
        return -81, None
    runs, ok = fill_runs(grid, seed)
    if not ok:
        return -86, None
    return 1, runs


def spotstats(win, runs, band, lane, lookup, pw, ph):
    """ii = (sum of the positive differences of optical density over the
    runs' image pixels, in run order and left to right) x pw x ph; area =
    those pixels x pw x ph; both products taken left to right."""
    N = win.size
    total = 0.0
    count = 0
    for r, a, b in runs:
        br = lookup_val(lookup, baseline_real(win.cy + r - N // 2, lane))
        for x in range(a, b + 1):
            if not win.inside(r, x):
                continue
            od = lookup_val(lookup, int(win.pix[r, x])) - br
            if od < 0:
                od = 0.0
            total += od
            count += 1
    band.ii = total * pw * ph
    band.area = count * pw * ph


def get_ii(band, lane, skip_check, lookup, pw, ph):
    res = band.result
    if not skip_check:
        rc = check_bounds(res)
        if rc < 0:
            band.left_ext = int8(rc)
            return False
    rc, runs = fdarea(res, res["own"])
    if rc < 0:
        band.left_ext = int8(rc)
        return False
    if not xyinlane(band.x, band.y, lane):
        band.left_ext = 63
        return False
    own = res["own"]
    if not any(own.inside(r, x) for r, a, b in runs for x in range(a, b + 1)):
        band.left_ext = -81
        return False
    spotstats(own, runs, band, lane, lookup, pw, ph)
    return True


def doquant(band, lane, strip, lookup, find, shared):
    """Automatic quantification of one band: window, width, bounds, ii."""
    w = lane.left_width + lane.right_width + 1
    band.width = w
    band.result = None
    band.window_size = 0
    rc = quantwin(shared, band, strip, 0)
    if rc:
        band.flags |= 4
        band.qt_status = rc
        return False
    if not band_width(band, shared.win):
        band.flags |= 4
        band.qt_status = 84
        return False
    rc = quantwin(shared, band, strip, 1)
    if rc:
        band.width = w
        rc = quantwin(shared, band, strip, 0)
        if rc:
            band.flags |= 4
            band.qt_status = rc
            return False
    big = shared.win
    if big.cx != band.x or big.cy != band.y:
        band.flags |= 4
        return False
    band.window_size = big.size
    band.result = dict(own=big, left_ext=band.le, right_ext=band.re)
    ok = fd_bnds(lane, band, find) and get_ii(band, lane, not find, lookup, strip["pw"],
                                               strip["ph"])
    if not ok:
        band.flags |= 4
    return ok


# ---------------------------------------------------------------- pipeline


def make_lanes(settings, tracked):
    lanes = []
    if settings.get("given_lanes"):
        src = [([tuple(p) for p in g["centre"]], g["left_width"], g["right_width"])
               for g in settings["given_lanes"]]
    else:
        src = [(pts, h, h) for pts, h in tracked]
    for pts, lw, rw in src:
        lane = Lane()
        lane.points = [(int(x), int(y)) for x, y in pts]
        lane.left_width, lane.right_width = lw, rw
        for key in ("band_threshold", "band_threshold2", "min_top_band_thick",
                    "min_bot_band_thick", "max_angle", "max_detect", "pct_threshold",
                    "bckgrnd_type"):
            setattr(lane, key, settings[key])
        lanes.append(lane)
    return lanes


def run(path, emit=print, settings_only=False):
    """Runs the pipeline on a truth file and emits its records; returns the
    results for the truth checks (nothing after the settings when
    settings_only)."""
    with open(path) as f:
        truth = json.load(f)
    folder = os.path.dirname(os.path.abspath(path))
    img_path = os.path.join(folder, truth["image"])
    img, bits = read_tvx(img_path)
    info, lookup = read_tvi(os.path.splitext(img_path)[0] + ".tvi")
    st = truth["settings"]
    H, W = img.shape
    emit("fixture %s" % truth["name"])
    emit("image %d %d %d" % (W, H, bits))
    emit("pixel %s %s" % (fmt(info["x_resolution"] * 10.0 ** info["x_scale"]),
                          fmt(info["y_resolution"] * 10.0 ** info["y_scale"])))
    for key in sorted(st):
        val = st[key]
        if key == "given_lanes":
            for k, g in enumerate(val or []):
                emit("set given_lane %d %d %d %d %s" % (
                    k, g["left_width"], g["right_width"], len(g["centre"]),
                    " ".join("%d %d" % (x, y) for x, y in g["centre"])))
        elif isinstance(val, list):
            emit("set %s %s" % (key, " ".join(str(v) for v in val)))
        elif val is not None:
            emit("set %s %s" % (key, val))
    if settings_only:
        return None
    out = dict(truth=truth, tracked=None, image=img, lookup=lookup,
               pixel=(info["x_resolution"] * 10.0 ** info["x_scale"],
                      info["y_resolution"] * 10.0 ** info["y_scale"]))

    tracked = None
    if st.get("region"):
        x1, y1, x2, y2, x3, y3, x4, y4 = st["region"]
        left, top = min(x1, x4), min(y1, y2)
        rw, rh = max(x3, x2) - left, max(y3, y4) - top
        f = st["factor"]
        red = block_mean(img, left, top, rw, rh, f)
        emit("reduce %d %d %d %d" % (f, red.shape[1], red.shape[0], int(red.sum())))
        tracked, tinfo = track_lanes(st["lane_count"], red, rh, rw, bits // 8, st["region"], f,
                                     st["edge_cutoff"], left, top)
        out["tracked"] = tracked
        out["track_info"] = tinfo
        for k, (pts, hw) in enumerate(tracked):
            emit("track %d %d %d %d %s" % (k, len(pts), hw, hw,
                                           " ".join("%d %d" % p for p in pts)))
    lanes = make_lanes(st, tracked)
    out["lanes"] = lanes
    for k, lane in enumerate(lanes):
        emit("lane %d %d %d %d %s" % (k, len(lane.points), lane.left_width, lane.right_width,
                                      " ".join("%d %d" % p for p in lane.points)))

    load_data_values(img, lanes, st["percent"])
    for k, lane in enumerate(lanes):
        emit("profile %d %d %s" % (k, len(lane.data_values),
                                   " ".join(str(v) for v in lane.data_values)))
    auto_baselines(lanes)
    for k, lane in enumerate(lanes):
        pos = lane.base.positions()
        emit("basepts %d %d %s" % (k, len(pos),
                                   " ".join("%d %d" % (p, lane.base.items[p]) for p in pos)))
        emit("baseline %d %d %s" % (k, len(lane.baseline_values),
                                    " ".join(str(v) for v in lane.baseline_values)))

    strips = [rd_img(lane, img, bits, info) if lane.points else None for lane in lanes]
    for k, s in enumerate(strips):
        if s:
            emit("strip %d %d %d %d %d" % (k, s["x0"], s["x1"], s["y0"], s["y1"]))
        else:
            emit("strip %d -1 -1 -1 -1" % k)

    out["runs"] = {}
    for split in st["split_bands"]:
        for lane in lanes:
            lane.split_bands = split
        bands = []
        features = find_bands(lanes, bands)
        for k, (pk, fws, vs, inf) in enumerate(features):
            emit("peaks %d %d %d %s" % (split, k, len(pk),
                                        " ".join("%d %d" % (p, fws[p]) for p in pk)))
            emit("valleys %d %d %d %s" % (split, k, len(vs), " ".join(str(p) for p in vs)))
            emit("infl %d %d %d %s" % (split, k, len(inf), " ".join(str(p) for p in inf)))
        emit("bands %d %d" % (split, len(bands)))
        per_lane = [fdinlane(bands, lane) for lane in lanes]
        for k, lb in enumerate(per_lane):
            for i, b in enumerate(lb):
                emit("band %d %d %d %d %d %d %d %d %s %d %d %d" % (
                    split, k, i, b.number, b.y, b.x, b.height, b.width, fmt(b.area),
                    b.band_fw, b.sig_dv, b.back_dv))
        shared = Shared()
        quant = []
        for k, lane in enumerate(lanes):
            if strips[k] is None:
                continue
            for i, b in enumerate(per_lane[k]):
                ok = doquant(b, lane, strips[k], lookup, 1, shared)
                if ok:
                    b.bnd_x = list(b.result["ix"])
                    b.bnd_y = list(b.result["iy"])
                emit("quant %d %d %d %d %d %d %d %d %d %s %s" % (
                    split, k, i, int(ok), b.qt_status, b.left_ext, b.right_ext, b.width,
                    b.window_size, fmt(b.ii), fmt(b.area)))
                if b.result is not None and "cols" in b.result:
                    emit("xsec %d %d %d %s %s" % (split, k, i,
                                                  " ".join(str(v) for v in b.result["cols"]),
                                                  " ".join(str(v) for v in b.result["rows"])))
                if ok:
                    emit("bounds %d %d %d %s" % (split, k, i, " ".join(
                        "%d %d" % (x, y) for x, y in zip(b.bnd_x, b.bnd_y))))
                quant.append((k, i, b, ok))
                b.result = None
        out["runs"][split] = dict(bands=bands, per_lane=per_lane, quant=quant)
    return out


def main(argv):
    args = [a for a in argv[1:] if a != "--settings"]
    if len(args) != 1:
        sys.stderr.write("usage: lanes_reference.py GEL.json [--settings]\n")
        return 2
    lines = []
    run(args[0], lines.append, "--settings" in argv)
    sys.stdout.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
