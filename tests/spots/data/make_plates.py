#!/usr/bin/python3
"""Writes synthetic colony plates with their truth, for the colony tests:

    /usr/bin/python3 make_plates.py FOLDER [NAME ...] [--large]

(with names, only those plates are written)

For every plate NAME it writes into FOLDER NAME.tvx (the native image;
larger values are darker, as colonies and the dish rim are), NAME.tvi (the
image header with the pixel size and value range, and a linear lookup) and
NAME.json (the truth and the find settings); the writers are those of the
1-D gels (tests/lanes/data/make_gels.py). Every run writes the same bytes
(seeded numpy generators).

A plate is drawn as agar with an uneven background (a plane and a broad
Gaussian bump), the dish rim as a ring darker than the agar, colonies as
paraboloid domes h (1 - d^2 / r^2) over the agar (gridded colonies as
flat discs, a ring-shaped one hollow), Gaussian noise over all of it, the
sum rounded and clipped at full scale.

    uneven8     8 bits, 360 x 360, one dish: isolated colonies of radius 3
                to 15, pairs 1.0 and 0.6 times the sum of their radii apart,
                equal colonies on the low and the high side of the agar, one
                2 pixels inside the rim, one touching it, one outside the
                dish, one too faint for the finder
    uneven16    the same plate in 16 bits
    grid8       8 bits, 320 x 320, 8 x 12 flat discs of radius 4 (below the
                filter width 5) on even agar of a gridded plate, one of them
                faint (below 1.05 times the agar), one holed beside its middle
    rack8       8 bits, 420 x 300, 3 x 2 small dishes in a rack, a few
                colonies in each
    rack8m      rack8 with one more colony in the last dish, too faint for
                the finder (role "missed")
    rack16m     rack8m in 16 bits
    plate01..03 8 bits, 260 x 260, dishes of different colony counts for
                the unattended run: 7, 10 and 13 domes of radius 3 to 8,
                then below them a row of six flat discs of radius 3 and 2
                (below the filter width 4), 14 pixels apart
    large16     (--large only) 4000 x 3000, 16 bits, one dish of 3,000
                colonies, for the benchmark

The truth file (JSON) holds name, image, width, height, bits, pixel_res,
lookup, noise, background (base, slope_x, slope_y, bump [amplitude, x, y,
sigma]), dishes (per dish: x, y, inner radius of the rim, rim width, rim
height), plates (the circles the finder is given: x, y, radius), colonies
(per colony: x, y, r, h (height over the agar), kind "dome", "disc" or
"ring", role, pair (an id or -1), expected (1 when a colony is meant to be
counted: inside its plate circle, well above the finder's minima, clear of
the rim), plate (index into plates, or -1)), and settings (min_size,
min_intensity, filter_width, min_width, gridded, spot_thresh).
"""
import json
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "lanes",
                                "data"))
from make_gels import PIXEL_MM, tvi_bytes, tvx_bytes  # noqa: E402

PIXEL_RES = list(PIXEL_MM)  # the pixel size the image header gives

LOOKUP8 = dict(interp_type=1, dig_values=[0, 255], wedge_values=[0.0, 2.55])
LOOKUP16 = dict(interp_type=1, dig_values=[0, 65535], wedge_values=[0.0, 2.55])


def write_atomic(path, data):
    tmp = "%s.%d.tmp" % (path, os.getpid())
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def agar(width, height, bg):
    ys, xs = np.mgrid[0:height, 0:width].astype(np.float64)
    a, bx, by, bs = bg["bump"]
    return (bg["base"] + bg["slope_x"] * xs + bg["slope_y"] * ys +
            a * np.exp(-((xs - bx) ** 2 + (ys - by) ** 2) / (2.0 * bs * bs)))


