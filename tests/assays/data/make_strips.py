#!/usr/bin/env python3
"""Writes a strip installation's RazeRir job for the end-to-end tests, with
its truth:

    make_strips.py OUT [--execution "d/m/Y H:M"]

OUT/Runs/R1/Out/RazeRir0815.xml   the job: one patient, three assays, each
                                  naming its strip image by a Windows path;
                                  the first names a layout of the database,
                                  the second one of its aliases, the third
                                  nothing known
OUT/Runs/R1/img/strip1..3.jpg     grey strip images (numpy, Pillow): a light
                                  strip with the layout's dots drawn dark
OUT/layoutDB.bdb                  the layout database (tests/assays/layoutdb.py)
OUT/truth.json                    the strips' size, the dots' columns, the
                                  layouts and what each assay should match

The execution time of the job is the one given, or the local time now (the
strip files are written now, so their dates fit it).
"""
import datetime
import json
import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import layoutdb  # noqa: E402

WIDTH, HEIGHT = 420, 36
LOCATIONS = [10 + 28 * i for i in range(14)]
LABELS = ["PC"] + [chr(ord("A") + i) for i in range(12)] + ["NC"]


def tables():
    return {"configs": [{"manufacturer": "AlphaDia", "algorithm": "apddbcrl",
                         "controls": ["PC", "NC"], "strip_length": WIDTH, "spacing": 28,
                         "locations": LOCATIONS}],
            "layouts": [{"layout": "ANA-12", "assay": "ANA profile 12", "algorithm": "apddbcrl",
                         "part_number": "PN-0815", "blots": LABELS,
                         "aliases": ["ana twelve", "ANA12"]},
                        {"layout": "Short", "assay": "Short kit", "algorithm": "apddbcrl",
                         "part_number": "PN-1", "blots": ["PC", "X", "NC"], "aliases": []}]}


def strip(seed):
    rng = np.random.default_rng(seed)
    img = np.full((HEIGHT, WIDTH), 230.0) + rng.normal(0, 2, (HEIGHT, WIDTH))
    yy, xx = np.mgrid[0:HEIGHT, 0:WIDTH]
    for x in LOCATIONS:
        img -= 150 * np.exp(-((xx - x - 6) ** 2 + (yy - HEIGHT / 2) ** 2) / (2 * 3.0 ** 2))
    return np.clip(img, 0, 255).astype(np.uint8)


def param(pid, text, ptype="String"):
    return '<PARAM ID="%s" TYPE="%s" FILTER="">%s</PARAM>' % (pid, ptype, text)


def job(execution, assays):
    parts = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<GROUP ID="RazeRir" TYPE="LayoutSet">',
             ' <GROUP ID="SessionInfo" FILTER="txxxr">',
             "  " + param("ID", "S-0815"), "  " + param("User", "lab"),
             "  " + param("Execution", execution, "DateTime"),
             " </GROUP>",
             ' <GROUP TYPE="Instrument" ID="RZ-0042">',
             '  <GROUP TYPE="Patient" ID="P-0815">',
             "   " + param("SourcePosition", "Rack 1, 4")]
    for n, (layout, image) in enumerate(assays, 1):
        parts += ['   <GROUP TYPE="Assay" ID="%s">' % layout,
                  '    <GROUP TYPE="Results" ID="R%d">' % n,
                  "     <GROUP>",
                  "      " + param("Position", str(n), "Long"),
                  "      " + param("ImgBlotStripPath", "C:\\RazeRir\\Host\\img\\" + image),
                  "      " + param("Remarks", "strip %d" % n),
                  "     </GROUP>", "    </GROUP>", "   </GROUP>"]
    parts += ["  </GROUP>", " </GROUP>", "</GROUP>", ""]
    return "\n".join(parts)


def main(argv):
    out = argv[1]
    execution = argv[3] if len(argv) > 3 and argv[2] == "--execution" else \
        datetime.datetime.now().strftime("%d/%m/%Y %H:%M")
    os.makedirs(os.path.join(out, "Runs", "R1", "Out"), exist_ok=True)
    os.makedirs(os.path.join(out, "Runs", "R1", "img"), exist_ok=True)
    assays = [("ANA-12", "strip1.jpg"), ("Ana Twelve", "strip2.jpg"), ("Nothing Known", "strip3.jpg")]
    for n, (_, image) in enumerate(assays, 1):
        Image.fromarray(strip(n)).save(os.path.join(out, "Runs", "R1", "img", image), quality=95)
    with open(os.path.join(out, "Runs", "R1", "Out", "RazeRir0815.xml"), "w") as f:
        f.write(job(execution, assays))
    with open(os.path.join(out, "layoutDB.bdb"), "wb") as f:
        f.write(layoutdb.write(tables()))
    truth = {"width": WIDTH, "height": HEIGHT, "strips": len(assays),
             "dots": [x + 6 for x in LOCATIONS],
             "matches": ["ANA-12", "ANA-12", None], "execution": execution}
    with open(os.path.join(out, "truth.json"), "w") as f:
        json.dump(truth, f)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
