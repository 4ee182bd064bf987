#!/usr/bin/python3
"""Checks one automatic strip grid of ours against the strip oracle, the
strip's truth and the blot oracle:

    strip_check.py RUN.json

RUN.json (written by the strip tests) holds "variant", "truth" (the
strip's make_strips.py truth file), "spots" (the driver's result),
"input" (what the finder binned: strip_oracle.py's input), and, when the
strip got that far, ours: "merged", "spot_size", "candidates" (x, y,
status, radius, variance, ii in table order), "positive_found",
"positive", "statuses" (after the candidates left of the positive were
set aside), "created", "positions" and "cells" (centre, table index of
the dot, box [left, top, right, bottom], corners, off-right flag, name,
volume after the strip quantification).

Ours must equal the oracle (integers exactly, radius, variance and ii
within 1e-9) and the cells' volumes blot_oracle.py's on our boxes within
1e-9. The truth: each drawn dot's cell is named after its blot and its
box holds the drawn centre, the dot given to it lies within 2 px; an
absent dot's box lies within 3 px of its place; volumes within 3 % of the
drawn ones (for a strip whose truth is "proportional", an imported one:
the ratio of volume to drawn volume within 3 % of the positive
control's) and absent cells below 2 % of the positive control's. Each
variant adds its own (see VARIANTS). Prints "OK" or the faults; exit 1 on
a fault.
"""
import json
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ORACLE = os.path.join(HERE, "..", "strip_oracle.py")
BLOT_ORACLE = os.path.join(HERE, "..", "blot_oracle.py")


def near(a, b, tol=1e-9):
    if a == b:
        return True
    return abs(a - b) <= tol * max(1.0, abs(a), abs(b))


def run_json(script, *args):
    out = subprocess.run(["/usr/bin/python3", script] + list(args), capture_output=True,
                         text=True, check=True).stdout
    return out


def compare_oracle(run, faults):
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
        json.dump(run["input"], f)
        path = f.name
    try:
        o = json.loads(run_json(ORACLE, path))
    finally:
        os.unlink(path)
    if run["merged"] != o["merged"]:
        faults.append("merged %d, oracle %d" % (run["merged"], o["merged"]))
    if run["spot_size"] != o["spot_size"]:
        faults.append("spot size %d, oracle %d" % (run["spot_size"], o["spot_size"]))
    if len(run["candidates"]) != len(o["candidates"]):
        faults.append("%d candidates, oracle %d" % (len(run["candidates"]), len(o["candidates"])))
    for i, (a, b) in enumerate(zip(run["candidates"], o["candidates"])):
        for k in ("x", "y", "status"):
            if a[k] != b[k]:
                faults.append("candidate %d %s %s, oracle %s" % (i, k, a[k], b[k]))
        for k in ("radius", "variance", "ii"):
            if not near(a[k], b[k]):
                faults.append("candidate %d %s %r, oracle %r" % (i, k, a[k], b[k]))
    if run["positive"] != o["positive"]:
        faults.append("positive %d, oracle %d" % (run["positive"], o["positive"]))
    if "statuses" in o and run.get("statuses") != o["statuses"]:
        faults.append("statuses %s, oracle %s" % (run.get("statuses"), o["statuses"]))
    if (run["created"] == 1) != o["grid"]:
        faults.append("grid made %d, oracle %s" % (run["created"], o["grid"]))
        return
    if not o["grid"]:
        return
    if run["positions"] != o["positions"]:
        faults.append("positions %s, oracle %s" % (run["positions"], o["positions"]))
    for i, (a, b) in enumerate(zip(run["cells"], o["cells"])):
        for k in ("x", "y", "spot", "box", "missing"):
            if a[k] != b[k]:
                faults.append("cell %d %s %s, oracle %s" % (i, k, a[k], b[k]))


def compare_volumes(run, truth_path, faults):
    grid = {"rows": 1, "cols": len(run["cells"]), "strip": 1,
            "boxes": [c["corners"] for c in run["cells"]], "ul": [0, 0], "ur": [0, 0],
            "ll": [0, 0]}
    lines = run_json(BLOT_ORACLE, truth_path, json.dumps(grid)).split("\n")
    for i, (c, line) in enumerate(zip(run["cells"], lines)):
        if c["missing"]:
            continue
        v = float(line.split()[0])
        if not near(c["volume"], v):
            faults.append("cell %d volume %r, blot oracle %r" % (i, c["volume"], v))


def inside(box, x, y):
    left, top, right, bottom = box
    return left <= x <= right and top <= y <= bottom


def centre(box):
    return (box[0] + box[2]) / 2, (box[1] + box[3]) / 2