def draw(fx, seed, scale):
    """The plate's pixels: agar, rims, colonies (the higher of overlapping
    colonies), noise; scale multiplies every value (256 for 16 bits)."""
    w, h = fx["width"], fx["height"]
    base = agar(w, h, fx["background"])
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64)
    over = np.zeros((h, w))
    for d in fx["dishes"]:
        dist = np.hypot(xs - d["x"], ys - d["y"])
        ring = (dist >= d["inner"]) & (dist < d["inner"] + d["width"])
        over = np.where(ring, np.maximum(over, d["height"]), over)
    for c in fx["colonies"]:
        r = c["r"]
        x0, x1 = max(int(c["x"] - r - 1), 0), min(int(c["x"] + r + 2), w)
        y0, y1 = max(int(c["y"] - r - 1), 0), min(int(c["y"] + r + 2), h)
        d2 = (xs[y0:y1, x0:x1] - c["x"]) ** 2 + (ys[y0:y1, x0:x1] - c["y"]) ** 2
        if c["kind"] == "dome":
            v = np.where(d2 < r * r, c["h"] * (1.0 - d2 / (r * r)), 0.0)
        elif c["kind"] == "disc":
            v = np.where(d2 <= r * r + 0.5, float(c["h"]), 0.0)
        else:  # ring: a disc with a hole of bare agar beside its middle
            h2 = (xs[y0:y1, x0:x1] - c["x"] - 1.5) ** 2 + (ys[y0:y1, x0:x1] - c["y"]) ** 2
            v = np.where((d2 <= r * r + 0.5) & (h2 > 2.0), float(c["h"]), 0.0)
        over[y0:y1, x0:x1] = np.maximum(over[y0:y1, x0:x1], v)
    rng = np.random.default_rng(seed)
    full = 255 * scale + (scale - 1)
    pixels = (base + over) * scale + rng.normal(0.0, fx["noise"] * scale, (h, w))
    pixels = np.clip(np.floor(pixels + 0.5), 0, full)
    return pixels.astype(np.uint8 if scale == 1 else np.uint16)


def colony(x, y, r, h, role, expected, plate=0, kind="dome", pair=-1):
    return dict(x=x, y=y, r=r, h=h, kind=kind, role=role, pair=pair, expected=expected,
                plate=plate)


def fixture_uneven(name, bits):
    cx = cy = 180
    inner = 160
    cols = []
    # isolated colonies of every size, well above the minima
    for i, (x, y, r) in enumerate([(100, 110, 3), (150, 80, 5), (230, 90, 8), (90, 200, 11),
                                   (180, 250, 15), (260, 180, 4), (130, 160, 7), (220, 300, 6)]):
        cols.append(colony(x, y, r, 110 + 5 * i, "isolated", 1))
    # pairs: edges touching (1.0) and overlapping (0.6 of the radii's sum)
    cols.append(colony(70, 260, 6, 120, "pair10", 1, pair=1))
    cols.append(colony(82, 260, 6, 120, "pair10", 1, pair=1))
    cols.append(colony(250, 240, 8, 130, "pair06", 1, pair=2))
    cols.append(colony(260, 246, 8, 130, "pair06", 1, pair=2))  # 11.7 apart: 0.73
    # equal colonies on the low (top left) and the high (bump) side
    cols.append(colony(120, 60, 6, 100, "low_side", 1))
    cols.append(colony(240, 140, 6, 100, "high_side", 1))
    # at the rim: 2 pixels inside it, and touching it
    a = math.radians(200)
    d = inner - 2 - 5
    cols.append(colony(int(round(cx + d * math.cos(a))), int(round(cy + d * math.sin(a))), 5, 120,
                       "rim_inside", 1))
    a = math.radians(330)
    d = inner - 5
    cols.append(colony(int(round(cx + d * math.cos(a))), int(round(cy + d * math.sin(a))), 5, 120,
                       "rim_touch", 1))
    # outside the dish, in a corner the plate's box still covers
    cols.append(colony(30, 30, 5, 120, "outside", 0, plate=-1))
    # too faint: its top below the minimum intensity
    cols.append(colony(180, 150, 6, 25, "faint", 0))
    fx = dict(name=name, width=360, height=360, bits=bits, noise=1.0,
              lookup=LOOKUP8 if bits == 8 else LOOKUP16,
              background=dict(base=28.0, slope_x=0.06, slope_y=0.04, bump=[22.0, 250.0, 140.0,
                                                                           80.0]),
              dishes=[dict(x=cx, y=cy, inner=inner, width=6, height=140.0)],
              plates=[dict(x=cx, y=cy, radius=inner - 3)], colonies=cols,
              settings=dict(min_size=6, min_intensity=40, filter_width=4, min_width=6,
                            gridded=0, spot_thresh=2))
    return fx


