#!/usr/bin/env python3
"""Writes strip images with their truth, for the strip tests:

    make_strips.py OUT [--execution "d/m/Y H:M"]    a RazeRir job
    make_strips.py OUT --native                     native strip images

A RazeRir job:

OUT/Runs/R1/Out/RazeRir0815.xml   the job: one patient, three assays, each
                                  naming its strip image by a Windows path;
                                  the first names a layout of the database,
                                  the second one of its aliases, the third
                                  nothing known
OUT/Runs/R1/img/strip1..3.jpg     grey AlphaDia strip pictures (numpy,
                                  Pillow, 150 dpi): a light strip, its
                                  layout's dots dark, a dark end past it
OUT/Runs/R1/img/strip1..3.json   each strip's truth as an imported strip: its
                                  size, its dots (y below the import's pad)
OUT/layoutDB.bdb                  the layout database (tests/assays/layoutdb.py)
OUT/truth.json                    the strips' size, their dots, the layouts
                                  and what each assay should match

The execution time of the job is the one given, or the local time now (the
strip files are written now, so their dates fit it).

    make_strips.py OUT --run [--blank-last] [--faint] [--unknown]
                             [--execution "d/m/Y H:M"]  a two-patient job

The same files for a job of two patients with non-ASCII names and five
assays: strip1.jpg (ANA-12) and strip2.jpg (by its alias, the dots 8 rows
lower at the strip's end), blank.jpg (ANA-12, a strip without any dot) for
the first patient; strip3.jpg (ANA-12) and mikrogen.jpg (MKG-8, Mikrogen
bands; its truth gives the bands as dots at the strip's middle row) for
the second. --blank-last moves the blank strip to the end of the job (the
second patient's last); --faint draws it as faint.jpg (kind "faint"): the
dots of strip1 at four fifths of their darkness, every one of them, the
positive control too, under the least volume of a positive control (the
truth's "faint"), so that the automatic grid finds none; --unknown
names strip2's assay "Nothing Known", which neither a layout nor an alias
of the database is (kind "unknown", no layout). The database
holds the Mikrogen layout too, and every strip file is dated at the
Execution time. OUT/truth.json adds "assays": per job entry its patient,
assay ID, layout, strip name and kind.

Native strips (through tvx_bytes of tests/lanes/data/make_gels.py): each
NAME.tvx / NAME.tvi is a strip image as the strip import makes it: 25 rows
of 0 above the strip and 40 below, the strip itself light (20) with its
dots as soft discs (a flat top of its darkness, a 1-pixel edge), 235 past
the strip's end; one byte a pixel, values growing with darkness; a linear
lookup (0 .. 255 to OD 0 .. 2.55) and pixels of 25.4 / 150 mm. NAME.json
is its truth: its layout, the finders' width it is drawn for, and each
dot's name, centre, darkness, whether it is drawn, whether it is dark
enough to be a positive control (its volume over the disc at least 20 OD
mm^2 by a margin) and its volume. The strips:

base         the 14-blot AlphaDia layout (PC, A..L, NC), some antigens absent
tilted       the same with the dots 8 rows lower at the strip's end
nopc_faint   no positive control, every antigen faint
nopc_dark    no positive control, the base's antigens
scratch      the base with a light scratch across D
split        the base with G drawn as two half dots 3 columns apart
short        a strip ending early, for a layout whose last two blots lie at
             the end of its reference strip: they do not fit
black        dark all over
"""
import datetime
import json
import math
import os
import struct
import sys
from xml.sax.saxutils import quoteattr

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "lanes", "data"))
import layoutdb  # noqa: E402
import make_gels  # noqa: E402

WIDTH = 1500        # columns of a strip picture
STRIP_END = 1400    # first column of the dark end past the strip
HEIGHT = 80         # rows of the strip itself
TOP_PAD, BOTTOM_PAD = 25, 40
BACKGROUND = 20
DARK_END = 235
RADIUS, EDGE = 13, 1.0
POSITIVE_X = 160
DPI = 150
PIXEL_MM = 0.16933      # the header's pixel size, 25.4 / 150 rounded
PIXEL_MM2 = PIXEL_MM * PIXEL_MM
PIXEL_FIELD = (16933, -5)  # the header's pixel size: 0.16933 mm
LINEAR = dict(interp_type=1, dig_values=[0, 255], wedge_values=[0.0, 2.55])
POSITIVE_II = 20.0         # the least volume of a positive control
LOCATIONS = [10 * i for i in range(14)]
END_LOCATIONS = LOCATIONS[:12] + [138, 139]
STRIP_LENGTH = 140
LABELS = ["PC"] + [chr(ord("A") + i) for i in range(12)] + ["NC"]
DARKNESS = [180, 160, 0, 60, 200, 0, 100, 150, 40, 0, 180, 80, 0, 30]


