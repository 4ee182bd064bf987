#!/usr/bin/python3
"""Writes synthetic microscope sections with their truth, for the
histology tests:

    /usr/bin/python3 make_sections.py FOLDER [NAME...] [--large]

For every section NAME (those named, or all but large8) it writes into FOLDER NAME.tvx (the native image),
NAME.tvi (its image-information file: the image header and a linear
lookup; the native-image and container writers are those of the gel
fixtures) and NAME.json (the truth). Values grow with darkness.

Every section is drawn the same way, from a seeded generator: the black
rim of the lens (255) round a circular light field (40, noise of +-3), a
darker tissue disc of radius R (the base value plus a smooth texture of
+-6 and noise of +-2; the steps inside it stay far below the edge and
walk thresholds of 15 and 20) holding white holes (15) of known area, and
in the lower right corner, where asked, a dark scale line (200, five rows
thick) that crosses the column 8 left of where the field's last row turns
black.

    sect8          8 bits, 480 x 360, tissue 130, R 100, three holes, a
                   scale line
    sect8_noline   the same without the scale line
    sect16         16 bits, the geometry of sect8 with the scale line;
                   tissue 252, so that its texture straddles 255 and the
                   histogram's last level gathers the darker half
    spike8         sect8_noline with two one-row specks (130) in the field
                   beside the tissue on row 230, one left and one right,
                   their outer ends 27 and 29 pixels from the tissue edge
                   (more than 20 times the outline's mean step of 1.2),
                   in columns that hold tissue: the row's edges first land
                   on them and the spike cleaning must bring them back to
                   the tissue
    edge8          8 bits, 600 x 500: the field touches the left image
                   edge over rows 100 to 400 (its circle passes through
                   (0, 100) and (0, 400)); tissue R 80; no scale line
    oval8          sect8_noline with a smooth oval tissue, 80 pixels
                   across each side and 110 up and down: its row edges
                   move less than a pixel a row on average
    ragged8        sect8_noline with a ragged tissue: its radius runs
                   100 + 5 sin 7t + 3 sin(13t + 1) round the centre
    large8         (--large only) 2592 x 1944, tissue R 700, holes and a
                   scale line, for the benchmark

The truth file (JSON) holds name, width, height, bits, cutoff (the cut-off
the tests measure with, 100), field [cx, cy, r], tissue (as drawn, see tissue_mask),
row_first and row_last (per row the tissue's first and last column, -1
where the row has none), col_first and col_last (the same per column),
disc_below and disc_above (the pixels of the tissue drawn one pixel smaller
and one larger all round), tissue_pixels, hole_pixels (the holes' pixels, all inside
the tissue and lighter than the cut-off, which the tissue never is),
line ([x0, y0, x1, y1], inclusive, or null) and corner ([column, row] the
scale line's corner is expected at, or null).
"""
import json
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "lanes", "data"))
import make_gels  # noqa: E402  (its writers of .tvx and containers)

RIM, FIELD, HOLE, LINE = 255, 40, 15, 200
CUTOFF = 100
LOOKUPS = {
    8: dict(interp_type=1, dig_values=[0, 255], wedge_values=[0.0, 2.55]),
    16: dict(interp_type=1, dig_values=[0, 65535], wedge_values=[0.0, 3.2767]),
}


def head_block(width, height, depth, lo, hi):
    """The 60-byte image header with a pixel of 1 x 10^-3 mm; the
    measurement writes its own pixel over it."""
    import struct
    return struct.pack("<12iI2i", height, width, depth, 1, -3, 1, -3, lo, hi,
                       0, 0, 0, 0, height, width)


def disc(w, h, cx, cy, r):
    y, x = np.mgrid[0:h, 0:w]
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def tissue_mask(w, h, tissue, grow=0):
    """The tissue drawn grown by grow pixels: a disc (cx, cy, r), an oval
    (cx, cy, rx, ry) or a ragged disc (cx, cy, r, "ragged") whose radius
    at angle t is r + 5 sin 7t + 3 sin(13t + 1)."""
    if len(tissue) == 3:
        cx, cy, r = tissue
        return disc(w, h, cx, cy, r + grow)
    y, x = np.mgrid[0:h, 0:w].astype(float)
    if tissue[3] == "ragged":
        cx, cy, r = tissue[:3]
        t = np.arctan2(y - cy, x - cx)
        radius = r + 5.0 * np.sin(7 * t) + 3.0 * np.sin(13 * t + 1.0) + grow
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    cx, cy, rx, ry = tissue
    return ((x - cx) / (rx + grow)) ** 2 + ((y - cy) / (ry + grow)) ** 2 <= 1.0


