#!/usr/bin/python3
"""Checks a 2-D spot report table against the truth of its gel
(make_gels2d.py):

    check_spot_export.py TABLE NAME.json COUNT [tab]

TABLE is read with Python's csv: a CSV export, or with "tab" the cells a
spreadsheet copy gives (tab-separated). After the title line (first cell
"Spot #") it must hold COUNT rows of distinct spot numbers, one per spot
found; every isolated, detectable, unclipped spot of the truth must have
exactly one row within 1 pixel of its centre in x and in y; and the
volumes of the rows of the spots of one shape must stand in the
proportions of their drawn volumes within 5 %. Prints "ok", or the faults
with status 1.
"""
import csv
import json
import statistics
import sys


def number(text):
    return float(text.strip().replace(",", "."))


def rows_of(path, delimiter):
    titles, rows = None, []
    with open(path, newline="") as f:
        for cells in csv.reader(f, delimiter=delimiter):
            cells = [c.strip() for c in cells]
            if cells and cells[0] == "Spot #":
                titles = cells
            elif titles and cells and cells[0].isdigit():
                rows.append(dict(zip(titles, cells)))
    return titles, rows


def main(argv):
    path, truth_path, count = argv[1], argv[2], int(argv[3])
    delimiter = "\t" if len(argv) > 4 and argv[4] == "tab" else ","
    truth = json.load(open(truth_path))
    titles, rows = rows_of(path, delimiter)
    if not titles:
        print("no title line\nfailed")
        return 1
    faults = []
    numbers = [int(r["Spot #"]) for r in rows]
    if len(rows) != count or len(set(numbers)) != len(numbers):
        faults.append("%d rows of %d numbers, not %d spots" % (len(rows), len(set(numbers)),
                                                               count))
    at = [(number(r["Spot x"]), number(r["Spot y"]), number(r["Vol."])) for r in rows]

    def near(s):
        return [p for p in at if abs(p[0] - s["x"]) <= 1 and abs(p[1] - s["y"]) <= 1]

    for i, s in enumerate(truth["spots"]):
        if s["kind"] == "gauss" and s["isolated"] and s["detectable"] and not s["clipped"]:
            if len(near(s)) != 1:
                faults.append("spot %d at (%.1f, %.1f): %d rows within 1 pixel" %
                              (i, s["x"], s["y"], len(near(s))))
    groups = {}
    for s in truth["spots"]:
        if s["shape_group"] >= 0:
            groups.setdefault(s["shape_group"], []).append(s)
    for g, members in groups.items():
        ratios = [near(s)[0][2] / s["volume"] for s in members if len(near(s)) == 1]
        if len(ratios) != len(members):
            faults.append("shape group %d: %d of %d spots reported" % (g, len(ratios),
                                                                       len(members)))
        mid = statistics.median(ratios) if ratios else 0.0
        if mid <= 0:
            faults.append("shape group %d: no volumes" % g)
            continue
        for r in ratios:
            if abs(r - mid) > 0.05 * mid:
                faults.append("shape group %d: volume / drawn %.6g against %.6g" % (g, r, mid))
    for f in faults:
        print(f)
    print("ok" if not faults else "failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