def fixture_grid8():
    cx = cy = 160
    cols = []
    for row in range(8):
        for col in range(12):
            x, y = 61 + 18 * col, 97 + 18 * row
            role, h, kind = "grid", 90, "disc"
            if (row, col) == (2, 3):
                role, h = "faint", 6  # above the minimum, below 1.05 x the agar

            if (row, col) == (5, 8):
                role, kind = "ring", "ring"
            cols.append(colony(x, y, 4, h, role, 1 if role == "grid" else 0, kind=kind))
    return dict(name="grid8", width=320, height=320, bits=8, noise=0.6, lookup=LOOKUP8,
                background=dict(base=150.0, slope_x=0.002, slope_y=0.001, bump=[1.5, 200.0,
                                                                               120.0, 60.0]),
                dishes=[dict(x=cx, y=cy, inner=150, width=5, height=120.0)],
                plates=[dict(x=cx, y=cy, radius=145)], colonies=cols,
                settings=dict(min_size=6, min_intensity=5, filter_width=5, min_width=6,
                              gridded=1, spot_thresh=2))


def small_dish(cols, dishes, plates, cx, cy, rng, count, index):
    dishes.append(dict(x=cx, y=cy, inner=60, width=4, height=140.0))
    plates.append(dict(x=cx, y=cy, radius=56))
    placed = []
    while len(placed) < count:
        a, d = rng.uniform(0, 2 * math.pi), rng.uniform(0, 44)
        x, y = int(round(cx + d * math.cos(a))), int(round(cy + d * math.sin(a)))
        r = int(rng.integers(3, 7))
        if all(math.hypot(x - p[0], y - p[1]) > r + p[2] + 6 for p in placed):
            placed.append((x, y, r))
            cols.append(colony(x, y, r, int(rng.integers(100, 140)), "isolated", 1, plate=index))


def fixture_rack(name, bits, missed):
    """The rack; with missed, a faint colony in the last dish that the
    finder's minimum intensity leaves out (for adding by hand)."""
    rng = np.random.default_rng(7)
    cols, dishes, plates = [], [], []
    for k, (cx, cy) in enumerate([(70, 75), (210, 80), (350, 70), (72, 225), (212, 222),
                                  (348, 228)]):
        small_dish(cols, dishes, plates, cx, cy, rng, 2 + k, k)
    if missed:
        cols.append(colony(380, 205, 4, 18, "missed", 0, plate=5))
    return dict(name=name, width=420, height=300, bits=bits, noise=1.0,
                lookup=LOOKUP8 if bits == 8 else LOOKUP16,
                background=dict(base=30.0, slope_x=0.03, slope_y=0.02, bump=[10.0, 200.0, 150.0,
                                                                            80.0]),
                dishes=dishes, plates=plates, colonies=cols,
                settings=dict(min_size=6, min_intensity=40, filter_width=4, min_width=6,
                              gridded=0, spot_thresh=2))


