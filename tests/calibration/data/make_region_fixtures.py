#!/usr/bin/python3
"""Writes the fixtures of the calibration from image regions into the folder
given (default: this one), with numpy alone, sharing no code with the
program:

- strip16.tvx: a native 16-bit image (360 x 120, "II") of a light ground
  (OD 0.02) with five steps of a step wedge in its upper part, OD 0.2, 0.7,
  1.2, 1.7 and 2.2 from the left (56 x 48 pixels each, 64 apart), and
  patches of known OD (0.3 to 2.05) in its lower part. A pixel of OD d is
  round(60000 (1 - 10^-d)) plus seeded noise (sigma 20): digital values
  are linear in transmittance, so a right lookup interpolating in
  transmittance gives back the drawn OD.
- steps5.std: the five step values, one a line, with text after each
  number (a standard set file).
- strip16.txt: what the tests check against, one item a line:
    size W H
    box X Y W H OD MEAN     a box inside each step, to be drawn by hand
    to X Y                  the corner the automatic row is laid out towards
    auto X Y W H OD MEAN    the automatic row from the first box to that
                            corner: x0 + floor(i (X - x0) / (n - 1) + 0.5)
    patch X Y W H OD MEAN   a box inside each patch
  MEAN is numpy's mean of the box's pixels, unrounded.

Run: /usr/bin/python3 make_region_fixtures.py [folder]
"""
import os
import struct
import sys

import numpy as np

W, H = 360, 120
GROUND_OD = 0.02
STEP_ODS = [0.2, 0.7, 1.2, 1.7, 2.2]
STEP_X0, STEP_PITCH, STEP_W = 20, 64, 56
STEP_Y0, STEP_H = 8, 48
BOX_INSET_X, BOX_INSET_Y, BOX_W, BOX_H = 8, 8, 40, 32
PATCH_ODS = [0.3, 0.6, 1.0, 1.45, 2.05]
PATCH_Y0, PATCH_W, PATCH_H = 72, 48, 40
PATCH_INSET = 4
AUTO_TO_EXTRA = 1  # the row's last corner lies this far right of the last step's box


def digital(od):
    return 60000.0 * (1.0 - 10.0 ** (-od))


def main(folder):
    rng = np.random.default_rng(20)
    img = np.full((H, W), digital(GROUND_OD))
    for k, od in enumerate(STEP_ODS):
        x = STEP_X0 + STEP_PITCH * k
        img[STEP_Y0:STEP_Y0 + STEP_H, x:x + STEP_W] = digital(od)
    for k, od in enumerate(PATCH_ODS):
        x = STEP_X0 + STEP_PITCH * k + (STEP_W - PATCH_W) // 2
        img[PATCH_Y0:PATCH_Y0 + PATCH_H, x:x + PATCH_W] = digital(od)
    pixels = np.clip(np.round(img + rng.normal(0.0, 20.0, img.shape)), 0, 65535).astype("<u2")

    with open(os.path.join(folder, "strip16.tvx"), "wb") as f:
        f.write(b"II" + struct.pack("<HII", 2, W, H) + pixels.tobytes())

    def mean(x, y, w, h):
        return float(pixels[y:y + h, x:x + w].astype(np.float64).mean())

    lines = ["size %d %d" % (W, H)]
    boxes = []
    for k, od in enumerate(STEP_ODS):
        x = STEP_X0 + STEP_PITCH * k + BOX_INSET_X
        y = STEP_Y0 + BOX_INSET_Y
        boxes.append((x, y))
        lines.append("box %d %d %d %d %.6f %.6f" % (x, y, BOX_W, BOX_H, od, mean(x, y, BOX_W, BOX_H)))
    x0, y0 = boxes[0]
    to_x, to_y = boxes[-1][0] + AUTO_TO_EXTRA, boxes[-1][1]
    lines.append("to %d %d" % (to_x, to_y))
    n = len(STEP_ODS)
    i = np.arange(n)
    auto_x = x0 + np.floor(i * (to_x - x0) / (n - 1) + 0.5).astype(int)
    auto_y = y0 + np.floor(i * (to_y - y0) / (n - 1) + 0.5).astype(int)
    for k in range(n):
        x, y = int(auto_x[k]), int(auto_y[k])
        lines.append("auto %d %d %d %d %.6f %.6f" % (x, y, BOX_W, BOX_H, STEP_ODS[k],
                                                     mean(x, y, BOX_W, BOX_H)))
    for k, od in enumerate(PATCH_ODS):
        x = STEP_X0 + STEP_PITCH * k + (STEP_W - PATCH_W) // 2 + PATCH_INSET
        y = PATCH_Y0 + PATCH_INSET
        w, h = PATCH_W - 2 * PATCH_INSET, PATCH_H - 2 * PATCH_INSET
        lines.append("patch %d %d %d %d %.6f %.6f" % (x, y, w, h, od, mean(x, y, w, h)))
    with open(os.path.join(folder, "strip16.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")

    with open(os.path.join(folder, "steps5.std"), "w") as f:
        for k, od in enumerate(STEP_ODS):
            f.write("%.2f  step %d\n" % (od, k + 1))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
