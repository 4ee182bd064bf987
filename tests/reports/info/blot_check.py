#!/usr/bin/env python3
"""Independent reader of the blot report's CSV, table and XML exports.

Usage: blot_check.py manifest.json

The manifest lists the exports, each with the grid it was written from
(rows, cols, norm_ii, the three references, and per cell ii, the
background digital value bg, deleted, selected and name). Each CSV is read
with Python's csv module (the title line and the rows with the table's ","
or the user's delimiter, as many titles as each row has fields, none
padded), each row's cell named (row letter, column number, name) and each
value recomputed from the cells (total, % of total, background OD on a
lookup of 2 OD per 1000, normalised volume: an empty field when the grid
has no normalisation) and compared at the decimals printed; each XML twin
must pass xmllint --noout, hold one dataRow per CSV row, and carry the
CSV's cells. Prints "OK" or the faults and exits 1 on a fault.
"""
import csv
import io
import json
import subprocess
import sys
import xml.etree.ElementTree as ET

NAMES = ["Row", "Column", "Cell Name"]
NAME_TAGS = ["cellRow", "cellColumn", "cellName"]
TITLES = ["Vol.", "% Vol.", "Bkgd.", "Norm. Vol."]
TAGS = ["cellVol", "cellVolPct", "cellBackground", "cellNormVol"]
DECIMALS = [3, 2, 3, 3]
DELIMS = {1: " ", 2: "\t", 3: "|"}
faults = []


def normalised(g, i):
    sel, row_ref, col_ref = g["refs"]
    cols = g["cols"]
    if sel < 0 and row_ref < 0 and col_ref < 0:
        return None
    cells = g["cells"]
    v = cells[i]["ii"]
    if sel >= 0 and g["norm_ii"] > 0.0001:
        v /= g["norm_ii"]
    if row_ref >= 0:
        r = row_ref // cols
        ref = cells[r * cols + i % cols]["ii"]
        v = 1.0 if i // cols == r else (v / ref if ref > 0.0001 else v)
    if col_ref >= 0:
        c = col_ref % cols
        ref = cells[(i // cols) * cols + c]["ii"]
        v = 1.0 if i % cols == c else (v / ref if ref > 0.0001 else v)
    return v


def number(text, comma):
    return float(text.replace(",", ".") if comma else text)


def check(e):
    g = e["grid"]
    what = e["what"]
    comma = e["comma"] and not e["table"]
    row_delim = "," if e["table"] else DELIMS.get(e["delim"], ",")
    lines = open(e["csv"], newline="").read().split("\n")
    assert lines[-1] == "", "no final newline"
    lines = lines[:-1]
    if e["headings"]:
        titles = next(csv.reader([lines[0]], delimiter=row_delim))
        if titles != NAMES + TITLES:
            faults.append("%s: titles %r" % (what, titles))
        lines = lines[1:]
    rows = list(csv.reader(io.StringIO("\n".join(lines) + "\n" if lines else ""),
                           delimiter=row_delim))
    cells = g["cells"]
    total = sum(c["ii"] for c in cells if not c["del"])
    want = [i for i, c in enumerate(cells) if not e["selected"] or c["sel"]]
    if len(rows) != len(want):
        faults.append("%s: %d rows for %d cells" % (what, len(rows), len(want)))
        return
    tree = None
    r = subprocess.run(["xmllint", "--noout", e["xml"]], capture_output=True, text=True)
    if r.returncode != 0:
        faults.append("%s: xmllint: %s" % (what, r.stderr))
    else:
        tree = ET.parse(e["xml"]).getroot()
        data_rows = tree.findall("./data/dataRow")
        count = subprocess.run(["xmllint", "--xpath", "count(//dataRow)", e["xml"]],
                               capture_output=True, text=True).stdout.strip()
        if int(float(count)) != len(want) or len(data_rows) != len(want):
            faults.append("%s: %s dataRows for %d rows" % (what, count, len(want)))
        total_el = tree.find("./header/totalBlots")
        if total_el is None or int(total_el.text) != len(cells):
            faults.append("%s: totalBlots" % what)
    for k, (i, row) in enumerate(zip(want, rows)):
        c = cells[i]
        if len(row) != 7:
            faults.append("%s: cell %d has %d fields %r" % (what, i, len(row), row))
            continue
        letter = chr(ord("A") + i // g["cols"])
        named = [letter, str(i % g["cols"] + 1), c["name"]]
        if row[:3] != named:
            faults.append("%s: cell %d named %r, want %r" % (what, i, row[:3], named))
        if tree is not None:
            for tag, text in zip(NAME_TAGS, named):
                el = data_rows[k].find(tag)
                if el is None or (el.text or "") != text:
                    faults.append("%s: cell %d XML %s" % (what, i, tag))
        row = row[3:]
        if c["del"]:
            if row != ["---"] * 4:
                faults.append("%s: deleted cell %d shows %r" % (what, i, row))
            if tree is not None and len(list(data_rows[k])) != 3:
                faults.append("%s: deleted cell %d has XML values" % (what, i))
            continue
        values = [c["ii"], c["ii"] / total * 100 if total > 0.0001 else 0.0,
                  c["bg"] * 2.0 / 1000.0, normalised(g, i)]
        for j in range(4):
            if values[j] is None:
                # no normalisation: no value, not a number standing for none
                if row[j] != "":
                    faults.append("%s: cell %d %s %r without a normalisation" % (
                        what, i, TITLES[j], row[j]))
                if tree is not None and data_rows[k].find(TAGS[j]) is not None:
                    faults.append("%s: cell %d XML %s without a normalisation" % (what, i, TAGS[j]))
                continue
            got = number(row[j], comma)
            if abs(got - values[j]) > 0.5 * 10 ** -DECIMALS[j] + 1e-12:
                faults.append("%s: cell %d %s %s, want %.6f" % (what, i, TITLES[j], row[j],
                                                                 values[j]))
            if tree is not None:
                el = data_rows[k].find(TAGS[j])
                if el is None or el.text != row[j] or el.get("type") != "float":
                    faults.append("%s: cell %d XML %s" % (what, i, TAGS[j]))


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