def finder_width(strip_end):
    """The width the strip finders work in: the image is narrowed to the
    strip's last light column, and the detector's lines end one before."""
    return strip_end - 2


def round_half_up(t):
    return int(math.floor(t + 0.5))


def positions(locations, strip_end, first_x=POSITIVE_X):
    """Where the layout puts each blot, the first one at first_x."""
    w = finder_width(strip_end)
    span = round_half_up(locations[-1] / STRIP_LENGTH * w) - first_x
    return [first_x + round_half_up((loc - locations[0]) / (locations[-1] - locations[0]) * span)
            for loc in locations]


def tables():
    return {"configs": [{"manufacturer": "AlphaDia", "algorithm": "apddbcrl",
                         "controls": ["PC", "NC"], "strip_length": STRIP_LENGTH, "spacing": 10,
                         "locations": LOCATIONS}],
            "layouts": [{"layout": "ANA-12", "assay": "ANA profile 12", "algorithm": "apddbcrl",
                         "part_number": "PN-0815", "blots": LABELS,
                         "aliases": ["ana twelve", "ANA12"]},
                        {"layout": "Short", "assay": "Short kit", "algorithm": "apddbcrl",
                         "part_number": "PN-1", "blots": ["PC", "X", "NC"], "aliases": []}]}


def native_tables():
    t = tables()
    t["configs"].append({"manufacturer": "AlphaDia", "algorithm": "apdadbcrl",
                         "controls": ["PC", "NC"], "strip_length": STRIP_LENGTH, "spacing": 10,
                         "locations": END_LOCATIONS})
    t["layouts"].append({"layout": "ANA-12 end", "assay": "ANA profile 12 end",
                         "algorithm": "apdadbcrl", "part_number": "PN-0816", "blots": LABELS,
                         "aliases": []})
    return t


# ---------------------------------------------------------------- drawing

def disc(img, x, y, darkness, rows=None, shift=0):
    """Adds a soft disc of darkness at (x, y) (strip rows), its rows
    limited to rows (a predicate on the row less y) and shifted right by
    shift there."""
    h, w = img.shape
    yy, xx = np.mgrid[0:h, 0:w]
    dx = xx - x
    if rows is not None:
        keep = rows(yy - y)
        dx = np.where(keep, dx - shift, 1e9)
    r = np.hypot(dx, yy - y)
    img += np.clip((RADIUS + EDGE / 2 - r) / EDGE, 0.0, 1.0) * darkness


def picture(dots, strip_end=STRIP_END, black=False, scratch=None, split=None):
    """The strip itself (HEIGHT rows, no pads): dots are (x, y, darkness)
    with y in strip rows."""
    img = np.full((HEIGHT, WIDTH), float(BACKGROUND))
    for i, (x, y, d) in enumerate(dots):
        if d <= 0:
            continue
        if split == i:
            disc(img, x, y, d, rows=lambda r: r < -1)
            disc(img, x, y, d, rows=lambda r: r > 1, shift=3)
        else:
            disc(img, x, y, d)
    if scratch is not None:
        x, y, _ = dots[scratch]
        for t in range(-6, 7):
            img[int(y + t / 2), int(x + t)] -= 90
    img[:, strip_end:] = DARK_END
    if black:
        img[:, :] = DARK_END
    return np.clip(np.rint(img), 0, 255).astype(np.uint8)


def padded(strip):
    img = np.zeros((TOP_PAD + HEIGHT + BOTTOM_PAD, WIDTH), dtype=np.uint8)
    img[TOP_PAD:TOP_PAD + HEIGHT] = strip
    return img


def od_linear(v):
    return np.interp(np.asarray(v, dtype=float), LINEAR["dig_values"], LINEAR["wedge_values"])


def od_transmittance(v):
    """The strip import's default lookup: 0 .. 255 to OD 0 .. 2.3, read in
    transmittance."""
    t = 1.0 - np.asarray(v, dtype=float) / 255.0 * (1.0 - 10.0 ** -2.3)
    return -np.log10(t)