def section(name, w, h, bits, field, tissue, base, holes, line, specks=(), seed=1):
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:h, 0:w].astype(float)
    img = np.full((h, w), float(RIM))
    in_field = disc(w, h, *field)
    img[in_field] = FIELD + rng.integers(-3, 4, size=int(in_field.sum()))
    in_tissue = tissue_mask(w, h, tissue)
    texture = 6.0 * np.sin(x / 7.0) * np.cos(y / 9.0)
    img[in_tissue] = np.rint(base + texture[in_tissue]) + rng.integers(-2, 3, size=int(in_tissue.sum()))
    hole_mask = np.zeros((h, w), bool)
    for hx, hy, hr in holes:
        hole_mask |= disc(w, h, hx, hy, hr)
    assert not (hole_mask & ~in_tissue).any(), "a hole must lie inside the tissue"
    img[hole_mask] = HOLE
    if line:
        x0, y0, x1, y1 = line
        img[y0:y1 + 1, x0:x1 + 1] = LINE
    for sx, sy, sw in specks:
        img[sy, sx:sx + sw] = base
    assert (img[in_tissue & ~hole_mask] >= CUTOFF).all()
    pixels = np.clip(img, 0, 65535).astype(np.uint8 if bits == 8 else np.uint16)

    corner = None
    if line:
        # the line's row 2 above its bottom, the field below it, so the corner
        # is the line's left end and twice as far above as the line is above
        # the image's bottom
        row = line[3] - 2
        corner = [line[0], row - (h - row)]
    # the tissue's extent in every row and column: first and last pixel, -1
    # where it has none
    def extent(mask):
        first = [int(np.argmax(line)) if line.any() else -1 for line in mask]
        last = [len(line) - 1 - int(np.argmax(line[::-1])) if line.any() else -1 for line in mask]
        return first, last
    row_first, row_last = extent(in_tissue)
    col_first, col_last = extent(in_tissue.T)
    truth = dict(name=name, width=w, height=h, bits=bits, cutoff=CUTOFF,
                 row_first=row_first, row_last=row_last, col_first=col_first, col_last=col_last,
                 field=list(field), tissue=list(tissue),
                 disc_below=int(tissue_mask(w, h, tissue, -1).sum()),
                 disc_above=int(tissue_mask(w, h, tissue, 1).sum()),
                 tissue_pixels=int(in_tissue.sum()), hole_pixels=int(hole_mask.sum()),
                 line=list(line) if line else None, corner=corner)
    return pixels, truth


def write(folder, pixels, truth):
    name = truth["name"]
    h, w = pixels.shape
    depth = pixels.dtype.itemsize
    lk, n = make_gels.lookup_block(LOOKUPS[8 * depth])
    tvi = make_gels.container([(1, 0, 1, head_block(w, h, depth, int(pixels.min()),
                                                    int(pixels.max()))),
                               (2, 1, n, lk)])
    make_gels.replace_file(os.path.join(folder, name + ".tvx"), make_gels.tvx_bytes(pixels))
    make_gels.replace_file(os.path.join(folder, name + ".tvi"), tvi)
    make_gels.replace_file(os.path.join(folder, name + ".json"),
                           (json.dumps(truth, indent=1, sort_keys=True) + "\n").encode())
    print(name)


# The sect8 geometry: the field's last row ends at column 461, so the line
# search runs down column 454 and meets the line's bottom at row 340.
SECT = dict(w=480, h=360, field=(240, 180, 285), tissue=(220, 160, 100),
            holes=[(200, 140, 8), (250, 180, 12), (190, 200, 5)], line=(300, 336, 458, 340))


def sect(name, bits, base, line=True, specks=(), seed=1):
    g = SECT
    return section(name, g["w"], g["h"], bits, g["field"], g["tissue"], base, g["holes"],
                   g["line"] if line else None, specks, seed)


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    if len(args) < 1:
        sys.stderr.write("usage: make_sections.py FOLDER [NAME...] [--large]\n")
        return 2
    folder, names = args[0], set(args[1:])
    os.makedirs(folder, exist_ok=True)
    # the specks of spike8: row 230 meets the tissue at columns 149 and 291
    specks = [(122, 230, 5), (316, 230, 5)]
    makers = {
        "sect8": lambda: sect("sect8", 8, 130),
        "sect8_noline": lambda: sect("sect8_noline", 8, 130, line=False),
        "sect16": lambda: sect("sect16", 16, 252, seed=2),
        "spike8": lambda: sect("spike8", 8, 130, line=False, specks=specks, seed=3),
        "edge8": lambda: section("edge8", 600, 500, 8, (200, 250, 250), (230, 250, 80), 130,
                                 [(240, 240, 10)], None, seed=4),
        "oval8": lambda: section("oval8", 480, 360, 8, SECT["field"], (220, 160, 80, 110), 130,
                                 SECT["holes"], None, seed=6),
        "ragged8": lambda: section("ragged8", 480, 360, 8, SECT["field"],
                                   (220, 160, 100, "ragged"), 130, SECT["holes"], None, seed=8),
        "large8": lambda: section("large8", 2592, 1944, 8, (1296, 972, 1500), (1250, 900, 700),
                                  130, [(1296 + 200 * k, 972 + 150 * ((k % 3) - 1), 20 + 5 * k)
                                        for k in range(-2, 3)],
                                  (1700, 1840, 2380, 1848), seed=5),
    }
    unknown = names - set(makers)
    if unknown:
        sys.stderr.write("no section %s\n" % ", ".join(sorted(unknown)))
        return 2
    for name, make in makers.items():
        wanted = name in names if names else (name != "large8" or "--large" in argv)
        if wanted:
            write(folder, *make())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
