#!/usr/bin/python3
"""An exported grey JPEG checked by two readers that share nothing with the
writer under test (Pillow and ImageMagick), against a native image this
script writes with numpy.

    jpeg_readback.py make FILE.tvx W H
        writes an 8-bit W x H native image (12-byte header "II", depth 1,
        width, height, all little-endian) of the smooth gradient
        v = round(255 (x + y) / (W + H - 2))
    jpeg_readback.py check FILE.tvx FILE.jpg
        both readers must find the native image's size, one grey component,
        and every pixel within 2 of 255 - v; prints what differs and exits 1
        otherwise
"""
import subprocess
import sys

import numpy as np
from PIL import Image


def gradient(w, h):
    y, x = np.mgrid[0:h, 0:w]
    return np.round(255.0 * (x + y) / (w + h - 2)).astype(np.uint8)


def read_tvx(path):
    b = np.fromfile(path, dtype=np.uint8)
    assert b[:2].tobytes() == b"II" and b[2] == 1
    w = int(b[4:8].view("<u4")[0])
    h = int(b[8:12].view("<u4")[0])
    return b[12:].reshape(h, w)


def check(name, decoded, want):
    if decoded.shape != want.shape:
        return "%s: size %s, not %s" % (name, decoded.shape, want.shape)
    worst = int(np.abs(decoded.astype(int) - want.astype(int)).max())
    return "" if worst <= 2 else "%s: a pixel %d off 255 - v" % (name, worst)


def main():
    if sys.argv[1] == "make":
        w, h = int(sys.argv[3]), int(sys.argv[4])
        with open(sys.argv[2], "wb") as f:
            f.write(b"II" + np.array([1], "<u2").tobytes() + np.array([w, h], "<u4").tobytes())
            f.write(gradient(w, h).tobytes())
        return 0
    want = 255 - read_tvx(sys.argv[2])
    jpg = sys.argv[3]
    faults = []
    with Image.open(jpg) as im:
        if im.format != "JPEG" or im.mode != "L":
            faults.append("Pillow: %s %s, not a grey JPEG" % (im.format, im.mode))
        else:
            faults.append(check("Pillow", np.asarray(im), want))
    h, w = want.shape
    info = subprocess.run(["identify", "-format", "%w %h %[channels]", jpg],
                          capture_output=True, text=True, check=True).stdout.split()
    if info[:2] != [str(w), str(h)] or not info[2].startswith("gray"):
        faults.append("ImageMagick: %s" % " ".join(info))
    raw = subprocess.run(["convert", jpg, "-depth", "8", "gray:-"], capture_output=True,
                         check=True).stdout
    faults.append(check("ImageMagick", np.frombuffer(raw, dtype=np.uint8).reshape(-1, w), want))
    faults = [f for f in faults if f]
    print("\n".join(faults))
    return 1 if faults else 0


sys.exit(main())
