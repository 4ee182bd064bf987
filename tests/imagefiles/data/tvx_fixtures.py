#!/usr/bin/python3
"""Native image fixtures and their expected pixels, made with numpy apart
from the C++ reader, for tests/imagefiles/tvx_files.cpp.

    tvx_fixtures.py OUTDIR

writes into OUTDIR little-endian ("II") and big-endian ("MM") images of 8 and
16 bits, the raw pixels the reader must give for whole images and for
rectangles read with decimation (16-bit samples little-endian), the 8-bit
pixels a load must give, and a manifest of the cases, one a line:

    read FILE X0 Y0 W H D EXPECTED     (W = -1: the whole image, no rectangle)
    load FILE DEVICE EXPECTED
"""
import os
import struct
import sys

import numpy as np

WIDTH, HEIGHT = 37, 23

# (x0, y0, w, h, d): every source row and column lies inside 37 x 23
RECTANGLES = [
    (0, 0, WIDTH, HEIGHT, 1.0),
    (5, 3, 10, 7, 1.0),
    (0, 4, WIDTH, 6, 1.0),
    (1, 2, 17, 10, 2.0),
    (4, 6, 30, 20, 0.5),
    (0, 0, 24, 15, 1.5),
]


def write_tvx(path, pixels, order):
    """A native image: 12-byte header in the byte order, then the rows."""
    h, w = pixels.shape
    depth = pixels.dtype.itemsize
    end = "<" if order == "II" else ">"
    with open(path, "wb") as f:
        f.write(struct.pack(end + "2sHII", order.encode(), depth, w, h))
        f.write(pixels.astype(end + ("u1" if depth == 1 else "u2")).tobytes())


def source(d, first, n):
    return np.floor(d * (first + np.arange(n, dtype=np.float64)) + 0.5).astype(np.int64)


def rectangle(pixels, x0, y0, w, h, d):
    return pixels[np.ix_(source(d, y0, h), source(d, x0, w))]


def reduce_to_8(pixels, device):
    v = pixels.astype(np.int64)
    if device in (7, 20):
        return (v >> 8).astype(np.uint8)
    lo, hi = int(v.min()), int(v.max())
    factor = 256.0 / (hi - lo + 1) if hi > lo else 0.0
    return np.minimum(255, np.trunc(factor * (v - lo))).astype(np.uint8)


def raw(pixels):
    """Pixels as the reader leaves them in memory: 16 bits little-endian."""
    return pixels.astype("<u2" if pixels.dtype.itemsize == 2 else "u1").tobytes()


def main(out):
    rng = np.random.default_rng(20240517)
    images = {
        8: rng.integers(0, 256, size=(HEIGHT, WIDTH), dtype=np.uint16).astype(np.uint8),
        16: rng.integers(1000, 60001, size=(HEIGHT, WIDTH), dtype=np.uint16),
    }
    # a 16-bit image from 100 to 355: the reduction is v - 100 exactly
    narrow = rng.integers(100, 356, size=(HEIGHT, WIDTH), dtype=np.uint16)
    narrow[0, 0], narrow[-1, -1] = 100, 355
    lines = []
    n = 0
    for order in ("II", "MM"):
        for bits, pixels in list(images.items()) + [("narrow", narrow)]:
            name = "img_%s_%s.tvx" % (order, bits)
            write_tvx(os.path.join(out, name), pixels, order)
            for x0, y0, w, h, d in RECTANGLES:
                n += 1
                exp = "exp_%d.raw" % n
                with open(os.path.join(out, exp), "wb") as f:
                    f.write(raw(rectangle(pixels, x0, y0, w, h, d)))
                lines.append("read %s %d %d %d %d %g %s" % (name, x0, y0, w, h, d, exp))
            n += 1
            exp = "exp_%d.raw" % n
            with open(os.path.join(out, exp), "wb") as f:
                f.write(raw(pixels))
            lines.append("read %s 0 0 -1 -1 1 %s" % (name, exp))
            for device in (0, 7, 20, 3):
                n += 1
                exp = "exp_%d.raw" % n
                loaded = pixels if pixels.dtype.itemsize == 1 else reduce_to_8(pixels, device)
                with open(os.path.join(out, exp), "wb") as f:
                    f.write(raw(loaded))
                lines.append("load %s %d %s" % (name, device, exp))
    with open(os.path.join(out, "manifest.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
