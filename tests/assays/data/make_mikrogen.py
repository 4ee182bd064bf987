#!/usr/bin/env python3
"""Writes native Mikrogen band strips with their truth, for the Mikrogen
tests:

    make_mikrogen.py OUT

Each NAME.tvx / NAME.tvi is a strip image as the strip import makes it
(make_strips.py's format: 25 rows of 0 above the strip, 40 below, the strip
light (20), 235 past its end at column 1400, a linear lookup): bands run
across the strip, 11 columns of a flat darkness, at the Mikrogen layout's
spacing from the positive band at column 160 (the IgG band 55 right of it,
5.5 columns a location unit). NAME.json is its truth: each band's name,
drawn centre and darkness (0: not drawn), the strip's rows, and whether an
end of the strip is dark; OUT/layoutDB.bdb holds the layout.

    bands     positive, IgG, cut-off, then antigens dark and blank
    topdark   the same with the strip's upper half dark over columns
              100 .. 900 (the bands are read from its lower half)
    darkends  dark over columns 100 .. 900 at top and bottom: no band
    noigg     the bands without the IgG band
"""
import json
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
import layoutdb  # noqa: E402
import make_strips  # noqa: E402
from make_strips import make_gels  # noqa: E402

WIDTH, STRIP_END, HEIGHT = make_strips.WIDTH, make_strips.STRIP_END, make_strips.HEIGHT
TOP_PAD, BOTTOM_PAD = make_strips.TOP_PAD, make_strips.BOTTOM_PAD
POSITIVE_X, UNIT = 160, 5.5
HALF = 5
LOCATIONS = [0, 10, 30, 50, 70, 90, 110, 130, 150, 170, 190]
NAMES = ["PC", "IgG", "CO", "A", "B", "C", "D", "E", "F", "G", "H"]
DARKNESS = [200, 170, 150, 190, 0, 180, 0, 200, 170, 0, 190]
LAYOUT = "MKG-8"


def centres():
    return [POSITIVE_X + int(np.floor(loc * UNIT + 0.5)) for loc in LOCATIONS]


def tables():
    return {"configs": [{"manufacturer": "Mikrogen", "algorithm": "mkgdbrct",
                         "controls": ["PC", "IgG", "CO"], "strip_length": 200, "spacing": 10,
                         "locations": LOCATIONS}],
            "layouts": [{"layout": LAYOUT, "assay": "Mikrogen 8", "algorithm": "mkgdbrct",
                         "part_number": "PN-MKG", "blots": NAMES, "aliases": []}]}


def picture(dark=None, darkness=DARKNESS):
    s = np.full((HEIGHT, WIDTH), make_strips.BACKGROUND, np.uint8)
    s[:, STRIP_END:] = make_strips.DARK_END
    for x, d in zip(centres(), darkness):
        if d:
            s[:, x - HALF:x + HALF + 1] = d
    if dark == "top":
        s[:HEIGHT // 2, 100:900] = 230
    elif dark == "ends":
        s[:, 100:900] = 230
    return s


VARIANTS = {"bands": None, "topdark": "top", "darkends": "ends", "noigg": None}
NO_IGG = [0 if n == "IgG" else d for n, d in zip(NAMES, DARKNESS)]


def main(argv):
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    for name, dark in VARIANTS.items():
        darkness = NO_IGG if name == "noigg" else DARKNESS
        img = make_strips.padded(picture(dark, darkness))
        lk, n = make_gels.lookup_block(make_strips.LINEAR)
        tvi = make_gels.container([(1, 0, 1, make_strips.head_block(
            WIDTH, img.shape[0], int(img.min()), int(img.max()))), (2, 1, n, lk)])
        make_gels.replace_file(os.path.join(out, name + ".tvx"), make_gels.tvx_bytes(img))
        make_gels.replace_file(os.path.join(out, name + ".tvi"), tvi)
        truth = {"name": name, "layout": LAYOUT, "lookup": make_strips.LINEAR,
                 "pixel_mm2": make_strips.PIXEL_MM2, "width": WIDTH, "strip_end": STRIP_END,
                 "top_pad": TOP_PAD, "strip_height": HEIGHT, "dark": dark,
                 "bands": [{"name": b, "x": x, "darkness": d}
                           for b, x, d in zip(NAMES, centres(), darkness)]}
        make_gels.replace_file(os.path.join(out, name + ".json"),
                               (json.dumps(truth, indent=1) + "\n").encode())
    make_gels.replace_file(os.path.join(out, "layoutDB.bdb"), layoutdb.write(tables()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
