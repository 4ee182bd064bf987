#!/usr/bin/env python3
"""Strip scores computed the numpy way, from the scoring rules as written.

Reads grids from the file named on the command line: a line
"rack cutoff_percent sel_norm_idx columns", then one line per cell
"ii uleft_x uleft_y uright_x lleft_y flags". Writes for each grid a line
with 1 (scored) or 0 (refused), then one line per cell "flags ii" after
scoring. Shares no code with the program.
"""
import sys

import numpy as np

ABSENT, MISSING = 0x40, 0x400
RESULT, SCORE = 0x300, 0x3FFF0000
POS = 2


def rounded(v):
    return np.trunc(v + 0.5)


def limited(v):
    s = np.clip(rounded(v), 0, 16000)
    return np.where(np.isnan(s), 0, s).astype(np.int64)


def score(rack, pct, norm, ii, ulx, uly, urx, lly, flags):
    cols = len(ii)
    by_area = rack in (2, 3)
    neg = norm if norm != -1 else (2 if by_area else cols - 1)
    if neg < 0 or neg >= cols or (by_area and pct <= 0):
        return 0, ii, flags
    live = (flags & (ABSENT | MISSING)) == 0
    idx = np.arange(cols)
    h = lly - uly + 1
    w = urx - ulx + 1
    area = np.where((h > 0) & (w > 0), h * w, 0).astype(np.float64)
    if by_area:
        an = area[neg]
        norm_ok = live & (area > 0) & (an > 0)
        safe = np.where(area > 0, area, 1.0)
        ii = np.where(norm_ok, (an / safe) * ii, ii)
        iin = ii[neg]
        cut = pct / 100.0
        if iin > 0.001:
            r = ii / (cut * iin)
        else:
            r = ii.copy()
        r = np.where((idx == neg) | (iin > ii), 0.0, r)
        s = limited(r * 100.0)
    else:
        p = rounded(ii[0])
        n = rounded(ii[neg])
        d = p - n
        i = rounded(ii)
        zero = (d <= 0) | (idx == neg) | (i <= n)
        s = np.where(zero, 0, limited((i - n) / (d if d > 0 else 1.0) * 100.0))
    code = np.where(s > 0, POS, 0).astype(np.int64)
    new = (flags & ~np.int64(RESULT | SCORE)) | (code << 8) | (s << 16)
    return 1, ii, np.where(live, new, flags)


def main():
    lines = open(sys.argv[1]).read().split("\n")
    k = 0
    out = []
    while k < len(lines) and lines[k].strip():
        rack, pct, norm, cols = (int(t) for t in lines[k].split())
        rows = [lines[k + 1 + c].split() for c in range(cols)]
        k += 1 + cols
        ii = np.array([float(r[0]) for r in rows], dtype=np.float64)
        ulx, uly, urx, lly, flags = (
            np.array([int(r[j]) for r in rows], dtype=np.int64) for j in range(1, 6))
        done, ii, flags = score(rack, pct, norm, ii, ulx, uly, urx, lly, flags)
        out.append(str(done))
        out.extend("%d %.17g" % (f, v) for f, v in zip(flags, ii))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
