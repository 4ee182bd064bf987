#!/usr/bin/python3
"""Runs the lane and band reference (lanes_reference.py) on every gel of a
folder written by data/make_gels.py and checks its results against the
gels' truth:

    /usr/bin/python3 check_reference.py FOLDER [NAME...]

- tracking: on tilted and curved lanes every tracked centre point lies
  within a quarter of the lane pitch of the true centre line at its row;
  on the image without lane edges the lanes are vertical, evenly spaced
  over the region and as wide as the minimum width rule gives;
- bands (split off): every isolated band stronger than the lane's upper
  threshold is found within 2 rows of its centre; no band is found on
  bare background (farther than 3 sigma + 2 rows from every true band of
  its lane; specks are bare background); a saturated band is found within
  a row of the middle of its flat top.

It prints one line per check that fails and a summary per gel with the
time the reference took; the exit status is 1 when a check failed.
"""
import glob
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lanes_reference  # noqa: E402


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
        h = (G // 2) // 2 + 1
        if 2 * h < G // 2:
            h = G // 2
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
    for lane, y, x in found:
        true = by_lane.get(lane, []) if lane is not None else []
        if not [tb for tb in true if abs(y - tb["row"]) <= 3 * tb["sigma"] + 2]:
            specks = [s for s in truth["specks"] if abs(s[1] - y) <= 3 and abs(s[0] - x) < 30]
            fail("band at (%d, %d)%s lies on bare background%s" % (
                x, y, "" if lane is None else " in lane %d" % lane,
                " (a speck at %s)" % specks[0][:2] if specks else ""))


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: check_reference.py FOLDER [NAME...]\n")
        return 2
    folder = argv[1]
    names = argv[2:] or sorted(os.path.basename(p)[:-5]
                               for p in glob.glob(os.path.join(folder, "*.json")))
    failed = 0
    for name in names:
        problems = []
        t0 = time.time()
        res = lanes_reference.run(os.path.join(folder, name + ".json"), lambda line: None)
        took = time.time() - t0
        check_tracking(res, problems.append)
        check_bands(res, problems.append)
        for p in problems:
            print("%s: %s" % (name, p))
        run0 = res["runs"].get(0)
        nq = sum(1 for q in run0["quant"] if q[3]) if run0 else 0
        print("%s: %d lanes, %d bands (split off), %d quantified, %d problems, %.2f s"
              % (name, len(res["lanes"]), len(run0["bands"]) if run0 else 0, nq,
                 len(problems), took))
        failed += len(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
