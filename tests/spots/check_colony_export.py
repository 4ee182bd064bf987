#!/usr/bin/python3
"""Checks a colony export against the plate's truth (make_plates.py):

    check_colony_export.py EXPORT NAME.json COUNT KEY ASCENDING

EXPORT is a CSV (read with Python's csv) or an XML export (which must
pass xmllint). It must hold COUNT colonies in the order of the sort KEY (0 number, 1 area,
2 intensity, 3 area / pi R^2; ASCENDING 1 or 0), each
within 1 pixel of a drawn colony's centre, and a drawn flat disc's area
between those of the discs of radius r - 1 and r + 1 (in mm²). Prints the
rows "x y area kind" (the kind of the drawn colony, "none" when there is
none), then "ok", or the faults, with status 1.
"""
import csv
import json
import math
import subprocess
import sys
import xml.etree.ElementTree as ET


def number(text):
    return float(text.strip().replace(",", "."))


def csv_rows(path):
    rows, seen_header = [], False
    with open(path, newline="") as f:
        for cells in csv.reader(f):
            if cells and cells[0].strip() == "Colony #":
                seen_header = True
                continue
            if seen_header and cells and cells[0].strip().isdigit():
                rows.append(tuple(number(cells[i]) for i in (1, 2, 5, 0, 5, 3, 6)))
    return rows


def xml_rows(path):
    lint = subprocess.run(["xmllint", "--noout", path], capture_output=True, text=True)
    if lint.returncode != 0:
        raise ValueError("xmllint: " + lint.stderr)
    rows = []
    for el in ET.parse(path).getroot().iter():
        tags = ("colonyX", "colonyY", "colonyArea", "colonyNumber", "colonyArea",
                "colonyIntensity", "colonyRatioAreaOverPiRSq")
        cells = [el.find(t) for t in tags]
        if all(c is not None for c in cells):
            rows.append(tuple(number(c.text) for c in cells))
    return rows


def main(argv):
    export, truth_path, count = argv[1], argv[2], int(argv[3])
    key, ascending = int(argv[4]), argv[5] == "1"
    key = key if 0 <= key <= 3 else 0  # any other key sorts by number
    truth = json.load(open(truth_path))
    # pixel_res is x resolution, x scale, y resolution, y scale: mm per
    # pixel = resolution x 10^scale
    rx, sx, ry, sy = truth["pixel_res"]
    mm2 = rx * 10.0 ** sx * ry * 10.0 ** sy
    try:
        rows = xml_rows(export) if export.endswith(".xml") else csv_rows(export)
    except (OSError, ValueError, ET.ParseError) as e:
        print("unreadable: %s" % e)
        return 1
    faults = []
    if len(rows) != count:
        faults.append("%d rows, not %d" % (len(rows), count))
    keys = [r[3 + key] for r in rows]
    if keys != sorted(keys, reverse=not ascending):
        faults.append("not in the order of key %d" % key)
    drawn = [c for c in truth["colonies"] if c["expected"]]
    for x, y, area, *_ in rows:
        near = [c for c in drawn if math.hypot(x - c["x"], y - c["y"]) <= 1.0]
        print("%g %g %g %s" % (x, y, area, near[0]["kind"] if near else "none"))
        if not near:
            faults.append("no colony drawn at %g %g" % (x, y))
        elif near[0]["kind"] == "disc":
            r = near[0]["r"]
            lo, hi = math.pi * (r - 1) ** 2 * mm2, math.pi * (r + 1) ** 2 * mm2
            if not lo <= area <= hi:
                faults.append("disc at %g %g: area %g outside [%g, %g]" % (x, y, area, lo, hi))
    for f in faults:
        print(f)
    print("ok" if not faults else "failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
