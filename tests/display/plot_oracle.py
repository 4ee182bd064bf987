#!/usr/bin/python3
"""plot_oracle.py - an independent reference for profiles, views and box
histograms.

Usage:  plot_oracle.py DIR

Writes small native images (".tvx": "II", u16 bytes per pixel, u32 width,
u32 height, then the rows) into DIR with numpy, and prints one answer line
per case, fields separated by blanks:

    profile FILE X1 Y1 X2 Y2 CX1 CY1 CX2 CY2 N V0 .. V(N-1)
        the line X1,Y1 - X2,Y2 of FILE, its points clamped into
        0 .. size - 2 (CX1 ..), and its N samples (N is 0 when the line is
        shorter than 2 samples)
    rotate FILE VIEW OUT
        OUT holds FILE turned by numpy.rot90 to VIEW (1: k = 1, 2: k = 2,
        3: k = -1)
    frame FILE X1 Y1 X2 Y2 VIEW CX1 CY1 CX2 CY2 NX NY VMIN VMAX
        the surface-plot box X1,Y1 - X2,Y2 clamped like a line, turned by
        numpy.rot90 to VIEW: its size and the range of its values over all
        rows and columns but the last, and its first pixel
    surface ...
        the same for the boxes the plot windows' tests open
    hist FILE X1 Y1 X2 Y2 MIN MAX TOTAL WIDTH COUNT B0 .. B(COUNT-1)
        the histogram of the box X1,Y1 - X2,Y2 (clamped like a line)

Profiles are sampled the plain way: along a row or column the pixels of
the line's bounding box from its low end, reversed when the line runs
right to left or upwards; otherwise evenly spaced x positions with the
nearest row of the line, reversed when the line runs right to left.
"""
import sys

import numpy as np


def write_tvx(path, a):
    depth = a.dtype.itemsize
    h, w = a.shape
    with open(path, "wb") as f:
        f.write(b"II" + np.array([depth], "<u2").tobytes() + np.array([w, h], "<u4").tobytes())
        f.write(a.astype("<u%d" % depth).tobytes())


def clamp(v, size):
    return max(min(v, size - 2), 0)


def profile(a, x1, y1, x2, y2):
    h, w = a.shape
    x1, x2 = clamp(x1, w), clamp(x2, w)
    y1, y2 = clamp(y1, h), clamp(y2, h)
    dx, dy = abs(x2 - x1), abs(y2 - y1)
    n = min(int(np.floor(np.hypot(dx, dy) + 0.5)), 8191)
    pts = (x1, y1, x2, y2)
    if n < 2:
        return pts, []
    xmin, ymin = min(x1, x2), min(y1, y2)
    if dy == 0:
        v = a[y1, xmin:xmin + n]
        return pts, list(v[::-1] if x1 > x2 else v)
    if dx == 0:
        v = a[ymin:ymin + n, x1]
        return pts, list(v[::-1] if y1 > y2 else v)
    m = (y2 - y1) / (x2 - x1)
    X = xmin + np.arange(n) * (dx / n)
    cols = np.trunc(X + 0.5).astype(int)
    rows = np.floor(m * (X - xmin) + 0.5).astype(int) + (ymin + dy if m < 0 else ymin)
    v = a[rows, cols]
    return pts, list(v[::-1] if x1 > x2 else v)


