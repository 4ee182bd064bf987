#!/usr/bin/env python3
"""Independent check of the triangle networks and the plane values.

Reads the cases test_td_net.cpp or test_std_tint.cpp wrote (one file, named
on the command line) and rebuilds every network the brute-force way, with
exact integer arithmetic: orientation signs of integer cross products for
the crossing and inside tests, squared integer lengths for the length keys,
and the law of cosines on exact squared lengths for the angle test. It
shares no code with the C++ construction, which it follows step by step:

  1. every pair i < j (i outer) is a candidate edge, ends ordered by x then
     y, keyed by |dx| (type 1), |dy| (type 2) or the length; stable sort;
  2. an edge is taken unless it strictly crosses one taken before (a shared
     end or an end on the other's line is no crossing);
  3. the taken edges, sorted stably by their first end: for every two that
     start at one spot V1, V2 the smaller far end and V3 the larger, each
     later taken edge V2-V3 makes a candidate triangle, kept when no other
     spot lies inside or on it and no angle exceeds 180 - ANGLE degrees; the
     first one refused ends the search for that pair.

Each network must list exactly the same triangles in the same order, with
the same reference points (corner means truncated), and no two of its
triangles may overlap. Each plane case must agree with the plane through
the three markers solved by numpy.linalg.solve (of ln v for the
logarithmic method 6 and of exp v for the exponential method 9).

A values case rebuilds the network over the standards (spots exactly on
the markers, in marker order) and gives each spot the plane value through
the corners of the first triangle holding it (inside or on), or of the
triangle whose truncated corner mean lies nearest; -99999999.999 without a
network.

Input lines:
  net TYPE ANGLE N          then N lines "x y", then "tri COUNT" and COUNT
                            lines "x1 y1 x2 y2 x3 y3 refx refy"
  plane METHOD PX PY X1 Y1 V1 X2 Y2 V2 X3 Y3 V3 VALUE
                            (test_std_tint.cpp: the value at (PX, PY) by the
                            method 3, 6 or 9 through the three markers)
  values TYPE ANGLE METHOD N
                            then N lines "x y value" (the standards), then
                            "spots COUNT" and COUNT lines "x y value" (each
                            spot's value as computed)

Prints one line per disagreement and exits 1 when there is any; prints
"N passed, 0 failed" otherwise.
"""

import math
import sys
from fractions import Fraction

import numpy


def orient(a, b, c):
    """Twice the signed area of a, b, c: > 0 counter-clockwise (y down: clockwise)."""
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])


def sign(v):
    return (v > 0) - (v < 0)


def crosses(e, f):
    """Two edges cross when they share no end and each separates the other's ends
    strictly. (Two segments that cross so always have overlapping bounding boxes,
    so the box test of the construction adds nothing here.)"""
    a1, a2 = e
    b1, b2 = f
    if a1 in (b1, b2) or a2 in (b1, b2):
        return False
    return (sign(orient(a1, a2, b1)) * sign(orient(a1, a2, b2)) < 0
            and sign(orient(b1, b2, a1)) * sign(orient(b1, b2, a2)) < 0)


def inside_or_on(p, tri):
    """p inside the triangle or on its border (orientation signs)."""
    v1, v2, v3 = tri
    for u, v, w in ((v1, v2, v3), (v1, v3, v2), (v2, v3, v1)):
        sp = sign(orient(u, v, p))
        if sp != 0 and sp != sign(orient(u, v, w)):
            return False
    return True


