#!/usr/bin/python3
"""The volume a band must have in a lookup, bracketed, read from its image:

    /usr/bin/python3 band_volumes.py CASES

CASES holds lines
    image PATH              the 8-bit native image (header "II", depth,
                            width, height, then the rows)
    pixel PW PH             the pixel's width and height in mm
    lookup TYPE D1 V1 ...   the lookup: 0 interpolates in transmittance,
                            1 linearly, between its (digital value, value)
                            points; fewer than 2 points: a value is itself
    band ID                 then, for that band,
    points X Y ...          its outline in image pixels (-1 -1: none)
    base Y0 B0 B1 ...       its lane's baseline (digital values) on the
                            rows from Y0 on

For each band it prints "ID LO HI ALO AHI": the sum over a set of pixels
of max(0, L(pixel) - L(baseline at its row)) times PW PH, for LO over the
pixels Pillow fills inside the outline less the outline itself, for HI over
the fill and outline with one pixel around them; ALO and AHI are those
sets' pixel counts. A program that rasterises the outline a pixel apart
from Pillow still measures between the two.
"""
import sys

import numpy as np
from PIL import Image, ImageDraw


def read_image(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:2] == b"II" and int.from_bytes(data[2:4], "little") == 1
    w = int.from_bytes(data[4:8], "little")
    h = int.from_bytes(data[8:12], "little")
    return np.frombuffer(data[12:12 + w * h], dtype=np.uint8).reshape(h, w).astype(float)


def lookup(kind, points, x):
    """The values of the digital values x through the table."""
    x = np.asarray(x, dtype=float)
    if len(points) < 2:
        return x
    pts = sorted(points)
    d = np.array([p[0] for p in pts], dtype=float)
    v = np.array([p[1] for p in pts], dtype=float)
    if kind == 0:
        t = np.interp(x, d, 10.0 ** -v)
        out = -np.log10(t)
    else:
        out = np.interp(x, d, v)
    # beyond the ends: on the line through the origin and the end point
    lo, hi = d[0], d[-1]
    below = x <= lo
    above = x >= hi
    out = np.where(below, v[0] if lo == 0 else x * v[0] / lo, out)
    out = np.where(above, v[-1] if hi == 0 else x * v[-1] / hi, out)
    return out


def grow(mask):
    """The mask with every pixel's eight neighbours."""
    out = mask.copy()
    h, w = mask.shape
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            shifted = np.zeros_like(mask)
            ys = slice(max(0, dy), h + min(0, dy))
            yd = slice(max(0, -dy), h + min(0, -dy))
            xs = slice(max(0, dx), w + min(0, dx))
            xd = slice(max(0, -dx), w + min(0, -dx))
            shifted[yd, xd] = mask[ys, xs]
            out |= shifted
    return out


def band_sums(img, pw, ph, kind, points, outline, base_y0, base):
    h, w = img.shape
    fill = Image.new("1", (w, h), 0)
    ImageDraw.Draw(fill).polygon(outline, fill=1)
    edge = Image.new("1", (w, h), 0)
    ImageDraw.Draw(edge).line(outline + [outline[0]], fill=1, width=1)
    fill = np.array(fill, dtype=bool)
    edge = np.array(edge, dtype=bool)
    inner = fill & ~edge
    outer = grow(fill | edge)
    od = lookup(kind, points, img)
    baseline = np.full(h, np.nan)
    baseline[base_y0:base_y0 + len(base)] = base
    above = od - lookup(kind, points, baseline)[:, None]
    above = np.where(np.isnan(above), 0.0, np.maximum(above, 0.0))

    def total(mask):
        # a pixel of the set on a row without a baseline is a fault of the case
        assert not np.any(mask & np.isnan(baseline)[:, None]), "a row without its baseline"
        return float(above[mask].sum()) * pw * ph, int(mask.sum())

    lo, alo = total(inner)
    hi, ahi = total(outer)
    return lo, hi, alo, ahi


def main(argv):
    img = None
    pw = ph = 1.0
    kind, points = 1, []
    bands = []
    with open(argv[1]) as f:
        for line in f:
            word = line.split()
            if not word:
                continue
            if word[0] == "image":
                img = read_image(line.split(None, 1)[1].strip())
            elif word[0] == "pixel":
                pw, ph = float(word[1]), float(word[2])
            elif word[0] == "lookup":
                kind = int(word[1])
                nums = [float(t) for t in word[2:]]
                points = list(zip(nums[0::2], nums[1::2]))
            elif word[0] == "band":
                bands.append({"id": word[1]})
            elif word[0] == "points":
                nums = [int(t) for t in word[1:]]
                bands[-1]["outline"] = [(x, y) for x, y in zip(nums[0::2], nums[1::2])
                                        if x != -1 and y != -1]
            elif word[0] == "base":
                bands[-1]["base_y0"] = int(word[1])
                bands[-1]["base"] = [float(t) for t in word[2:]]
    for b in bands:
        lo, hi, alo, ahi = band_sums(img, pw, ph, kind, points, b["outline"], b["base_y0"],
                                     b["base"])
        print("%s %.9g %.9g %d %d" % (b["id"], lo, hi, alo, ahi))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
