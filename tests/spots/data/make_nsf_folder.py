#!/usr/bin/python3
"""Writes the folder of an NSF run and its composites, made independently
of the importer: Pillow writes the JPEG files and decodes them again, numpy
composes what it decoded.

    /usr/bin/python3 make_nsf_folder.py FOLDER [DPI]

FOLDER receives four JPEG files of 96 x 64 pixels, written in an order
other than their listing's: p3.jpg, p1.jpg and p4.jpg grey, P2.JPG in
colour, and readme.txt beside them. With DPI, every JPEG's header carries
that density in dots per inch (Pillow's dpi=); without, none (unit 0, an
aspect ratio of 1:1). The pixels are the same either way. Each picture is
a smooth background with a few dark round blots at places of its own and
noise, so that the maximum and the average of the series differ from every
single image and the average depends on the order it is folded in.

Printed to standard output: the listing order (names compared without
case), one name a line; written into FOLDER: expected_max.raw and
expected_avg.raw (64 rows of 96 bytes, top row first). An NSF import keeps
the decoded value as it is, and takes the green channel of a colour file;
the maximum is numpy's, the average is folded in listing order, each step
(average x n + v) // (n + 1) with n the images folded before.
"""
import os
import sys

import numpy as np
from PIL import Image

W, H = 96, 64
OUT = sys.argv[1]
# the density of the JPEG headers, none when not given
DENSITY = {"dpi": (int(sys.argv[2]),) * 2} if len(sys.argv) > 2 else {}
rng = np.random.RandomState(51)


def picture(seed_x, seed_y):
    y, x = np.mgrid[0:H, 0:W]
    v = 30 + 20 * np.sin(x / 11.0 + seed_x) + 15 * np.cos(y / 9.0 + seed_y)
    for k in range(4):
        cx, cy = rng.randint(8, W - 8), rng.randint(8, H - 8)
        v = v + 170 * np.exp(-((x - cx) ** 2 + (y - cy) ** 2) / (2 * 3.0**2))
    return np.clip(v + rng.normal(0, 6, (H, W)), 0, 255).astype(np.uint8)


# name, colour: written in this order
files = [("p3.jpg", False), ("p1.jpg", False), ("P2.JPG", True), ("p4.jpg", False)]
for i, (name, colour) in enumerate(files):
    grey = picture(i * 1.7, i * 0.9)
    if colour:
        # red and blue unlike green, so that another channel would show
        rgb = np.stack([255 - grey, grey, (grey // 2).astype(np.uint8)], 2)
        Image.fromarray(rgb, "RGB").save(os.path.join(OUT, name), quality=85, **DENSITY)
    else:
        Image.fromarray(grey, "L").save(os.path.join(OUT, name), quality=85, **DENSITY)
with open(os.path.join(OUT, "readme.txt"), "w") as f:
    f.write("not an image\n")

listing = sorted((n for n, _ in files), key=str.lower)
decoded = []
for name in listing:
    im = Image.open(os.path.join(OUT, name))
    im.load()
    a = np.asarray(im)
    if a.ndim == 3:
        assert im.mode == "RGB"
        a = a[:, :, 1]
    assert a.shape == (H, W) and a.dtype == np.uint8
    decoded.append(a.astype(np.int64))

maximum = np.maximum.reduce(decoded)
average = decoded[0].copy()
for n, v in enumerate(decoded[1:], 1):
    average = np.clip((average * n + v) // (n + 1), 0, 255)
# the truth of the composition itself: the maximum bounds every image, the
# folded average lies within a rounding step per fold of the true mean
assert all((maximum >= d).all() for d in decoded)
assert (np.abs(average - np.mean(decoded, axis=0)) <= len(decoded)).all()
assert (average != decoded[0]).any() and (maximum != average).any()

maximum.astype(np.uint8).tofile(os.path.join(OUT, "expected_max.raw"))
average.astype(np.uint8).tofile(os.path.join(OUT, "expected_avg.raw"))
print("\n".join(listing))
