#!/usr/bin/python3
"""Writes synthetic zebrafish images with their truth, for the embryo
finder's tests:

    /usr/bin/python3 make_embryos.py FOLDER [NAME ...]

(with names, only those images are written)

For every image NAME it writes into FOLDER NAME.tvx (8 bits; larger values
are darker, as embryos are), NAME.tvi (the image header and a linear
lookup) and NAME.json (the truth), with the writers of the colony plates
(make_plates.py). Every run writes the same bytes: nothing is random.

Shapes are painted on a 4 x 4 sub-sample grid and each pixel takes the
mean of its 16 sub-samples (antialiasing); where shapes overlap the darker
level wins. An embryo is a tail tube of half width w along a centre line
leaving the head centre at angle a (degrees, counter-clockwise, 90 up the
image) for len pixels, straight or, after `straight` pixels, bent along an
arc of radius `bend` (positive turns counter-clockwise); a yolk disc on
the line 9 pixels from the head; the head disc; two eyes either side of
the axis just ahead of the head centre.

    ellipses  400 x 200, uniform ellipses of axes (a, b)
    tails     600 x 600, straight embryos with tails every 25 degrees round
              the circle and one at 355
    bent      600 x 300, embryos bent along arcs, one longer than the
              finder follows (2 x its maximum length beyond the body point)
    cross     500 x 300, a cross of two dark bars, two touching embryos
              and a faint one
    dish      700 x 700, a dish of radius 300 holding eight embryos: three
              well apart, two too close, one faint, one in the exclusion
              ring near the rim, one bent
    dish2     the dish mirrored left to right
    sizes     400 x 400, a dish of radius 150 holding four embryos apart,
              heads of radius 4.5, 5, 5.5 and 6 pixels with eyes of their
              level
    wells     1024 x 768, the nine destination wells of a picking plate,
              shifted by (10, -5) from the nominal grid, some filled, some
              with single pixels in chosen rings

The truth file (JSON) holds name, image, width, height, background,
embryos (per embryo: x, y (head centre), angle, len, bend, straight, w,
head_r, head_dv, tube_dv, role, survives (1 when the finder is meant to
keep it), line (the centre line every 0.25 pixel, [x, y] pairs), and for
the sizes, head_area: the drawn area of the head and its eyes together,
in pixels),
ellipses (x, y, a, b, dv), bars (x0, y0, x1, y1, dv: filled rectangles),
points (the places whose shape the tests examine: x, y, what), plate
(the dish: x, y, radius, rim: the level of a rim ring drawn round it, 0
for none) and, for the wells, shift, wells (per well: x, y,
filled (1 when the well is meant to show dark content), why), and
pixel_mm: the pixel's width and height in millimetres that the image's
header gives.
"""
import json
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_plates import LOOKUP8, write_atomic  # noqa: E402
from make_gels import PIXEL_MM, tvi_bytes, tvx_bytes  # noqa: E402

BACK = 30  # the agar: a scan reaches background at 55, a dark pixel is 130


def centre_line(e):
    """The tube's centre line every 0.25 pixel."""
    out = []
    x, y, a = e["x"], e["y"], math.radians(e["angle"])
    s = 0.0
    while s <= e["len"] + 1e-9:
        out.append([x, y])
        if e["bend"] and s >= e["straight"]:
            a += 0.25 / e["bend"]
        x += 0.25 * math.cos(a)
        y -= 0.25 * math.sin(a)
        s += 0.25
    return out