def fixture_series(number):
    rng = np.random.default_rng(30 + number)
    cols, dishes, plates = [], [], []
    dishes.append(dict(x=130, y=130, inner=110, width=5, height=140.0))
    plates.append(dict(x=130, y=130, radius=100))
    placed = []
    while len(placed) < 4 + 3 * number:
        a, d = rng.uniform(0, 2 * math.pi), rng.uniform(0, 88)
        x, y = int(round(130 + d * math.cos(a))), int(round(130 + d * math.sin(a)))
        r = int(rng.integers(3, 9))
        if all(math.hypot(x - p[0], y - p[1]) > r + p[2] + 6 for p in placed):
            placed.append((x, y, r))
            cols.append(colony(x, y, r, int(rng.integers(100, 140)), "isolated", 1))
    # a row of flat discs below every dome, so that they take the highest
    # colony numbers (the index numbers by bin row): radii 2 and 3, below
    # the filter width, their areas known
    for k in range(6):
        cols.append(colony(95 + 14 * k, 212, 3 - k % 2, 120, "isolated", 1, kind="disc"))
    return dict(name="plate%02d" % number, width=260, height=260, bits=8, noise=1.0,
                lookup=LOOKUP8,
                background=dict(base=30.0, slope_x=0.04, slope_y=0.03, bump=[12.0, 170.0, 90.0,
                                                                            40.0]),
                dishes=dishes, plates=plates, colonies=cols,
                settings=dict(min_size=6, min_intensity=40, filter_width=4, min_width=6,
                              gridded=0, spot_thresh=2))


def fixture_large16():
    rng = np.random.default_rng(4000)
    cx, cy, inner = 2000, 1500, 1440
    cols = []
    cell = 44  # one colony per cell of a jittered lattice inside the dish
    for gy in range(cy - inner + 40, cy + inner - 40, cell):
        for gx in range(cx - inner + 40, cx + inner - 40, cell):
            if len(cols) >= 3000:
                break
            x = gx + int(rng.integers(-8, 9))
            y = gy + int(rng.integers(-8, 9))
            if math.hypot(x - cx, y - cy) < inner - 40:
                cols.append(colony(x, y, int(rng.integers(3, 10)), int(rng.integers(90, 140)),
                                   "isolated", 1))
    return dict(name="large16", width=4000, height=3000, bits=16, noise=1.0, lookup=LOOKUP16,
                background=dict(base=30.0, slope_x=0.004, slope_y=0.003, bump=[15.0, 2600.0,
                                                                             1200.0, 500.0]),
                dishes=[dict(x=cx, y=cy, inner=inner, width=10, height=140.0)],
                plates=[dict(x=cx, y=cy, radius=inner - 4)], colonies=cols,
                settings=dict(min_size=6, min_intensity=40, filter_width=4, min_width=6,
                              gridded=0, spot_thresh=2))


def write_fixture(folder, fx, seed):
    scale = 256 if fx["bits"] == 16 else 1
    pixels = draw(fx, seed, scale)
    name = fx["name"]
    truth = dict(fx, image=name + ".tvx", pixel_res=PIXEL_RES)
    write_atomic(os.path.join(folder, name + ".tvi"), tvi_bytes(pixels, fx["lookup"]))
    write_atomic(os.path.join(folder, name + ".json"), json.dumps(truth, indent=1).encode())
    write_atomic(os.path.join(folder, name + ".tvx"), tvx_bytes(pixels))
    return name


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    if len(args) < 1:
        sys.stderr.write("usage: make_plates.py FOLDER [NAME ...] [--large]\n")
        return 2
    folder, names = args[0], set(args[1:])
    os.makedirs(folder, exist_ok=True)
    if "--large" in argv:
        print(write_fixture(folder, fixture_large16(), 99))
        return 0
    fixtures = [fixture_uneven("uneven8", 8), fixture_uneven("uneven16", 16), fixture_grid8(),
                fixture_rack("rack8", 8, False)] + [fixture_series(n) for n in (1, 2, 3)]
    # the rack with a colony the finder misses, 8 and 16 bits; appended so
    # that the plates above keep their seeds
    racks = [fixture_rack("rack8m", 8, True), fixture_rack("rack16m", 16, True)]
    for seed, fx in enumerate(fixtures):
        if names and fx["name"] not in names:
            continue
        # the two uneven plates share their noise, so they differ in depth only
        print(write_fixture(folder, fx, 200 if fx["name"].startswith("uneven") else 200 + seed))
    for fx in racks:
        if not names or fx["name"] in names:
            # the seed of rack8: the racks differ from it in depth and the
            # missed colony only
            print(write_fixture(folder, fx, 203))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
