#!/usr/bin/python3
"""The histology measurement of a native image, computed from its written
description in plain numpy and Python, sharing no code with the program:

    /usr/bin/python3 histology_reference.py IMAGE.tvx CUTOFF OUT

IMAGE.tvx is read with its own 12-byte header ("II" or "MM", depth,
width, height). OUT receives the in-use map (rows x columns bytes) as
OUT.inuse; standard output the rest, one record per line:

    bounds LT LB RT RB TL TR BL BR     the lens bounds
    corner FOUND COL ROW               the scale-line corner
    S NAME V0 V1 ...                   after stage S (1..12), array NAME
                                       (row_beg row_end first_row last_row
                                       col_beg col_end first_col last_col)
    hist V0 .. V255
    total N / white N / area A / white_area A   (areas %.17g)

The rules, as read: black is 220 or more; an edge search starts 20 inside
the first non-black pixel (at the image edge itself where the line lies 20
inside the lens bounds), only spans longer than 16 are searched, 9 inside
their ends, for a pixel 6 further on that is more than 15 darker; a walk
climbs while each next pixel is more than 20 darker and stops at the last
but one (or 0). Each outline keeps its run around the middle, is cut to
the other's run, and has its spikes searched again (multiples 50 and 20,
100 sweeps each; the columns' top edges 50 only), twice. Pixels inside
both outlines are cell pixels, white below the cut-off; the pixel is
653595e-9 mm square.

Where the written rules read outside the image or name another line, the
program's sound behaviour is followed, and so here: a difference whose far
pixel lies outside is 0, a scale-line column outside the image means no
line, a run limit of -1 (the run reached the image's edge) cuts nothing,
and every walk of an edge, the columns' and the re-found right and bottom
edges' included, starts at the darker pixel of the pair that showed it,
as the rows' do.
"""
import struct
import sys

import numpy as np

BLACK, MARGIN, SPAN, INSET, STEP, EDGE, WALK, LINE, OFFSET = 220, 20, 16, 9, 6, 15, 20, 30, 8
PIXEL_MM = 653595e-9


def read_tvx(path):
    with open(path, "rb") as f:
        data = f.read()
    order = "<" if data[:2] == b"II" else ">"
    depth, w, h = struct.unpack(order + "HII", data[2:12])
    dtype = np.dtype(order + ("u1" if depth == 1 else "u2"))
    return np.frombuffer(data[12:12 + w * h * depth], dtype=dtype).reshape(h, w).astype(np.int64)


