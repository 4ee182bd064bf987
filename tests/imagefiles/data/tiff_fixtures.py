#!/usr/bin/python3
"""TIFF fixtures for tests/imagefiles/tiff_import.cpp and lzw_decoder.cpp,
made by tools independent of the reader under test: numpy and tifffile for
the source images, libtiff's tiffcp and tiffset for the layouts (byte order,
strips, LZW with and without the predictor, photometric values) and
ImageMagick for palette files and the large camera-sized image.

    tiff_fixtures.py OUTDIR [bigonly]

writes into OUTDIR the TIFF files and, for every file that must import, the
samples an independent reader decodes from it (libtiff's "tiffcp -c none"
read by tifffile: the stored samples, palette indices, RGB triples), as
raw little-endian arrays, and a manifest, one line per file:

    ok NAME HEIGHT WIDTH SAMPLES BYTES    NAME.tif decodes to NAME.samples
    bad NAME                              NAME.tif must be refused

"bigonly" writes only the 4000 x 5000 16-bit LZW image ImageMagick writes
with its 1 MB strips (and its samples). It also writes, for lzw_decoder.cpp, the strips of two LZW
files with their raw data: strips.txt lists "FILE.lzw FILE.raw" pairs.
"""
import os
import shutil
import sys

import numpy as np
import tifffile
from fixture_tools import run

OUT = sys.argv[1]
ONLY_BIG = len(sys.argv) > 2 and sys.argv[2] == "bigonly"
rng = np.random.RandomState(1234)
manifest = []


def path(name):
    return os.path.join(OUT, name)


def gel(h, w, dtype):
    """A gel-like picture: lanes of bands on a smooth background, with noise."""
    top = np.iinfo(dtype).max
    y, x = np.mgrid[0:h, 0:w]
    v = 0.15 + 0.1 * x / w
    for lane in range(1, 6):
        cx = lane * w / 6
        for band in range(1, 5):
            cy = band * h / 5 + lane
            v = v + 0.5 * np.exp(-((x - cx) / (w / 20)) ** 2 - ((y - cy) / (h / 40 + 1)) ** 2)
    v = np.clip(v + rng.normal(0, 0.01, (h, w)), 0, 1)
    a = (v * top).astype(dtype)
    a[0, 0], a[-1, -1] = 0, top  # the full range
    return a


def decoded(name):
    """The samples libtiff decodes from NAME.tif, read by tifffile."""
    tmp = path(name + ".dec.tif")
    run("tiffcp", "-c", "none", "-p", "contig", path(name + ".tif"), tmp)
    a = tifffile.imread(tmp)
    os.remove(tmp)
    return a


def ok(name):
    a = decoded(name)
    h, w = a.shape[:2]
    spp = 1 if a.ndim == 2 else a.shape[2]
    a.astype(a.dtype.newbyteorder("<")).tofile(path(name + ".samples"))
    manifest.append("ok %s %d %d %d %d" % (name, h, w, spp, a.dtype.itemsize))


def bad(name):
    manifest.append("bad %s" % name)


def tiffcp(src, name, *opts):
    run("tiffcp", *opts, path(src + ".tif"), path(name + ".tif"))


def tiffset(name, *args):
    run("tiffset", *args, path(name + ".tif"))


if ONLY_BIG:
    a = gel(5000, 4000, np.uint16)
    a.astype(">u2").tofile(path("big.gray"))
    run("convert", "-size", "4000x5000", "-depth", "16", "-endian", "MSB", "gray:" + path("big.gray"), "-compress",
        "lzw", path("big16_lzw.tif"))
    os.remove(path("big.gray"))
    ok("big16_lzw")
    open(path("manifest.txt"), "w").write("\n".join(manifest) + "\n")
    sys.exit(0)

