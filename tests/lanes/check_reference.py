#!/usr/bin/python3
"""Runs the lane and band reference (lanes_reference.py) on every gel of a
folder written by data/make_gels.py and checks its results against the
gels' truth:

    /usr/bin/python3 check_reference.py FOLDER [NAME...]

- tracking: on every tracked gel (straight, tilted and curved lanes)
  every tracked centre point lies within a quarter of the lane pitch of
  the true centre line at its row;
  on the image without lane edges the lanes are vertical, evenly spaced
  over the region and as wide as the minimum width rule gives;
- bands (split off): every isolated band stronger than the lane's upper
  threshold is found within 2 rows of its centre; no band is found on
  bare background (farther than 3 sigma + 2 rows from every true band of
  its lane; specks are bare background); a saturated band is found within
  a row of the middle of its flat top; a flat band with sharp edges (a
  block) measures an ii between the sums over its rectangle shrunk and
  grown by two pixels.

It also checks the reference's second-derivative filter against scipy's
correlation with the kernel table. It prints one line per check that
fails and a summary per gel with the time the reference took; the exit
status is 1 when a check failed that is not a known miss of the algorithm
(KNOWN, below), or when a known miss no longer shows.
"""
import glob
import math
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lanes_reference  # noqa: E402

# Checks the algorithm itself misses on these gels: the reference follows
# the algorithm, so they are reported as known and do not fail the run; a
# known miss that no longer shows fails it, so the list stays true.
# (gel, text the problem contains, why)
KNOWN = [
    ("noedge8_lin", "lies on bare background",
     "a bare lane whose profile rises along the lane: the profile is a staircase of"
     " rounded values, every step gives a small peak, the height test deletes each"
     " with its higher valley, so the valleys vanish one by one until a peak stands"
     " a threshold above the valley before it; a band every threshold's rise"),
    ("split8_tr", "saturated band of lane 9",
     "a band flat over more rows than the filter is long: the filter is 0 in the"
     " middle of the flat run, so a valley lies there and each shoulder is a peak"),
]


def true_x(lane, y):
    """x of a true centre line at row y (linear between its points, the
    end points beyond them)."""
    pts = lane["centre"]
    if y <= pts[0][1]:
        return pts[0][0]
    for (xa, ya), (xb, yb) in zip(pts, pts[1:]):
        if y <= yb:
            return xa + (xb - xa) * (y - ya) / (yb - ya)
    return pts[-1][0]


def truth_lane(truth, x, y):
    """The true lane nearest to (x, y) within half a pitch, or None."""
    best = None
    for lane in truth["lanes"]:
        dist = abs(true_x(lane, y) - x)
        if dist <= truth["pitch"] / 2 and (best is None or dist < best[0]):
            best = (dist, lane["index"])
    return best[1] if best else None


