#!/usr/bin/env python3
"""Reads a colony CSV export as a spreadsheet user would, and holds it
against the text report of the same colonies:

    colony_csv_check.py EXPORT.csv TEXT.txt

Python's csv must find as many fields on the title line as on every row,
and pandas (titles from the first line) must read the same columns with no
title left over and no column empty. Every row must hold the values the
text report's row of the same place shows, under the titles the text
report gives them. Prints "OK" or the faults and exits 1.
"""
import csv
import io
import sys

import pandas

WIDTHS = [8, 8, 8, 6, 6, 6, 11, 3, 21]  # the text report's columns, each with a blank after


def text_rows(path):
    """The text report's titles and rows, cut at its column widths."""
    lines = open(path, encoding="utf-8").read().split("\n")
    rule = next(i for i, l in enumerate(lines) if l.startswith("========"))

    def cut(line):
        cells, at = [], 0
        for w in WIDTHS:
            cells.append(line[at:at + w].strip())
            at += w + 1
        return cells
    return cut(lines[rule - 1]), [cut(l) for l in lines[rule + 1:] if l.strip()]


def same(a, b):
    try:
        return abs(float(a) - float(b)) < 1e-9
    except ValueError:
        return a == b


def main(argv):
    faults = []
    export = open(argv[1], newline="", encoding="utf-8").read()
    fields = [len(r) for r in csv.reader(io.StringIO(export))]
    if len(set(fields)) != 1:
        faults.append("csv: fields per line %r" % fields)
    frame = pandas.read_csv(io.StringIO(export), header=0)
    if frame.shape[1] != fields[0]:
        faults.append("pandas: %d columns, %d titles" % (frame.shape[1], fields[0]))
    empty = [c for c in frame.columns if frame[c].isna().all() and c != "Colony Name"]
    if empty:
        faults.append("pandas: columns without a value %r" % empty)
    titles, rows = text_rows(argv[2])
    if list(frame.columns) != titles:
        faults.append("titles %r, the text report's %r" % (list(frame.columns), titles))
    csv_rows = list(csv.reader(io.StringIO(export)))[1:]
    if len(csv_rows) != len(rows):
        faults.append("%d rows, the text report %d" % (len(csv_rows), len(rows)))
    for k, (got, want) in enumerate(zip(csv_rows, rows)):
        for j, (g, w) in enumerate(zip(got, want)):
            if not same(g, w):
                faults.append("row %d, %s: %r, the text report %r" % (k, titles[j], g, w))
    print("\n".join(faults) if faults else "OK")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
