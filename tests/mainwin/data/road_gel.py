#!/usr/bin/python3
"""Writes the 8-bit gel of the lane-definition road in the window:

    /usr/bin/python3 road_gel.py FOLDER

FOLDER/road.tvx   the native image (header "II", depth 1, width, height,
                  then the rows; higher values are darker in the gel)
FOLDER/road.txt   the truth: "lane Q X" per lane (its centre column),
                  "band Q ROW VOLUME" per band, lanes left to right and
                  bands top down

360 x 300 pixels on a flat ground of 20: six straight lanes of pitch 55
from x = 15, each a body 35 pixels wide raised by 30, with three or four
Gaussian bands (sigma 2.5 rows) across the body at rows drawn from a
seeded generator 30 rows apart give or take 5; a band's volume is its peak
times sigma sqrt(2 pi) times the body width, the peaks drawn between 40
and 170 and at least 6 apart within the gel, so their order is the
volumes' order.
"""
import os
import sys

import numpy as np

W, H = 360, 300
LANES, PITCH, LEFT, HALF = 6, 55, 15, 17
GROUND, BODY, SIGMA = 20.0, 30.0, 2.5


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: road_gel.py FOLDER\n")
        return 2
    rng = np.random.default_rng(19)
    img = np.full((H, W), GROUND)
    ys = np.arange(H, dtype=float)[:, None]
    peaks = list(rng.permutation(np.arange(40, 171, 6)))
    lines = []
    for q in range(LANES):
        cx = LEFT + q * PITCH + PITCH // 2
        lines.append("lane %d %d" % (q, cx))
        n = 3 + q % 2
        rows = sorted(rng.choice(np.arange(60, 250, 30), n, replace=False)
                      + rng.integers(-5, 6, n))
        body = np.zeros((H, W))
        body[:, cx - HALF:cx + HALF + 1] = 1.0
        column = np.full((H, 1), BODY)
        for r in rows:
            a = float(peaks.pop() if peaks else 60 + 7 * q)
            column = column + a * np.exp(-0.5 * ((ys - r) / SIGMA) ** 2)
            vol = a * SIGMA * np.sqrt(2 * np.pi) * (2 * HALF + 1)
            lines.append("band %d %d %.6f" % (q, r, vol))
        img += body * column
    pix = np.clip(np.rint(img), 0, 255).astype(np.uint8)
    head = b"II" + (1).to_bytes(2, "little") + W.to_bytes(4, "little") + H.to_bytes(4, "little")
    with open(os.path.join(argv[1], "road.tvx"), "wb") as f:
        f.write(head + pix.tobytes())
    with open(os.path.join(argv[1], "road.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
