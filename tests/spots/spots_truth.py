#!/usr/bin/python3
"""Checks of a 2-D spot run against the truth of its gel, and cross-checks
with independent tools that can disagree with both the program and the
reference:

    /usr/bin/python3 spots_truth.py NAME.json LINES
        LINES holds a run in the line format of spots_reference.py (the
        program's or the reference's). Prints one line per problem found:
        the truth checks (each isolated spot above the thresholds found
        once within 1 pixel of its centre, none on bare background, a
        clipped spot once near the middle of its flat top, the pair 4 sigma
        apart as two spots, a flat disc's 36 bounds within 1 pixel of its
        radius and its area between the discs of radius r - 1 and r + 1, ii
        proportional to the volume for spots of one shape within 2 %, equal
        spots on different parts of the background within 3 % of each
        other, cell levels within 3 noise deviations and one bin of the
        background at the cell's centre) and the cross-check of the blobs:
        on isolated spots, the 4-connected components of the thresholded
        filter with short runs removed (scipy.ndimage.label) have the found
        spots' rounded centroids.

    /usr/bin/python3 spots_truth.py --gauss TABLE
        TABLE holds lines "A B P VALUE": the program's Gaussian volume of
        extents A and B and peak P. For each it prints "A B P VALUE EXACT
        DEVIATION": the integral of the same integrand over the ellipse by
        scipy.integrate.dblquad and the relative deviation of VALUE from it
        (the caller holds them to 2 %).
"""
import json
import math
import os
import sys

import numpy as np
from scipy import integrate, ndimage


def read_lines(path):
    out = {}
    with open(path) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] in ("spot", "quant", "bounds", "back"):
                out.setdefault(w[0], {})[int(w[1])] = w[2:]
            else:
                out[w[0]] = w[1:]
    return out


def lattice_disc(r):
    """Pixels (dx, dy) with dx^2 + dy^2 <= r^2."""
    r = max(r, 0)
    return sum(1 for dx in range(-r, r + 1) for dy in range(-r, r + 1) if dx * dx + dy * dy <= r * r)


def ray_point(r, angle):
    """The bound point (dx, dy) at distance r along the ray at angle
    (degrees, counter-clockwise on the screen, rows growing downwards),
    rounded to the pixel grid with the 5-degree table of sines times 65536."""
    sines = [int(math.floor(65536 * math.sin(5 * i * math.pi / 180) + 0.5)) for i in range(19)]
    a = angle % 360
    q = a // 5
    if a < 90:
        c, s = sines[18 - q], -sines[q]
    elif a < 180:
        c, s = -sines[q - 18], -sines[36 - q]
    elif a < 270:
        c, s = -sines[54 - q], sines[q - 36]
    else:
        c, s = sines[q - 54], sines[72 - q]
    return int(math.floor(r * c / 65536 + 0.5)), int(math.floor(r * s / 65536 + 0.5))


def background(bg, x, y):
    amp, bx, by, bs = bg["bump"]
    return (bg["base"] + bg["slope_x"] * x + bg["slope_y"] * y
            + amp * math.exp(-0.5 * (((x - bx) / bs) ** 2 + ((y - by) / bs) ** 2)))


def filter_image(img, w):
    """2P - max of the four pair sums, by shifted copies (0 where a partner
    falls outside)."""
    d = int(math.floor(w * 0.7071067811865476 + 0.5))
    h, wd = img.shape
    pad = np.zeros((h + 2 * w, wd + 2 * w), dtype=np.int64)
    pad[w:w + h, w:w + wd] = img

    def at(dy, dx):
        return pad[w + dy:w + dy + h, w + dx:w + dx + wd]

    sums = [at(0, -w) + at(0, w), at(-w, 0) + at(w, 0), at(-d, d) + at(d, -d),
            at(-d, -d) + at(d, d)]
    f = 2 * img - np.max(np.stack(sums), axis=0)
    f[:w, :] = f[h - w:, :] = 0
    f[:, :w] = f[:, wd - w:] = 0
    return f


