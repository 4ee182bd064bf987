#!/usr/bin/python3
"""An independent reckoning of an AlphaDia strip's automatic grid, written
from the description of the strip analysis (the candidates and their
filter, the dot test, the positive control, the blot positions, the cell
geometry and the grid builder, with the mends the program makes to them),
sharing no code with the program:

    /usr/bin/python3 strip_oracle.py INPUT.json

INPUT.json holds what the finder left for the strip: "image" (the native
strip image), "width" (the columns the finders see: the strip's right
edge), "height" (the image's rows, pads included), "strip_height" (the
strip's own rows), "img_wid" (the finders' strip width), "rack" (0 or 1),
"dots" (the layout's blots), "locations", "strip_length", "names", and
"candidates": the binned spots in chain order, each with x, y, width,
height, ii, ii2 (the second real field), area, back_dv, sig_dv, bx and by
(36 bound points, -1 unset).

Prints one JSON object: the candidates after filtering, in table order
(x, y, status, radius, variance, ii), the merges, the dot size, the
positive (its table index) and the result of the positive search, the blot
positions and how many fit, and for each cell its centre, the table index
of its dot (-1 none), its box [left, top, right, bottom] and whether it
is flagged off-right. "grid" is false when no grid is made.
"""
import json
import math
import sys

import numpy as np

PAD = 25
SINE = [int(math.floor(65536 * math.sin(math.radians(5 * i)) + 0.5)) for i in range(19)]


def half_up_trunc(v):
    """+ 0.5, truncated (toward zero)."""
    return int(v + 0.5)


def floor_half(v):
    return int(math.floor(v + 0.5))


def dist(x1, y1, x2, y2):
    return int(math.floor(math.sqrt((x2 - x1) ** 2 + (y2 - y1) ** 2) + 0.5))


def cos_msin(angle):
    """cos and -sin x 65536 from the 5-degree sine table."""
    a = angle % 360
    k = a // 5
    if a < 90:
        return SINE[18 - k], -SINE[k]
    if a < 180:
        return -SINE[k - 18], -SINE[36 - k]
    if a < 270:
        return -SINE[54 - k], SINE[k - 36]
    return SINE[k - 54], SINE[72 - k]


class Spot:
    def __init__(self, d, index):
        self.__dict__.update({k: d[k] for k in ("x", "y", "width", "height", "ii", "area",
                                               "back_dv", "sig_dv")})
        self.bx, self.by = list(d["bx"]), list(d["by"])
        self.status = 0
        self.failed = False  # the dot test failed
        self.marked = False  # positive or given to a cell
        self.radius = 0.0
        # the record's second real field, which the filter overwrites with
        # the outline variance only for the candidates it tests
        self.variance = d.get("ii2", 0.0)
        self.chain = index

    def valid(self, k):
        return self.bx[k] != -1 and self.by[k] != -1