# sources, written uncompressed in one strip
g8 = gel(61, 97, np.uint8)
g16 = gel(61, 97, np.uint16)
rgb8 = np.stack([gel(37, 53, np.uint8), gel(37, 53, np.uint8)[::-1], gel(37, 53, np.uint8)[:, ::-1]], 2)
rgb16 = np.stack([gel(37, 53, np.uint16), gel(37, 53, np.uint16)[::-1], gel(37, 53, np.uint16)[:, ::-1]], 2)
rgba8 = np.concatenate([rgb8, np.full((37, 53, 1), 200, np.uint8)], 2)
tifffile.imwrite(path("g8.tif"), g8, photometric="minisblack", resolution=(300, 300), resolutionunit="INCH")
tifffile.imwrite(path("g16.tif"), g16, photometric="minisblack", resolution=(300, 300), resolutionunit="INCH")
tifffile.imwrite(path("rgb8.tif"), rgb8, photometric="rgb", resolution=(300, 300), resolutionunit="INCH")
tifffile.imwrite(path("rgb16.tif"), rgb16, photometric="rgb", resolution=(300, 300), resolutionunit="INCH")
tifffile.imwrite(path("rgba8.tif"), rgba8, photometric="rgb", extrasamples=[2], resolution=(300, 300), resolutionunit="INCH")
tifffile.imwrite(path("ga8.tif"), np.stack([g8, g8[::-1]], 2), photometric="minisblack", planarconfig="contig",
                 extrasamples=[2], resolution=(300, 300), resolutionunit="INCH")
for n in ("g8", "g16", "rgb8", "rgb16", "rgba8", "ga8"):
    ok(n)
# the private tags of GEL files: file type 2 (square-root data), pixel scale
# 1/21025
tifffile.imwrite(path("g16_gel.tif"), g16, photometric="minisblack",
                 extratags=[(33445, 4, 1, 2, False), (33446, 5, 1, (1, 21025), False)])

# grey layouts: byte order, strips, LZW, predictor
for src in ("g8", "g16"):
    for order in ("L", "B"):
        tag = src + ("_ii" if order == "L" else "_mm")
        tiffcp(src, tag + "_strips", "-" + order, "-c", "none", "-r", "7")
        tiffcp(src, tag + "_lzw", "-" + order, "-c", "lzw", "-r", "9")
        tiffcp(src, tag + "_lzw2", "-" + order, "-c", "lzw:2", "-r", "5")
        tiffcp(src, tag + "_lzw_single", "-" + order, "-c", "lzw", "-r", "1000")
        tiffcp(src, tag + "_single", "-" + order, "-c", "none", "-r", "1000")
        for v in ("_strips", "_lzw", "_lzw2", "_lzw_single", "_single"):
            ok(tag + v)
# WhiteIsZero, by the tag
for src in ("g8_ii_lzw", "g16_mm_strips"):
    shutil.copy(path(src + ".tif"), path(src + "_white.tif"))
    tiffset(src + "_white", "-s", "262", "0")
    ok(src + "_white")
# no PhotometricInterpretation at all: read as BlackIsZero
shutil.copy(path("g8_ii_strips.tif"), path("g8_nophoto.tif"))
tiffset("g8_nophoto", "-u", "262")
ok("g8_nophoto")
# resolution: none at all; X only (150 dpi); RowsPerStrip 65,536 on one LZW
# strip; a photometric value the reader does not know
for name, args in (("g8_nores", [["-u", "282"]]),
                   ("g8_xonly", [["-s", "282", "150"]]),
                   ("g8_photo9", [["-s", "262", "9"]])):
    shutil.copy(path("g8_ii_strips.tif"), path(name + ".tif"))
    for a in args:
        tiffset(name, *a)
# libtiff unsets both resolutions together: YResolution becomes a private tag
with tifffile.TiffFile(path("g8_xonly.tif")) as t:
    y_entry = t.pages[0].tags["YResolution"].offset  # the 12-byte entry
b = bytearray(open(path("g8_xonly.tif"), "rb").read())
b[y_entry : y_entry + 2] = (65000).to_bytes(2, "little")
open(path("g8_xonly.tif"), "wb").write(bytes(b))
for name in ("g8_nores", "g8_xonly", "g8_photo9"):
    ok(name)
