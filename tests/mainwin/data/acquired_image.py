#!/usr/bin/env python3
"""The image a fake acquisition device leaves, and its check.

  acquired_image.py make ROOT W H   writes ROOT.tvx, a native 8-bit W x H
                                    image of numpy values, and keeps the
                                    values in ROOT.npy
  acquired_image.py check NPY TVX K reads the native image TVX and compares
                                    its pixels with numpy.rot90(values, K)

The native image: "II", 16-bit bytes per pixel (1), 32-bit width and
height, little-endian, then the rows top first. Prints "ok" or what
differs; exits non-zero on a difference.
"""
import sys

import numpy as np


def make(root, w, h):
    y, x = np.mgrid[0:h, 0:w]
    values = ((x * 37 + y * 101 + (x * y) % 5 * 13) % 256).astype(np.uint8)
    head = b"II" + np.array([1], "<u2").tobytes() + np.array([w, h], "<u4").tobytes()
    with open(root + ".tvx", "wb") as f:
        f.write(head + values.tobytes())
    np.save(root + ".npy", values)
    print("ok")
    return 0


def check(npy, tvx, k):
    want = np.rot90(np.load(npy), k)
    data = open(tvx, "rb").read()
    if data[:2] != b"II" or int.from_bytes(data[2:4], "little") != 1:
        print("not a native 8-bit image")
        return 1
    w = int.from_bytes(data[4:8], "little")
    h = int.from_bytes(data[8:12], "little")
    if (h, w) != want.shape:
        print("size %dx%d, want %dx%d" % (w, h, want.shape[1], want.shape[0]))
        return 1
    got = np.frombuffer(data[12:12 + w * h], np.uint8).reshape(h, w)
    if not np.array_equal(got, want):
        print("%d pixels differ" % int((got != want).sum()))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "make":
        sys.exit(make(sys.argv[2], int(sys.argv[3]), int(sys.argv[4])))
    if len(sys.argv) == 5 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2], sys.argv[3], int(sys.argv[4])))
    print(__doc__)
    sys.exit(2)
