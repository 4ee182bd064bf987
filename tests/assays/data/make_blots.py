#!/usr/bin/python3
"""Writes synthetic dot blots with their truth, for the blot tests:

    /usr/bin/python3 make_blots.py FOLDER

For every blot NAME it writes into FOLDER NAME.tvx (the native image),
NAME.tvi (its image-information file: the image header with the pixel size,
and a two-point linear intensity lookup) and NAME.json (the truth). The
native-image and container writers are those of the gel fixtures.

Lookups: 8 bits 0 -> 0.0 OD, 255 -> 2.55 OD; 16 bits 0 -> 0.0, 65535 ->
3.2767 OD (0.01 and 0.00005 OD per digital value). Pixels are 0.1 mm
square (area 0.01 mm^2). Values grow with darkness.

    flat8       8 bits, 200 x 200. Left: background 20, and a 3 x 4 grid of
                11 x 11 cells at (50, 50), pitch 10, whose 9 x 9 insides
                are 120 (the borders shared by neighbours stay 20). Right
                (x 120..160, y 120..150): background 120 and insides 20, a
                grid whose cells lie all below their background.
    rot16       16 bits, 320 x 260: a sloped background, 35 Gaussian dots
                and noise; the sheared, rotated 5 x 7 grid, the steep and
                edge grids and the strip runs are laid over it.
    neighbour8  8 bits, 120 x 80: background 30 and a bright block (250)
                right of a strongly sheared cell, which must not take any
                of it.
    manual16    16 bits, 400 x 400: background 1000 with a 300 x 300
                square of 65000 at (50, 50) (the manual rectangle) and
                dots of 20000 elsewhere.
    dots16      16 bits, 360 x 300: a 3 x 4 blot of Gaussian dots of known
                volume on a sloped background, inside cells of 60 x 60
                pixels whose grid's corners are in the truth.
    dots16_rot  the same blot turned by 4 degrees about the image centre,
                with the turned corners.

The truth of dots16 and dots16_rot: corners [upper-left, upper-right,
lower-right] (the three clicks, integers), rows, cols, pixel_mm2, and
volumes: per cell in row-major order the dot's volume in OD x mm^2 (its
amplitude in OD times 2 pi sigma^2 times the pixel area).
"""
import json
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "lanes", "data"))
import make_gels  # noqa: E402  (its writers of .tvx and containers)

PIXEL = (1, -1, 1, -1)  # 0.1 mm x 0.1 mm
PIXEL_MM2 = 0.01
LOOKUPS = {
    8: dict(interp_type=1, dig_values=[0, 255], wedge_values=[0.0, 2.55]),
    16: dict(interp_type=1, dig_values=[0, 65535], wedge_values=[0.0, 3.2767]),
}


def head_block(width, height, depth, lo, hi):
    xr, xs, yr, ys = PIXEL
    import struct
    return struct.pack("<12iI2i", height, width, depth, xr, xs, yr, ys, lo, hi,
                       0, 0, 0, 0, height, width)


def write(folder, name, pixels, truth):
    bits = 8 * pixels.dtype.itemsize
    h, w = pixels.shape
    lk, n = make_gels.lookup_block(LOOKUPS[bits])
    tvi = make_gels.container([(1, 0, 1, head_block(w, h, pixels.dtype.itemsize,
                                                    int(pixels.min()), int(pixels.max()))),
                               (2, 1, n, lk)])
    make_gels.replace_file(os.path.join(folder, name + ".tvx"), make_gels.tvx_bytes(pixels))
    make_gels.replace_file(os.path.join(folder, name + ".tvi"), tvi)
    truth = dict(truth, name=name, width=w, height=h, bits=bits, lookup=LOOKUPS[bits],
                 pixel_mm2=PIXEL_MM2)
    make_gels.replace_file(os.path.join(folder, name + ".json"),
                           (json.dumps(truth, indent=1, sort_keys=True) + "\n").encode())
    print(name)