def label_check(truth, img, found, problems):
    st = truth["settings"]
    w = st["filter_width"]
    f = filter_image(img, w)
    mask = f >= st["spot_thresh"]
    h = img.shape[0]
    mask[:w, :] = False
    mask[h - w - 1:, :] = False  # the node lines end there
    min_len = 2 if st["min_size"] < 7 else 3
    # short runs removed, row by row
    rows = ndimage.label(mask, structure=[[0, 0, 0], [1, 1, 1], [0, 0, 0]])[0]
    sizes = np.bincount(rows.ravel())
    mask &= sizes[rows] >= min_len
    labels, _ = ndimage.label(mask)
    for i, s in enumerate(truth["spots"]):
        if not (s["kind"] == "gauss" and s["isolated"] and s["detectable"] and not s["clipped"]):
            continue
        tx, ty = int(math.floor(s["x"] + 0.5)), int(math.floor(s["y"] + 0.5))
        ids = set(int(v) for v in labels[ty - 1:ty + 2, tx - 1:tx + 2].ravel() if v)
        if len(ids) != 1:
            problems.append("label: spot %d at (%.1f, %.1f): %d components at its centre"
                            % (i, s["x"], s["y"], len(ids)))
            continue
        ys, xs = np.nonzero(labels == ids.pop())
        cx, cy = int(math.floor(xs.mean() + 0.5)), int(math.floor(ys.mean() + 0.5))
        near = [(x, y) for x, y in found if abs(x - cx) <= 1 and abs(y - cy) <= 1]
        if (cx, cy) not in found:
            problems.append("label: spot %d: component centre (%d, %d), found %s"
                            % (i, cx, cy, near))


