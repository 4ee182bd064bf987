#!/usr/bin/env python3
"""Independent check of flat-field equalisation, in numpy float64.

Usage: equal_check.py before.tvx after.tvx (equalizing.tvx | elisa)

Reads the native images (12-byte header "II", u16 bytes per pixel, u32
width, u32 height, then the rows) and recomputes the result from the image
before equalisation:
  - with an equalizing image e: the row medians (element W // 2 of each
    sorted row, values unsigned), m = element H // 2 of the sorted medians,
    every pixel v becomes v * (m / e), 0 where e is 0;
  - for strips: columns 330 to min(900, W - 1) change by
    -30 * (1 - (x - 330) / 270) below column 600 and
    +30 * (1 - (900 - x) / 300) from it on;
then limited to 0 .. full scale and truncated towards zero. Prints "ok" or
what differs, and exits non-zero on a difference.
"""
import struct
import sys

import numpy as np


def read_tvx(path):
    data = open(path, "rb").read()
    assert data[:2] == b"II", path
    depth, width, height = struct.unpack_from("<HII", data, 2)
    dtype = "<u1" if depth == 1 else "<u2"
    pixels = np.frombuffer(data, dtype=dtype, offset=12, count=width * height)
    return depth, pixels.reshape(height, width).astype(np.float64)


def main():
    depth, before = read_tvx(sys.argv[1])
    depth_after, after = read_tvx(sys.argv[2])
    top = 255.0 if depth == 1 else 65535.0
    h, w = before.shape
    if sys.argv[3] == "elisa":
        want = before.copy()
        x = np.arange(330, min(900, w - 1) + 1, dtype=np.float64)
        ramp = np.where(x < 600, -30.0 * (1.0 - (x - 330.0) / 270.0),
                        30.0 * (1.0 - (900.0 - x) / 300.0))
        want[:, 330:330 + len(x)] = before[:, 330:330 + len(x)] + ramp
    else:
        _, e = read_tvx(sys.argv[3])
        medians = np.sort(e, axis=1)[:, w // 2]
        m = np.sort(medians)[h // 2]
        with np.errstate(divide="ignore"):
            factor = np.where(e == 0, 0.0, m / np.where(e == 0, 1.0, e))
        want = before * factor
    want = np.trunc(np.clip(want, 0.0, top))
    if depth_after != depth or after.shape != want.shape:
        print("header differs: depth %d %s, want %d %s" %
              (depth_after, after.shape, depth, want.shape))
        return 1
    bad = np.argwhere(after != want)
    if len(bad):
        y, x = bad[0]
        print("%d pixels differ, first (%d, %d): %d, want %d" %
              (len(bad), x, y, after[y, x], want[y, x]))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
