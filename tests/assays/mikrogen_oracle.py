#!/usr/bin/env python3
"""An independent reading of the Mikrogen band finding, written the numpy
way from the description, to compare with what the spot finder gave:

    mikrogen_oracle.py RUN.json

RUN.json: {"image": native strip, "width": the columns a line is read
over, "box": [x0, x1, y0, y1] the spot region, "result": the finder's
result, "bands": [[back, dv, height, width, x, y, left, right], ...],
"truth": the strip's truth file}. Prints "OK", or one line per fault: a
record that differs field for field, a result that differs, a band whose
centre lies more than one column from a drawn band's (but for the steps
at the profile's two ends), a drawn band found nowhere.
"""
import json
import struct
import sys

import numpy as np
from numpy.lib.stride_tricks import sliding_window_view

PROFILE, MEAN, DARK, LAP, MAX_BANDS = 2500, 30, 200, 6, 200


def rhu(t):
    return int(np.floor(t + 0.5))


def read_tvx(path):
    data = open(path, "rb").read()
    depth, w, h = struct.unpack_from("<HII", data, 2)
    return np.frombuffer(data, np.uint8, w * h, 12).reshape(h, w).astype(np.int64)


def dark(line, x0, x1):
    """The dark run of a line: (left, right)."""
    x1 = min(x1, PROFILE, len(line))
    prof = np.zeros(PROFILE, np.int64)
    last = x1 - 202
    if x0 <= last:
        prof[x0:last + 1] = sliding_window_view(line[x0:last + MEAN], MEAN).sum(axis=1) // MEAN
    seg = prof[x0:x1]
    dark_at = np.flatnonzero(seg >= DARK)
    left = x0 + dark_at[0] if len(dark_at) else x1
    after = np.flatnonzero(prof[left:x1] < DARK)
    right = left + after[0] if len(after) else x1
    return left, right


def profiles(img, width, x0, x1, first, last):
    cols = slice(max(x0, 0), min(x1, PROFILE, width))
    density = np.zeros(PROFILE, np.int64)
    density[cols] = img[first:last + 1, cols].sum(axis=0)
    peaks = np.zeros(PROFILE, np.int64)
    n = last - first + 1
    if n > 1:
        density //= n
        k = np.arange(LAP, PROFILE - LAP)
        p = 2 * density[k] - density[k - LAP] - density[k + LAP]
        peaks[k] = np.where(p <= 1, 0, p)
    return density, peaks


def bands(density, peaks, x0, x1, top, height):
    x1 = min(x1, PROFILE)
    mask = np.zeros(x1 + 2, bool)  # mask[k + 1]: column k
    mask[x0 + 1:x1 + 1] = peaks[x0:x1] != 0
    edges = np.flatnonzero(np.diff(mask.astype(np.int8)))
    out = []
    for a, j in zip(edges[0::2], edges[1::2]):
        if len(out) == MAX_BANDS:
            break
        d = j - a + 2
        if d <= 6:
            continue
        k = np.arange(max(a - 1, 0), j)
        c = int((k * peaks[k]).sum() // peaks[k].sum())
        x = c + 1
        back = int(density[a - 4]) if a - 1 > 3 else 0
        if j < x1 - 3:
            back = rhu((density[j + 3] + back) / 2)
        out.append([back, int(density[x]), height, d, x, top + rhu(height / 2), int(a - 1),
                    int(j)])
    return out


def main(argv):
    run = json.load(open(argv[1]))
    img = read_tvx(run["image"])
    width = run["width"]
    x0, x1, y0, y1 = run["box"]
    faults = []
    tl, _ = dark(img[y0 + 2, :width], x0, x1)
    bl, _ = dark(img[y1 - 2, :width], x0, x1)
    reach = x0 + 600
    if tl < reach and bl < reach:
        want = None
    else:
        mid = y0 + rhu((y1 - y0) / 2)
        first = mid if tl < reach else y0
        last = mid if bl < reach else y1
        density, peaks = profiles(img, width, x0, x1, first, last)
        want = bands(density, peaks, x0, x1, first, last - first)
    if want is None:
        if run["result"] != -1:
            faults.append("both ends dark: result %d, not -1" % run["result"])
    else:
        if run["result"] != len(want):
            faults.append("result %d, oracle %d bands" % (run["result"], len(want)))
        got = run["bands"]
        for i, (g, w) in enumerate(zip(got, want)):
            if g != w:
                faults.append("band %d: %s, oracle %s" % (i, g, w))
        if len(got) != len(want):
            faults.append("%d band records, oracle %d" % (len(got), len(want)))
        truth = json.load(open(run["truth"]))
        xs = [g[4] for g in got]
        for b in truth["bands"]:
            near = [x for x in xs if abs(x - b["x"]) <= 1]
            if b["darkness"] and not near:
                faults.append("drawn band %s at %d not found (%s)" % (b["name"], b["x"], xs))
        for x in xs:
            # the density steps from 0 to the strip at both ends of the
            # profile make a band there on every strip
            if x < x0 + 2 * LAP or x > min(x1, PROFILE) - 2 * LAP:
                continue
            if not any(abs(x - b["x"]) <= 1 for b in truth["bands"] if b["darkness"]):
                faults.append("band at %d where none is drawn" % x)
    print("\n".join(faults) if faults else "OK")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
