#!/usr/bin/python3
"""JPEG fixtures for tests/imagefiles/jpeg_import.cpp, made by tools
independent of the importer: numpy for the pictures, libjpeg-turbo's cjpeg
and ImageMagick for the JPEG files, and djpeg for what a decoder gives.

    jpeg_fixtures.py OUTDIR

writes into OUTDIR the JPEG files, for every file that must import the
samples djpeg decodes from it (raw bytes, rows top-down, RGB or grey), and
a manifest, one line per file:

    ok NAME HEIGHT WIDTH COMPONENTS    NAME.jpg decodes to NAME.samples
    bad NAME                           NAME.jpg must be refused
"""
import os
import sys

import numpy as np
from fixture_tools import run

OUT = sys.argv[1]
rng = np.random.RandomState(99)
manifest = []


def path(name):
    return os.path.join(OUT, name)


def picture(h, w, channels):
    y, x = np.mgrid[0:h, 0:w]
    planes = []
    for c in range(channels):
        v = 40 + 150 * np.exp(-((x - w * (c + 1) / 4) / (w / 6)) ** 2) + 30 * np.sin(y / 7.0 + c)
        planes.append(np.clip(v + rng.normal(0, 4, (h, w)), 0, 255).astype(np.uint8))
    return planes[0] if channels == 1 else np.stack(planes, 2)


def pnm(name, a):
    kind = b"P5" if a.ndim == 2 else b"P6"
    with open(path(name), "wb") as f:
        f.write(b"%s\n%d %d\n255\n" % (kind, a.shape[1], a.shape[0]))
        f.write(a.tobytes())


def decoded(name):
    """What djpeg decodes from NAME.jpg, as an array."""
    tmp = path(name + ".pnm")
    run("djpeg", "-pnm", path(name + ".jpg"), out=tmp, warnings_ok=name == "noeoi")
    with open(tmp, "rb") as f:
        kind = f.readline().strip()
        w, h = map(int, f.readline().split())
        f.readline()
        data = np.frombuffer(f.read(), np.uint8)
    os.remove(tmp)
    return data.reshape((h, w) if kind == b"P5" else (h, w, 3))


def ok(name):
    a = decoded(name)
    a.tofile(path(name + ".samples"))
    manifest.append("ok %s %d %d %d" % (name, a.shape[0], a.shape[1], 1 if a.ndim == 2 else 3))


pnm("grey.pgm", picture(47, 61, 1))
pnm("colour.ppm", picture(53, 71, 3))
run("cjpeg", "-grayscale", "-quality", "90", path("grey.pgm"), out=path("grey.jpg"))
run("cjpeg", "-quality", "85", path("colour.ppm"), out=path("colour.jpg"))
run("cjpeg", "-quality", "85", "-progressive", path("colour.ppm"), out=path("progressive.jpg"))
# ImageMagick: 4:2:0 chroma, and the two density units
run("convert", path("colour.ppm"), "-sampling-factor", "2x2", "-quality", "80", path("im420.jpg"))
run("convert", path("grey.pgm"), "-units", "PixelsPerInch", "-density", "300", path("dpi300.jpg"))
run("convert", path("grey.pgm"), "-units", "PixelsPerCentimeter", "-density", "118", path("dpcm118.jpg"))
# every row, but no end marker: the rows are all there
data = open(path("colour.jpg"), "rb").read()
assert data.endswith(b"\xff\xd9")
open(path("noeoi.jpg"), "wb").write(data[:-2])
for n in ("grey", "colour", "progressive", "im420", "dpi300", "dpcm118", "noeoi"):
    ok(n)
# strips of 100, 120 and 90 rows of different widths; flat images for the
# NSF averages (10, 20, 31) and one of another size
for name, (h, w) in (("strip100", (100, 150)), ("strip120", (120, 210)), ("strip90", (90, 180))):
    pnm(name + ".pgm", picture(h, w, 1))
    run("cjpeg", "-grayscale", "-quality", "95", path(name + ".pgm"), out=path(name + ".jpg"))
    ok(name)
for v in (10, 20, 31):
    pnm("flat%d.pgm" % v, np.full((32, 40), v, np.uint8))
    run("cjpeg", "-grayscale", "-quality", "100", path("flat%d.pgm" % v), out=path("flat%d.jpg" % v))
    ok("flat%d" % v)
pnm("other.pgm", np.full((16, 40), 50, np.uint8))
run("cjpeg", "-grayscale", "-quality", "100", path("other.pgm"), out=path("other.jpg"))
ok("other")

# refused files
run("convert", path("colour.ppm"), "-colorspace", "CMYK", path("cmyk.jpg"))
data = open(path("colour.jpg"), "rb").read()
open(path("truncated.jpg"), "wb").write(data[: len(data) // 2])
bad_header = bytearray(data)
sof = bad_header.index(b"\xff\xc0")
bad_header[sof + 5 : sof + 9] = b"\0\0\0\0"  # a frame of 0 x 0 pixels
open(path("badheader.jpg"), "wb").write(bytes(bad_header))
open(path("notjpeg.jpg"), "wb").write(b"this is not a JPEG file at all")
for n in ("cmyk", "truncated", "badheader", "notjpeg"):
    manifest.append("bad %s" % n)

open(path("manifest.txt"), "w").write("\n".join(manifest) + "\n")