def sq(a, b):
    return (a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2


def angle_ok(v1, v2, v3, cos_limit):
    """Every angle at most the limit, from exact squared side lengths: an angle
    is at most the limit when its cosine is at least the limit's cosine."""
    s = (sq(v2, v3), sq(v1, v3), sq(v1, v2))  # the side opposite each vertex
    if 0 in s:
        return False
    for i in range(3):
        a2, b2, c2 = s[i], s[(i + 1) % 3], s[(i + 2) % 3]
        num = b2 + c2 - a2  # cos = num / (2 sqrt(b2 c2))
        # compare num / (2 sqrt(b2 c2)) >= cos_limit without rounding the root
        if cos_limit >= 0:
            if num < 0 or Fraction(num) ** 2 < 4 * b2 * c2 * cos_limit ** 2:
                return False
        elif num < 0 and Fraction(num) ** 2 > 4 * b2 * c2 * cos_limit ** 2:
            return False
    return True


def build(points, angle, kind):
    """The network over points (list of (x, y)) as a list of vertex triples."""
    limit = (180 - angle) * 0.017453292519943295
    # cos of the limit as an exact fraction of the double, as close as a double gets
    cos_limit = Fraction(math.cos(limit)) if abs(limit - math.pi / 2) > 1e-15 else Fraction(0)
    n = len(points)
    cand = []
    for i in range(n):
        for j in range(i + 1, n):
            a, b = points[i], points[j]
            first, second = (b, a) if b < a else (a, b)
            if kind == 1:
                key = abs(a[0] - b[0])
            elif kind == 2:
                key = abs(a[1] - b[1])
            else:
                key = sq(a, b)  # orders as the length does
            cand.append((key, first, second))
    cand.sort(key=lambda c: c[0])  # stable: equal keys stay in pair order
    taken = []
    for _, a, b in cand:
        if not any(crosses((a, b), t) for t in taken):
            taken.append((a, b))
    taken.sort(key=lambda t: t[0])  # by first end, x then y; stable
    tris = []
    for i in range(len(taken)):
        for j in range(i + 1, len(taken)):
            if taken[i][0] != taken[j][0]:
                continue
            v1 = taken[i][0]
            f, g = taken[i][1], taken[j][1]
            v2, v3 = (g, f) if g < f else (f, g)
            for k in range(j + 1, len(taken)):
                if taken[k] != (v2, v3):
                    continue
                # no other spot inside or on it, no angle above the limit
                ok = angle_ok(v1, v2, v3, cos_limit) and not any(
                    inside_or_on(w, (v1, v2, v3)) for w in points if w not in (v1, v2, v3))
                if not ok:
                    break
                tris.append((v1, v2, v3))
    return tris


def mean3(a, b, c):
    """The integer mean, truncated towards zero."""
    s = a + b + c
    return sign(s) * (abs(s) // 3)


def overlap(s, t):
    """The interiors of two non-degenerate triangles meet: no side of either
    leaves the other triangle wholly on its outer side (touching allowed)."""
    for a, b in ((s, t), (t, s)):
        for i in range(3):
            u, v, w = a[i], a[(i + 1) % 3], a[(i + 2) % 3]
            inner = sign(orient(u, v, w))
            if all(sign(orient(u, v, p)) * inner <= 0 for p in b):
                return False
    return True


def plane_value(p, markers):
    m = numpy.array([[mx, my, 1.0] for mx, my, _ in markers])
    v = numpy.array([mv for _, _, mv in markers])
    a, b, c = numpy.linalg.solve(m, v)
    return a * p[0] + b * p[1] + c


def main():
    lines = open(sys.argv[1]).read().split("\n")
    pos = 0
    passed = failed = 0
    while pos < len(lines):
        words = lines[pos].split()
        pos += 1
        if not words:
            continue
        if words[0] == "net":
            kind, angle, n = int(words[1]), float(words[2]), int(words[3])
            pts = [tuple(int(w) for w in lines[pos + i].split()) for i in range(n)]
            pos += n
            count = int(lines[pos].split()[1])
            got = [tuple(int(w) for w in lines[pos + 1 + i].split()) for i in range(count)]
            pos += 1 + count
            want = build(pts, angle, kind)
            name = "net type %d angle %g, %d spots" % (kind, angle, n)
            bad = []
            flat = [(*a, *b, *c) for a, b, c in want]
            if [g[:6] for g in got] != flat:
                k = 0
                while k < min(len(got), len(flat)) and got[k][:6] == flat[k]:
                    k += 1
                bad.append("%d triangles, want %d; triangle %d is %s, want %s" % (
                    len(got), len(flat), k, got[k][:6] if k < len(got) else None,
                    flat[k] if k < len(flat) else None))
            for g in got:
                if g[6:] != (mean3(g[0], g[2], g[4]), mean3(g[1], g[3], g[5])):
                    bad.append("reference point of %s" % (g,))
            for i in range(len(want)):
                for k in range(i + 1, len(want)):
                    if overlap(want[i], want[k]):
                        bad.append("overlap %s %s" % (want[i], want[k]))
            if bad:
                failed += 1
                print(name + ": " + "; ".join(bad))
            else:
                passed += 1
        elif words[0] == "plane":
            method = int(words[1])
            v = [float(w) for w in words[2:]]
            p = (v[0], v[1])
            markers = [(v[2], v[3], v[4]), (v[5], v[6], v[7]), (v[8], v[9], v[10])]
            got = v[11]
            # the logarithmic method is the plane of ln v, the exponential one of exp v
            there, back = {6: (math.log, math.exp), 9: (math.exp, math.log)}.get(
                method, (lambda u: u, lambda u: u))
            want = back(plane_value(p, [(mx, my, there(mv)) for mx, my, mv in markers]))
            if not math.isfinite(got) or abs(got - want) > 1e-9 * max(1.0, abs(want)):
                failed += 1
                print("plane at %s through %s: %r, want %r" % (p, markers, got, want))
            else:
                passed += 1
        elif words[0] == "values":
            kind, angle, method, n = int(words[1]), float(words[2]), int(words[3]), int(words[4])
            stds = [tuple(float(w) for w in lines[pos + i].split()) for i in range(n)]
            pos += n
            count = int(lines[pos].split()[1])
            cases = [[float(w) for w in lines[pos + 1 + i].split()] for i in range(count)]
            pos += 1 + count
            value_of = {(int(x), int(y)): v for x, y, v in stds}
            tris = build([(int(x), int(y)) for x, y, _ in stds], angle, kind)
            there, back = {6: (math.log, math.exp), 9: (math.exp, math.log)}.get(
                method, (lambda u: u, lambda u: u))
            for px, py, got in cases:
                p = (int(px), int(py))
                want = -99999999.999
                if tris:
                    hit = next((t for t in tris if inside_or_on(p, t)), None)
                    if hit is None:
                        # the triangle whose truncated corner mean lies nearest
                        def dist(t):
                            rx = mean3(t[0][0], t[1][0], t[2][0])
                            ry = mean3(t[0][1], t[1][1], t[2][1])
                            return math.hypot(rx - p[0], ry - p[1])
                        hit = min(tris, key=dist)  # min keeps the earlier on ties
                    want = back(plane_value(p, [(x, y, there(value_of[(x, y)])) for x, y in hit]))
                if abs(got - want) > 1e-9 * max(1.0, abs(want)):
                    failed += 1
                    print("value at %s over %d standards: %r, want %r" % (p, n, got, want))
                else:
                    passed += 1
        else:
            failed += 1
            print("unreadable line: " + lines[pos - 1])
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
