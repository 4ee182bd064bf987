#!/usr/bin/python3
"""Independent oracles of the colony finder and the colony filters, sharing
no code with the program:

    colony_reference.py find NAME.json [PLATE]      reference run, lines below
    colony_reference.py truth NAME.json OURS [PLATE] our lines against the
                                                    truth and a plain labelling
    colony_reference.py filter OBJECTS              a filter pass over dumped
                                                    objects

find: the 2-D spot detector of spots_reference.py over the plate's box
(its centre plus and minus radius + 2, clamped to the image), the colonies
whose rounded distance from the centre exceeds the radius eliminated, the
rest numbered in the index's chain-walk order (bin row, bin column, then
the order found), each given its background from the cell table; on a
gridded plate each colony is quantified and dropped when one of its pixels
is at or below the background or its filled pixels are fewer than 10 times
its weak ones, the others numbered again. Lines:

    count N                     the plate's count after the find
    colony NUM X Y BACK DROPPED NUM is 0 for a dropped colony

truth: OURS holds our "colony" lines (dropped colonies left out). A plain
labelling of the image (the generator's background subtracted, a threshold
halfway between the agar and the weakest expected colony,
scipy.ndimage.label with 8-connectivity, components whose centre of mass
lies in the plate circle) must count every isolated expected colony as the
truth does, and ours must too: each expected isolated colony matched by one
of ours within 1 pixel of the component's centre of mass; no colony of ours
on bare agar or on the rim; both colonies of a pair found by us although
the labelling sees the 0.6 pair as one component. Prints "problem ..."
lines and exits 1 when there are any, else prints "ok". Colonies the Parts'
detector cannot see (touching the rim: its dome and the rim are one
contiguous dark mass whose filter response is cut by the rim's partners)
are marked not expected in the truth and excused here with that reason.

filter: OBJECTS holds "set WHICH MIN MAX EXCLUDE MM MMPPX MMPPY WIDTH HEIGHT"
lines (the passes, in order) and "obj NUM X Y AREA NET THIRD DROPPED" lines;
prints "pass NUM" for each object passing every pass and "close NUM" for
each object of a too-close pair, the rule checked pair by pair (O(n^2)).
"""
import json
import math
import os
import sys

import numpy as np
from scipy import ndimage

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import spots_reference as ref  # noqa: E402


def rounded(v):
    return int(math.floor(v + 0.5))


def distance(x1, y1, x2, y2):
    return rounded(math.sqrt((x1 - x2) ** 2 + (y1 - y2) ** 2))


def shift_of(d):
    bits = max(0, math.ceil(math.log2(d))) if d > 1 else 0
    return 4 if bits <= 9 else bits - 5


class ColonyDetector(ref.Detector):
    """The detector of the 2-D spots with the gridded test: a gridded blob
    also needs W > 4 and H > 4."""

    def __init__(self, img, depth, st, mm, gridded, lo, hi):
        super().__init__(img, depth, st, mm)
        rng = float(hi - lo)
        self.min_intensity = lo + int(math.floor(max(1.0, rng / 100) * st["min_intensity"] + 0.5))
        self.min_lap = (int(math.floor(max(1.0, rng * 0.00048828125) * st["min_width"] + 0.5))
                        if depth == 2 else st["min_width"])
        self.gridded = gridded

    def finish(self, run, x0):
        if self.gridded:
            lo, hi, lines = run.start, run.end, 0
            r = run
            while r is not None:
                lo, hi, lines = min(lo, r.start), max(hi, r.end), lines + 1
                r = r.up
            if hi - lo + 1 <= 4 or lines <= 4:
                return
        super().finish(run, x0)


def load(json_path):
    truth, img, depth, mm = ref.load(json_path)
    return truth, img, depth, mm


def find(json_path, plate_index=0):
    truth, img, depth, mm = load(json_path)
    h, w = img.shape
    st = dict(truth["settings"])
    p = truth["plates"][plate_index]
    r2 = p["radius"] + 2
    box = [max(p["x"] - r2, 0), max(p["y"] - r2, 0), min(p["x"] + r2, w - 1), min(p["y"] + r2, h)]
    # the header's value range is the image's (the .tvi beside it)
    det = ColonyDetector(img, depth, st, mm, st["gridded"], int(img.min()), int(img.max()))
    spots = det.run(box, st["filter_width"])
    kept = [s for s in spots if distance(s["x"], s["y"], p["x"], p["y"]) <= p["radius"]]
    sx, sy = shift_of(w), shift_of(h)
    kept.sort(key=lambda s: (min(s["y"], h - 1) >> sy, min(s["x"], w - 1) >> sx))  # stable
    table = ref.cell_table(img, depth)
    od = ref.Lookup(truth["lookup"])
    for s in kept:
        s["back"] = ref.background(table, s["x"], s["y"])
        s["dropped"] = False
        if st["gridded"]:
            q = ref.quantify(img, s, od, mm)
            if q["ok"] and (q["backpix"] >= 1 or q["pixels"] < 10 * q["faint"]):
                s["dropped"] = True
    n = 0
    lines = []
    for s in kept:
        num = 0 if s["dropped"] else n + 1
        n += 0 if s["dropped"] else 1
        lines.append("colony %d %d %d %d %d" % (num, s["x"], s["y"], s["back"], s["dropped"]))
    return ["count %d" % n] + lines


