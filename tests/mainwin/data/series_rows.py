#!/usr/bin/python3
"""Prints the bands of a gel of the series as rows of numbers, for the Tesk
series test:

    /usr/bin/python3 series_rows.py truth GEL.json   lane row volume size
    /usr/bin/python3 series_rows.py csv GEL.csv      lane rf volume percent size
    /usr/bin/python3 series_rows.py xml GEL.xml      lane rf volume percent size

The rows are in the order of the lanes, then the rows of the bands; an
XML export's lanes are counted from its rows' band numbers.
"""
import csv
import json
import sys
import xml.etree.ElementTree as ET


def truth(path):
    t = json.load(open(path))
    for b in sorted(t["bands"], key=lambda b: (b["lane"], b["row"])):
        print(b["lane"], b["row"], b["volume"], b["size"])


def main(argv):
    kind, path = argv[1], argv[2]
    if kind == "truth":
        truth(path)
        return 0
    if kind == "csv":
        with open(path, newline="") as f:
            rows = list(csv.reader(f))
        titles = [t.strip() for t in rows[0]]
        at = {t: titles.index(t) for t in ("Lane #", "Rf", "Vol.", "% Vol.", "Size")}
        for r in rows[1:]:
            if not r:
                continue
            print(r[at["Lane #"]], *(r[at[t]] for t in ("Rf", "Vol.", "% Vol.", "Size")))
        return 0
    if kind == "xml":
        # the rows carry no lane: each lane's rows count its bands from 1
        lane = 0
        for row in ET.parse(path).getroot().iter("dataRow"):
            if int(row.findtext("bandNumber")) == 1:
                lane += 1
            print(lane, *(row.findtext(t) for t in ("bandRf", "bandVol", "bandVolPct",
                                                     "bandSize")))
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
