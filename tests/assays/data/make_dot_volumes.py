#!/usr/bin/python3
"""Writes a dot blot of known dot volumes on a membrane whose level is not a
whole grey value, with its truth:

    /usr/bin/python3 make_dot_volumes.py FOLDER

FOLDER receives dotvol8.tvx (8 bits, 0 white, 255 black) and dotvol8.json.

The membrane is a checkerboard of 40 and 41, so its level is 40.5: half a
grey level that a background truncated to whole grey values loses on every
pixel of a cell. It is ruled like the grid laid on it: the grid's rows run
at 41 and its columns at 40, so that each cell's border lines (the
background the quantification measures, line by line through a running
median) average 40.5 exactly, as the membrane does. On it lie 4 x 6 Gaussian dots (sigma 3 pixels), one in the
middle of each cell of a grid of 24-pixel cells whose upper-left corner is
(20, 20), of volumes from 800 to 11000 grey levels x pixels, faint and
strong mixed over the grid. The sum is rounded to whole grey values.

The truth (JSON): width, height, grid {rows, cols, ul, ur, ll} (the grid's
corners), membrane (40.5), and cells: per cell, row-major, its drawn volume
(the volume put into the dot, grey levels x pixels) and its sum (the numpy
sum over the cell's pixels, borders included, of the rounded image less
the membrane level).
"""
import json
import os
import struct
import sys

import numpy as np

W, H = 200, 150
ROWS, COLS, PITCH, X0, Y0 = 4, 6, 24, 20, 20
SIGMA = 3.0
MEMBRANE = 40.5


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_dot_volumes.py FOLDER\n")
        return 2
    folder = argv[1]
    n = ROWS * COLS
    volumes = np.geomspace(800.0, 11000.0, n)
    # faint and strong spread over the grid, not in reading order
    order = np.random.default_rng(59).permutation(n)
    ys, xs = np.mgrid[0:H, 0:W].astype(np.float64)
    ix, iy = xs.astype(int), ys.astype(int)
    img = 40.0 + ((ix + iy) % 2)  # level 40.5
    # the grid's lines: its rows at 41, its columns at 40
    on_col = (ix >= X0) & (ix <= X0 + PITCH * COLS) & ((ix - X0) % PITCH == 0)
    on_row = (iy >= Y0) & (iy <= Y0 + PITCH * ROWS) & ((iy - Y0) % PITCH == 0)
    img = np.where(on_col, 40.0, img)
    img = np.where(on_row, 41.0, img)
    cells = []
    for i in range(n):
        r, c = divmod(i, COLS)
        v = float(volumes[order[i]])
        cx, cy = X0 + PITCH * c + PITCH / 2, Y0 + PITCH * r + PITCH / 2
        img += v / (2 * np.pi * SIGMA ** 2) * np.exp(
            -0.5 * ((xs - cx) ** 2 + (ys - cy) ** 2) / SIGMA ** 2)
        cells.append(dict(row=r, col=c, volume=v))
    img8 = np.clip(np.floor(img + 0.5), 0, 255).astype(np.uint8)
    for cell in cells:
        r, c = cell["row"], cell["col"]
        part = img8[Y0 + PITCH * r:Y0 + PITCH * (r + 1) + 1,
                    X0 + PITCH * c:X0 + PITCH * (c + 1) + 1].astype(np.float64)
        cell["sum"] = float((part - MEMBRANE).sum())
    data = b"II" + struct.pack("<HII", 1, W, H) + img8.tobytes()
    tmp = os.path.join(folder, "dotvol8.tvx.tmp")
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, os.path.join(folder, "dotvol8.tvx"))
    truth = dict(width=W, height=H, membrane=MEMBRANE,
                 grid=dict(rows=ROWS, cols=COLS, ul=[X0, Y0], ur=[X0 + PITCH * COLS, Y0],
                           ll=[X0, Y0 + PITCH * ROWS]),
                 cells=cells)
    with open(os.path.join(folder, "dotvol8.json"), "w") as f:
        json.dump(truth, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
