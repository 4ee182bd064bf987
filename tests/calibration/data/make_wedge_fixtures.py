#!/usr/bin/env python3
"""Writes the step-wedge fixtures: native images (".tvx") of a scanned
calibration strip, the transmissive values file that describes its wedge,
and a manifest of what was drawn where. numpy draws everything from the
optical densities alone, so the drawn ODs are an oracle that shares nothing
with the program's measurement.

Run: python3 make_wedge_fixtures.py OUTDIR     (OUTDIR is made when missing)
     python3 make_wedge_fixtures.py --means IMAGE.tvx < boxes
     python3 make_wedge_fixtures.py --bed BED.bmp
The second form reads lines "x1 y1 x2 y2" (columns x1..x2-1, rows
y1..y2-1) and prints, one line each, the box's mean pixel value rounded as
floor(mean + 0.5), read from the file with numpy.

The third form writes the whole transmissive bed of a calibrating scanner
as its 300 dpi scan: a 16-bit grey BMP (40-byte header, bottom-up rows,
no colour table, 11811 pixels per metre) of 2400 x 3000 pixels (8 x 10
inches), holding the scanner's raw values (65535 - the stored value: a
scanner gives light as large values). Its calibration strip, the bed's
columns 0..235 and its lowest 2362 rows (2 x 20 cm from the bed's first
stored row), holds the 16-bit strip above (the same noise) turned
upright: turned a quarter counter-clockwise back, the strip lies along
its length at the top left of a 2362 x 236 strip of paper, white end on
the left. The rest of the bed is a ramp (raw 20000 + 7 x column, so a
clip shows where it came from).

The strip (300 dpi, 1720 x 160 pixels):
  - a 21-step wedge of OD 0.05 + 0.15 k (k = 0..20) in rows 0..103, white
    end on the left. The step widths come from the values file
    (transmissive.std): the first 1000, the 19 middle ones 600 each, the
    last 800, in units of 10 micrometres, so a step is 300 x width / 2540
    pixels wide (118.1, 70.9 and 94.5). The wedge begins at column 60; a
    pixel belongs to the step its centre lies in.
  - paper of OD 0.03 everywhere else: left of the wedge, a light margin
    past its dark end, and below it.
  - eight patches of known OD between the steps' ODs (0.1 to 2.5), each
    120 x 40 pixels, in rows 112..151.
  A pixel of OD D is round(60000 x (1 - 10^-D)) plus seeded Gaussian noise
  (sigma 20), clipped to 0..65535: digital values are linear in
  transmittance, 0 white.

Files (native image: "II", u16 bytes per pixel, u32 width, u32 height,
then the rows, top first, little-endian samples):
  transmissive.std    the values file, "step, width, OD" lines with a
                      comment header and a blank line
  wedge16.tvx         the strip, 16 bits
  wedge16_mirror.tvx  the same strip mirrored left to right (white end on
                      the right)
  wedge8.tvx          the 8-bit twin: round(wedge16 x 250 / 60000); 8 bits
                      cannot hold 0.01 OD, so it checks digital values only
  blank16.tvx         paper only, 16 bits, with the same noise
  wedge_fixtures.txt  the manifest, one record a line:
      image NAME WIDTH HEIGHT BITS WHITE_END_ON_LEFT
      step NAME K FIRST_COLUMN LAST_COLUMN FIRST_ROW LAST_ROW OD
      patch NAME I X1 Y1 X2 Y2 OD MEAN
    (columns and rows inclusive; a patch covers columns X1..X2-1 and rows
    Y1..Y2-1; MEAN is its numpy mean rounded as floor(mean + 0.5)).
"""
import os
import sys

import numpy as np