def volume(strip, x, y, od):
    """The dot's volume: OD above the strip's background over its square."""
    part = strip[max(y - 20, 0):y + 21, max(x - 20, 0):x + 21].astype(float)
    return float(np.sum(od(part) - od(BACKGROUND))) * PIXEL_MM2


def strip_dots(locations=LOCATIONS, strip_end=STRIP_END, darkness=DARKNESS, tilt=0):
    xs = positions(locations, strip_end)
    return [(x, HEIGHT // 2 - tilt // 2 + round_half_up(tilt * x / STRIP_END), d)
            for x, d in zip(xs, darkness)]


def dot_truth(strip, dots, od, drawn=None):
    out = []
    for i, (x, y, d) in enumerate(dots):
        present = d > 0 and (drawn is None or drawn(i))
        v = volume(strip, x, y, od) if present else 0.0
        out.append({"name": LABELS[i], "x": x, "y": y + TOP_PAD, "darkness": d if present else 0,
                    "present": present, "dark": present and v >= 1.1 * POSITIVE_II,
                    "faint": (not present) or v <= 0.9 * POSITIVE_II, "volume": v})
    return out


def variants():
    base = strip_dots()
    nopc_faint = [0] + [min(d, 100) for d in DARKNESS[1:]]
    short_end = 1250
    return {
        "base": dict(dots=base),
        "tilted": dict(dots=strip_dots(tilt=8)),
        "nopc_faint": dict(dots=strip_dots(darkness=nopc_faint)),
        "nopc_dark": dict(dots=strip_dots(darkness=[0] + DARKNESS[1:])),
        "scratch": dict(dots=base, scratch=LABELS.index("D")),
        "split": dict(dots=base, split=LABELS.index("G")),
        "short": dict(dots=strip_dots(END_LOCATIONS, short_end), strip_end=short_end,
                      layout="ANA-12 end", drawn=lambda i: i < 12),
        "black": dict(dots=base, black=True),
    }


def head_block(width, height, lo, hi):
    """The 60-byte image header of a strip: its pixel size and value range,
    the original size the strip's own."""
    xr, xs = PIXEL_FIELD
    return struct.pack("<12iI2i", height, width, 1, xr, xs, xr, xs, lo, hi, 0, 0, 0, 0, HEIGHT,
                       WIDTH)


def write_native(out):
    os.makedirs(out, exist_ok=True)
    names = []
    for name, v in variants().items():
        dots = v["dots"]
        if v.get("drawn"):
            dots = [(x, y, d if v["drawn"](i) else 0) for i, (x, y, d) in enumerate(dots)]
        strip = picture(dots, v.get("strip_end", STRIP_END), v.get("black", False),
                        v.get("scratch"), v.get("split"))
        img = padded(strip)
        lk, n = make_gels.lookup_block(LINEAR)
        tvi = make_gels.container([(1, 0, 1, head_block(WIDTH, img.shape[0], int(img.min()),
                                                        int(img.max()))), (2, 1, n, lk)])
        make_gels.replace_file(os.path.join(out, name + ".tvx"), make_gels.tvx_bytes(img))
        make_gels.replace_file(os.path.join(out, name + ".tvi"), tvi)
        end = v.get("strip_end", STRIP_END)
        truth = {"name": name, "width": WIDTH, "height": img.shape[0], "strip_height": HEIGHT,
                 "top_pad": TOP_PAD, "pixel_mm2": PIXEL_MM2, "lookup": LINEAR,
                 "layout": v.get("layout", "ANA-12"), "strip_end": end,
                 "finder_width": finder_width(end), "black": v.get("black", False),
                 "scratch": LABELS[v["scratch"]] if "scratch" in v else None,
                 "split": LABELS[v["split"]] if "split" in v else None,
                 "dots": dot_truth(strip, v["dots"], od_linear, v.get("drawn"))}
        if truth["black"]:
            for d in truth["dots"]:
                d.update(present=False, dark=False, faint=True, volume=0.0)
        make_gels.replace_file(os.path.join(out, name + ".json"),
                               (json.dumps(truth, indent=1) + "\n").encode())
        names.append(name)
    make_gels.replace_file(os.path.join(out, "layoutDB.bdb"), layoutdb.write(native_tables()))
    make_gels.replace_file(os.path.join(out, "truth.json"),
                           (json.dumps({"strips": names}) + "\n").encode())


# ---------------------------------------------------------------- the job

def param(pid, text, ptype="String"):
    return '<PARAM ID="%s" TYPE="%s" FILTER="">%s</PARAM>' % (pid, ptype, text)


def job(execution, assays, patients=None):
    """The job text; patients is a list of (ID, source position, count of
    the assays in order), by default one patient holding them all."""
    patients = patients or [("P-0815", "Rack 1, 4", len(assays))]
    parts = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<GROUP ID="RazeRir" TYPE="LayoutSet">',
             ' <GROUP ID="SessionInfo" FILTER="txxxr">',
             "  " + param("ID", "S-0815"), "  " + param("User", "lab"),
             "  " + param("Execution", execution, "DateTime"),
             " </GROUP>",
             ' <GROUP TYPE="Instrument" ID="RZ-0042">']
    n = 0
    for pid, source, count in patients:
        parts += ['  <GROUP TYPE="Patient" ID=%s>' % quoteattr(pid),
                  "   " + param("SourcePosition", source)]
        for layout, image in assays[n:n + count]:
            n += 1
            parts += ['   <GROUP TYPE="Assay" ID="%s">' % layout,
                      '    <GROUP TYPE="Results" ID="R%d">' % n,
                      "     <GROUP>",
                      "      " + param("Position", str(n), "Long"),
                      "      " + param("ImgBlotStripPath",
                                       "C:\\RazeRir\\Host\\img\\" + image),
                      "      " + param("Remarks", "strip %d" % n),
                      "     </GROUP>", "    </GROUP>", "   </GROUP>"]
        parts.append("  </GROUP>")
    parts += [" </GROUP>", "</GROUP>", ""]
    return "\n".join(parts)