shutil.copy(path("g8_ii_lzw_single.tif"), path("g8_lzw_rps65536.tif"))
tiffset("g8_lzw_rps65536", "-s", "278", "65536")
ok("g8_lzw_rps65536")
# RGB layouts
tiffcp("rgb8", "rgb8_mm_lzw2", "-B", "-c", "lzw:2", "-r", "6")
tiffcp("rgb16", "rgb16_ii_lzw2", "-L", "-c", "lzw:2", "-r", "4")
tiffcp("rgba8", "rgba8_mm_strips", "-B", "-c", "none", "-r", "10")
for n in ("rgb8_mm_lzw2", "rgb16_ii_lzw2", "rgba8_mm_strips"):
    ok(n)
# palette, as ImageMagick writes it (at least 17 colours)
pal = (g8 // 8).astype(np.uint8) * 8  # 32 grey levels
pal.tofile(path("pal8.gray"))
run("convert", "-size", "97x61", "-depth", "8", "gray:" + path("pal8.gray"), "-type", "Palette", "-compress", "lzw",
    path("pal8.tif"))
os.remove(path("pal8.gray"))
ok("pal8")

# refused files
tiffcp("g8", "r_packbits", "-c", "packbits")
tifffile.imwrite(path("r_1bit.tif"), g8 > 128, photometric="minisblack")
tifffile.imwrite(path("r_32bit.tif"), g16.astype(np.uint32) * 7, photometric="minisblack")
tifffile.imwrite(path("r_float.tif"), g8.astype(np.float32), photometric="minisblack")
tifffile.imwrite(path("r_int16.tif"), g16.astype(np.int16), photometric="minisblack")
tiffcp("rgb8", "r_planar2", "-p", "separate")
tiffcp("g8", "r_tiled", "-t", "-w", "16", "-l", "16")
run("convert", path("rgb8.tif"), "-colorspace", "CMYK", path("r_cmyk.tif"))
data = open(path("g8_ii_lzw.tif"), "rb").read()
open(path("r_truncated.tif"), "wb").write(data[: len(data) // 2])
with tifffile.TiffFile(path("g16_ii_lzw.tif")) as t:
    off, cnt = t.pages[0].dataoffsets[2], t.pages[0].databytecounts[2]
corrupt = bytearray(open(path("g16_ii_lzw.tif"), "rb").read())
for i in range(off + 8, off + cnt - 4, 3):
    corrupt[i] ^= 0x5A
open(path("r_corrupt_lzw.tif"), "wb").write(bytes(corrupt))
tiffcp("g8", "r_lzw_nocounts", "-c", "lzw", "-r", "9")
tiffset("r_lzw_nocounts", "-u", "279")
for n in ("r_packbits", "r_1bit", "r_32bit", "r_float", "r_int16", "r_planar2", "r_tiled", "r_cmyk",
          "r_truncated", "r_corrupt_lzw", "r_lzw_nocounts"):
    bad(n)

# the strips of two LZW files and their raw data, for the decoder alone
pairs = []
for src in ("g8_ii_lzw", "g16_mm_lzw"):
    with tifffile.TiffFile(path(src + ".tif")) as t:
        page = t.pages[0]
        blob = open(path(src + ".tif"), "rb").read()
        raw = decoded(src)
        rows = page.rowsperstrip
        if src.startswith("g16"):
            raw = raw.astype(">u2")  # the strips hold the file's byte order
        for i, (o, c) in enumerate(zip(page.dataoffsets, page.databytecounts)):
            stem = path("%s.strip%d" % (src, i))
            open(stem + ".lzw", "wb").write(blob[o : o + c])
            raw[i * rows : (i + 1) * rows].tofile(stem + ".raw")
            pairs.append("%s.lzw %s.raw" % (stem, stem))
open(path("strips.txt"), "w").write("\n".join(pairs) + "\n")

open(path("manifest.txt"), "w").write("\n".join(manifest) + "\n")
