#!/usr/bin/python3
"""Reads a blot CSV export and its XML twin back, independently of the
program, and compares them with the blot's truth and the oracle:

    blot_road_check.py CSV XML ORACLE TRUTH DELETED NORM_ROW

ORACLE holds blot_oracle.py's lines (volume, background) for the grid as
clicked; TRUTH is the blot's make_blots.py truth (volumes of the drawn
dots). The CSV (Python's csv, "," and decimal points) must hold a title
line of 7 titles and one row per cell: the cell's row letter, column
number and name, then its four values, "---" for the cell DELETED,
the volume equal to the oracle's at the 3 printed decimals and to the
drawn volume within 2 %, 1.000 as normalised volume on row NORM_ROW. The
XML must pass xmllint and carry one dataRow per cell with the CSV's
values. Prints "OK" or the faults, exit 1 on a fault.
"""
import csv
import json
import subprocess
import sys
import xml.etree.ElementTree as ET


def main(argv):
    csv_path, xml_path, oracle_path, truth_path = argv[1:5]
    deleted, norm_row = int(argv[5]), int(argv[6])
    truth = json.load(open(truth_path))
    oracle = [float(line.split()[0]) for line in open(oracle_path) if line.strip()]
    rows = list(csv.reader(open(csv_path, newline="")))
    faults = []
    if len(rows[0]) != 7:
        faults.append("titles %r" % rows[0])
    rows = rows[1:]
    n = truth["rows"] * truth["cols"]
    if len(rows) != n:
        faults.append("%d rows for %d cells" % (len(rows), n))
    r = subprocess.run(["xmllint", "--noout", xml_path], capture_output=True, text=True)
    if r.returncode:
        faults.append("xmllint: " + r.stderr)
    data = ET.parse(xml_path).getroot().findall("./data/dataRow")
    if len(data) != n:
        faults.append("%d dataRows" % len(data))
    for i, row in enumerate(rows):
        if len(row) != 7:
            faults.append("cell %d: %r" % (i, row))
            continue
        where = [chr(ord("A") + i // truth["cols"]), str(i % truth["cols"] + 1)]
        if row[:2] != where:
            faults.append("cell %d named %r" % (i, row[:3]))
        values = [el.text or "" for el in data[i]]
        if values[:3] != row[:3]:
            faults.append("cell %d XML %r against %r" % (i, values[:3], row[:3]))
        row, values = row[3:], values[3:]
        if i == deleted:
            if row != ["---"] * 4 or values:
                faults.append("deleted cell %d: %r" % (i, row))
            continue
        vol = float(row[0])
        if abs(vol - oracle[i]) > 0.0005 + 1e-9:
            faults.append("cell %d: %s, oracle %.6f" % (i, row[0], oracle[i]))
        want = truth["volumes"][i]
        if abs(vol - want) > 0.02 * want:
            faults.append("cell %d: %s, drawn %.4f" % (i, row[0], want))
        if i // truth["cols"] == norm_row and row[3] != "1.000":
            faults.append("cell %d on the normalisation row: %s" % (i, row[3]))
        if values != row:
            faults.append("cell %d XML %r against %r" % (i, values, row))
    print("\n".join(faults) if faults else "OK")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