def check_tracking(res, fail):
    truth = res["truth"]
    st = truth["settings"]
    tracked = res["tracked"]
    if tracked is None:
        return
    pitch = truth["pitch"]
    if not truth["lanes"]:
        x1, _, x2, _, _, _, _, _ = st["region"]
        n = st["lane_count"]
        G = max((x2 - x1) // st["factor"] // n, 1)
        h = ((G // 2) * st["factor"]) // 2 + 1
        if 2 * h < (G // 2) * st["factor"]:
            h = (G // 2) * st["factor"]
        for k, (pts, hw) in enumerate(tracked):
            want = x1 + (k + 0.5) * (x2 - x1) / n
            if len(set(x for x, _ in pts)) != 1:
                fail("track lane %d is not vertical: %s" % (k, pts))
            if abs(pts[0][0] - want) > pitch / 4:
                fail("track lane %d at x %d, evenly spaced lane at %.1f" % (k, pts[0][0], want))
            if hw != h:
                fail("track lane %d half-width %d, minimum width rule gives %d" % (k, hw, h))
        return
    if len(tracked) != len(truth["lanes"]):
        fail("tracked %d lanes, the gel has %d" % (len(tracked), len(truth["lanes"])))
        return
    for k, ((pts, _), lane) in enumerate(zip(tracked, truth["lanes"])):
        for x, y in pts:
            tx = true_x(lane, y)
            if abs(x - tx) > pitch / 4:
                fail("track lane %d point (%d, %d): true centre %.1f, off by %.1f > %.1f"
                     % (k, x, y, tx, abs(x - tx), pitch / 4))


def check_bands(res, fail):
    truth = res["truth"]
    st = truth["settings"]
    hi = max(st["band_threshold"], st["band_threshold2"])
    run = res["runs"].get(0)
    if run is None:
        return
    found = []
    for b in run["bands"]:
        found.append((truth_lane(truth, b.x, b.y), b.y, b.x))
    by_lane = {}
    for tb in truth["bands"]:
        by_lane.setdefault(tb["lane"], []).append(tb)
    for tb in truth["bands"]:
        rows = [y for lane, y, _ in found if lane == tb["lane"]]
        if tb["isolated"] and tb["strength"] > hi:
            near = [y for y in rows if abs(y - tb["row"]) <= 2]
            if not near:
                closest = min(rows, key=lambda y: abs(y - tb["row"])) if rows else None
                fail("band of lane %d at row %d (strength %d) not found within 2 rows"
                     " (nearest found: %s)" % (tb["lane"], tb["row"], tb["strength"], closest))
        if tb["saturated"] and tb["flat_top"]:
            mid = (tb["flat_top"][0] + tb["flat_top"][1]) / 2
            if not [y for y in rows if abs(y - mid) <= 1]:
                fail("saturated band of lane %d, flat top %s: no band within a row of %.1f"
                     " (found %s)" % (tb["lane"], tb["flat_top"], mid,
                                      [y for y in rows if abs(y - mid) <= 10]))
    blocks = truth.get("blocks", [])
    for lane, y, x in found:
        true = by_lane.get(lane, []) if lane is not None else []
        on_block = [bk for bk in blocks
                    if bk["lane"] == lane and bk["first"] - 2 <= y <= bk["last"] + 2]
        if not on_block and not [tb for tb in true if abs(y - tb["row"]) <= 3 * tb["sigma"] + 2]:
            specks = [s for s in truth["specks"] if abs(s[1] - y) <= 3 and abs(s[0] - x) < 30]
            fail("band at (%d, %d)%s lies on bare background%s" % (
                x, y, "" if lane is None else " in lane %d" % lane,
                " (a speck at %s)" % specks[0][:2] if specks else ""))


def rect_sum(res, lane, x0, x1, y0, y1):
    """Sum over a rectangle of the optical density above the lane's
    baseline (negatives as 0), times the pixel area: what ii measures."""
    img, lookup = res["image"], res["lookup"]
    pw, ph = res["pixel"]
    total = 0.0
    for y in range(max(y0, 0), min(y1, img.shape[0] - 1) + 1):
        back = lanes_reference.lookup_val(lookup, lanes_reference.baseline_real(y, lane))
        for x in range(max(x0, 0), min(x1, img.shape[1] - 1) + 1):
            total += max(lanes_reference.lookup_val(lookup, int(img[y, x])) - back, 0.0)
    return total * pw * ph


def check_blocks(res, fail):
    """A flat band with sharp edges measures an ii between the sums over
    its rectangle shrunk and grown by two pixels."""
    truth = res["truth"]
    run = res["runs"].get(0)
    if run is None:
        return
    for bk in truth.get("blocks", []):
        mid = (bk["first"] + bk["last"]) / 2
        cands = [(k, b, ok) for k, i, b, ok in run["quant"]
                 if truth_lane(truth, b.x, b.y) == bk["lane"]
                 and bk["first"] <= b.y <= bk["last"]]
        if not cands:
            fail("block of lane %d rows %d..%d: no band found on it"
                 % (bk["lane"], bk["first"], bk["last"]))
            continue
        k, band, ok = min(cands, key=lambda c: abs(c[1].y - mid))
        if not ok:
            fail("block of lane %d rows %d..%d: its band failed (left_ext %d, qt_status %d)"
                 % (bk["lane"], bk["first"], bk["last"], band.left_ext, band.qt_status))
            continue
        lane = res["lanes"][k]
        (c0, c1), r0, r1 = bk["columns"], bk["first"], bk["last"]
        small = rect_sum(res, lane, c0 + 2, c1 - 2, r0 + 2, r1 - 2)
        large = rect_sum(res, lane, c0 - 2, c1 + 2, r0 - 2, r1 + 2)
        if not small <= band.ii <= large:
            fail("block of lane %d rows %d..%d: ii %.6g outside [%.6g, %.6g]"
                 % (bk["lane"], r0, r1, band.ii, small, large))


# The gels whose isolated Gaussian bands are measured against their drawn
# rectangle (rows +- 3 sigma, the lane's body and soft edges, inside the
# image): an outline near the inflection rows holds 0.6 to 0.8 of it (a
# band of sigma 3 ends 3 rows out and keeps erf(3.5 / (3 sqrt 2)) = 0.76 of
# its Gaussian), and a band measured 40 % too high or too low lies outside
# these bounds.
VOLUME_GELS = ("edge16_tr", "wide8_lin")
MEASURED = (0.45, 0.85)


def check_volumes(res, fail):
    truth = res["truth"]
    run = res["runs"].get(0)
    if truth["name"] not in VOLUME_GELS or run is None:
        return
    by_index = {lane["index"]: lane for lane in truth["lanes"]}
    for tb in truth["bands"]:
        if not tb["isolated"] or tb["saturated"]:
            continue
        cands = [(k, b, ok) for k, i, b, ok in run["quant"]
                 if truth_lane(truth, b.x, b.y) == tb["lane"] and abs(b.y - tb["row"]) <= 2]
        if not cands:
            continue  # check_bands reports it
        k, band, ok = cands[-1]
        if not ok:
            fail("band of lane %d at row %d: its quantification failed (left_ext %d, qt_status %d)"
                 % (tb["lane"], tb["row"], band.left_ext, band.qt_status))
            continue
        lane = by_index[tb["lane"]]
        cx = true_x(lane, tb["row"])
        reach = math.ceil(lane["half_width"] + 3 * lane["edge_sigma"])
        total = rect_sum(res, res["lanes"][k], math.floor(cx) - reach, math.ceil(cx) + reach,
                         math.floor(tb["row"] - 3 * tb["sigma"]),
                         math.ceil(tb["row"] + 3 * tb["sigma"]))
        ratio = band.ii / total if total > 0 else 0
        if not MEASURED[0] <= ratio <= MEASURED[1]:
            fail("band of lane %d at row %d: ii %.6g is %.3f of its drawn rectangle's %.6g"
                 % (tb["lane"], tb["row"], band.ii, ratio, total))


def check_filter():
    """The reference's second-derivative filter against scipy's correlation
    with the kernel table, negated, the half-length at each end 0, for
    every kernel choice; a list of the kernels that disagree."""
    import numpy as np
    from scipy.ndimage import correlate1d
    rng = np.random.default_rng(7)
    bad = []
    for c, kernel in enumerate(lanes_reference.KERNELS):
        h = len(kernel) // 2
        for n in (len(kernel), 40, 257):
            prof = rng.integers(0, 65536, n)
            want = -correlate1d(prof.astype(np.int64), np.array(kernel), mode="constant")
            want[:h] = 0
            want[n - h:] = 0
            if lanes_reference.filter_with(c, list(prof)) != list(want):
                bad.append((c, n))
    return bad


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: check_reference.py FOLDER [NAME...]\n")
        return 2
    folder = argv[1]
    names = argv[2:] or sorted(os.path.basename(p)[:-5]
                               for p in glob.glob(os.path.join(folder, "*.json")))
    failed = 0
    for c, n in check_filter():
        print("filter: kernel %d on %d values differs from the correlation" % (c, n))
        failed += 1
    for name in names:
        problems = []
        t0 = time.time()
        res = lanes_reference.run(os.path.join(folder, name + ".json"), lambda line: None)
        took = time.time() - t0
        check_tracking(res, problems.append)
        check_bands(res, problems.append)
        check_blocks(res, problems.append)
        check_volumes(res, problems.append)
        known = [k for k in KNOWN if k[0] == name]
        seen = set()
        bad = 0
        for p in problems:
            why = [k for k in known if k[1] in p]
            if why:
                seen.add(why[0][1])
                print("%s: known: %s" % (name, p))
            else:
                print("%s: FAILED: %s" % (name, p))
                bad += 1
        for k in known:
            if k[1] not in seen:
                print("%s: FAILED: the known miss \"%s\" no longer shows" % (name, k[1]))
                bad += 1
            else:
                print("%s: known miss: %s" % (name, k[2]))
        run0 = res["runs"].get(0)
        nq = sum(1 for q in run0["quant"] if q[3]) if run0 else 0
        print("%s: %d lanes, %d bands (split off), %d quantified, %d failed, %.2f s"
              % (name, len(res["lanes"]), len(run0["bands"]) if run0 else 0, nq, bad, took))
        failed += bad
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