def write_job(out, execution):
    from PIL import Image
    os.makedirs(os.path.join(out, "Runs", "R1", "Out"), exist_ok=True)
    os.makedirs(os.path.join(out, "Runs", "R1", "img"), exist_ok=True)
    assays = [("ANA-12", "strip1.jpg"), ("Ana Twelve", "strip2.jpg"),
              ("Nothing Known", "strip3.jpg")]
    # darker than the native strips: the import's lookup reads OD in
    # transmittance, and the positive control must still pass as one
    dark = [min(d + 70, 250) if d else 0 for d in DARKNESS]
    kinds = [strip_dots(darkness=dark), strip_dots(darkness=dark, tilt=8),
             strip_dots(darkness=dark)]
    strips = []
    for (_, image), dots in zip(assays, kinds):
        strip = picture(dots)
        # a picture is light where the strip is; the import stores 255 - v
        Image.fromarray(255 - strip).save(os.path.join(out, "Runs", "R1", "img", image),
                                          quality=100, dpi=(DPI, DPI))
        strips.append(dot_truth(strip, dots, od_transmittance))
        # the imported strip's truth, as the native strips give theirs; its
        # volumes are known only up to the import's lookup
        name = os.path.splitext(image)[0]
        with open(os.path.join(out, "Runs", "R1", "img", name + ".json"), "w") as f:
            json.dump({"name": name, "width": WIDTH, "height": TOP_PAD + HEIGHT + BOTTOM_PAD,
                       "strip_height": HEIGHT, "black": False, "proportional": True,
                       "dots": strips[-1]}, f, indent=1)
    with open(os.path.join(out, "Runs", "R1", "Out", "RazeRir0815.xml"), "w") as f:
        f.write(job(execution, assays))
    with open(os.path.join(out, "layoutDB.bdb"), "wb") as f:
        f.write(layoutdb.write(tables()))
    truth = {"width": WIDTH, "height": HEIGHT, "strips": len(assays),
             "finder_width": finder_width(STRIP_END), "pixel_mm2": PIXEL_MM2,
             "dots": strips, "matches": ["ANA-12", "ANA-12", None], "execution": execution}
    with open(os.path.join(out, "truth.json"), "w") as f:
        json.dump(truth, f, indent=1)


def run_tables():
    import make_mikrogen
    t = tables()
    m = make_mikrogen.tables()
    t["configs"] += m["configs"]
    t["layouts"] += m["layouts"]
    return t


