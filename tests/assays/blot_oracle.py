#!/usr/bin/python3
"""An independent reckoning of blot cell volumes, written from the
description of the quantification, not from its code:

    /usr/bin/python3 blot_oracle.py FIXTURE.json GRID-JSON

FIXTURE.json is a truth file of data/make_blots.py (the image beside it,
its lookup and pixel area); GRID-JSON describes the grid: rows, cols,
ul, ur, ll ([x, y] corners of the grid), optionally bg ([x1, y1, x2, y2]
manual rectangle, any two opposite corners), strip (0/1) and boxes (each
cell's own corners [ulx, uly, urx, ury, lrx, lry, llx, lly], row-major,
in place of the grid's parallelogram). Prints one
line per cell, row-major: its volume (repr) and its background (digital
value).

A cell's corners come from the grid's parallelogram (rounding half up);
its pixels are those of the rows between the leftmost and rightmost
points of its four edges, the edges drawn point by point as the
description gives them, inside the image. Its background is the mean
(a real number) of its border lines' means, each line's samples inside the image
replaced by their running median of 9 (numpy's sliding_window_view, the
ends filled from the nearest filtered value) when there are more than 9;
a line with no sample inside the image is left out; the printed
background is it rounded half up. The lookup is numpy's
interp over the lookup points (a lookup of interp_type 0 interpolates
in transmittance, 10^-OD, as the strip import's default table reads).
"""
import json
import math
import os
import sys

import numpy as np
from numpy.lib.stride_tricks import sliding_window_view


def read_tvx(path):
    data = open(path, "rb").read()
    depth = int.from_bytes(data[2:4], "little")
    w = int.from_bytes(data[4:8], "little")
    h = int.from_bytes(data[8:12], "little")
    dtype = np.dtype("<u1") if depth == 1 else np.dtype("<u2")
    return np.frombuffer(data[12:12 + w * h * depth], dtype=dtype).reshape(h, w).astype(np.int64)


def R(t):
    return math.floor(t + 0.5)


def corner(g, u, v):
    (ulx, uly), (urx, ury), (llx, lly) = g["ul"], g["ur"], g["ll"]
    x = ulx + R((urx - ulx) * u / g["cols"]) + R((llx - ulx) * v / g["rows"])
    y = uly + R((ury - uly) * u / g["cols"]) + R((lly - uly) * v / g["rows"])
    return x, y


def line(x1, y1, x2, y2):
    """The points of a line: straight down or right for vertical and
    horizontal lines, else n + 1 = max(|dx|, |dy|) + 1 points along x."""
    dx, dy = x2 - x1, y2 - y1
    if dx == 0:
        return [(x1, min(y1, y2) + i) for i in range(abs(dy) + 1)]
    if dy == 0:
        return [(min(x1, x2) + i, y1) for i in range(abs(dx) + 1)]
    k = dy / dx
    b = y1 - k * x1
    n = max(abs(dx), abs(dy))
    s = abs(dx) / n
    out = []
    for i in range(n + 1):
        x = min(x1, x2) + i * s
        y = k * x + b
        out.append((int(x + 0.5), int(y + 0.5)))
    return out


def running_median(v):
    if len(v) <= 9:
        return v
    med = np.median(sliding_window_view(v, 9), axis=1).astype(np.int64)
    out = np.empty_like(v)
    out[4:len(v) - 4] = med
    out[:4] = med[0]
    out[len(v) - 4:] = med[-1]
    return out


def cell(img, od, g, index, bg_manual, strip, area):
    h, w = img.shape
    col, row = index % g["cols"], index // g["cols"]
    if g.get("boxes"):
        b = g["boxes"][index]
        pts = [(b[0], b[1]), (b[2], b[3]), (b[4], b[5]), (b[6], b[7])]
    else:
        pts = [corner(g, col, row), corner(g, col + 1, row), corner(g, col + 1, row + 1),
               corner(g, col, row + 1)]
    minx = min(p[0] for p in pts)
    miny = min(p[1] for p in pts)
    box = [(x - minx, y - miny) for x, y in pts]  # box coordinates
    edges = [(box[i], box[(i + 1) % 4]) for i in range(4)]
    # the rows' spans between their edge pixels
    spans = {}
    for (a, b) in edges:
        for x, y in line(a[0], a[1], b[0], b[1]):
            lo, hi = spans.get(y, (x, x))
            spans[y] = (min(lo, x), max(hi, x))
    if bg_manual is None:
        # top, bottom, right, left; strips only the last two
        borders = [(box[0], box[1]), (box[2], box[3]), (box[1], box[2]), (box[3], box[0])]
        means = []
        for a, b in borders[2:] if strip else borders:
            vals = [img[y + miny, x + minx] for x, y in line(a[0], a[1], b[0], b[1])
                    if 0 <= x + minx < w and 0 <= y + miny < h]
            if vals:
                v = running_median(np.array(vals, dtype=np.int64))
                means.append(int(v.sum()) / len(v))
        bg = sum(means) / len(means) if means else 0.0
    else:
        bg = bg_manual
    total = 0.0
    bg_od = od(np.array([bg]))[0]
    for y, (lo, hi) in spans.items():
        iy = y + miny
        if not 0 <= iy < h:
            continue
        x0, x1 = max(lo + minx, 0), min(hi + minx, w - 1)
        if x0 > x1:
            continue
        total += float(np.sum(od(img[iy, x0:x1 + 1]) - bg_od))
    return max(total, 0.0) * area, math.floor(bg + 0.5)


def main(argv):
    fixture = json.load(open(argv[1]))
    g = json.loads(argv[2])
    img = read_tvx(os.path.join(os.path.dirname(argv[1]), fixture["name"] + ".tvx"))
    lk = fixture["lookup"]

    def od(v):
        v = np.asarray(v, dtype=float)
        if lk.get("interp_type", 1) == 0:
            # a transmittance table: interpolated in 10^-OD between its points
            t = np.interp(v, lk["dig_values"], 10.0 ** -np.asarray(lk["wedge_values"], float))
            return -np.log10(t)
        return np.interp(v, lk["dig_values"], lk["wedge_values"])

    bg_manual = None
    if g.get("bg"):
        x1, y1, x2, y2 = g["bg"]
        x1, x2 = sorted((x1, x2))
        y1, y2 = sorted((y1, y2))
        part = img[max(y1, 0):min(y2, img.shape[0] - 1) + 1,
                   max(x1, 0):min(x2, img.shape[1] - 1) + 1]
        bg_manual = int(part.sum()) / part.size
    for i in range(g["rows"] * g["cols"]):
        ii, bg = cell(img, od, g, i, bg_manual, g.get("strip", 0), fixture["pixel_mm2"])
        print(repr(ii), bg)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
