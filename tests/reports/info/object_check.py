#!/usr/bin/env python3
"""Independent reader of the spot and colony reports' CSV, table and XML
exports.

Usage: object_check.py manifest.json

Each manifest entry names an export (csv, xml, delim, comma, table,
headings, selected), the report kind ("spots" or "colonies"), the sort key
and direction the report was asked to use, the row limit (-1 none), the
counts the XML header must state, and the fixture's objects (JSON). The
rows are worked out here from the objects alone: which objects are listed
(all 2-D spots; the colonies not filtered out), Python's sorted() with the
key (hand-picked objects last, ties by number, the whole order reversed
when descending), the limit, then the selection; every cell is recomputed
(OD on a lookup of 2 OD per 1000) and compared at its printed decimals.
pandas must read every export numeric; each XML twin must pass xmllint
--noout and hold the same rows. Prints "OK" or the faults and exits 1.
"""
import csv
import io
import json
import subprocess
import sys
import xml.etree.ElementTree as ET

import pandas

HAND, ADDED, SELECTED, FILTERED, DELETED_MASK = 0x10000, 0x80000000, 0x4, 0x200, 0xC0
UNKNOWN = -99999999.999
SPOT_TITLES = ["Spot #", "Spot x", "Spot y", "Int.", "Bkgd.", "Area", "Vol.", "pI", "Mw",
               "Std", "Add", "Spot Name"]
SPOT_TAGS = ["spotNumber", "spotX", "spotY", "spotIntensity", "spotBackground", "spotArea",
             "spotVol", "spotpI", "spotMw", "spotStandardSpot", "spotUserAdded", "spotName"]
COLONY_TITLES = ["Colony #", "Colony x", "Colony y", "Int.", "Bkgd.", "Area", "Area/piR**2",
                 "Add", "Colony Name"]
COLONY_TAGS = ["colonyNumber", "colonyX", "colonyY", "colonyIntensity", "colonyBackground",
               "colonyArea", "colonyRatioAreaOverPiRSq", "colonyUserAdded", "colonyName"]
faults = []


def od(dv):
    return dv * 2.0 / 1000.0


def order(objects, key, ascending):
    if key not in (0, 1, 2, 3):
        key = 0
    measure = [lambda o: 0, lambda o: o["area"], lambda o: o["sig"] - o["back"],
               lambda o: o["ii"]][key]
    ranked = sorted(objects, key=lambda o: (bool(o["flags"] & HAND), measure(o), o["number"]))
    return ranked if ascending else ranked[::-1]


def yn(b):
    return "Y" if b else "N"


def expected(e, objects):
    """The rows of the export: (object, cells as (value, decimals or None))."""
    if e["kind"] == "colonies":
        objects = [o for o in objects
                   if not o["flags2"] & FILTERED and (o["flags"] & DELETED_MASK) != 0x40]
    ranked = order(objects, e["key"], e["ascending"])
    limit = e["limit"]
    if limit >= 0:
        ranked = ranked[:limit]
    if e["selected"]:
        ranked = [o for o in ranked if o["flags2"] & SELECTED]
    rows = []
    for o in ranked:
        net = max(od(o["sig"]) - od(o["back"]), 0.0)
        cells = [(o["number"], 0), (o["x"], 0), (o["y"], 0), (net, 2), (od(o["back"]), 2),
                 (o["area"], 2)]
        if e["kind"] == "spots":
            cells.append((o["ii"], 3))
            cells.append(("*", None) if o["pi"] == UNKNOWN else (o["pi"], e["pi_decimals"]))
            cells.append(("*", None) if o["mw"] == UNKNOWN else (o["mw"], e["mw_decimals"]))
            cells.append((yn(o["flags"] & 0x600), None))
        else:
            cells.append((o["ii"], 3))
        cells.append((yn(o["flags"] & ADDED), None))
        cells.append((o["name"], None))
        rows.append(cells)
    return rows


def number(text, comma):
    return float(text.replace(",", ".") if comma else text)


def check(e):
    what = e["what"]
    objects = json.load(open(e["fixture"]))["objects"]
    comma = e["comma"] and not e["table"]
    row_delim = "," if e["table"] else e["delim"]
    spots = e["kind"] == "spots"
    # the colony titles stand over the cells they name, split like the rows
    title_delim = e["delim"] if spots else row_delim
    titles_want = SPOT_TITLES if spots else COLONY_TITLES
    text = open(e["csv"], newline="", encoding="utf-8").read()
    lines = text.split("\n")
    if lines[-1] != "":
        faults.append("%s: no final newline" % what)
    lines = lines[:-1]
    if e["headings"]:
        titles = next(csv.reader([lines[0]], delimiter=title_delim))
        # titles stand as they are, never padded with blanks
        if titles != titles_want:
            faults.append("%s: titles %r" % (what, titles))
        if not spots and titles != titles_want:
            faults.append("%s: titles padded %r" % (what, titles))
        lines = lines[1:]
    rows = list(csv.reader(io.StringIO("".join(l + "\n" for l in lines)), delimiter=row_delim))
    want = expected(e, objects) if e["individual"] else []
    if len(rows) != len(want):
        faults.append("%s: %d rows, want %d" % (what, len(rows), len(want)))
        return
    if want:
        frame = pandas.read_csv(io.StringIO("".join(l + "\n" for l in lines)), header=None,
                                sep=row_delim, decimal="," if comma else ".", quotechar='"',
                                engine="python")
        for j in range(6):
            if frame[j].dtype.kind not in "if":
                faults.append("%s: pandas reads column %d as %s" % (what, j, frame[j].dtype))
    data_rows = []
    r = subprocess.run(["xmllint", "--noout", e["xml"]], capture_output=True, text=True)
    if r.returncode != 0:
        faults.append("%s: xmllint: %s" % (what, r.stderr))
    else:
        count = subprocess.run(["xmllint", "--xpath", "count(//dataRow)", e["xml"]],
                               capture_output=True, text=True).stdout.strip()
        root = ET.parse(e["xml"]).getroot()
        data_rows = root.findall("./data/dataRow")
        if int(float(count)) != len(want) or len(data_rows) != len(want):
            faults.append("%s: %s dataRows, want %d" % (what, count, len(want)))
        word = "Spots" if spots else "Colonies"
        for tag, value in (("total", e["total"]), ("afterfiltering", e["after"]),
                           ("reported", e["reported"])):
            el = root.find("./header/%s%s" % (tag, word))
            if el is None or int(el.text) != value:
                faults.append("%s: header %s%s %s, want %d" % (
                    what, tag, word, None if el is None else el.text, value))
    tags = SPOT_TAGS if spots else COLONY_TAGS
    for k, (row, cells) in enumerate(zip(rows, want)):
        if len(row) != len(cells):
            faults.append("%s: row %d has %d cells %r" % (what, k, len(row), row))
            continue
        for j, ((value, decimals), got) in enumerate(zip(cells, row)):
            if decimals is None:
                ok = got == value
            else:
                try:
                    ok = abs(number(got, comma) - value) <= 0.5 * 10 ** -decimals + 1e-9
                except ValueError:
                    ok = False
            if not ok:
                faults.append("%s: row %d cell %d %r, want %r" % (what, k, j, got, value))
            if k < len(data_rows):
                el = data_rows[k].find(tags[j])
                kind = "string" if decimals is None else ("integer" if j < 3 else "float")
                if el is None or (el.text or "") != got or el.get("type") != kind:
                    faults.append("%s: row %d XML %s" % (what, k, tags[j]))


def main(argv):
    for e in json.load(open(argv[1])):
        check(e)
    if faults:
        print("\n".join(faults))
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