def background_image(truth):
    from_gen = np.zeros((truth["height"], truth["width"]))
    bg = truth["background"]
    ys, xs = np.mgrid[0:truth["height"], 0:truth["width"]].astype(np.float64)
    a, bx, by, bs = bg["bump"]
    from_gen = (bg["base"] + bg["slope_x"] * xs + bg["slope_y"] * ys +
                a * np.exp(-((xs - bx) ** 2 + (ys - by) ** 2) / (2.0 * bs * bs)))
    return from_gen


def check(json_path, ours_path, plate_index=0):
    truth, img, depth, mm = load(json_path)
    scale = 256.0 if depth == 2 else 1.0
    p = truth["plates"][plate_index]
    ours = []
    with open(ours_path) as f:
        for line in f:
            w = line.split()
            if w and w[0] == "colony" and w[1] != "0":
                ours.append((int(w[2]), int(w[3])))
    problems = []
    net = img / scale - background_image(truth)
    mine = [c for c in truth["colonies"] if c["plate"] == plate_index]
    weakest = min(c["h"] for c in mine if c["expected"])
    # the rim is masked: the labelling looks at the plate's agar only
    ys, xs = np.mgrid[0:img.shape[0], 0:img.shape[1]]
    inside = np.hypot(xs - p["x"], ys - p["y"]) <= p["radius"]
    labels, count = ndimage.label((net > weakest / 2.0) & inside, structure=np.ones((3, 3)))
    centres = ndimage.center_of_mass(np.ones_like(net), labels, range(1, count + 1))
    comps = [(c[1], c[0]) for c in centres]

    def near(points, x, y, tol):
        return [q for q in points if abs(q[0] - x) <= tol and abs(q[1] - y) <= tol]

    for c in mine:
        if not c["expected"]:
            continue
        x, y = c["x"], c["y"]
        hits = near(comps, x, y, c["r"])
        if c["role"] in ("isolated", "low_side", "high_side", "rim_inside", "grid"):
            if len(hits) != 1:
                problems.append("labelling has %d components at %d %d" % (len(hits), x, y))
                continue
            cx, cy = hits[0]
            if math.hypot(cx - x, cy - y) > 1.0:
                problems.append("labelling centre %.2f %.2f of %d %d" % (cx, cy, x, y))
            if len(near(ours, cx, cy, 1.0)) != 1:
                problems.append("ours misses the colony at %d %d (labelled %.2f %.2f)" %
                                (x, y, cx, cy))
        elif c["role"].startswith("pair"):
            if len(near(ours, x, y, 1.0)) != 1:
                problems.append("ours misses pair colony %d %d" % (x, y))
            if c["role"] == "pair06" and len(hits) != 1:
                problems.append("labelling splits the 0.6 pair at %d %d" % (x, y))
    # every colony of ours stands on a truth colony (not on agar or rim)
    for (x, y) in ours:
        if not any(math.hypot(c["x"] - x, c["y"] - y) <= c["r"] for c in mine):
            problems.append("ours has a colony on bare agar or rim at %d %d" % (x, y))
    expected = sum(1 for c in mine if c["expected"])
    if len(ours) != expected:
        problems.append("ours counts %d, the truth %d" % (len(ours), expected))
    for q in problems:
        print("problem " + q)
    if not problems:
        print("ok")
    return 1 if problems else 0


def filter_pass(path):
    objs, sets = [], []
    with open(path) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == "set":
                sets.append(dict(which=int(w[1]), min=float(w[2]), max=float(w[3]),
                                 exclude=int(w[4]), mm=int(w[5]), mmx=float(w[6]),
                                 mmy=float(w[7]), width=int(w[8]), height=int(w[9])))
            elif w[0] == "obj":
                objs.append(dict(num=int(w[1]), x=int(w[2]), y=int(w[3]), area=float(w[4]),
                                 net=float(w[5]), third=float(w[6]), dropped=int(w[7])))
    passes = {o["num"]: not o["dropped"] for o in objs}
    close = set()
    for st in sets:
        which = st["which"]
        if which in (0, 1, 2):
            key = {0: "area", 1: "net", 2: "third"}[which]
            lo, hi = st["min"], st["max"]
            for o in objs:
                v = o[key]
                if lo <= hi:
                    ok = lo <= v <= (hi * 1.005 if which != 2 else hi)
                else:
                    ok = not (hi <= v <= lo)
                passes[o["num"]] = passes[o["num"]] and ok
        elif which == 5:
            wd = float(st["exclude"])
            if st["mm"]:
                mean = (st["mmx"] + st["mmy"]) / 2
                if math.isfinite(mean) and mean > 0:
                    wd = st["exclude"] / mean
            wd = min(max(wd, 0.0), float(max(st["width"], st["height"])))
            wp = int(wd + 0.5)
            live = [o for o in objs if not o["dropped"]]
            # every pair, by brute force: an object fails when any other
            # colony lies within the distance, whatever that one's state
            for i, a in enumerate(live):
                for b in live[i + 1:]:
                    if (a["x"], a["y"]) != (b["x"], b["y"]) and \
                            distance(a["x"], a["y"], b["x"], b["y"]) <= wp:
                        close.add(a["num"])
                        close.add(b["num"])
            for n in close:
                passes[n] = False
    for o in objs:
        if passes[o["num"]]:
            print("pass %d" % o["num"])
    for n in sorted(close):
        print("close %d" % n)
    return 0


def main(argv):
    if len(argv) >= 3 and argv[1] == "find":
        for line in find(argv[2], int(argv[3]) if len(argv) > 3 else 0):
            print(line)
        return 0
    if len(argv) >= 4 and argv[1] == "truth":
        return check(argv[2], argv[3], int(argv[4]) if len(argv) > 4 else 0)
    if len(argv) == 3 and argv[1] == "filter":
        return filter_pass(argv[2])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