def mikrogen_strip(dark):
    """The Mikrogen strip of the run: make_mikrogen.py's bands at darkness
    dark, and its truth in the AlphaDia strips' form (each band a dot at
    the strip's middle row)."""
    import make_mikrogen
    s = np.full((HEIGHT, WIDTH), BACKGROUND, np.uint8)
    s[:, STRIP_END:] = DARK_END
    dots = []
    for name, x, d in zip(make_mikrogen.NAMES, make_mikrogen.centres(), dark):
        if d:
            s[:, x - make_mikrogen.HALF:x + make_mikrogen.HALF + 1] = d
        dots.append({"name": name, "x": x, "y": HEIGHT // 2 + TOP_PAD, "darkness": d,
                     "present": d > 0})
    return s, dots


def write_run(out, execution, blank_last=False, faint=False, unknown=False):
    """The two-patient job of five assays (see the module's text)."""
    from PIL import Image
    img_dir = os.path.join(out, "Runs", "R1", "img")
    os.makedirs(os.path.join(out, "Runs", "R1", "Out"), exist_ok=True)
    os.makedirs(img_dir, exist_ok=True)
    dark = [min(d + 70, 250) if d else 0 for d in DARKNESS]
    patients = [("Müller & <Söhne>", "Rack 1, 4", 3), ("Jørgen Ødegård", "Rack 2, 1", 2)]
    missing = ("ANA-12", "blank", "ANA-12", "blank", strip_dots(darkness=[0] * 14))
    if faint:
        missing = ("ANA-12", "faint", "ANA-12", "faint",
                   strip_dots(darkness=[round(d * 0.8) for d in dark]))
    entries = [("ANA-12", "strip1", "ANA-12", "alphadia", strip_dots(darkness=dark)),
               ("ana twelve", "strip2", "ANA-12", "alphadia", strip_dots(darkness=dark, tilt=8)),
               missing,
               ("ANA-12", "strip3", "ANA-12", "alphadia", strip_dots(darkness=dark)),
               ("MKG-8", "mikrogen", "MKG-8", "mikrogen", None)]
    if unknown:
        entries[1] = ("Nothing Known", "strip2", None, "unknown", entries[1][4])
    if blank_last:
        entries.append(entries.pop(2))
    owners = [p for p, _, n in patients for _ in range(n)]
    when = datetime.datetime.strptime(execution, "%d/%m/%Y %H:%M").timestamp()
    assays = []
    for (assay, name, layout, kind, dots), owner in zip(entries, owners):
        if kind == "mikrogen":
            # as dark as the AlphaDia dots, for the same import
            strip, truth = mikrogen_strip([min(d + 40, 250) if d else 0
                                           for d in __import__("make_mikrogen").DARKNESS])
        else:
            strip = picture(dots)
            truth = dot_truth(strip, dots, od_transmittance)
        if kind == "faint" and (not truth[0]["present"] or
                                any(d["present"] and not d["faint"] for d in truth)):
            raise SystemExit("the faint strip has a dot that is not faint")
        path = os.path.join(img_dir, name + ".jpg")
        Image.fromarray(255 - strip).save(path, quality=100, dpi=(DPI, DPI))
        os.utime(path, (when, when))
        with open(os.path.join(img_dir, name + ".json"), "w") as f:
            json.dump({"name": name, "width": WIDTH, "height": TOP_PAD + HEIGHT + BOTTOM_PAD,
                       "strip_height": HEIGHT, "black": False, "proportional": True,
                       "dots": truth}, f, indent=1)
        assays.append({"patient": owner, "assay": assay, "layout": layout, "strip": name,
                       "kind": kind})
    with open(os.path.join(out, "Runs", "R1", "Out", "RazeRir0815.xml"), "w",
              encoding="utf-8") as f:
        f.write(job(execution, [(a["assay"], a["strip"] + ".jpg") for a in assays], patients))
    with open(os.path.join(out, "layoutDB.bdb"), "wb") as f:
        f.write(layoutdb.write(run_tables()))
    with open(os.path.join(out, "truth.json"), "w", encoding="utf-8") as f:
        json.dump({"width": WIDTH, "height": HEIGHT, "strips": len(assays),
                   "execution": execution, "assays": assays}, f, indent=1, ensure_ascii=False)


def main(argv):
    out = argv[1]
    if len(argv) > 2 and argv[2] == "--native":
        write_native(out)
        return 0
    rest = argv[2:]
    execution = datetime.datetime.now().strftime("%d/%m/%Y %H:%M")
    if "--execution" in rest:
        execution = rest[rest.index("--execution") + 1]
    if "--run" in rest:
        write_run(out, execution, "--blank-last" in rest, "--faint" in rest,
                  "--unknown" in rest)
    else:
        write_job(out, execution)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