def embryo(x, y, angle, length, role, survives=1, bend=0.0, straight=0.0, head_dv=235,
           tube_dv=190, head_r=5.5, eye_dv=None):
    e = dict(x=float(x), y=float(y), angle=float(angle), len=float(length), bend=float(bend),
             straight=float(straight), w=3.0, head_r=head_r, head_dv=head_dv, tube_dv=tube_dv,
             eye_r=3.0, eye_dv=min(255, head_dv + 15) if eye_dv is None else eye_dv, yolk_r=4.5,
             yolk_dv=(head_dv + tube_dv) // 2, role=role, survives=survives)
    e["line"] = centre_line(e)
    return e


def eyes(e):
    """The centres of the two eyes: ahead of the head centre, away from the
    tail, 3.5 pixels either side of the axis."""
    a = math.radians(e["angle"])
    c, s = math.cos(a), math.sin(a)
    return [(e["x"] - 2 * c - 3.5 * side * s, e["y"] + 2 * s - 3.5 * side * c) for side in (-1, 1)]


def head_area(e, k=4):
    """The area in pixels of the head disc and the eyes together: the
    sub-samples, k x k to a pixel at p - 0.5 + (j + 0.5) / k, inside any of
    the three discs. With k = 4 these are the canvas's own sub-samples: the
    area as drawn."""
    discs = [(e["x"], e["y"], e["head_r"])] + [(x, y, e["eye_r"]) for x, y in eyes(e)]
    reach = max(math.hypot(x - e["x"], y - e["y"]) + r for x, y, r in discs) + 1
    x0, y0 = math.floor(e["x"] - reach), math.floor(e["y"] - reach)
    n = k * (int(2 * reach) + 2)
    steps = (np.arange(n) + 0.5) / k - 0.5
    xs, ys = np.meshgrid(x0 + steps, y0 + steps)
    inside = np.zeros(xs.shape, dtype=bool)
    for x, y, r in discs:
        inside |= (xs - x) ** 2 + (ys - y) ** 2 <= r * r
    return int(inside.sum()) / float(k * k)


class Canvas:
    """Levels painted on a 4 x 4 sub-sample grid of the image; the darkest
    level of any shape wins at each sub-sample."""

    def __init__(self, width, height, back):
        self.w, self.h, self.back = width, height, back
        self.sub = np.full((4 * height, 4 * width), float(back))
        # sub-sample j of pixel p lies at p - 0.375 + 0.25 j
        self.sx = np.arange(4 * width) * 0.25 - 0.375
        self.sy = np.arange(4 * height) * 0.25 - 0.375

    def _box(self, x0, y0, x1, y1):
        i0 = max(int(math.floor((x0 + 0.375) * 4)) - 1, 0)
        i1 = min(int(math.ceil((x1 + 0.375) * 4)) + 2, 4 * self.w)
        j0 = max(int(math.floor((y0 + 0.375) * 4)) - 1, 0)
        j1 = min(int(math.ceil((y1 + 0.375) * 4)) + 2, 4 * self.h)
        return i0, i1, j0, j1

    def paint(self, mask_fn, box, level, over=False):
        """over: the level replaces what lies beneath, lighter or not."""
        i0, i1, j0, j1 = self._box(*box)
        if i0 >= i1 or j0 >= j1:
            return
        xs, ys = np.meshgrid(self.sx[i0:i1], self.sy[j0:j1])
        m = mask_fn(xs, ys)
        part = self.sub[j0:j1, i0:i1]
        part[m] = level if over else np.maximum(part[m], level)

    def disc(self, cx, cy, r, level, over=False):
        self.paint(lambda xs, ys: (xs - cx) ** 2 + (ys - cy) ** 2 <= r * r,
                   (cx - r, cy - r, cx + r, cy + r), level, over)

    def ring(self, cx, cy, r0, r1, level):
        def m(xs, ys):
            d2 = (xs - cx) ** 2 + (ys - cy) ** 2
            return (d2 >= r0 * r0) & (d2 < r1 * r1)
        self.paint(m, (cx - r1, cy - r1, cx + r1, cy + r1), level)

    def ellipse(self, cx, cy, a, b, level):
        self.paint(lambda xs, ys: (xs - cx) ** 2 / (a * a) + (ys - cy) ** 2 / (b * b) <= 1.0,
                   (cx - a, cy - b, cx + a, cy + b), level)

    def rect(self, x0, y0, x1, y1, level):
        self.paint(lambda xs, ys: (xs >= x0 - 0.5) & (xs < x1 + 0.5) & (ys >= y0 - 0.5) &
                   (ys < y1 + 0.5), (x0 - 1, y0 - 1, x1 + 1, y1 + 1), level)

    def tube(self, line, w, level):
        pts = np.array(line)
        lo, hi = pts.min(axis=0) - w, pts.max(axis=0) + w

        def m(xs, ys):
            out = np.zeros(xs.shape, dtype=bool)
            for px, py in pts[::2]:
                out |= (xs - px) ** 2 + (ys - py) ** 2 <= w * w
            return out
        self.paint(m, (lo[0], lo[1], hi[0], hi[1]), level)

    def embryo(self, e):
        self.tube(e["line"], e["w"], e["tube_dv"])
        k = min(len(e["line"]) - 1, int(round(9 / 0.25)))
        self.disc(e["line"][k][0], e["line"][k][1], e["yolk_r"], e["yolk_dv"])
        self.disc(e["x"], e["y"], e["head_r"], e["head_dv"])
        for x, y in eyes(e):
            self.disc(x, y, e["eye_r"], e["eye_dv"])

    def pixels(self):
        v = self.sub.reshape(self.h, 4, self.w, 4).mean(axis=(1, 3))
        return np.clip(np.floor(v + 0.5), 0, 255).astype(np.uint8)


def fixture(name, width, height, **kw):
    fx = dict(name=name, width=width, height=height, background=BACK, embryos=[], ellipses=[],
              bars=[], points=[], plate=None, shift=None, wells=[], singles=[])
    fx.update(kw)
    return fx


def draw(fx):
    c = Canvas(fx["width"], fx["height"], fx["background"])
    p = fx["plate"]
    if p and p.get("rim"):
        c.ring(p["x"], p["y"], p["radius"], p["radius"] + 6, p["rim"])
    for w in fx["wells"]:
        c.disc(w["x"], w["y"], 54.5, w["level"], over=True)
        c.ring(w["x"], w["y"], 56, 60, 120)
    for e in fx["ellipses"]:
        c.ellipse(e["x"], e["y"], e["a"], e["b"], e["dv"])
    for b in fx["bars"]:
        c.rect(b["x0"], b["y0"], b["x1"], b["y1"], b["dv"])
    for e in fx["embryos"]:
        c.embryo(e)
    px = c.pixels()
    for s in fx["singles"]:
        px[s["y"], s["x"]] = s["v"]
    return px


def fixture_ellipses():
    ells = [dict(x=80, y=100, a=24.0, b=10.0, dv=200), dict(x=200, y=100, a=12.0, b=18.0, dv=200),
            dict(x=320, y=100, a=30.0, b=14.0, dv=200)]
    pts = [dict(x=e["x"], y=e["y"], what="ellipse") for e in ells]
    return fixture("ellipses", 400, 200, ellipses=ells, points=pts)


def fixture_tails():
    angles = list(range(0, 360, 25)) + [355]
    fish, pts = [], []
    for k, a in enumerate(angles):
        x, y = 75 + 150 * (k % 4), 75 + 150 * (k // 4)
        fish.append(embryo(x, y, a, 48, "tail %d" % a))
        pts.append(dict(x=x, y=y, what="head"))
    return fixture("tails", 600, 600, embryos=fish, points=pts)


def fixture_bent():
    fish = [embryo(100, 150, 200, 80, "bent left", bend=45, straight=25),
            embryo(300, 150, 90, 70, "bent right", bend=-40, straight=22),
            embryo(480, 80, 270, 130, "longer than followed", bend=120, straight=30)]
    pts = [dict(x=int(e["x"]), y=int(e["y"]), what="head") for e in fish]
    return fixture("bent", 600, 300, embryos=fish, points=pts)


def fixture_cross():
    bars = [dict(x0=40, y0=147, x1=200, y1=153, dv=200),
            dict(x0=117, y0=70, x1=123, y1=230, dv=200)]
    fish = [embryo(300, 120, 270, 48, "touching", survives=0),
            embryo(314, 128, 300, 48, "touching", survives=0),
            embryo(430, 150, 90, 48, "faint", survives=0, head_dv=120, tube_dv=110)]
    pts = [dict(x=120, y=150, what="cross"), dict(x=197, y=150, what="arm end"),
           dict(x=60, y=150, what="across"), dict(x=300, y=120, what="head"),
           dict(x=314, y=128, what="head"), dict(x=430, y=150, what="faint")]
    return fixture("cross", 500, 300, bars=bars, embryos=fish, points=pts)


def fixture_dish():
    cx = cy = 350
    fish = [embryo(250, 240, 30, 48, "apart"),
            embryo(460, 250, 200, 48, "apart"),
            embryo(230, 420, 120, 48, "apart"),
            embryo(420, 440, 0, 48, "too close", survives=0),
            embryo(445, 480, 350, 48, "too close", survives=0),
            embryo(360, 320, 250, 48, "faint", survives=0, head_dv=120, tube_dv=110),
            embryo(350, 90, 180, 40, "exclusion ring", survives=0),
            embryo(330, 555, 10, 60, "bent", bend=60, straight=25)]
    return fixture("dish", 700, 700, embryos=fish,
                   points=[dict(x=int(e["x"]), y=int(e["y"]), what="head") for e in fish],
                   plate=dict(x=cx, y=cy, radius=300, rim=0))


def fixture_dish2():
    """The dish mirrored left to right: another plate of the same eight."""
    fx = fixture_dish()
    fish = []
    for e in fx["embryos"]:
        fish.append(embryo(fx["width"] - e["x"], e["y"], (180 - e["angle"]) % 360, e["len"],
                           e["role"], e["survives"], -e["bend"], e["straight"], e["head_dv"],
                           e["tube_dv"]))
    fx.update(name="dish2", embryos=fish,
              points=[dict(x=int(e["x"]), y=int(e["y"]), what="head") for e in fish])
    return fx


def fixture_sizes():
    """Four embryos with heads of radius 4.5, 5, 5.5 and 6 and eyes of the
    head's level (head and eyes one dark shape), heads 90 pixels from the
    centre of a dish of radius 150 (below 200: no exclusion ring) on its
    diagonals, tails running counter-clockwise round it, well apart."""
    cx = cy = 200
    fish = []
    for k, r in enumerate((4.5, 5.0, 5.5, 6.0)):
        a = 45 + 90 * k
        x, y = cx + 90 * math.cos(math.radians(a)), cy - 90 * math.sin(math.radians(a))
        e = embryo(round(x), round(y), (a + 90) % 360, 48, "head %.1f" % r, head_r=r, eye_dv=235)
        e["head_area"] = head_area(e)
        # the drawn area is the shapes' own, as a 32 x finer sampling finds
        assert abs(head_area(e, 32) - e["head_area"]) < 0.02 * e["head_area"], e["role"]
        fish.append(e)
    return fixture("sizes", 400, 400, embryos=fish,
                   points=[dict(x=int(e["x"]), y=int(e["y"]), what="head") for e in fish],
                   plate=dict(x=cx, y=cy, radius=150, rim=0))


def fixture_wells():
    sx, sy = 10, -5
    why = ["embryo", "empty", "one pixel 30 darker in the inner disc",
           "one black pixel in the 41-50 ring", "empty middle", "two black pixels in the 41-50 ring",
           "bin-0 well, one pixel of bin 3", "bent embryo", "empty"]
    filled = [1, 0, 1, 0, 0, 1, 1, 1, 0]
    wells, singles, fish = [], [], []
    for k in range(9):
        x, y = [340, 512, 686][k % 3] + sx, [212, 384, 556][k // 3] + sy
        wells.append(dict(x=x, y=y, level=5 if k == 6 else 50, filled=filled[k], why=why[k]))
    fish.append(embryo(wells[0]["x"] - 5, wells[0]["y"] - 10, 280, 30, "well 0"))
    fish.append(embryo(wells[7]["x"] + 8, wells[7]["y"] - 12, 250, 40, "well 7", bend=25,
                       straight=10))
    singles.append(dict(x=wells[2]["x"] + 4, y=wells[2]["y"] + 3, v=80))
    singles.append(dict(x=wells[3]["x"] + 45, y=wells[3]["y"], v=255))
    singles.append(dict(x=wells[5]["x"] - 45, y=wells[5]["y"], v=255))
    singles.append(dict(x=wells[5]["x"], y=wells[5]["y"] + 46, v=255))
    singles.append(dict(x=wells[6]["x"] + 2, y=wells[6]["y"] - 6, v=35))
    return fixture("wells", 1024, 768, embryos=fish, wells=wells, singles=singles,
                   shift=[sx, sy])


FIXTURES = [fixture_ellipses, fixture_tails, fixture_bent, fixture_cross, fixture_dish,
            fixture_dish2, fixture_sizes, fixture_wells]


def write_fixture(folder, fx):
    pixels = draw(fx)
    name = fx["name"]
    truth = dict(fx, image=name + ".tvx", pixel_mm=[PIXEL_MM[0] * 10.0 ** PIXEL_MM[1],
                                                      PIXEL_MM[2] * 10.0 ** PIXEL_MM[3]])
    write_atomic(os.path.join(folder, name + ".tvi"), tvi_bytes(pixels, LOOKUP8))
    write_atomic(os.path.join(folder, name + ".json"), json.dumps(truth).encode())
    write_atomic(os.path.join(folder, name + ".tvx"), tvx_bytes(pixels))
    return name


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: make_embryos.py FOLDER [NAME ...]\n")
        return 2
    folder, names = argv[1], set(argv[2:])
    os.makedirs(folder, exist_ok=True)
    for make in FIXTURES:
        fx = make()
        if names and fx["name"] not in names:
            continue
        print(write_fixture(folder, fx))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
