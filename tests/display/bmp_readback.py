#!/usr/bin/python3
"""Reads a BMP file with Pillow and with ImageMagick, two readers that
share nothing with the writer under test, and reports what each found.

    bmp_readback.py FILE.bmp OUTROOT

writes OUTROOT.pillow and OUTROOT.magick, each "WIDTH HEIGHT" on its first
line and then one line per pixel, "RRGGBB" in hexadecimal, rows top first.
"""
import subprocess
import sys

import numpy as np
from PIL import Image


def write(path, w, h, rgb):
    lines = ["%d %d" % (w, h)] + ["%02x%02x%02x" % tuple(p) for p in rgb.reshape(-1, 3)]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


src, root = sys.argv[1], sys.argv[2]
with Image.open(src) as im:
    if im.format != "BMP":
        sys.exit("Pillow: not a BMP file but %s" % im.format)
    a = np.asarray(im.convert("RGB"))
    write(root + ".pillow", im.width, im.height, a)
size = subprocess.run(["identify", "-format", "%w %h", src], capture_output=True, text=True,
                      check=True).stdout.split()
w, h = int(size[0]), int(size[1])
raw = subprocess.run(["convert", src, "-depth", "8", "rgb:-"], capture_output=True,
                     check=True).stdout
write(root + ".magick", w, h, np.frombuffer(raw, dtype=np.uint8))
