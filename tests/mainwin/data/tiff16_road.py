#!/usr/bin/env python3
"""The 16-bit TIFF of the Image menu road test, and its check.

  tiff16_road.py make FOLDER  writes FOLDER/source.tif with ImageMagick from
                              numpy values (odd size, values above 32,767)
                              and keeps the values in FOLDER/source.npy
  tiff16_road.py check FOLDER EXPORTED
                              reads EXPORTED with tifffile and compares it
                              with the values turned a quarter clockwise

The source is grey with BlackIsZero, so importing stores 65535 - v; the
Invert command turns that back, and the export stores the values as they
are (WhiteIsZero): what tifffile reads is the source turned clockwise.
Prints "ok" or what differs; exits non-zero on a difference.
"""
import os
import subprocess
import sys

import numpy as np


def make(folder):
    h, w = 23, 37
    y, x = np.mgrid[0:h, 0:w]
    values = ((x * 1777 + y * 2903 + (x * y) % 7 * 9000) % 65536).astype("<u2")
    raw = os.path.join(folder, "source.raw")
    values.tofile(raw)
    np.save(os.path.join(folder, "source.npy"), values)
    subprocess.run(["convert", "-size", "%dx%d" % (w, h), "-depth", "16", "-endian", "LSB",
                    "gray:" + raw, "-density", "300", "-units", "PixelsPerInch",
                    "-compress", "none", os.path.join(folder, "source.tif")], check=True)
    print("ok")
    return 0


def check(folder, exported):
    import tifffile
    values = np.load(os.path.join(folder, "source.npy"))
    want = np.rot90(values, k=-1)
    got = tifffile.imread(exported)
    if got.dtype != np.uint16 or got.shape != want.shape:
        print("got %s %s, want uint16 %s" % (got.dtype, got.shape, want.shape))
        return 1
    bad = np.argwhere(got != want)
    if len(bad):
        r, c = bad[0]
        print("%d values differ, first row %d column %d: %d, want %d" %
              (len(bad), r, c, got[r, c], want[r, c]))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "make":
        sys.exit(make(sys.argv[2]))
    sys.exit(check(sys.argv[2], sys.argv[3]))
