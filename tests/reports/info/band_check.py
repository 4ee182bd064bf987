#!/usr/bin/env python3
"""Independent reader of the band report's CSV, table and XML files.

Usage: band_check.py manifest.json

Each export names its fixture, which holds the records the report was written from (lookup, norm,
lanes with their first and last centre rows, bands). The manifest lists
the exports: {"csv", "xml", "delim", "comma", "table", "selected",
"headings"}. Every export is read with Python's csv module and with pandas
as a spreadsheet would, every cell is compared with a value recomputed from
the records, and the XML twin is checked with xmllint (well formed, one
dataRow per CSV row, header counts 0) and its element values against the
cells. Prints "OK" or the faults, and exits 1 on a fault.
"""
import csv
import io
import json
import subprocess
import sys
import xml.etree.ElementTree as ET

import pandas as pd

TITLES = ["Lane #", "Lane Vol.", "Band #", "Int.", "Bkgd.", "Area", "Vol.", "% Vol.",
          "% Norm. Vol.", "Size", "Rf", "Std", "Add", "Band Name"]
ELEMENTS = [None, "laneVol", "bandNumber", "bandIntensity", "bandBackground", "bandArea",
            "bandVol", "bandVolPct", "bandNormVol", "bandSize", "bandRf",
            "bandStandardBand", "bandUserAdded", "bandName"]
DECIMALS = [None, 3, 0, 2, 2, 2, 3, 2, 2, None, 2, None, None, None]
NUMERIC = [1, 2, 3, 4, 5, 6, 7, 10]

faults = []


def fault(msg):
    faults.append(msg)


def od(fx, dv):
    (d0, v0), (d1, v1) = fx["lookup"]
    return v0 + (v1 - v0) * (dv - d0) / (d1 - d0)


def expected_rows(fx, selected_only):
    """The rows the report must hold, lane by lane, bands by increasing y."""
    rows = []
    for li, lane in enumerate(fx["lanes"]):
        bands = sorted([b for b in fx["bands"] if b["lane"] == li], key=lambda b: b["y"])
        vol = sum(b["ii"] for b in bands)
        for i, b in enumerate(bands):
            if selected_only and not b["sel"]:
                continue
            inten = max(0.0, od(fx, b["sig"]) - od(fx, b["back"]))
            rf = (b["y"] - lane["y0"] + 1) / (lane["yn"] - lane["y0"] + 1)
            norm = 100 * b["ii"] / fx["norm"] if fx["norm"] > 0.00001 else None
            rows.append([lane["name"], vol, i + 1, inten, max(0.0, od(fx, b["back"])),
                         b["area"], b["ii"], 100 * b["ii"] / vol if vol > 0.0001 else 0.0,
                         norm, b["size"] if b["size"] >= 0.00001 else None, rf,
                         "Y" if b["std"] else "N", "Y" if b["add"] else "N", b["name"]])
    return rows


def close(got, want, decimals, where):
    if abs(got - want) > 0.5 * 10 ** -decimals + 1e-9:
        fault(f"{where}: {got} is not {want} at {decimals} decimals")


def check_cell(fx, col, text, want, where, comma):
    if col in (0, 11, 12, 13):
        if text != want:
            fault(f"{where}: {text!r} is not {want!r}")
        return
    if col == 8 and want is None:
        if text != "":
            fault(f"{where}: an unnormalised list has {text!r}")
        return
    if col == 9 and want is None:
        if text != "*":
            fault(f"{where}: a band without size has {text!r}")
        return
    dec = fx["size_decimals"] if col == 9 else DECIMALS[col]
    if comma and dec > 0 and "," not in text:
        fault(f"{where}: {text!r} has no decimal comma")
    if (not comma) and "," in text:
        fault(f"{where}: {text!r} has a comma")
    if dec > 0 and len(text.replace(",", ".").split(".")[-1]) != dec:
        fault(f"{where}: {text!r} has not {dec} decimals")
    close(float(text.replace(",", ".")), want, dec, where)