def flat8():
    p = np.full((200, 200), 20, dtype=np.uint8)
    for r in range(3):
        for c in range(4):
            p[51 + 10 * r:60 + 10 * r, 51 + 10 * c:60 + 10 * c] = 120
    p[120:161, 120:171] = 120
    for r in range(3):
        for c in range(4):
            p[121 + 10 * r:130 + 10 * r, 121 + 10 * c:130 + 10 * c] = 20
    return p, {}


def gaussian(shape, cx, cy, sigma, amp):
    y, x = np.mgrid[0:shape[0], 0:shape[1]].astype(float)
    return amp * np.exp(-((x - cx) ** 2 + (y - cy) ** 2) / (2.0 * sigma ** 2))


def rot16():
    rng = np.random.default_rng(20240923)
    h, w = 260, 320
    y, x = np.mgrid[0:h, 0:w].astype(float)
    img = 6000.0 + 20.0 * x + 15.0 * y
    for k in range(35):
        img += gaussian((h, w), 30 + (k % 7) * 40 + rng.uniform(-5, 5),
                        30 + (k // 7) * 45 + rng.uniform(-5, 5), rng.uniform(3, 7),
                        rng.uniform(3000, 30000))
    img += rng.normal(0.0, 300.0, (h, w))
    return np.clip(np.rint(img), 0, 65535).astype(np.uint16), {}


def neighbour8():
    p = np.full((80, 120), 30, dtype=np.uint8)
    p[0:30, 40:120] = 250  # right of the cell's upper rows, clear of them
    return p, {}


def manual16():
    rng = np.random.default_rng(7)
    p = np.full((400, 400), 1000, dtype=np.uint16)
    p[50:350, 50:350] = 65000
    for k in range(6):
        x, y = 360 + (k % 2) * 15, 40 + k * 50
        p[y:y + 5, x:x + 5] = 20000 + rng.integers(0, 100)
    return p, {}


DOT_GRID = dict(rows=3, cols=4, x0=60, y0=60, pitch=60)


def dot_blot(angle_deg):
    """The 3 x 4 dot blot turned by angle_deg about the image centre."""
    h, w = 300, 360
    rows, cols, x0, y0, pitch = (DOT_GRID[k] for k in ("rows", "cols", "x0", "y0", "pitch"))
    cx, cy = w / 2.0, h / 2.0
    t = math.radians(angle_deg)

    def turn(px, py):
        dx, dy = px - cx, py - cy
        return cx + dx * math.cos(t) - dy * math.sin(t), cy + dx * math.sin(t) + dy * math.cos(t)

    y, x = np.mgrid[0:h, 0:w].astype(float)
    img = 4000.0 + 12.0 * x + 8.0 * y  # the sloped background, digital values
    od_per_dv = 3.2767 / 65535.0
    volumes = []
    for r in range(rows):
        for c in range(cols):
            sigma = 3.0 + 0.4 * (r * cols + c)
            amp_od = 0.3 + 0.12 * (r * cols + c)
            dx, dy = turn(x0 + pitch * c + pitch / 2.0, y0 + pitch * r + pitch / 2.0)
            img += gaussian((h, w), dx, dy, sigma, amp_od / od_per_dv)
            volumes.append(amp_od * 2.0 * math.pi * sigma ** 2 * PIXEL_MM2)
    pixels = np.clip(np.rint(img), 0, 65535).astype(np.uint16)
    corners = [turn(x0, y0), turn(x0 + pitch * cols, y0),
               turn(x0 + pitch * cols, y0 + pitch * rows)]
    corners = [[int(round(a)), int(round(b))] for a, b in corners]
    return pixels, dict(rows=rows, cols=cols, corners=corners, volumes=volumes)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_blots.py FOLDER\n")
        return 2
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, make in (("flat8", flat8), ("rot16", rot16), ("neighbour8", neighbour8),
                       ("manual16", manual16), ("dots16", lambda: dot_blot(0.0)),
                       ("dots16_rot", lambda: dot_blot(4.0))):
        pixels, truth = make()
        write(folder, name, pixels, truth)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
