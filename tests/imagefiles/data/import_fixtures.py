#!/usr/bin/python3
"""Small sources for tests/imagefiles/import_commands.cpp, written by
tifffile, libtiff's tiffcp, cjpeg and ImageMagick.

    import_fixtures.py OUTDIR

grey.tif   20 x 15 8-bit grey, BlackIsZero, 300 dpi, value 10 x + y
rgb.tif    the same three times over as RGB
bad.tif    grey.tif LZW-compressed with its strip damaged: the check passes,
           the conversion fails
grey.jpg   a grey JPEG (cjpeg); colour.jpg a colour one
colour.bmp a 24-bit bitmap (ImageMagick)
"""
import os
import sys

import numpy as np
import tifffile
from fixture_tools import run

OUT = sys.argv[1]


def path(name):
    return os.path.join(OUT, name)


y, x = np.mgrid[0:15, 0:20]
grey = (10 * x + y).astype(np.uint8)
tifffile.imwrite(path("grey.tif"), grey, photometric="minisblack", resolution=(300, 300),
                 resolutionunit="INCH")
tifffile.imwrite(path("rgb.tif"), np.stack([grey, grey // 2, 255 - grey], 2), photometric="rgb",
                 resolution=(300, 300), resolutionunit="INCH")
run("tiffcp", "-c", "lzw", path("grey.tif"), path("lzw.tif"))
with tifffile.TiffFile(path("lzw.tif")) as t:
    off, cnt = t.pages[0].dataoffsets[0], t.pages[0].databytecounts[0]
b = bytearray(open(path("lzw.tif"), "rb").read())
for i in range(off + 4, off + cnt - 2):
    b[i] ^= 0xA5
open(path("bad.tif"), "wb").write(bytes(b))
os.remove(path("lzw.tif"))
with open(path("grey.pgm"), "wb") as f:
    f.write(b"P5\n20 15\n255\n" + grey.tobytes())
with open(path("colour.ppm"), "wb") as f:
    f.write(b"P6\n20 15\n255\n" + np.stack([grey, grey // 2, 255 - grey], 2).tobytes())
run("cjpeg", "-grayscale", path("grey.pgm"), out=path("grey.jpg"))
run("cjpeg", path("colour.ppm"), out=path("colour.jpg"))
run("convert", path("colour.ppm"), "-type", "TrueColor", "-compress", "None", "BMP3:" + path("colour.bmp"))
for n in ("grey.pgm", "colour.ppm"):
    os.remove(path(n))