DPI = 300
WIDTH, HEIGHT = 1720, 160
WEDGE_START = 60  # first column of the wedge (a real position)
WEDGE_ROWS = 104  # rows 0..103 hold the wedge
PAPER_OD = 0.03
STEPS = 21
FIRST_WIDTH, MIDDLE_WIDTH, LAST_WIDTH = 1000, 600, 800
PATCH_ODS = [0.1, 0.3, 0.6, 0.9, 1.3, 1.6, 2.1, 2.5]
PATCH_X0, PATCH_PITCH, PATCH_W = 100, 180, 120
PATCH_Y1, PATCH_Y2 = 112, 152
FULL_SCALE = 60000.0
NOISE_SIGMA = 20.0
SEED = 20


def step_ods():
    return [float("%.2f" % (0.05 + 0.15 * k)) for k in range(STEPS)]


def step_widths():
    return [FIRST_WIDTH] + [MIDDLE_WIDTH] * (STEPS - 2) + [LAST_WIDTH]


def values_file():
    lines = ["# Transmissive step tablet: 21 steps of 0.15 OD",
             "; step, width (10 micrometres), OD",
             ""]
    for k, (w, od) in enumerate(zip(step_widths(), step_ods())):
        lines.append("%d, %d, %.2f" % (k + 1, w, od))
    return "\n".join(lines) + "\n"


def step_spans():
    """(first column, last column) of each step: pixel c lies in step k when
    its centre c + 0.5 lies in [B_k, B_k+1)."""
    bounds = [float(WEDGE_START)]
    for w in step_widths():
        bounds.append(bounds[-1] + DPI * w / 2540.0)
    spans = []
    for k in range(STEPS):
        first = int(np.ceil(bounds[k] - 0.5))
        last = int(np.ceil(bounds[k + 1] - 0.5)) - 1
        spans.append((first, last))
    return spans


def od_map():
    od = np.full((HEIGHT, WIDTH), PAPER_OD)
    for (first, last), value in zip(step_spans(), step_ods()):
        od[0:WEDGE_ROWS, first:last + 1] = value
    patches = []
    for i, value in enumerate(PATCH_ODS):
        x1 = PATCH_X0 + PATCH_PITCH * i
        od[PATCH_Y1:PATCH_Y2, x1:x1 + PATCH_W] = value
        patches.append((x1, PATCH_Y1, x1 + PATCH_W, PATCH_Y2, value))
    return od, patches


def digital(od, rng):
    clean = np.round(FULL_SCALE * (1.0 - 10.0 ** (-od)))
    noisy = np.round(clean + rng.normal(0.0, NOISE_SIGMA, od.shape))
    return np.clip(noisy, 0, 65535).astype(np.uint16)


def write_tvx(path, pixels):
    depth = pixels.dtype.itemsize
    h, w = pixels.shape
    header = b"II" + np.array([depth], "<u2").tobytes() + np.array([w, h], "<u4").tobytes()
    with open(path, "wb") as f:
        f.write(header)
        f.write(pixels.astype("<u%d" % depth).tobytes())


def read_tvx(path):
    raw = np.fromfile(path, dtype=np.uint8)
    order = "<" if raw[0] == ord("I") else ">"
    depth = int(np.frombuffer(raw[2:4].tobytes(), order + "u2")[0])
    w, h = (int(v) for v in np.frombuffer(raw[4:12].tobytes(), order + "u4"))
    return np.frombuffer(raw[12:12 + w * h * depth].tobytes(),
                         order + "u%d" % depth).reshape(h, w)


def rounded_mean(block):
    return int(np.floor(block.astype(np.float64).mean() + 0.5))


