#!/usr/bin/python3
"""Writes one 1-D gel at two depths, with its truth, for the tests of the
automatic lane background:

    /usr/bin/python3 make_depth_gel.py FOLDER

FOLDER receives

    gel8.tvx, gel8.tvi      the gel at 8 bits (0 white, 255 black)
    gel16.tvx, gel16.tvi    the same gel at 16 bits: every pixel exactly 257
                            times its 8-bit value
    depth_gel.json          the truth (below)

Four straight lanes, each a flat body 41 pixels wide, carry the same seven
bands of known amounts (ng) in four orders, so that neither the row nor
the neighbour tells an amount. Every band is a Gaussian along the lane of
one sigma, flat across the body, whose height is proportional to its
amount, so the digital values it adds are proportional to its amount. Under
the lanes lies a background that rises along them by 0.1 grey level a row
(8-bit scale): a real gel's background, well below the steepest background
(tan 30 degrees a row) the automatic background takes. The lanes are a
little darker than the gaps between them. A seeded noise of 0.3 grey level,
one value a row, is added before rounding to whole 8-bit grey levels.

The lookups are linear and end at the same density (OD 2.55 at 255 and at
65535), so a pixel has the same density at both depths.

The truth file holds:
    width, height, pixel_mm2      image size and the area of a pixel
    od_per_level                  OD of one 8-bit grey level
    lanes                         per lane: x (centre column), half (body
                                  half-width), first, last (rows)
    bands                         per band: lane, row, sigma, amount (ng),
                                  drawn (the numpy sum over the lane body of
                                  the rounded image less the drawn
                                  background, rows +- 4 sigma, in OD x mm^2)
    background                    [b0, along]: the drawn background at row y
                                  is b0 + along * y inside a lane (8 bits)
"""
import json
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_gels import container, lookup_block, replace_file, tvx_bytes  # noqa: E402

WIDTH, HEIGHT = 300, 400
PIXEL_MM = (100, -3, 100, -3)  # 0.1 mm square pixels
LANES = [dict(x=45 + 70 * k, half=20, first=20, last=379) for k in range(4)]
AMOUNTS = [200.0, 150.0, 100.0, 75.0, 50.0, 25.0, 12.5]
ROWS = [55, 100, 145, 190, 235, 280, 325]
ORDERS = [[0, 1, 2, 3, 4, 5, 6], [6, 5, 4, 3, 2, 1, 0], [3, 6, 0, 5, 1, 4, 2],
          [5, 2, 4, 0, 6, 3, 1]]
SIGMA = 4.0
LEVELS_PER_NG = 0.6   # peak height in grey levels of 1 ng
B0, ALONG = 20.0, 0.1  # background: b0 + along * row
LANE_DARK = 6.0        # a lane's body above the gaps
NOISE = 0.3
OD_MAX = 2.55


def tvi_bytes(pixels, full):
    """The image header block (type 1) and a two-point linear lookup
    (type 2) from 0 to full, in an analysis container."""
    h, w = pixels.shape
    depth = pixels.dtype.itemsize
    xr, xs, yr, ys = PIXEL_MM
    head = struct.pack("<12iI2i", h, w, depth, xr, xs, yr, ys, int(pixels.min()),
                       int(pixels.max()), 0, 0, 0, 0, h, w)
    look, n = lookup_block(dict(interp_type=1, wedge_values=[0.0, OD_MAX], dig_values=[0, full]))
    return container([(1, 0, 1, head), (2, 1, n, look)])


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_depth_gel.py FOLDER\n")
        return 2
    folder = argv[1]
    ys = np.arange(HEIGHT, dtype=np.float64)[:, None]
    xs = np.arange(WIDTH, dtype=np.float64)[None, :]
    background = B0 + ALONG * ys + 0 * xs
    signal = np.zeros((HEIGHT, WIDTH))
    bands = []
    for k, lane in enumerate(LANES):
        body = (np.abs(xs - lane["x"]) <= lane["half"]) & (ys >= lane["first"]) & (
            ys <= lane["last"])
        background = background + LANE_DARK * body
        for row, which in zip(ROWS, ORDERS[k]):
            amount = AMOUNTS[which]
            along = np.exp(-0.5 * ((ys - row) / SIGMA) ** 2)
            signal += body * along * amount * LEVELS_PER_NG
            bands.append(dict(lane=k, row=row, sigma=SIGMA, amount=amount))
    rng = np.random.default_rng(59)
    # the noise is one value a row across the image, so that a profile row
    # (the mean across a lane) holds whole grey levels at both depths and
    # the two depths' profiles differ by the factor 257 alone
    drawn = background + signal + rng.normal(0.0, NOISE, (HEIGHT, 1))
    img8 = np.clip(np.floor(drawn + 0.5), 0, 255).astype(np.uint8)
    img16 = (img8.astype(np.uint32) * 257).astype(np.uint16)
    od_per_level = OD_MAX / 255.0
    mm2 = (PIXEL_MM[0] * 10.0 ** PIXEL_MM[1]) * (PIXEL_MM[2] * 10.0 ** PIXEL_MM[3])
    for b in bands:
        lane = LANES[b["lane"]]
        r0, r1 = int(b["row"] - 4 * SIGMA), int(b["row"] + 4 * SIGMA)
        c0, c1 = lane["x"] - lane["half"], lane["x"] + lane["half"]
        part = img8[r0:r1 + 1, c0:c1 + 1].astype(np.float64) - background[r0:r1 + 1, c0:c1 + 1]
        b["drawn"] = float(part.sum()) * od_per_level * mm2
    replace_file(os.path.join(folder, "gel8.tvx"), tvx_bytes(img8))
    replace_file(os.path.join(folder, "gel8.tvi"), tvi_bytes(img8, 255))
    replace_file(os.path.join(folder, "gel16.tvx"), tvx_bytes(img16))
    replace_file(os.path.join(folder, "gel16.tvi"), tvi_bytes(img16, 65535))
    truth = dict(width=WIDTH, height=HEIGHT, pixel_mm2=mm2, od_per_level=od_per_level,
                 lanes=LANES, bands=bands, background=[B0 + LANE_DARK, ALONG])
    replace_file(os.path.join(folder, "depth_gel.json"), json.dumps(truth, indent=1).encode())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
