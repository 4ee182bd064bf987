#!/usr/bin/python3
"""Checks what a RazeRir run of make_strips.py --run handed to the host:

    razerir_run_check.py RUN.json

RUN.json (written by the run test): "strips" (the job folder), "xml" (the
result document), "txt" (the text result), "codes" (the AlphaDia, IMMCO
and Mikrogen cut-off codes of the run), "chosen" (by strip, the layout
chosen in the run for an assay the database does not know) and "cells"
(the reopened composite's grid, row by row: each cell's eight corners,
flags and volume).

The document is read with xml.etree: one Patient group per patient of the
job and one Assay group per job entry, in the job's order and with its
IDs; the blank strip's assay without Blot groups; an assay the database
does not know and no layout was chosen for (kind "unknown") left out, its
composite row and text row without cells; every other assay one Blot
group per blot of its layout (read from layoutDB.bdb by layoutdb.py),
numbered from 1, with Type and Name from the layout, Axis within two
pixels of the drawn dot or band (make_strips.py's truth), Intensity and
Score as blot_oracle.py and strip_score_oracle.py reckon them on the
imported strip (the composite cell moved up by its band, 145 rows a
strip). The text result's cells carry the same volumes (to its three
decimals), scores and results. Prints "OK" or one line per fault.
"""
import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
ASSAYS = os.path.join(HERE, "..", "..", "assays")
sys.path.insert(0, ASSAYS)
sys.path.insert(0, os.path.join(HERE, "..", "..", "lanes"))
import layoutdb  # noqa: E402
import lanes_reference  # noqa: E402

BAND = 25 + 80 + 40  # a strip's band in the composite: pads and strip
ABSENT = 0x40
RACKS = {"apddbcrl": 0, "apdadbcrl": 1, "mkgdbrct": 2, "imcdbrct": 3}
RESULTS = {0: "Negative", 1: "Dudoso", 2: "Positive", 3: "Positive"}
TEXT_RESULTS = {0: "Neg", 1: "Dud", 2: "Pos", 3: "Pos"}


def run(script, *args):
    return subprocess.run([sys.executable, script] + list(args), capture_output=True, text=True,
                          check=True).stdout.split("\n")


def params(group):
    return {p.get("ID"): p.text for p in group if p.tag == "PARAM"}


def oracle(strips, strip, cells, band, rack, cutoff, tmp):
    """Volume, flags and normalised volume of each cell by the oracles."""
    img = os.path.join(strips, "Runs", "R1", "img", strip)
    info, lookup = lanes_reference.read_tvi(img + ".tvi")
    mm_x = info["x_resolution"] * 10.0 ** info["x_scale"]
    mm_y = info["y_resolution"] * 10.0 ** info["y_scale"]
    os.symlink(img + ".tvx", os.path.join(tmp, strip + ".tvx"))
    fixture = os.path.join(tmp, strip + ".json")
    with open(fixture, "w") as f:
        json.dump({"name": strip, "lookup": lookup, "pixel_mm2": mm_x * mm_y}, f)
    boxes = [[v - band * (k % 2) for k, v in enumerate(c["corners"])] for c in cells]
    grid = {"rows": 1, "cols": len(cells), "strip": 1, "boxes": boxes, "ul": [0, 0],
            "ur": [0, 0], "ll": [0, 0]}
    volumes = [float(line.split()[0]) for line in run(
        os.path.join(ASSAYS, "blot_oracle.py"), fixture, json.dumps(grid))[:len(cells)]]
    lines = ["%d %d -1 %d" % (rack, cutoff, len(cells))]
    for b, c, v in zip(boxes, cells, volumes):
        lines.append("%.17g %d %d %d %d %d" % (v, b[0], b[1], b[2], b[7], c["flags"]))
    scores = os.path.join(tmp, strip + ".scores")
    with open(scores, "w") as f:
        f.write("\n".join(lines) + "\n")
    out = run(os.path.join(ASSAYS, "strip_score_oracle.py"), scores)
    if out[0] != "1":
        return None
    return [(int(line.split()[0]), float(line.split()[1])) for line in out[1:1 + len(cells)]]


def text_rows(path):
    """The cell lines of each row of the text result, split by its widths:
    name, volume, score, result."""
    rows, cur = [], None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("===="):
                cur = []
                rows.append(cur)
            elif cur is not None and line and not line.startswith("Assay:"):
                cur.append((line[0:20].strip(), float(line[21:28]), int(line[36:43]),
                            line[45:48]))
            else:
                cur = None
    return rows