class Section:
    def __init__(self, img):
        self.img = img
        self.h, self.w = img.shape
        self.rows = img.tolist()            # rows[r][c]
        self.cols = img.T.tolist()          # cols[c][r]

    # -- pixels
    def p(self, c, r):
        return self.rows[r][c]

    def inside(self, c, r):
        return 0 <= c < self.w and 0 <= r < self.h

    def diff(self, c, r, c2, r2):
        if not (self.inside(c, r) and self.inside(c2, r2)):
            return 0
        return max(0, self.p(c2, r2) - self.p(c, r))

    def hdiff(self, d, row, col):
        return self.diff(col, row, col + STEP if d else col - STEP, row)

    def vdiff(self, d, row, col):
        return self.diff(col, row, col, row + STEP if d else row - STEP)

    @staticmethod
    def walk(line, start, d, n):
        i = start
        if d:
            while i < n - 2 and line[i + 1] - line[i] > WALK:
                i += 1
        else:
            while i > 0 and line[i - 1] - line[i] > WALK:
                i -= 1
        return i

    def walk_row(self, start, row, d):
        return self.walk(self.rows[row], start, d, self.w)

    def walk_col(self, start, col, d):
        return self.walk(self.cols[col], start, d, self.h)

    # -- lens bounds
    @staticmethod
    def bounds(line):
        black = np.asarray(line) >= BLACK
        n = len(black)
        light = np.flatnonzero(~black)
        if len(light) == 0:
            return 0, n - 1
        f = int(light[0])
        first = f - 1 if f > 0 else 0
        after = np.flatnonzero(black[f + 1:])
        last = f + 1 + int(after[0]) if len(after) else n - 1
        return first, last

    def start_from_near(self, line, pos, lo, hi):
        black = np.asarray(line) >= BLACK
        light = np.flatnonzero(~black)
        if len(light) == 0:
            return len(line) + MARGIN
        i = int(light[0])
        if i == 0 and lo + MARGIN <= pos <= hi - MARGIN:
            return 0
        return i + MARGIN

    def row_nonblack(self, left, row, top, bot):
        line = self.rows[row]
        if left:
            return self.start_from_near(line, row, top, bot)
        r = self.w - 1 - self.start_from_near(line[::-1], row, top, bot)
        if self.found and row >= self.mrow:
            r = self.mcol
        return r

    def col_nonblack(self, top, col, a, b):
        line = self.cols[col]
        if top:
            return self.start_from_near(line, col, a, b)
        r = self.h - 1 - self.start_from_near(line[::-1], col, a, b)
        if self.found and col >= self.mcol:
            r = self.mrow
        return r

    def microscope(self):
        self.found, self.mcol, self.mrow = 0, 0, 0
        col = self.BR - OFFSET
        if not (0 <= col < self.w):
            return
        line_row = below = None
        for i in range(self.h - 1, self.h * 3 // 4 - 1, -1):
            if self.vdiff(0, i, col) > LINE:
                line_row, below = i - OFFSET, i
                break
        if line_row is None:
            return
        for j in range(self.w // 4, self.w * 3 // 4):
            if self.hdiff(1, line_row, j) > LINE:
                self.found = 1
                self.mcol = self.walk_row(j + STEP, below, 1)
                self.mrow = line_row - (self.h - line_row)
                return

    # -- cleaning
    @staticmethod
    def clean_poly(far, near):
        n = len(far)
        ok = [far[k] != -1 and near[k] != -1 for k in range(n)]
        mid = n // 2
        j = mid
        while j >= 0 and ok[j]:
            j -= 1
        before = j if j >= 0 else -1
        for k in range(0, max(j, 0)):
            far[k] = near[k] = -1
        i = mid
        while i < n and ok[i]:
            i += 1
        after = i if i < n else -1
        for k in range(i, n):
            far[k] = near[k] = -1
        return before, after

    @staticmethod
    def clean_other(far, near, lower, upper):
        for k in range(len(far)):
            if far[k] == -1 or near[k] == -1:
                continue
            if lower != -1 and near[k] <= lower:
                near[k] = -1
            if upper != -1 and far[k] >= upper:
                far[k] = -1

    @staticmethod
    def avg(a):
        steps = [abs(a[k] - a[k - 1]) for k in range(1, len(a)) if a[k] != -1 and a[k - 1] != -1]
        return sum(steps) / len(steps) if steps else 0.0

    def spikes(self, beg, end, first, last, diff_fn, walk_fn, near_multiples):
        n = len(beg)
        a = self.avg(beg)
        for m in near_multiples:
            for _ in range(100):
                for k in range(1, n):
                    if beg[k - 1] == -1 or beg[k] == -1 or last[k] == -1:
                        continue
                    if beg[k] - beg[k - 1] > a * m:
                        for c in range((beg[k - 1] + beg[k]) // 2, last[k] - INSET + 1):
                            if diff_fn(1, k - 1, c) > EDGE:
                                beg[k - 1] = walk_fn(c + STEP, k - 1, 1)
                                break
        a = self.avg(end)
        for m in (50, 20):
            for _ in range(100):
                for l in range(1, n):
                    if end[l - 1] == -1 or end[l] == -1 or first[l] == -1:
                        continue
                    if end[l] - end[l - 1] > a * m:
                        for c in range((end[l - 1] + end[l]) // 2, first[l] + INSET - 1, -1):
                            if diff_fn(0, l, c) > EDGE:
                                end[l] = walk_fn(c - STEP, l, 0)
                                break

    # -- the edges of every line (row or column) whose span is long enough
    @staticmethod
    def edge_pass(lines, span, diff_fn, walk_fn, beg, end, first, last):
        for line in range(lines):
            lo, hi = span(line)
            if hi - lo <= SPAN:
                continue
            first[line], last[line] = lo, hi
            for p in range(lo + INSET, hi - INSET + 1):
                if diff_fn(1, line, p) > EDGE:
                    beg[line] = walk_fn(p + STEP, line, 1)
                    break
            for p in range(hi - INSET + 1, lo + INSET - 1, -1):
                if diff_fn(0, line, p) > EDGE:
                    end[line] = walk_fn(p - STEP, line, 0)
                    break

    # -- the measurement
    def measure(self, cutoff, out):
        h, w = self.h, self.w
        self.LT, self.LB = self.bounds(self.cols[0])
        self.RT, self.RB = self.bounds(self.cols[w - 1])
        self.TL, self.TR = self.bounds(self.rows[0])
        self.BL, self.BR = self.bounds(self.rows[h - 1])
        self.microscope()
        out.append("bounds %d %d %d %d %d %d %d %d" % (self.LT, self.LB, self.RT, self.RB,
                                                       self.TL, self.TR, self.BL, self.BR))
        out.append("corner %d %d %d" % (self.found, self.mcol, self.mrow))
        rb, re, rf, rl = ([-1] * h for _ in range(4))
        cb, ce, cf, cl = ([-1] * w for _ in range(4))
        arrays = dict(row_beg=rb, row_end=re, first_row=rf, last_row=rl,
                      col_beg=cb, col_end=ce, first_col=cf, last_col=cl)

        def dump(stage):
            for name, a in arrays.items():
                out.append("%d %s %s" % (stage, name, " ".join(map(str, a))))

        dump(1)
        self.edge_pass(h, lambda r: (self.row_nonblack(1, r, self.LT, self.LB),
                                     self.row_nonblack(0, r, self.RT, self.RB)),
                       lambda d, r, c: self.hdiff(d, r, c), self.walk_row, rb, re, rf, rl)
        dump(2)
        left_clean, right_clean = self.clean_poly(re, rb)
        dump(3)
        self.edge_pass(w, lambda c: (self.col_nonblack(1, c, self.TL, self.TR),
                                     self.col_nonblack(0, c, self.BL, self.BR)),
                       lambda d, c, r: self.vdiff(d, r, c), self.walk_col, cb, ce, cf, cl)
        dump(4)
        top_clean, bot_clean = self.clean_poly(ce, cb)
        dump(5)
        self.clean_other(re, rb, top_clean, bot_clean)
        self.clean_other(ce, cb, left_clean, right_clean)
        dump(6)
        for stage in (7, 9):
            self.spikes(rb, re, rf, rl, lambda d, line, c: self.hdiff(d, line, c),
                        self.walk_row, (50, 20))
            dump(stage)
            self.spikes(cb, ce, cf, cl, lambda d, line, r: self.vdiff(d, r, line),
                        self.walk_col, (50,))
            dump(stage + 1)

        # in-use map: row spans plus column spans, by broadcasting
        rr = np.arange(h)[:, None]
        ccol = np.arange(w)[None, :]
        rb_a, re_a = np.array(rb)[:, None], np.array(re)[:, None]
        cb_a, ce_a = np.array(cb)[None, :], np.array(ce)[None, :]
        by_row = (rb_a != -1) & (re_a != -1) & (ccol >= rb_a) & (ccol <= re_a)
        by_col = (cb_a != -1) & (ce_a != -1) & (rr >= cb_a) & (rr <= ce_a)
        inuse = by_row.astype(np.uint8) + by_col.astype(np.uint8)
        dump(11)
        cell = inuse == 2
        values = self.img[cell]
        hist = np.bincount(np.minimum(values, 255), minlength=256)
        total = int(cell.sum())
        white = int((values < cutoff).sum())
        dump(12)
        out.append("hist " + " ".join(str(int(v)) for v in hist))
        out.append("total %d" % total)
        out.append("white %d" % white)
        out.append("area %.17g" % (total * PIXEL_MM * PIXEL_MM))
        out.append("white_area %.17g" % (white * PIXEL_MM * PIXEL_MM))
        return inuse


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: histology_reference.py IMAGE.tvx CUTOFF OUT\n")
        return 2
    sec = Section(read_tvx(argv[1]))
    out = []
    inuse = sec.measure(int(argv[2]), out)
    with open(argv[3] + ".inuse", "wb") as f:
        f.write(inuse.astype(np.uint8).tobytes())
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