def check_truth(run, truth, faults, names=True):
    cells, dots = run["cells"], truth["dots"]
    cands = run["candidates"]
    pc = max(d["volume"] for d in dots)
    # an imported strip's volumes are the drawn ones times the import's scale
    scale = 1.0
    if truth.get("proportional"):
        scale = cells[0]["volume"] / dots[0]["volume"]
        pc *= scale
    for i, (c, d) in enumerate(zip(cells, dots)):
        if c["missing"]:
            continue
        if names and c["name"] != d["name"]:
            faults.append("cell %d named %r, drawn %r" % (i, c["name"], d["name"]))
        if d["present"]:
            if not inside(c["box"], d["x"], d["y"]):
                faults.append("cell %d box %s misses %s's centre (%d, %d)"
                              % (i, c["box"], d["name"], d["x"], d["y"]))
            if c["spot"] >= 0:
                s = cands[c["spot"]]
                if math.hypot(s["x"] - d["x"], s["y"] - d["y"]) > 2:
                    faults.append("cell %d dot at (%d, %d), %s drawn at (%d, %d)"
                                  % (i, s["x"], s["y"], d["name"], d["x"], d["y"]))
            if abs(c["volume"] - scale * d["volume"]) > 0.03 * scale * d["volume"]:
                faults.append("cell %d volume %.4f, drawn %.4f x %.4f"
                              % (i, c["volume"], d["volume"], scale))
        else:
            cx, cy = centre(c["box"])
            if math.hypot(cx - d["x"], cy - d["y"]) > 3:
                faults.append("cell %d (absent %s) box centre (%.1f, %.1f), place (%d, %d)"
                              % (i, d["name"], cx, cy, d["x"], d["y"]))
            if c["volume"] >= 0.02 * pc:
                faults.append("absent cell %d volume %.4f" % (i, c["volume"]))


def dot_index(truth, name):
    return [d["name"] for d in truth["dots"]].index(name)


def main(argv):
    run = json.load(open(argv[1]))
    truth = json.load(open(run["truth"]))
    variant = run["variant"]
    faults = []
    if truth["black"]:
        if run["spots"] != -1:
            faults.append("a black strip gave %d" % run["spots"])
    else:
        if run["spots"] < 0:
            faults.append("the driver gave %d" % run["spots"])
        else:
            compare_oracle(run, faults)
    if variant == "nopc_faint" and run.get("positive_found") != 0:
        faults.append("a strip without positive and with faint dots found one")
    if run.get("created") == 1:
        if not truth.get("proportional"):
            compare_volumes(run, run["truth"], faults)
        if variant == "nopc_dark":
            a = truth["dots"][dot_index(truth, "A")]
            s = run["candidates"][run["cells"][0]["spot"]]
            if math.hypot(s["x"] - a["x"], s["y"] - a["y"]) > 2:
                faults.append("anchored at (%d, %d), not on A" % (s["x"], s["y"]))
        else:
            check_truth(run, truth, faults)
        if variant == "scratch":
            i = dot_index(truth, "D")
            d = truth["dots"][i]
            at = [c for c in run["candidates"]
                  if math.hypot(c["x"] - d["x"], c["y"] - d["y"]) <= 3]
            if not at or any(c["status"] != 5 for c in at):
                faults.append("the scratched dot's candidates %s" % at)
            # the cell may hold the failed dot, but it is placed between
            # usable dots, not on it
            spot = run["cells"][i]["spot"]
            if spot != -1 and run["candidates"][spot]["status"] != 5:
                faults.append("the scratched cell took a usable dot")
        if variant == "split":
            d = truth["dots"][dot_index(truth, "G")]
            at = [c for c in run["candidates"] if abs(c["x"] - d["x"]) <= 6]
            if run["merged"] < 1 or len(at) != 1:
                faults.append("the split dot: %d merged, candidates %s" % (run["merged"], at))
        if variant == "short":
            missing = [c["missing"] for c in run["cells"]]
            if len(missing) != 14 or missing != [False] * 12 + [True] * 2:
                faults.append("off-right flags %s" % missing)
            for i, c in enumerate(run["cells"]):
                left, top, right, bottom = c["box"]
                if not (0 <= left <= right < truth["width"] and 0 <= top <= bottom
                        < truth["height"]):
                    faults.append("cell %d box %s outside the image" % (i, c["box"]))
    elif not truth["black"] and variant != "nopc_faint":
        faults.append("no grid (positive %s, created %s)"
                      % (run.get("positive_found"), run.get("created")))
    print("\n".join(faults) if faults else "OK")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