def check(spec, faults):
    strips = spec["strips"]
    truth = json.load(open(os.path.join(strips, "truth.json"), encoding="utf-8"))
    # a strip given a layout in the run is an AlphaDia strip of that layout
    chosen = spec.get("chosen", {})
    truth["assays"] = [dict(a, kind="alphadia", layout=chosen[a["strip"]])
                       if a["kind"] == "unknown" and a["strip"] in chosen else a
                       for a in truth["assays"]]
    tables = layoutdb.read(open(os.path.join(strips, "layoutDB.bdb"), "rb").read())
    layouts = {l["layout"]: l for l in tables["layouts"]}
    configs = {c["algorithm"]: c for c in tables["configs"]}
    root = ET.parse(spec["xml"]).getroot()
    inst = [g for g in root if g.get("TYPE") == "Instrument"][0]
    patients = [p for p in inst if p.get("TYPE") == "Patient"]
    assays = [(p.get("ID"), a) for p in patients for a in p if a.get("TYPE") == "Assay"]
    want = []
    for a in truth["assays"]:
        if a["patient"] not in want:
            want.append(a["patient"])
    if [p.get("ID") for p in patients] != want:
        faults.append("patients %s, job %s" % ([p.get("ID") for p in patients], want))
    reported = [a for a in truth["assays"] if a["kind"] != "unknown"]
    if [(p, a.get("ID")) for p, a in assays] != [(a["patient"], a["assay"]) for a in reported]:
        faults.append("assays %s" % [(p, a.get("ID")) for p, a in assays])
        return
    text = text_rows(spec["txt"])
    if len(text) != len(truth["assays"]) or len(spec["cells"]) != len(truth["assays"]):
        faults.append("%d rows in the text result, %d in the composite"
                      % (len(text), len(spec["cells"])))
        return
    codes = spec["codes"]
    groups = iter(assays)
    with tempfile.TemporaryDirectory() as tmp:
        for i, entry in enumerate(truth["assays"]):
            where = "assay %d (%s)" % (i + 1, entry["strip"])
            cells = [c for c in spec["cells"][i] if not c["flags"] & ABSENT]
            if entry["kind"] == "unknown":
                if cells or text[i]:
                    faults.append("%s: %d cells, %d text lines" % (where, len(cells),
                                                                   len(text[i])))
                continue
            blots = [b for b in next(groups)[1][0][0] if b.get("TYPE") == "Blot"]
            if entry["kind"] == "blank":
                if blots or cells or text[i]:
                    faults.append("%s: %d blots, %d cells, %d text lines"
                                  % (where, len(blots), len(cells), len(text[i])))
                continue
            layout = layouts[entry["layout"]]
            config = configs[layout["algorithm"]]
            rack = RACKS[layout["algorithm"]]
            names = layout["blots"]
            if len(blots) != len(names) or len(cells) != len(names) or \
                    len(text[i]) != len(names):
                faults.append("%s: %d blots, %d cells, %d text lines, layout %d"
                              % (where, len(blots), len(cells), len(text[i]), len(names)))
                continue
            code = codes[2] if rack == 2 else codes[1] if rack == 3 else codes[0]
            scored = oracle(strips, entry["strip"], cells, BAND * i, rack, 100 + 5 * code, tmp)
            if scored is None:
                faults.append("%s: the score oracle refused the strip" % where)
                continue
            dots = json.load(open(os.path.join(strips, "Runs", "R1", "img",
                                               entry["strip"] + ".json")))["dots"]
            for c, (b, name, dot, (flags, ii), line) in enumerate(
                    zip(blots, names, dots, scored, text[i])):
                p = params(b)
                kind = "Control" if name in config["controls"] else "Antigen"
                score = (flags >> 16) & 0x3FFF
                got = (b.get("ID"), b.get("STATE"), p["Type"], p["Name"], int(p["Intensity"]),
                       int(p["Score"]), p["Result"])
                expect = (str(c + 1), "Ok", kind, name, int(ii * 100 + 0.5), score,
                          RESULTS[(flags >> 8) & 3])
                if got != expect:
                    faults.append("%s blot %d: %s, expected %s" % (where, c + 1, got, expect))
                if abs(int(p["Axis"]) - dot["x"]) > 2:
                    faults.append("%s blot %d: axis %s, drawn at %d"
                                  % (where, c + 1, p["Axis"], dot["x"]))
                tname, tvol, tscore, tres = line
                if (tname, tscore, tres) != (name, score, TEXT_RESULTS[(flags >> 8) & 3]) or \
                        abs(tvol - ii) > 0.0005 + 1e-9:
                    faults.append("%s text line %d: %s, oracle %r %d" % (where, c + 1, line, ii,
                                                                          score))


def main(argv):
    spec = json.load(open(argv[1], encoding="utf-8"))
    faults = []
    check(spec, faults)
    print("\n".join(faults) if faults else "OK")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