def check(json_path, lines_path):
    with open(json_path) as f:
        truth = json.load(f)
    run = read_lines(lines_path)
    problems = []
    found = {n: (int(v[0]), int(v[1])) for n, v in run.get("spot", {}).items()}
    pts = list(found.values())
    spots = truth["spots"]

    def within(x, y, r):
        return [n for n, (fx, fy) in found.items() if math.hypot(fx - x, fy - y) <= r]

    for i, s in enumerate(spots):
        if s["kind"] == "gauss" and s["isolated"] and s["detectable"] and not s["clipped"]:
            near = [n for n, (fx, fy) in found.items()
                    if abs(fx - s["x"]) <= 1 and abs(fy - s["y"]) <= 1]
            if len(near) != 1:
                problems.append("spot %d at (%.1f, %.1f) found %d times within 1 pixel"
                                % (i, s["x"], s["y"], len(near)))
        if s["clipped"]:
            near = within(s["x"], s["y"], s["clipped"] + 1)
            if len(near) != 1:
                problems.append("clipped spot %d at (%.1f, %.1f), flat top %.1f: %d spots on it"
                                % (i, s["x"], s["y"], s["clipped"], len(near)))
    pairs = {}
    for s in spots:
        if s["pair"] >= 0:
            pairs.setdefault(s["pair"], []).append(s)
    for pid, members in pairs.items():
        if members[0]["pair_sigmas"] < 4:
            continue
        got = sorted(set(n for m in members for n in within(m["x"], m["y"], 1.5 * m["sx"])))
        if len(got) != 2:
            problems.append("pair %d, %g sigma apart: %d spots" % (pid, members[0]["pair_sigmas"],
                                                                   len(got)))
    for n, (fx, fy) in found.items():
        if not any(math.hypot(fx - s["x"], fy - s["y"])
                   <= (s["radius"] + 2 if s["kind"] == "disc" else 3 * max(s["sx"], s["sy"]) + 2)
                   for s in spots):
            problems.append("spot %d at (%d, %d) lies on bare background" % (n, fx, fy))

    quant = run.get("quant", {})
    bounds = run.get("bounds", {})

    def match(s, r):
        near = within(s["x"], s["y"], r)
        return min(near, key=lambda n: math.hypot(found[n][0] - s["x"], found[n][1] - s["y"])) \
            if near else None

    for i, s in enumerate(spots):
        if s["kind"] != "disc":
            continue
        n = match(s, 2)
        if n is None or n not in bounds:
            problems.append("disc %d of radius %d: not measured" % (i, s["radius"]))
            continue
        b = [int(v) for v in bounds[n]]
        fx, fy = found[n]
        # each bound is the point of a distance along its ray, rounded to
        # the pixel grid: one of the distances r - 1 .. r must give it
        for k in range(36):
            got = (b[2 * k] - fx, b[2 * k + 1] - fy)
            if not any(ray_point(r, 10 * k) == got
                       for r in range(s["radius"] - 1, s["radius"] + 2)):
                problems.append("disc %d of radius %d: bound %d at (%d, %d) is not within a "
                                "pixel of the radius along its ray"
                                % (i, s["radius"], k, b[2 * k], b[2 * k + 1]))
        pixels = int(quant[n][7])
        lo, hi = lattice_disc(s["radius"] - 1), lattice_disc(s["radius"] + 1)
        if not lo <= pixels <= hi:
            problems.append("disc %d of radius %d: %d pixels, not within %d..%d"
                            % (i, s["radius"], pixels, lo, hi))

    def ii_of(s):
        n = match(s, 1.5)
        return float(quant[n][11]) if n is not None and n in quant and quant[n][0] == "1" else None

    for key, limit, what in (("shape_group", 0.02, "ii / volume"), ("equal_group", 0.03, "ii")):
        groups = {}
        for s in spots:
            if s[key] >= 0:
                groups.setdefault(s[key], []).append(s)
        for g, members in groups.items():
            vals = []
            for s in members:
                ii = ii_of(s)
                if ii is None:
                    problems.append("%s %d: spot at (%.1f, %.1f) not measured" % (key, g, s["x"],
                                                                                  s["y"]))
                    continue
                vals.append(ii / s["volume"] if key == "shape_group" else ii)
            if len(vals) < 2:
                continue
            mid = float(np.median(vals))
            for v in vals:
                if abs(v - mid) > limit * abs(mid):
                    problems.append("%s %d: %s %.6g against %.6g, more than %g %% apart"
                                    % (key, g, what, v, mid, 100 * limit))
    if "table" in run:
        t = [int(v) for v in run["table"]]
        rpc, cpc, levels = t[0], t[1], t[2:]
        bin_ = 8 if truth["bits"] == 16 else 1
        for r in range(8):
            for c in range(8):
                x, y = c * cpc + cpc // 2, r * rpc + rpc // 2
                want = background(truth["background"], x, y)
                if abs(levels[r * 8 + c] - want) > 3 * truth["noise"] + bin_:
                    problems.append("cell (%d, %d): level %d, background %.1f"
                                    % (r, c, levels[r * 8 + c], want))

    img = read_image(json_path, truth)
    label_check(truth, img, pts, problems)
    return problems


def read_image(json_path, truth):
    with open(os.path.join(os.path.dirname(json_path), truth["image"]), "rb") as f:
        b = f.read()
    depth = int.from_bytes(b[2:4], "little")
    w, h = int.from_bytes(b[4:8], "little"), int.from_bytes(b[8:12], "little")
    return np.frombuffer(b, dtype="<u1" if depth == 1 else "<u2", count=w * h,
                         offset=12).reshape(h, w).astype(np.int64)


def gauss(table_path):
    with open(table_path) as f:
        for line in f:
            w = line.split()
            if len(w) != 4:
                continue
            a, b, p, value = (float(v) for v in w)
            A, B = a / 2, b / 2
            s1 = A / 3

            def chord(u):
                return B * math.sqrt(max(0.0, 1 - u * u / (A * A)))

            def inner(w_, u):
                return p * math.exp(-0.5 * (u / s1) ** 2) * math.exp(-0.5 * (w_ / (chord(u) / 3)) ** 2)

            exact = 4 * integrate.dblquad(inner, 0, A, 0, chord, epsabs=1e-9, epsrel=1e-7)[0]
            print("%s %s %s %s %.17g %.6f" % (w[0], w[1], w[2], w[3], exact,
                                              (value - exact) / exact))
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--gauss":
        return gauss(argv[2])
    if len(argv) != 3:
        sys.stderr.write("usage: spots_truth.py NAME.json LINES | --gauss TABLE\n")
        return 2
    for p in check(argv[1], argv[2]):
        print(p)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
