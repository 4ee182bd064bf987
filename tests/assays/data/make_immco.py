#!/usr/bin/env python3
"""Writes IMMCO spacer strips with their truth, for the IMMCO tests:

    make_immco.py OUT

Each NAME.tvx is a native strip image as the strip import makes it (25 rows
of 0 above the strip, 40 below, one byte a pixel, values growing with
darkness): a light strip (20) crossed by dark spacer bars (240, 30 columns,
the first at column 150, one every 160) and the antigen dots (120, 20 x 16)
where the section table puts them ('kinds': positives, blanks and a faint
negative control, with NAME.tvi, the fixture NAME.json of blot_oracle.py
and OUT/layoutDB.bdb for the strip chain). NAME.txt is its truth, one fact a line:

    size WIDTH STRIP_HEIGHT WELLS RESULT   the image, the layout's wells, and
                                           0 when the spacers are found, 1 not
    darkest90 V                            np.sort of the profile, at 0.9 W
    spacer I LEFT RIGHT                    as drawn (spacer 0 of 'nospacer0'
                                           rebuilt by hand from spacers 2..10)
    section I BACK PEAKSUM TOP BOTTOM      numpy: the quartile of the profile,
                                           the sum of its 8-column Laplacian;
                                           the strip's edges by hand
    box I X0 X1 Y0 Y1                      each cell, by hand from the spacers

The profile is the numpy reading of the three lines around the middle, made
with the whole strip's columns and smoothed over three columns.
"""
import json
import os
import struct
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "lanes", "data"))
sys.path.insert(0, os.path.join(HERE, ".."))
import make_gels  # noqa: E402

TOP, BOTTOM = 25, 40
LIGHT, BAR, DOT = 20, 240, 120
FIRST, STEP, BAR_W = 150, 160, 30
LEFT = 100  # the strip region's left end
PROFILE = 2500
BLOTS_21 = [2, 1, 1, 0, 0, 2, 2, 2, 2, 1, 2, 2, 2, 2]
BLOTS = [2, 1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2]
KINDS = [150, 150, 60, 0, 150, 0, 0, 150, 150, 0, 150, 0, 150, 0, 0, 150, 0, 150, 150, 0, 0, 150,
         0, 150, 0]
LINEAR = dict(interp_type=1, dig_values=[0, 255], wedge_values=[0.0, 2.55])
PIXEL = (1, -1)  # 0.1 mm


def rhu(t):
    return int(np.floor(t + 0.5))


def bars(variant):
    """The drawn spacers 0..13 as (left, right) columns, None where absent."""
    out = []
    for i in range(14):
        left = FIRST + STEP * i
        width = variant.get("widths", {}).get(i, BAR_W)
        out.append(None if i in variant.get("absent", ()) else (left, left + width - 1))
    return out


def profile(img, middle, width):
    p = np.zeros(PROFILE, np.int64)
    right = width - 1  # the finder's right edge
    cols = np.arange(LEFT, min(right, width, PROFILE))
    rows = img[[middle - 5, middle, middle + 5]].astype(np.int64)
    p[cols] = rows[:, cols].sum(axis=0) // 3
    p[0] = p[1] = p[2]
    for x in (right + 1, right + 2):
        if right < PROFILE and x < PROFILE:
            p[x] = p[right]
    b = p.copy()
    last = min(width - 2, PROFILE - 2)
    i = np.arange(1, last + 1)
    p[i] = np.floor((b[i - 1] + b[i] + b[i + 1]) / 3.0 + 0.5).astype(np.int64)
    return p


def strip(variant):
    width, h = variant.get("width", 2400), variant.get("height", 60)
    wells = variant.get("wells", 25)
    img = np.zeros((TOP + h + BOTTOM, width), np.uint8)
    img[TOP:TOP + h] = LIGHT
    spans = bars(variant)
    for s in spans:
        if s:
            img[TOP:TOP + h, s[0]:s[1] + 1] = BAR
    right_edge = width - 1
    b = min(right_edge, width)
    if b > width - 4:
        b -= 3
    spacers = spans + [(b, width - 1)]
    # the dots sit where the bars belong, drawn or not
    places = bars({k: v for k, v in variant.items() if k != "absent"}) + [(b, width - 1)]
    # the dots, where the table puts them
    table = BLOTS_21 if wells == 21 else BLOTS
    mid = TOP + h // 2
    darkness = variant.get("darkness", [])
    cell = 0
    for k in range(14):
        left, right = places[k][1], min(places[k + 1][0], width - 2)
        centres = ([rhu((left + right) / 2)] if table[k] == 1 else
                   [left + 28, right - 22] if table[k] == 2 else [])
        for c in centres:
            d = darkness[cell] if cell < len(darkness) else DOT
            cell += 1
            rows = variant.get("dot_rows", 8)
            if d:
                img[mid - rows:mid + rows, c - 10:c + 10] = d
    return img, spacers, wells, table


def spacer0(spacers):
    """Spacer 0 rebuilt from spacers 2..10 by hand."""
    w = rhu(sum(spacers[k][1] - spacers[k][0] + 1 for k in range(2, 11)) / 9)
    g = rhu(sum(spacers[k][0] - spacers[k - 1][1] for k in range(2, 11)) / 9)
    right = spacers[1][0] - g
    return (right - w, right)


