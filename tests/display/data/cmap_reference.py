#!/usr/bin/python3
"""Reference colours of the display's colour maps, computed apart from the
C++ code with Python floats, for the tables of tests/display/cmap_maps.cpp.

Prints two tables of C++ initialisers:
  map rules:   {map, level, {red, green, blue}}
  settings:    {map, level %, width %, index, {red, green, blue}}
"""
import math

FULL = 65535


def clamp(x):
    return max(0, min(FULL, x))


def trunc(x):
    return int(math.trunc(x))


def idiv(a, b):
    # C integer division (toward zero)
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def round16(x):
    return int(max(0.0, min(float(FULL), math.floor(x + 0.5))))


# The toolkit's colour space: hexcone HSV on 16 bits, the circle in 65535.
def rgb_to_hsv(r, g, b):
    mx, mn = max(r, g, b), min(r, g, b)
    d = mx - mn
    if mx == 0 or d == 0:
        return (0, 0, mx)
    s = round16(FULL * d / mx)
    if mx == r:
        h = (g - b) / d
    elif mx == g:
        h = 2.0 + (b - r) / d
    else:
        h = 4.0 + (r - g) / d
    if h < 0:
        h += 6.0
    return (round16(h * FULL / 6.0), s, mx)


def hsv_to_rgb(h, s, v):
    if s == 0:
        return (v, v, v)
    sf = s / FULL
    h6 = h * 6.0 / FULL
    if h6 >= 6.0:
        h6 = 0.0
    i = int(h6)
    f = h6 - i
    p, q, t = round16(v * (1 - sf)), round16(v * (1 - sf * f)), round16(v * (1 - sf * (1 - f)))
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]


def grey(g):
    return (g, g, g)


def spectrum(i):
    e = 255.0 - i
    if i >= 255:
        f = (0, 0, 0)
    elif i == 0:
        f = (1, 1, 1)
    elif e <= 38.4:
        f = (1, (e / 38.4) ** 0.7, 0)
    elif e <= 128:
        f = (((128 - e) / 89.6) ** 0.7, 1, 0)
    elif e <= 243.2:
        f = (0, ((243.2 - e) / 115.2) ** 0.8, ((e - 128) / 115.2) ** 0.8)
    else:
        f = ((e - 243.2) / 11.8, (e - 243.2) / 11.8, 1)
    return tuple(trunc(c * FULL) for c in f)


def two_colour(L):
    a = rgb_to_hsv(0, FULL, 0)[0]
    b = rgb_to_hsv(FULL, 0, 0)[0]
    h = (a + trunc((b - a) * L / FULL + 0.5)) & 0xFFFF
    return hsv_to_rgb(h, FULL, FULL)


def power(x, e):
    return grey(FULL - trunc(FULL * x ** e))


MAPS = {
    0: lambda L: grey(FULL - L),
    1: lambda L: grey(L),
    2: lambda L: (L, FULL - L, L),
    3: lambda L: (FULL - L, FULL - L, FULL),
    4: lambda L: (clamp(idiv(3 * (49152 - L), 2)), clamp(2 * (32768 - L)), clamp(4 * (16384 - L))),
    5: lambda L: (FULL, FULL - L, FULL - L),
    6: lambda L: (FULL - L, FULL, FULL - L),
    7: two_colour,
    8: spectrum,
    9: lambda L: power(L / FULL, 2.2),
    10: lambda L: power(L / FULL, 3.33),
    11: lambda L: power(L / FULL, 5),
    12: lambda L: power((FULL - L) / FULL, 2.2),
    13: lambda L: power((FULL - L) / FULL, 3.33),
    14: lambda L: power((FULL - L) / FULL, 5),
}


def setting_rgb(m, level_pct, width_pct, i):
    level = idiv(level_pct * 255, 100)
    width = idiv(width_pct * 255, 100)
    if m == 8:
        offset, scale = 0, 1.0
    else:
        offset = level - trunc(width * 0.5 + 0.5)
        scale = FULL / (width if width != 0 else 1)
    rule = MAPS.get(m, MAPS[1])
    L = clamp(trunc((i - offset) * scale + 0.5))
    return rule(L)


RULES = [(0, 0), (0, 65535), (1, 12345), (2, 1000), (3, 40000),
         (4, 0), (4, 16384), (4, 32768), (4, 49151), (4, 49152), (4, 65535),
         (5, 30000), (6, 30000),
         (7, 0), (7, 32768), (7, 65535),
         (8, 0), (8, 1), (8, 12), (8, 100), (8, 127), (8, 180), (8, 217), (8, 254), (8, 255),
         (9, 0), (9, 32768), (9, 65535), (10, 32768), (11, 32768),
         (12, 0), (12, 32768), (12, 65535), (13, 32768), (14, 32768)]

SETTINGS = [(0, 50, 100, 0), (0, 50, 100, 127), (0, 50, 100, 254), (0, 50, 100, 255),
            (1, 50, 0, 126), (1, 50, 0, 127), (1, 50, 0, 128),
            (1, 30, 40, 0), (1, 30, 40, 26), (1, 30, 40, 76), (1, 30, 40, 127), (1, 30, 40, 255),
            (15, 50, 100, 100), (-3, 50, 100, 100),
            (7, 50, 100, 127), (8, 10, 20, 217), (8, 10, 20, 0), (8, 10, 20, 255),
            (4, 80, 60, 150), (11, 50, 50, 140), (14, 20, 100, 60)]

if __name__ == "__main__":
    print("// map rules: {map, level, {red, green, blue}}")
    for m, L in RULES:
        r, g, b = MAPS[m](L)
        print("    {%d, %d, {%d, %d, %d}}," % (m, L, r, g, b))
    print("// settings: {map, level %, width %, index, {red, green, blue}}")
    for m, lp, wp, i in SETTINGS:
        r, g, b = setting_rgb(m, lp, wp, i)
        print("    {%d, %d, %d, %d, {%d, %d, %d}}," % (m, lp, wp, i, r, g, b))