def main(outdir):
    os.makedirs(outdir, exist_ok=True)
    rng = np.random.default_rng(SEED)
    od, patches = od_map()
    wedge16 = digital(od, rng)
    blank16 = digital(np.full((HEIGHT, WIDTH), PAPER_OD), rng)
    mirror16 = wedge16[:, ::-1].copy()
    wedge8 = np.clip(np.round(wedge16.astype(np.float64) * 250.0 / FULL_SCALE), 0, 255)
    wedge8 = wedge8.astype(np.uint8)

    with open(os.path.join(outdir, "transmissive.std"), "w") as f:
        f.write(values_file())
    images = [("wedge16", wedge16, 1), ("wedge16_mirror", mirror16, 0), ("wedge8", wedge8, 1),
              ("blank16", blank16, 1)]
    manifest = []
    for name, pixels, white_left in images:
        write_tvx(os.path.join(outdir, name + ".tvx"), pixels)
        manifest.append("image %s %d %d %d %d" % (name, WIDTH, HEIGHT, 8 * pixels.itemsize,
                                                  white_left))
        if name == "blank16":
            continue
        for k, ((first, last), value) in enumerate(zip(step_spans(), step_ods())):
            if not white_left:
                first, last = WIDTH - 1 - last, WIDTH - 1 - first
            manifest.append("step %s %d %d %d 0 %d %.2f" % (name, k, first, last,
                                                             WEDGE_ROWS - 1, value))
        for i, (x1, y1, x2, y2, value) in enumerate(patches):
            if not white_left:
                x1, x2 = WIDTH - x2, WIDTH - x1
            mean = rounded_mean(pixels[y1:y2, x1:x2])
            manifest.append("patch %s %d %d %d %d %d %.2f %d" % (name, i, x1, y1, x2, y2, value,
                                                                 mean))
    with open(os.path.join(outdir, "wedge_fixtures.txt"), "w") as f:
        f.write("\n".join(manifest) + "\n")


def means(path):
    pixels = read_tvx(path)
    for line in sys.stdin:
        parts = line.split()
        if len(parts) != 4:
            continue
        x1, y1, x2, y2 = (int(p) for p in parts)
        print(rounded_mean(pixels[y1:y2, x1:x2]))


BED_W, BED_H = 2400, 3000         # 8 x 10 inches at 300 dpi
STRIP_LONG, STRIP_SHORT = 2362, 236  # 20 x 2 cm at 300 dpi
PELS_PER_METRE = 11811


def write_bmp16(path, pixels):
    """A 16-bit grey BMP of pixels (rows top first), written bottom-up."""
    h, w = pixels.shape
    stride = (16 * w + 31) // 32 * 4
    rows = np.zeros((h, stride), np.uint8)
    rows[:, :2 * w] = pixels.astype("<u2").view(np.uint8).reshape(h, 2 * w)
    body = rows[::-1].tobytes()
    info = np.array([40, w, h], "<i4").tobytes() + np.array([1, 16], "<u2").tobytes() + \
        np.array([0, len(body), PELS_PER_METRE, PELS_PER_METRE, 0, 0], "<i4").tobytes()
    head = b"BM" + np.array([14 + 40 + len(body)], "<u4").tobytes() + b"\0\0\0\0" + \
        np.array([14 + 40], "<u4").tobytes()
    with open(path, "wb") as f:
        f.write(head + info + body)


def bed(path):
    rng = np.random.default_rng(SEED)
    od, _ = od_map()
    wedge16 = digital(od, rng)
    # the strip as it must come out: the wedge at the top left of paper
    paper = digital(np.full((STRIP_SHORT, STRIP_LONG), PAPER_OD), rng)
    paper[:HEIGHT, :WIDTH] = wedge16
    # turned upright: turning it a quarter counter-clockwise gives it back
    upright = paper[::-1, :].T
    raw = (20000 + 7 * np.arange(BED_W, dtype=np.int64))[None, :].repeat(BED_H, 0)
    raw[BED_H - STRIP_LONG:, :STRIP_SHORT] = 65535 - upright.astype(np.int64)
    write_bmp16(path, raw.astype(np.uint16))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--means":
        means(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "--bed":
        bed(sys.argv[2])
    elif len(sys.argv) == 2:
        main(sys.argv[1])
    else:
        sys.exit(__doc__)
