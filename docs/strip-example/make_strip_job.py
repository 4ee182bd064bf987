#!/usr/bin/python3
"""Writes a small strip job to try a strip installation with: the job file
of an instrument's host and the pictures of its four strips, drawn to the
layouts of dotlineconfig.ini and dotlineCSV.csv beside this script.

    /usr/bin/python3 make_strip_job.py FOLDER [--dpi N]

FOLDER/Runs/R1/Out/RazeRir0815.xml   the job: one patient, four assays, in
                                     this order:
FOLDER/Runs/R1/img/strip1.jpg        an AlphaDia strip (layout ANA-12)
FOLDER/Runs/R1/img/mikrogen.jpg      a Mikrogen strip (layout MKG-8)
FOLDER/Runs/R1/img/strip2.jpg        two more AlphaDia strips, the first
FOLDER/Runs/R1/img/strip3.jpg        named by the alias "ANA12" that
                                     aliases.csv adds

Each picture is a grey strip 1500 x 80 pixels, light with dark dots (or
dark bands across it), dark past its end at column 1400, saved with its
resolution (150 dots per inch unless --dpi says otherwise). The job's
execution time is now, and the pictures are written now, so that the
program's check of their dates lets them through. Needs numpy and Pillow
(Debian: python3-numpy, python3-pil).
"""
import datetime
import math
import os
import sys

import numpy as np
from PIL import Image

WIDTH, HEIGHT, STRIP_END = 1500, 80, 1400
LIGHT, DARK_END = 20, 235  # darkness: 0 white, 255 black
FIRST_X = 160              # the positive control's column

# AlphaDia (apddbcrl): 14 dots at 0, 10, ..., 130 of a strip 140 long
APD_LOCATIONS = [10 * i for i in range(14)]
APD_LENGTH = 140
APD_DARKNESS = [250, 230, 0, 130, 250, 0, 170, 220, 110, 0, 250, 150, 0, 100]
RADIUS = 13

# Mikrogen (mkgdbrct): bands 11 columns wide, 5.5 columns a unit
MKG_LOCATIONS = [0, 10, 30, 50, 70, 90, 110, 130, 150, 170, 190]
MKG_DARKNESS = [240, 210, 190, 230, 0, 220, 0, 240, 210, 0, 230]
MKG_UNIT, MKG_HALF = 5.5, 5


def alphadia(tilt=0):
    """A strip of AlphaDia dots at the layout's places, the first at
    FIRST_X and the last as far along as the strip's length puts it."""
    img = np.full((HEIGHT, WIDTH), float(LIGHT))
    last = math.floor(APD_LOCATIONS[-1] / APD_LENGTH * (STRIP_END - 2) + 0.5)
    yy, xx = np.mgrid[0:HEIGHT, 0:WIDTH]
    for loc, dark in zip(APD_LOCATIONS, APD_DARKNESS):
        if not dark:
            continue
        x = FIRST_X + math.floor(loc / APD_LOCATIONS[-1] * (last - FIRST_X) + 0.5)
        y = HEIGHT // 2 - tilt // 2 + math.floor(tilt * x / STRIP_END + 0.5)
        r = np.hypot(xx - x, yy - y)
        img += np.clip(RADIUS + 0.5 - r, 0.0, 1.0) * dark
    img[:, STRIP_END:] = DARK_END
    return np.clip(np.rint(img), 0, 255).astype(np.uint8)


def mikrogen():
    """A strip of Mikrogen bands across it."""
    img = np.full((HEIGHT, WIDTH), LIGHT, np.uint8)
    for loc, dark in zip(MKG_LOCATIONS, MKG_DARKNESS):
        if dark:
            x = FIRST_X + math.floor(loc * MKG_UNIT + 0.5)
            img[:, x - MKG_HALF:x + MKG_HALF + 1] = dark
    img[:, STRIP_END:] = DARK_END
    return img


def param(pid, text, ptype="String"):
    return '<PARAM ID="%s" TYPE="%s" FILTER="">%s</PARAM>' % (pid, ptype, text)


def job(execution, assays):
    """The host's job: the session, the instrument, one patient and one
    Assay group per strip, named by its layout (or an alias of it)."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<GROUP ID="RazeRir" TYPE="LayoutSet">',
             ' <GROUP ID="SessionInfo" FILTER="txxxr">',
             "  " + param("ID", "S-0815"),
             "  " + param("User", "lab"),
             "  " + param("Execution", execution, "DateTime"),
             " </GROUP>",
             ' <GROUP ID="RZ-0042" TYPE="Instrument">',
             '  <GROUP ID="P-0815" TYPE="Patient">',
             "   " + param("SourcePosition", "Rack 1, 4")]
    for n, (layout, picture) in enumerate(assays, 1):
        lines += ['   <GROUP ID="%s" TYPE="Assay">' % layout,
                  '    <GROUP ID="R%d" TYPE="Results">' % n,
                  "     <GROUP>",
                  "      " + param("Position", str(n), "Long"),
                  "      " + param("ImgBlotStripPath", "C:\\RazeRir\\Host\\img\\" + picture),
                  "      " + param("Remarks", "strip %d" % n),
                  "     </GROUP>",
                  "    </GROUP>",
                  "   </GROUP>"]
    lines += ["  </GROUP>", " </GROUP>", "</GROUP>", ""]
    return "\n".join(lines)


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    folder = argv[1]
    dpi = int(argv[argv.index("--dpi") + 1]) if "--dpi" in argv else 150
    out = os.path.join(folder, "Runs", "R1", "Out")
    img = os.path.join(folder, "Runs", "R1", "img")
    os.makedirs(out, exist_ok=True)
    os.makedirs(img, exist_ok=True)
    strips = [("ANA-12", "strip1.jpg", alphadia()), ("MKG-8", "mikrogen.jpg", mikrogen()),
              ("ANA12", "strip2.jpg", alphadia(tilt=8)), ("ANA-12", "strip3.jpg", alphadia())]
    for _, picture, darkness in strips:
        # a picture is light where the strip is light
        Image.fromarray(255 - darkness).save(os.path.join(img, picture), quality=100,
                                             dpi=(dpi, dpi))
    execution = datetime.datetime.now().strftime("%d/%m/%Y %H:%M")
    with open(os.path.join(out, "RazeRir0815.xml"), "w", encoding="utf-8") as f:
        f.write(job(execution, [(layout, picture) for layout, picture, _ in strips]))
    print(os.path.join(out, "RazeRir0815.xml"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
