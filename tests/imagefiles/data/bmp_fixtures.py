#!/usr/bin/python3
"""BMP fixtures for tests/imagefiles/bmp_import.cpp, written by ImageMagick
and decoded by Pillow, both independent of the importer.

    bmp_fixtures.py OUTDIR

writes into OUTDIR the bitmaps, for every file that must import the samples
Pillow decodes from it (palette indices for palette files, else the blue,
green and red components in the order the file stores them), as raw bytes,
rows top-down, and a manifest, one line per file:

    ok NAME HEIGHT WIDTH COMPONENTS BITS HEADER   NAME.bmp decodes to NAME.samples
    bad NAME                                      NAME.bmp must be refused

BITS and HEADER are the bit count and header size the file holds, so the
test can see that the matrix has what it is meant to have. The top-down
file is the 24-bit one with its rows turned over and its height negated.
"""
import os
import struct
import sys

import numpy as np
from PIL import Image
from fixture_tools import run

OUT = sys.argv[1]
rng = np.random.RandomState(5)
manifest = []


def path(name):
    return os.path.join(OUT, name)


def header(name):
    """The bit count and header size of NAME.bmp."""
    b = open(path(name + ".bmp"), "rb").read()
    hsize = struct.unpack_from("<I", b, 14)[0]
    return struct.unpack_from("<H", b, 24 if hsize == 12 else 28)[0], hsize


def ok(name):
    im = Image.open(path(name + ".bmp"))
    if im.mode == "P":
        a = np.array(im)  # palette indices
    else:
        a = np.array(im.convert("RGB"))[:, :, ::-1]  # blue, green, red as stored
    bits, hsize = header(name)
    a.tofile(path(name + ".samples"))
    manifest.append("ok %s %d %d %d %d %d" % (name, a.shape[0], a.shape[1], 1 if a.ndim == 2 else 3, bits, hsize))


h, w = 43, 57
y, x = np.mgrid[0:h, 0:w]
grey = np.clip(30 + 180 * np.exp(-((x - w / 2) / 12.0) ** 2) + rng.normal(0, 3, (h, w)), 0, 255).astype(np.uint8)
grey = (grey // 8 * 8).astype(np.uint8)  # 32 levels: a palette of more than 16 colours
rgb = np.stack([grey, grey[::-1], 255 - grey], 2)
Image.fromarray(grey).save(path("grey.png"))
Image.fromarray(rgb).save(path("rgb.png"))

run("convert", path("grey.png"), "-type", "Palette", "-compress", "None", "-units", "PixelsPerCentimeter",
    "-density", "118.11", "BMP3:" + path("pal8.bmp"))
run("convert", path("rgb.png"), "-type", "TrueColor", "-compress", "None", "BMP3:" + path("rgb24.bmp"))
run("convert", path("grey.png"), "-type", "Palette", "-compress", "None", "BMP2:" + path("pal8_core.bmp"))
run("convert", path("rgb.png"), "-type", "TrueColor", "-compress", "None", "BMP:" + path("rgb24_v5.bmp"))
for n in ("pal8", "rgb24", "pal8_core", "rgb24_v5"):
    ok(n)

# top-down: the 24-bit file's rows turned over, its height negated
b = bytearray(open(path("rgb24.bmp"), "rb").read())
off = struct.unpack_from("<I", b, 10)[0]
width, height = struct.unpack_from("<ii", b, 18)
row = (24 * width + 31) // 32 * 4
rows = [bytes(b[off + i * row : off + (i + 1) * row]) for i in range(height)]
b[off : off + row * height] = b"".join(rows[::-1])
struct.pack_into("<i", b, 22, -height)
open(path("rgb24_topdown.bmp"), "wb").write(bytes(b))
ok("rgb24_topdown")

# refused bitmaps
run("convert", path("grey.png"), "-type", "Palette", "-compress", "RLE", "BMP3:" + path("r_rle8.bmp"))
run("convert", path("grey.png"), "-monochrome", "BMP3:" + path("r_1bit.bmp"))
run("convert", path("grey.png"), "-colors", "8", "-type", "Palette", "-depth", "4", "BMP3:" + path("r_4bit.bmp"))
rgba = Image.fromarray(np.dstack([rgb, np.full((h, w), 128, np.uint8)]), "RGBA")
rgba.save(path("r_32bit.bmp"))
data = open(path("rgb24.bmp"), "rb").read()
open(path("r_truncated.bmp"), "wb").write(data[: len(data) // 2])
open(path("r_notbmp.bmp"), "wb").write(b"not a bitmap" * 10)
for n in ("r_rle8", "r_1bit", "r_4bit", "r_32bit", "r_truncated", "r_notbmp"):
    manifest.append("bad %s %d" % (n, header(n)[0] if n != "r_notbmp" else 0))

open(path("manifest.txt"), "w").write("\n".join(manifest) + "\n")
