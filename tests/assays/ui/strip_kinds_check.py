#!/usr/bin/env python3
"""Checks the scores of a quantified strip against two independent
reckonings: the cells' volumes by blot_oracle.py on our boxes (within
1e-9), then the scores by strip_score_oracle.py on those volumes:

    strip_kinds_check.py RUN.json

RUN.json: {"fixture": blot_oracle.py's fixture, "rack", "cutoff", "norm",
"cells": [{"corners": [8 ints], "flags_in": flags before scoring, "volume":
ii after quantification, "flags": after scoring, "ii": after scoring}]}.
Prints "OK" or one line per fault.
"""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BLOT_ORACLE = os.path.join(HERE, "..", "blot_oracle.py")
SCORE_ORACLE = os.path.join(HERE, "..", "strip_score_oracle.py")
SCORE_BITS = 0x3FFF0000 | 0x300


def near(a, b, tol):
    return a == b or abs(a - b) <= tol * max(1.0, abs(a), abs(b))


def main(argv):
    run = json.load(open(argv[1]))
    cells = run["cells"]
    grid = {"rows": 1, "cols": len(cells), "strip": 1, "boxes": [c["corners"] for c in cells],
            "ul": [0, 0], "ur": [0, 0], "ll": [0, 0]}
    out = subprocess.run([sys.executable, BLOT_ORACLE, run["fixture"], json.dumps(grid)],
                         capture_output=True, text=True, check=True).stdout.split("\n")
    volumes = [float(line.split()[0]) for line in out[:len(cells)]]
    faults = []
    for i, (c, v) in enumerate(zip(cells, volumes)):
        if not near(c["volume"], v, 1e-9):
            faults.append("cell %d volume %r, blot oracle %r" % (i, c["volume"], v))
    lines = ["%d %d %d %d" % (run["rack"], run["cutoff"], run["norm"], len(cells))]
    for c, v in zip(cells, volumes):
        ulx, uly, urx, _, _, _, _, lly = c["corners"]
        lines.append("%.17g %d %d %d %d %d" % (v, ulx, uly, urx, lly, c["flags_in"]))
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write("\n".join(lines) + "\n")
    try:
        scored = subprocess.run([sys.executable, SCORE_ORACLE, f.name], capture_output=True,
                                text=True, check=True).stdout.split("\n")
    finally:
        os.unlink(f.name)
    if scored[0] != "1":
        faults.append("the score oracle refused the strip")
    for i, (c, line) in enumerate(zip(cells, scored[1:])):
        flags, ii = line.split()
        if int(flags) & SCORE_BITS != c["flags"] & SCORE_BITS:
            faults.append("cell %d score and result 0x%x, oracle 0x%x" %
                          (i, c["flags"] & SCORE_BITS, int(flags) & SCORE_BITS))
        if not near(c["ii"], float(ii), 1e-9):
            faults.append("cell %d normalised volume %r, oracle %r" % (i, c["ii"], float(ii)))
    print("\n".join(faults) if faults else "OK")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
