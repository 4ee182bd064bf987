#!/usr/bin/env python3
"""Independent reference for the densitometry report.

Usage: dtool_reference.py CASE.json [REPORT.txt]

CASE.json holds the lane's profile, its widths, the pixel size (y_res,
y_scale), the intensity lookup (null, or interp 0 transmittance / 1 linear
with dig and val lists), the shown bounds of each band as [start, peak,
end], and the background: either "background" {"max_angle", "thick": [top,
bottom]}, the settings the tool computed the lane's automatic background
with, which is computed here again by the independent lane reference
(lanes_reference.py: valleys, the slope rule, the adjustment, the values of
the adjusted points lowered to the profile), or "baseline", a background
the case gives (for cases that are not the tool's own). The volumes are
computed here from that data alone:

  OD(v)   the lookup: outside the table v * V / D of the nearer end point
          (V when D is 0); on a point its value; between two points linear,
          or in transmittance: -log10(Tl + t (Tu - Tl)), T = 10^-OD
  volume  sum over start..end of max(OD(data) - OD(background), 0)
          x (left + right + 1) x (y_res 10^y_scale)^2

Prints "lane <total>", "bands <total>", one line per band "band <i>
<volume> <pct of lane> <pct of bands>" with repr() floats (percentages
"nan" when the total is 0), and last "background <v0> <v1> ...", the
background the volumes were taken over.

With REPORT.txt it also reads the report text as a stranger would: the
title line, a blank line, the header line, the line of equal signs and one
line per band, every cell right-aligned in its column's width and followed
by one blank; the column widths come from the equal-sign line and every
other line must fit them exactly. Each band's cells are compared with the
numbers above formatted as the report says (volume %.3f, percentages %.1f or
n/a, mobility peak / n %.3f, width (end - start) / n %.2f, size n/a).
Any disagreement is printed on stderr and the exit status is 1.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lanes_reference  # noqa: E402

WIDTHS = [6, 10, 7, 7, 7, 10, 9]


def od(lookup, x):
    if not lookup or len(lookup["dig"]) < 2:
        return float(x)
    dig, val = lookup["dig"], lookup["val"]
    n = len(dig)
    asc = val[1] >= val[0]
    if (asc and x <= dig[0]) or (not asc and x >= dig[0]):
        d, v = dig[0], val[0]
        return v if d == 0 else x * v / d
    if (asc and x >= dig[-1]) or (not asc and x <= dig[-1]):
        d, v = dig[-1], val[-1]
        return v if d == 0 else x * v / d
    i = next(k for k in range(n) if (dig[k] >= x if asc else dig[k] <= x))
    if dig[i] == x:
        return val[i]
    (dl, vl), (du, vu) = sorted([(dig[i - 1], val[i - 1]), (dig[i], val[i])])
    t = (x - dl) / (du - dl)
    if lookup["interp"] == 1:
        return vl + t * (vu - vl)
    tl, tu = 10.0 ** -vl, 10.0 ** -vu
    return -math.log10(tl + t * (tu - tl))


def background(case):
    """The case's background: its own, or the lane's automatic one
    computed here from the profile and the tool's settings."""
    if "background" not in case:
        return case["baseline"]
    lane = lanes_reference.Lane()
    lane.data_values = list(case["profile"])
    lane.max_angle = case["background"]["max_angle"]
    lane.min_top_band_thick, lane.min_bot_band_thick = case["background"]["thick"]
    lanes_reference.auto_baselines([lane])
    return lane.baseline_values


def volumes(case, back):
    prof = case["profile"]
    lk = case["lookup"]
    net = [max(od(lk, d) - od(lk, b), 0.0) for d, b in zip(prof, back)]
    pixel = case["y_res"] * 10.0 ** case["y_scale"]
    scale = (case["left"] + case["right"] + 1) * pixel * pixel
    lane = math.fsum(net) * scale
    bands = [math.fsum(net[s:e + 1]) * scale for s, _, e in case["bands"]]
    return lane, bands


def check_report(case, lane, bands, text):
    errors = []
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if len(lines) < 4:
        return ["fewer than four lines"]
    if lines[1] != "":
        errors.append("second line not blank")
    eq = lines[3]
    widths = [len(w) for w in eq.split(" ")[:-1]]
    if not eq.endswith(" ") or any(set(w) != {"="} for w in eq.split(" ")[:-1]):
        errors.append("equal-sign line malformed: %r" % eq)
    if widths != WIDTHS:
        errors.append("column widths %s" % widths)

    def cells(line):
        out, pos = [], 0
        for w in widths:
            cell = line[pos:pos + w]
            if len(cell) != w or line[pos + w:pos + w + 1] != " ":
                return None
            out.append(cell)
            pos += w + 1
        return out if pos == len(line) else None

    if cells(lines[2]) is None:
        errors.append("header line does not fit the columns: %r" % lines[2])
    rows = lines[4:]
    if len(rows) != len(bands):
        errors.append("%d rows for %d bands" % (len(rows), len(bands)))
    n = len(case["profile"])
    btotal = math.fsum(bands)
    for i, (row, vol, (s, p, e)) in enumerate(zip(rows, bands, case["bands"])):
        c = cells(row)
        if c is None:
            errors.append("row %d does not fit the columns: %r" % (i + 1, row))
            continue
        pct = lambda t: "n/a" if t == 0 else "%.1f" % (vol * 100.0 / t)
        want = [str(i + 1), "%.3f" % vol, pct(lane), pct(btotal), "%.3f" % (p / n),
                "%.2f" % ((e - s) / n), "n/a"]
        for k, (got, w) in enumerate(zip(c, want)):
            if got != w.rjust(widths[k])[:widths[k]] and got.strip() != w:
                # a last-digit rounding difference of the same value is not a fault
                try:
                    if abs(float(got) - float(w)) <= 1.5 * 10 ** -len(w.split(".")[1]):
                        continue
                except (ValueError, IndexError):
                    pass
                errors.append("row %d column %d: %r, expected %r" % (i + 1, k + 1, got, w))
    return errors


def main():
    case = json.load(open(sys.argv[1]))
    back = background(case)
    lane, bands = volumes(case, back)
    total = math.fsum(bands)
    print("lane %r" % lane)
    print("bands %r" % total)
    for i, v in enumerate(bands):
        pl = v * 100.0 / lane if lane else float("nan")
        pb = v * 100.0 / total if total else float("nan")
        print("band %d %r %r %r" % (i, v, pl, pb))
    print("background " + " ".join(str(v) for v in back))
    if len(sys.argv) > 2:
        errors = check_report(case, lane, bands, open(sys.argv[2]).read())
        for e in errors:
            print(e, file=sys.stderr)
        return 1 if errors else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