def check_export(fx, ex):
    name = ex["csv"]
    delim = ex["delim"]
    comma = ex["comma"] and not ex["table"]
    with open(name, "rb") as f:
        raw = f.read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        fault(f"{name}: not UTF-8")
        return
    lines = text.split("\n")
    if lines[-1] != "":
        fault(f"{name}: no final newline")
    lines = lines[:-1]
    want = expected_rows(fx, ex["selected"])
    if ex["headings"]:
        title = next(csv.reader([lines[0]], delimiter=delim))
        # titles stand as they are, never padded with blanks
        if title != TITLES:
            fault(f"{name}: titles {title}")
        lines = lines[1:]
    row_delim = "," if ex["table"] else delim
    rows = list(csv.reader(lines, delimiter=row_delim))
    if len(rows) != len(want):
        fault(f"{name}: {len(rows)} rows, {len(want)} expected")
        return
    for r, (row, w) in enumerate(zip(rows, want)):
        if len(row) != 14:
            fault(f"{name} row {r}: {len(row)} cells: {row}")
            continue
        for c in range(14):
            check_cell(fx, c, row[c], w[c], f"{name} row {r} {TITLES[c]}", comma)

    # a spreadsheet's reading: its delimiter, decimal comma when asked
    if not ex["table"]:
        try:
            df = pd.read_csv(io.StringIO(text), sep=delim, decimal="," if comma else ".",
                             quotechar='"', header=0 if ex["headings"] else None,
                             keep_default_na=False, na_values=[""])
        except pd.errors.ParserError as e:
            fault(f"{name}: pandas cannot read it: {e}")
            return
        if df.shape != (len(want), 14):
            fault(f"{name}: pandas reads {df.shape}")
            return
        for c in NUMERIC:
            if not pd.api.types.is_numeric_dtype(df.iloc[:, c]):
                fault(f"{name}: pandas column {TITLES[c]} is {df.iloc[:, c].dtype}")
                continue
            for r, w in enumerate(want):
                close(float(df.iloc[r, c]), w[c], DECIMALS[c], f"{name} pandas row {r} {TITLES[c]}")
        if fx["norm"] > 0.00001 and not pd.api.types.is_numeric_dtype(df.iloc[:, 8]):
            fault(f"{name}: pandas % Norm. Vol. is {df.iloc[:, 8].dtype}")
        for r, w in enumerate(want):
            if str(df.iloc[r, 13]) != w[13] and not (w[13] == "" and pd.isna(df.iloc[r, 13])):
                fault(f"{name} pandas row {r}: name {df.iloc[r, 13]!r}")
            if str(df.iloc[r, 0]) != w[0]:
                fault(f"{name} pandas row {r}: lane {df.iloc[r, 0]!r}")

    check_xml(fx, ex, rows)


def xpath(xml, expr):
    out = subprocess.run(["xmllint", "--xpath", expr, xml], capture_output=True, text=True)
    return out.stdout.strip()


def check_xml(fx, ex, rows):
    xml = ex["xml"]
    lint = subprocess.run(["xmllint", "--noout", xml], capture_output=True, text=True)
    if lint.returncode != 0:
        fault(f"{xml}: xmllint: {lint.stderr}")
        return
    if xpath(xml, "count(/report/dataRow)") != str(len(rows)):
        fault(f"{xml}: dataRow count {xpath(xml, 'count(/report/dataRow)')}, {len(rows)} rows")
    for count in ("totalBands", "afterfilteringBands", "reportedBands"):
        if xpath(xml, f"string(/report/header/{count})") != "0":
            fault(f"{xml}: {count} is not 0")
    have = xpath(xml, "string(/report/header/numbersHave)")
    if have != ("commas" if ex["comma"] else "decimal points"):
        fault(f"{xml}: numbersHave {have}")
    root = ET.parse(xml).getroot()
    for r, (el, row) in enumerate(zip(root.findall("dataRow"), rows)):
        got = {child.tag: (child.get("type"), child.text or "") for child in el}
        for c in range(1, 14):
            tag = ELEMENTS[c]
            if c == 8 and fx["norm"] <= 0.00001:
                if tag in got:
                    fault(f"{xml} row {r}: unnormalised list has {tag}")
                continue
            if tag not in got:
                fault(f"{xml} row {r}: no {tag}")
                continue
            if got[tag][1] != row[c]:
                fault(f"{xml} row {r} {tag}: {got[tag][1]!r} is not the cell {row[c]!r}")
            want_type = "string" if c in (11, 12, 13) or row[c] == "*" else (
                "integer" if c == 2 else "float")
            if got[tag][0] != want_type:
                fault(f"{xml} row {r} {tag}: type {got[tag][0]}")


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        manifest = json.load(f)
    for ex in manifest:
        with open(ex["fixture"], encoding="utf-8") as f:
            fx = json.load(f)
        check_export(fx, ex)
    if faults:
        print("\n".join(faults[:40]))
        sys.exit(1)
    print("OK")


if __name__ == "__main__":
    main()