def truth(name, variant):
    img, spacers, wells, table = strip(variant)
    h, width = variant.get("height", 60), img.shape[1]
    middle = rhu((TOP + TOP + h) * 0.5)
    p = profile(img, middle, width)
    lines = ["size %d %d %d %d" % (width, h, wells, variant.get("result", 0))]
    lines.append("darkest90 %d" % np.sort(p)[min(int(0.9 * width), PROFILE - 1)])
    if spacers[0] is None and variant.get("result", 0) == 0:
        spacers[0] = spacer0(spacers)
    if variant.get("result", 0) == 0:
        for i, s in enumerate(spacers):
            lines.append("spacer %d %d %d" % (i, s[0], s[1]))
        # the strip's edges in a section's columns: light from the first
        # line read, the first 255 past the last line read (none within 80)
        top = 3
        bottom = h - 3 if h - 3 < 80 else h + 23
        if bottom - top < 10:
            top, bottom = top - 4, bottom + 4
        single, first, second = [], [], []
        boxes = []
        for k in range(14):
            left, right = spacers[k][1], min(spacers[k + 1][0], width - 2)
            n = min(right - left + 1, 170, PROFILE - left)
            v = p[left:left + n]
            i = np.arange(10, min(n - 10, 160))
            peaks = np.maximum(0, 2 * v[i] - v[i - 8] - v[i + 8])
            lines.append("section %d %d %d %d %d" % (k, np.sort(v)[n // 4], peaks.sum(), top,
                                                     bottom))
            y0, y1 = TOP + top + 2, TOP + bottom - 2
            sr = spacers[k][1]
            if k < 13 and table[k] == 1:
                m = rhu((left + right) / 2)
                boxes.append((m - 10, m + 10, y0, y1))
                single.append(m - sr)
            elif k < 13 and table[k] == 2:
                boxes += [(left + 18, left + 38, y0, y1), (right - 32, right - 12, y0, y1)]
                first.append(left - sr + 28)
                second.append(right - sr - 22)
            elif k == 13:
                offsets = ([rhu(sum(single) / len(single))] if table[k] == 1 else
                           [rhu(sum(first) / len(first)), rhu(sum(second) / len(second))])
                boxes += [(sr + o - 10, sr + o + 10, y0, y1) for o in offsets]
        for i, b in enumerate(boxes):
            lines.append("box %d %d %d %d %d" % ((i,) + b))
    return img, "\n".join(lines) + "\n"


VARIANTS = {
    "immco": {},
    "immco21": {"wells": 21},
    "nospacer0": {"absent": (0,)},
    "narrow0": {"widths": {0: 19}},
    "narrow5": {"widths": {5: 19}, "result": 1},
    "widebar": {"widths": {7: 43}, "result": 1},
    "twelve": {"wells": 12},
    "tall": {"height": 100},
    "wide": {"width": 2600, "result": -1},
    # positives (150), blanks (0) and the negative control (cell 2, 60)
    # (24 rows tall: the 2-D finder keeps strip blobs over 20 pixels)
    "kinds": {"darkness": KINDS, "dot_rows": 12},
}


def native(out, name, img, h):
    """NAME.tvi (the header with the strip's own size, a linear lookup),
    NAME.json (blot_oracle.py's fixture: each cell's darkness), and the
    layout database of a 25-dot IMMCO layout."""
    import layoutdb
    height, width = img.shape
    head = struct.pack("<12iI2i", height, width, 1, PIXEL[0], PIXEL[1], PIXEL[0], PIXEL[1],
                       int(img.min()), int(img.max()), 0, 0, 0, 0, h, width)
    lk, n = make_gels.lookup_block(LINEAR)
    make_gels.replace_file(os.path.join(out, name + ".tvi"),
                           make_gels.container([(1, 0, 1, head), (2, 1, n, lk)]))
    fixture = {"name": name, "lookup": LINEAR, "pixel_mm2": 0.01, "darkness": KINDS,
               "negative": 2}
    make_gels.replace_file(os.path.join(out, name + ".json"),
                           (json.dumps(fixture) + "\n").encode())
    tables = {"configs": [{"manufacturer": "IMMCO", "algorithm": "imcdbrct",
                           "controls": ["PC", "CO", "NC"], "strip_length": 250, "spacing": 10,
                           "locations": [10 * i for i in range(25)]}],
              "layouts": [{"layout": "IMMCO-25", "assay": "IMMCO 25", "algorithm": "imcdbrct",
                           "part_number": "PN-IMC", "blots": ["b%d" % i for i in range(25)],
                           "aliases": []}]}
    make_gels.replace_file(os.path.join(out, "layoutDB.bdb"), layoutdb.write(tables))


def main(argv):
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    for name, v in VARIANTS.items():
        img, text = truth(name, v)
        make_gels.replace_file(os.path.join(out, name + ".tvx"), make_gels.tvx_bytes(img))
        make_gels.replace_file(os.path.join(out, name + ".txt"), text.encode())
        if name == "kinds":
            native(out, name, img, v.get("height", 60))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