def hist(a, x1, y1, x2, y2):
    h, w = a.shape
    x1, x2 = clamp(x1, w), clamp(x2, w)
    y1, y2 = clamp(y1, h), clamp(y2, h)
    box = a[min(y1, y2):max(y1, y2) + 1, min(x1, x2):max(x1, x2) + 1].astype(np.int64)
    lo, hi = int(box.min()), int(box.max())
    count, width = hi - lo + 1, 1
    while count > 64:
        count //= 2
        width *= 2
    bins = np.bincount(np.minimum((box - lo) // width, count - 1).ravel(), minlength=count)
    return [lo, hi, box.size, width, count] + list(bins)


def main():
    out = sys.argv[1]
    rng = np.random.default_rng(22)
    images = {
        "prof8.tvx": rng.integers(0, 256, (44, 48)).astype(np.uint8),
        "prof16.tvx": rng.integers(0, 65536, (44, 48)).astype(np.uint16),
        "thin.tvx": rng.integers(0, 256, (20, 1)).astype(np.uint8),
        "ramp.tvx": np.pad(rng.permutation(256).reshape(16, 16), ((0, 1), (0, 1)), constant_values=128).astype(np.uint8),
        "flat.tvx": np.full((9, 12), 77, np.uint8),
        "h16.tvx": np.concatenate([[1000, 1100], rng.integers(1000, 1101, 238)]).reshape(12, 20).astype(np.uint16),
        "rot8.tvx": rng.integers(0, 256, (5, 7)).astype(np.uint8),
        "rot16.tvx": rng.integers(0, 65536, (4, 6)).astype(np.uint16),
        "surf.tvx": rng.integers(0, 256, (48, 64)).astype(np.uint8),
    }
    for name, a in images.items():
        write_tvx(f"{out}/{name}", a)

    lines = {
        "prof8.tvx": [(40, 10, 10, 10), (5, 5, 5, 25), (5, 25, 5, 5), (0, 0, 30, 40), (30, 40, 0, 0),
                      (2, 40, 33, 3), (33, 3, 2, 40), (10, 5, 60, 50), (-5, -3, 20, -1),
                      (5, 5, 6, 5), (5, 5, 5, 5), (7, 7, 9, 8), (3, 3, 8, 3), (9, 9, 6, 9),
                      (4, 4, 10, 12)],
        "prof16.tvx": [(0, 0, 30, 40), (40, 10, 10, 10), (3, 30, 40, 2)],
        "thin.tvx": [(0, 2, 3, 12)],
    }
    for name, cases in lines.items():
        for c in cases:
            pts, v = profile(images[name], *c)
            print("profile", name, *c, *pts, len(v), *[int(x) for x in v])
    for name in ("rot8.tvx", "rot16.tvx"):
        for view, k in ((1, 1), (2, 2), (3, -1)):
            rot = f"{name[:-4]}_v{view}.tvx"
            write_tvx(f"{out}/{rot}", np.ascontiguousarray(np.rot90(images[name], k)))
            print("rotate", name, view, rot)
    rot = {0: 0, 1: 1, 2: 2, 3: -1}
    frames = [("prof8.tvx", (3, 4, 12, 9)), ("prof16.tvx", (40, 30, 2, 5)), ("prof8.tvx", (5, 7, 30, 7)),
              ("prof16.tvx", (9, 2, 9, 20)), ("thin.tvx", (0, 3, 4, 15)), ("prof8.tvx", (-4, 40, 60, 99)), ("prof8.tvx", (5, 5, 5, 5))]
    # the surface-plot windows' boxes, answered like frames as "surface"
    plots = [("surf.tvx", (0, 0, 59, 39)), ("prof8.tvx", (3, 4, 40, 4))]
    for kind, name, (x1, y1, x2, y2) in [("frame", *f) for f in frames] + [("surface", *p) for p in plots]:
        a = images[name]
        h, w = a.shape
        c = (clamp(x1, w), clamp(y1, h), clamp(x2, w), clamp(y2, h))
        box = a[min(c[1], c[3]):max(c[1], c[3]) + 1, min(c[0], c[2]):max(c[0], c[2]) + 1]
        for view in range(4):
            r = np.rot90(box, rot[view])
            ny, nx = r.shape
            v = np.concatenate([r[:ny - 1, :nx - 1].ravel(), r[:1, :1].ravel()])
            print(kind, name, x1, y1, x2, y2, view, *c, nx, ny, int(v.min()), int(v.max()))
    boxes = [("ramp.tvx", (0, 0, 15, 15)), ("ramp.tvx", (15, 15, 0, 0)), ("ramp.tvx", (3, 2, 9, 11)),
             ("flat.tvx", (1, 1, 10, 7)), ("h16.tvx", (0, 0, 19, 11)), ("h16.tvx", (-3, -3, 100, 100)),
             ("thin.tvx", (0, 0, 5, 19))]
    for name, c in boxes:
        print("hist", name, *c, *[int(x) for x in hist(images[name], *c)])


if __name__ == "__main__":
    main()