class Strip:
    def __init__(self, inp):
        self.inp = inp
        raw = open(inp["image"], "rb").read()
        w = int.from_bytes(raw[4:8], "little")
        h = int.from_bytes(raw[8:12], "little")
        self.img = np.frombuffer(raw[12:12 + w * h], dtype=np.uint8).reshape(h, w).astype(int)
        self.width = inp["width"]
        self.height = inp["height"]
        self.W = inp["img_wid"]
        self.H = inp["strip_height"]
        self.rack = inp["rack"]
        self.n = inp["dots"]
        self.locs = inp["locations"]
        # the table, left to right; equal places keep the chain's order
        spots = [Spot(c, i) for i, c in enumerate(inp["candidates"])]
        spots.sort(key=lambda s: (s.x, s.y))
        self.table = spots[:200]
        self.merged = 0
        self.positive = None
        self.pos_index = -1
        self.right_adjust = 0
        n = min(self.n, 30)
        self.cells = [dict(x=-1, y=-1, spot=None, box=None, missing=False) for _ in range(n)]
        self.xpos = [0] * 30
        self.last_anchor = 0

    # ---------------------------------------------------------- filter

    def prepare(self):
        least = 30 if self.rack in (0, 1) else 25
        for s in self.table:
            s.status = 0
            if s.bx[0] == -1 or s.by[0] == -1:
                s.bx[0], s.by[0] = half_up_trunc(s.x + s.width / 2), s.y
            if s.by[17] == -1:
                s.bx[17], s.by[17] = int(s.x - s.width / 2 - 0.5), s.y
            ks = [k for k in range(36) if s.valid(k)]
            s.radius = (sum(dist(s.x, s.y, s.bx[k], s.by[k]) for k in ks) / len(ks)) if ks else 0.0
            if len(ks) < least:
                s.status = 1
            elif not (s.valid(0) and s.valid(17)):
                s.status = 2

    def combine(self):
        i = 0
        count = len(self.table)
        t = self.table
        while i < count - 1 and i + 1 < len(t):
            cur, nxt = t[i], t[i + 1]
            if cur.status in (1, 2) or nxt.status in (1, 2) or nxt.x - cur.x > 3:
                i += 1
                continue
            cw = lambda s: any(s.by[k] != -1 and s.by[k] > s.by[0] for k in range(4, 9))
            if cw(cur) != cw(nxt):
                nxt.bx, nxt.by = nxt.bx[::-1], nxt.by[::-1]
            cur.ii += nxt.ii
            cur.height = (half_up_trunc(nxt.height / 2) + half_up_trunc(cur.height / 2)
                          + nxt.y - cur.y)
            for f in ("width", "back_dv", "x", "y"):
                setattr(cur, f, half_up_trunc((getattr(cur, f) + getattr(nxt, f)) / 2))
            for k in (0, 17):
                for a, b in ((cur.bx, nxt.bx), (cur.by, nxt.by)):
                    if a[k] != -1 and b[k] != -1:
                        a[k] = half_up_trunc((a[k] + b[k]) / 2)
            for k in range(18, 36):
                for a, b in ((cur.bx, nxt.bx), (cur.by, nxt.by)):
                    if a[k] != -1 and b[k] != -1:
                        a[k] = b[k]
            del t[i + 1]
            self.merged += 1
            i += 1

    def variance(self, s):
        w = s.bx[0] - s.bx[17] + 1
        terms = []
        if self.rack in (0, 1):
            for k in range(17):
                if s.valid(k) and s.valid(k + 17):
                    terms.append(dist(s.bx[k], s.by[k], s.bx[k + 17], s.by[k + 17]))
        else:
            for k in range(6):
                if s.valid(k) and s.valid(17 - k):
                    terms.append(s.bx[k] - s.bx[17 - k] + 1)
            for k in range(35, 29, -1):
                if s.valid(k) and s.valid(53 - k):
                    terms.append(s.bx[k] - s.bx[53 - k] + 1)
        s.variance = 99999.0 if len(terms) < 2 else \
            sum((d - w) ** 2 for d in terms) / (len(terms) - 1)

    def round(self, s):
        ds = {k: dist(s.x, s.y, s.bx[k], s.by[k]) for k in range(36) if s.valid(k)}
        if not ds:
            return False
        mean = sum(ds.values()) / len(ds)
        s.radius = mean
        inside = {k: d for k, d in ds.items() if 0.8 * mean <= d <= 1.2 * mean}
        ok = len(inside) >= 20
        if ok:
            r = half_up_trunc(sum(inside.values()) / len(inside))
            for k in range(36):
                if k not in inside:
                    c, ms = cos_msin(10 * k)
                    s.bx[k] = s.x + int(c / 65536 * r)
                    s.by[k] = s.y + int(ms / 65536 * r)
        self.variance(s)
        return ok

    def window(self, cx, cy, n):
        """The image square of side n around (cx, cy); outside the image,
        or right of the finders' columns, 0."""
        win = np.zeros((n, n), dtype=int)
        left, top = cx - n // 2, cy - n // 2
        x0, x1 = max(left, 0), min(left + n - 1, self.width - 1)
        y0, y1 = max(top, 0), min(top + n - 1, self.height - 1)
        if x0 <= x1 and y0 <= y1:
            win[y0 - top:y1 - top + 1, x0 - left:x1 - left + 1] = self.img[y0:y1 + 1, x0:x1 + 1]
        return win

    def ray(self, win, angle, count):
        n = win.shape[0]
        c, ms = cos_msin(angle)
        out = []
        for i in range(count):
            x, y = n // 2 + i * c / 65536, n // 2 + i * ms / 65536
            fx, fy = x - math.floor(x), y - math.floor(y)

            def px(a, b):
                return int(win[min(max(b, 0), n - 1), min(max(a, 0), n - 1)])
            if fx < 0.1 or fy > 0.9 or (fx > 0.9 and fy < 0.1):
                out.append(px(int(math.floor(x + 0.5)), int(math.floor(y + 0.5))))
            else:
                xi, yi = int(math.floor(x)), int(math.floor(y))
                out.append(int((1 - fy) * ((1 - fx) * px(xi, yi) + fx * px(xi + 1, yi))
                               + fy * ((1 - fx) * px(xi, yi + 1) + fx * px(xi + 1, yi + 1))))
        return out

    def isdot(self, s):
        if s.failed:
            return False
        size = self.height - 2 if (self.height - 2) % 2 else self.height - 1
        win = self.window(s.x, s.y, size)
        for k in range(36):
            if not s.valid(k):
                continue
            bx = min(max(s.bx[k], 1), self.width - 2)
            by = min(max(s.by[k], 1), self.height - 2)
            length = min(dist(s.x, s.y, bx, by), 73)
            v = self.ray(win, 10 * k, length) + [0]
            lo = hi = v[0]
            i = 1
            while i < length - 2 and v[i] != 0:
                lo, hi = min(lo, v[i]), max(hi, v[i])
                i += 1
            if hi - lo > 50:
                s.failed = True
                return False
        return True

    def filter(self):
        self.prepare()
        self.combine()
        for s in self.table:
            if s.status == 0 and s.ii < 1:
                s.status = 3
        for s in self.table:
            if s.status in (1, 2) or s.status == 3:
                continue
            if not self.round(s):
                s.status = 4
            elif not self.isdot(s):
                s.status = 5
        sized = [s for s in self.table if s.status not in (1, 2, 3)]
        self.spot_size = 2 * max([half_up_trunc(s.radius) for s in sized], default=0)
        for s in sized:
            s.marked = False

    # ---------------------------------------------------------- reference dots

    def find_positive(self):
        for i, s in enumerate(self.table):
            if s.status == 0 and (s.ii >= 20 or s.area >= 25):
                s.marked = True
                self.positive, self.pos_index = s, i
                self.right_adjust = s.x + 20
                return True
        return False

    def delete_left(self):
        for i, s in enumerate(self.table):
            if i == self.pos_index:
                break
            s.status = 6

    def ratio(self, s):
        if s.variance == 0:
            return math.inf if s.ii > 0 else 0.0
        return s.ii / s.variance

    def next_darkest(self):
        best = None
        for s in self.table:
            if s.x < self.right_adjust or s.marked or s.status in (1, 2):
                continue
            if best is None or s.ii > best.ii:
                best = s
        if best is not None:
            self.right_adjust = best.x + 20
        return best

    def cell_nearest(self, s):
        best, best_i = 999999, -1
        for i, c in enumerate(self.cells):
            if c["spot"] is not None:
                continue
            d = dist(c["x"], c["y"], s.x, s.y)
            if d < best:
                best, best_i = d, i
        if best_i < 0 or best > 50:
            return -1
        c = self.cells[best_i]
        c["x"], c["y"], c["spot"] = s.x, s.y, s
        s.marked = True
        return best_i

    def spot_nearest(self, x, y, faint, dark):
        best, best_d = None, 9999999
        for s in self.table:
            if s.x < x - 300:
                continue
            if s.x > x + 300:
                break
            if s.marked:
                continue
            d = dist(x, y, s.x, s.y)
            if d >= best_d:
                continue
            tol = dark if self.ratio(s) > 0.02 else faint
            if d <= tol:
                best, best_d = s, d
        return best

    # ---------------------------------------------------------- positions

    def spacing(self):
        d = self.positive.x
        first, last = self.locs[0], self.locs[self.n - 1]
        length = self.inp["strip_length"]
        if length <= 0 or (self.n > 1 and last == first):
            self.xpos = [d] + [self.W - 20] * 29
            return 1
        span = floor_half(last / length * self.W) - d
        self.xpos[0] = d
        count = 1
        for i in range(1, min(self.n, 30)):
            x = d + floor_half((self.locs[i] - first) / (last - first) * span)
            if x >= self.W - 20:
                break
            self.xpos[i] = x
            count += 1
        for i in range(count, 30):
            self.xpos[i] = self.W - 20
        return count

    # ---------------------------------------------------------- cells

    def box(self, i, x, y):
        c = half_up_trunc(self.spot_size * 1.2 / 2)
        h = half_up_trunc(self.spot_size * 1.2 / 2)
        right_most = max(2, self.W - 2)
        bottom_most = max(2, PAD + self.H - 2)
        x = min(max(x, 2), right_most)
        y = min(max(y, 2), bottom_most)
        self.cells[i]["box"] = [max(2, x - c), max(2, y - h), min(x + c, right_most),
                                min(y + h, bottom_most)]

    def dot(self, i):
        c = self.cells[i]
        return (c["spot"].x, c["spot"].y) if c["spot"] is not None else (c["x"], c["y"])

    def adjust(self, end):
        width = self.positive.width
        if end != 0:
            a = self.last_anchor
            (ax, ay), (bx, by) = self.dot(a), self.dot(end)
            for i in range(min(a, end) + 1, max(a, end)):
                f = (i - a) / (end - a)
                x, y = ax + half_up_trunc(f * (bx - ax)), ay + half_up_trunc(f * (by - ay))
                self.cells[i]["x"], self.cells[i]["y"] = x, y
                found = self.spot_nearest(x, y, width, width)
                if found is not None:
                    found.marked = True
                    self.cells[i]["spot"] = found
                    self.box(i, found.x, found.y)
                else:
                    self.box(i, x, y)
        self.last_anchor = end
        ex, ey = self.dot(end)
        for i in range(end + 1, len(self.cells)):
            x = ex + self.xpos[i] - self.xpos[end]
            self.cells[i]["x"], self.cells[i]["y"] = x, ey
            self.box(i, x, ey)

    def interpolate(self, a, b):
        (ax, ay), (bx, by) = self.dot(a), self.dot(b)
        for i in range(a + 1, b):
            f = (i - a) / (b - a)
            x, y = ax + half_up_trunc(f * (bx - ax)), ay + half_up_trunc(f * (by - ay))
            self.cells[i]["x"], self.cells[i]["y"] = x, y
            self.box(i, x, y)

    def bracket_pass(self, a, usable):
        n = len(self.cells)
        for _ in range(50):
            if a >= n:
                break
            if self.cells[a]["spot"] is None:
                a += 1
                continue
            b = next((j for j in range(a + 1, min(a + 51, 30, n))
                      if self.cells[j]["spot"] is not None and usable(self.cells[j]["spot"])),
                     None)
            if b is None:
                break
            self.interpolate(a, b)
            a = b
        return a

    def final(self):
        quarter = 0.25 * self.positive.ii
        first = self.bracket_pass(0, lambda s: s.status == 0 and s.ii >= quarter)
        second = self.bracket_pass(first, lambda s: s.status == 0)
        n = len(self.cells)
        if 0 <= second < n - 1:
            y = self.dot(second)[1]
            for i in range(second + 1, n):
                left, _, right, _ = self.cells[i]["box"]
                x = half_up_trunc((left + right) / 2)
                self.cells[i]["x"], self.cells[i]["y"] = x, y
                self.box(i, x, y)

    def create(self):
        if not 1 <= self.n <= 30:
            return False
        self.count = self.spacing()
        for i in range(self.count, self.n):
            self.cells[i]["missing"] = True
        p = self.positive
        self.cells[0].update(x=p.x, y=p.y, spot=p)
        self.box(0, p.x, p.y)
        self.adjust(0)
        for _ in range(50):
            s = self.next_darkest()
            if s is None:
                break
            i = self.cell_nearest(s)
            if i < 0:
                break
            self.box(i, s.x, s.y)
            self.adjust(i)
        self.final()
        return True


def main(argv):
    inp = json.load(open(argv[1]))
    st = Strip(inp)
    st.filter()
    out = {"merged": st.merged, "spot_size": st.spot_size,
           "candidates": [dict(x=s.x, y=s.y, status=s.status, radius=s.radius,
                               variance=s.variance, ii=s.ii) for s in st.table]}
    found = st.find_positive()
    out["positive"] = st.pos_index
    out["grid"] = False
    if found:
        st.delete_left()
        out["statuses"] = [s.status for s in st.table]
        if st.create():
            index = {id(s): i for i, s in enumerate(st.table)}
            out.update(grid=True, count=st.count, positions=st.xpos,
                       cells=[dict(x=c["x"], y=c["y"], box=c["box"], missing=c["missing"],
                                   spot=index[id(c["spot"])] if c["spot"] is not None else -1)
                              for c in st.cells])
    print(json.dumps(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
