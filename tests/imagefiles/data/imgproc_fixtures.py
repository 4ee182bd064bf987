#!/usr/bin/python3
"""Image processing fixtures and the results numpy and scipy give for them,
for tests/imagefiles/image_processing.cpp.

    imgproc_fixtures.py OUTDIR

writes into OUTDIR native images of 8 and 16 bits (odd sizes, more than 256
rows, 16-bit values above 32,767) and, for every operation on every image,
the whole native image file the operation must leave. The manifest lists
them, one a line:

    image NAME BYTES WIDTH HEIGHT MIN MAX
    case NAME OPERATION EXPECTED MIN MAX    (EXPECTED "-": the operation refuses)

MIN and MAX of a case are the value range its ".tvi" must hold when the
image's ".tvi" held the image's own range. OPERATION is one of invert,
flip_side, flip_top, rotate_right, rotate_left, binary:CUT,
combine:AVERAGE:TWO_BY_TWO, filter, border:N:LEFT:TOP:RIGHT:BOTTOM.
"""
import os
import struct
import sys

import numpy as np
from scipy import ndimage


def write_tvx(path, pixels):
    h, w = pixels.shape
    depth = pixels.dtype.itemsize
    with open(path, "wb") as f:
        f.write(struct.pack("<2sHII", b"II", depth, w, h))
        f.write(pixels.astype("<u1" if depth == 1 else "<u2").tobytes())


def images(rng):
    # smallest values above 0, so that a border of zeros would show
    wide = lambda h, w, lo, hi: rng.integers(lo, hi + 1, size=(h, w))
    a8 = wide(263, 37, 7, 255).astype(np.uint8)
    a8[5, 7] = 6
    b16 = wide(301, 29, 1000, 65535).astype(np.uint16)
    b16[:40, :] = rng.integers(32768, 65536, size=(40, 29))  # above 32,767
    b16[100, 3] = 977
    c16 = wide(9, 261, 300, 65535).astype(np.uint16)  # wider than a band
    m256 = wide(256, 19, 0, 255).astype(np.uint8)
    m510 = wide(510, 13, 0, 65535).astype(np.uint16)
    five = (np.arange(25).reshape(5, 5) * 10 + 3).astype(np.uint8)
    row = np.array([[9, 200, 3, 250, 7, 1, 120]], dtype=np.uint8)
    # equal 2x2 blocks of 200 sum to 800, blocks of 10, 11, 12, 13 average to 11
    blocks = np.array([[10, 11, 200, 200], [12, 13, 200, 200]], dtype=np.uint8)
    return {"a8": a8, "b16": b16, "c16": c16, "m256": m256, "m510": m510,
            "five": five, "row": row, "blocks": blocks}


def full(a):
    return 255 if a.dtype == np.uint8 else 65535


def combine(a, average, two):
    c = 2 if two else 4
    h, w = a.shape[0] // c, a.shape[1] // c
    if h == 0 or w == 0:
        return None
    s = a[:h * c, :w * c].astype(np.int64).reshape(h, c, w, c).sum(axis=(1, 3))
    if average:
        return np.minimum(s >> (2 if two else 4), full(a)).astype(a.dtype)
    return np.minimum(s, 65535).astype(np.uint16)


def median(a):
    out = a.copy()
    if a.shape[0] >= 3 and a.shape[1] >= 3:
        out[1:-1, 1:-1] = ndimage.median_filter(a, size=3)[1:-1, 1:-1]
    return out


def border(a, n, left, top, right, bottom):
    return np.pad(a, ((n * top, n * bottom), (n * left, n * right)), constant_values=a.min())


def operations(a):
    b = full(a)
    cut = 200 if a.dtype == np.uint8 else 40000
    ops = {
        "invert": b - a,
        "flip_side": np.fliplr(a),
        "flip_top": np.flipud(a),
        "rotate_right": np.rot90(a, k=-1),
        "rotate_left": np.rot90(a, k=1),
        "binary:%d" % cut: np.where(a > cut, b, 0).astype(a.dtype),
        "filter": median(a),
        "border:3:1:0:1:1": border(a, 3, 1, 0, 1, 1),
        "border:10:1:1:0:0": border(a, 10, 1, 1, 0, 0),
    }
    for average in (1, 0):
        for two in (1, 0):
            ops["combine:%d:%d" % (average, two)] = combine(a, average, two)
    return ops


def main():
    out = sys.argv[1]
    rng = np.random.default_rng(23)
    lines = []
    for name, a in images(rng).items():
        write_tvx(os.path.join(out, name + ".tvx"), a)
        lines.append("image %s %d %d %d %d %d" % (name, a.dtype.itemsize, a.shape[1], a.shape[0],
                                                  a.min(), a.max()))
        for k, (op, result) in enumerate(operations(a).items()):
            if result is None:
                lines.append("case %s %s - 0 0" % (name, op))
                continue
            expected = "%s_%d.want" % (name, k)
            write_tvx(os.path.join(out, expected), result)
            if op == "invert":
                lo, hi = full(a) - int(a.max()), full(a) - int(a.min())
            elif op.startswith("binary"):
                lo, hi = 0, full(a)
            elif op.startswith("combine"):
                lo, hi = int(result.min()), int(result.max())
            else:
                lo, hi = int(a.min()), int(a.max())
            lines.append("case %s %s %s %d %d" % (name, op, expected, lo, hi))
    with open(os.path.join(out, "manifest.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
