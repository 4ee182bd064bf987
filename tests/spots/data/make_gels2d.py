#!/usr/bin/python3
"""Writes synthetic 2-D gels with their truth, for the 2-D spot tests:

    /usr/bin/python3 make_gels2d.py FOLDER [--large]

For every gel NAME it writes into FOLDER

    NAME.tvx    the native image (12-byte header "II", depth, width, height,
                then the rows; larger values are darker, as spots are)
    NAME.tvi    its image-information file: the image header block with the
                pixel size and the value range, and the intensity lookup
    NAME.json   the truth and the settings of the run

(the file writers are those of the 1-D gels, tests/lanes/data/make_gels.py).
The gels are drawn with numpy from a seeded generator, so every run writes
the same bytes: a background that varies across the gel (a plane and a
broad Gaussian bump), Gaussian spots of known sub-pixel centre, sigma x,
sigma y and volume added to it, Gaussian noise over it, the sum rounded and
clipped at full scale.

    plane8_lin      8 bits, 320 x 256: isolated spots of sigma 2 to 5, a
                    group of one shape and five volumes, a group of equal
                    spots on different parts of the background, pairs 2.5
                    and 4 sigma apart, spots near the edges; a linear lookup
                    (one straight segment: optical density is affine in the
                    value)
    clip16_tr       16 bits, 300 x 240: isolated spots, two clipped at full
                    scale (flat tops of several pixels), a pair 4 sigma
                    apart; a transmittance lookup
    discs8_lin      8 bits, 240 x 200: flat discs of radius 4 to 10 with
                    sharp edges, found with a filter wider than the discs
                    (a flat top wider than the filter filters to 0); linear
    large16         (--large only) 4000 x 5000, 16 bits, 2000 spots of sigma
                    2 to 5, for the benchmark and the 64-bit table check;
                    drawn in seconds

The truth file (JSON) holds:
    name, image, width, height, bits, pixel_res [x resolution, x exponent,
    y resolution, y exponent], lookup (interp_type,
    dig_values, wedge_values), noise (the noise's standard deviation)
    background      the noise-free background: base, slope_x, slope_y (per
                    pixel), bump (amplitude, x, y, sigma)
    spots           per spot: x, y (the true centre, sub-pixel), sx, sy,
                    amp (digital values at the centre), volume (the sum of
                    the values the spot added, before rounding and
                    clipping), kind ("gauss" or "disc" with radius),
                    isolated, pair (an id, or -1), pair_sigmas (the pair's
                    distance in sigmas), clipped (the flat top's radius in
                    pixels, or 0), shape_group and equal_group (ids, or -1),
                    detectable (clearly above the find settings)
    settings        the find settings: box [x0, y0, x1, y1] (the region's
                    corner and corner + size, as the finder passes it),
                    min_size, min_intensity, filter_width, min_width,
                    spot_thresh
"""
import json
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "lanes",
                                "data"))
from make_gels import tvi_bytes, tvx_bytes  # noqa: E402

# The pixel size the image header gives (make_gels.PIXEL_MM): resolution and
# power-of-ten exponent along x, then along y; 0.042 x 0.085 mm.
PIXEL_RES = [42, -3, 85, -3]

LOOKUPS = {
    "lin8": dict(interp_type=1, dig_values=[0, 255], wedge_values=[0.05, 2.6]),
    "tr16": dict(interp_type=0, dig_values=[0, 10000, 30000, 50000, 65535],
                 wedge_values=[0.0, 0.25, 0.8, 1.6, 3.0]),
    "lin16": dict(interp_type=1, dig_values=[0, 65535], wedge_values=[0.0, 3.0]),
}


def write_atomic(path, data):
    """Writes data beside path under a name of this process and renames it
    over path, so that two makers at once never mix their bytes."""
    tmp = "%s.%d.tmp" % (path, os.getpid())
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


# ---------------------------------------------------------------- drawing

def background_of(bg, xs, ys):
    """The noise-free background at columns xs and rows ys (broadcast)."""
    amp, bx, by, bs = bg["bump"]
    return (bg["base"] + bg["slope_x"] * xs + bg["slope_y"] * ys
            + amp * np.exp(-0.5 * (((xs - bx) / bs) ** 2 + ((ys - by) / bs) ** 2)))


def spot_patch(s, width, height):
    """The values a spot adds over its patch: (x0, y0, array)."""
    if s["kind"] == "disc":
        r = s["radius"]
        x0, y0 = int(s["x"]) - r, int(s["y"]) - r
        yy, xx = np.mgrid[y0:y0 + 2 * r + 1, x0:x0 + 2 * r + 1]
        a = np.where((xx - s["x"]) ** 2 + (yy - s["y"]) ** 2 <= r * r, float(s["amp"]), 0.0)
    else:
        reach = int(math.ceil(5 * max(s["sx"], s["sy"])))
        x0, y0 = int(math.floor(s["x"])) - reach, int(math.floor(s["y"])) - reach
        yy, xx = np.mgrid[y0:y0 + 2 * reach + 2, x0:x0 + 2 * reach + 2]
        a = s["amp"] * np.exp(-0.5 * (((xx - s["x"]) / s["sx"]) ** 2
                                      + ((yy - s["y"]) / s["sy"]) ** 2))
    # keep the part inside the image
    cx0, cy0 = max(x0, 0), max(y0, 0)
    cx1, cy1 = min(x0 + a.shape[1], width), min(y0 + a.shape[0], height)
    return cx0, cy0, a[cy0 - y0:cy1 - y0, cx0 - x0:cx1 - x0]


def draw(fx, seed):
    """The gel as integers, with each spot's volume filled in."""
    w, h, bits = fx["width"], fx["height"], fx["bits"]
    full = 255 if bits == 8 else 65535
    xs = np.arange(w, dtype=np.float32)[None, :]
    ys = np.arange(h, dtype=np.float32)[:, None]
    img = background_of(fx["background"], xs, ys).astype(np.float32)
    for s in fx["spots"]:
        x0, y0, a = spot_patch(s, w, h)
        img[y0:y0 + a.shape[0], x0:x0 + a.shape[1]] += a.astype(np.float32)
        s["volume"] = float(a.sum())
    rng = np.random.default_rng(seed)
    if fx["noise"] > 0:
        img += rng.standard_normal((h, w), dtype=np.float32) * np.float32(fx["noise"])
    out = np.clip(np.floor(img + 0.5), 0, full)
    return out.astype(np.uint8 if bits == 8 else np.uint16)


def clipped_radius(fx, s):
    """The radius of the flat top where the noise-free spot over its
    background reaches full scale (0 when it does not)."""
    full = 255 if fx["bits"] == 8 else 65535
    b = float(background_of(fx["background"], np.float64(s["x"]), np.float64(s["y"])))
    if s["amp"] + b < full + 0.5:
        return 0.0
    return s["sx"] * math.sqrt(2 * math.log((s["amp"]) / (full + 0.5 - b)))


# ---------------------------------------------------------------- fixtures

def gauss(x, y, sx, sy, amp, **kw):
    d = dict(kind="gauss", x=x, y=y, sx=sx, sy=sy, amp=amp, isolated=True, pair=-1,
             pair_sigmas=0, clipped=0.0, shape_group=-1, equal_group=-1, detectable=True)
    d.update(kw)
    return d


def pair(pid, x, y, sigma, sigmas, amp):
    """Two equal round spots sigmas x sigma apart along x."""
    dx = sigma * sigmas / 2
    return [gauss(x - dx, y, sigma, sigma, amp, isolated=False, pair=pid, pair_sigmas=sigmas),
            gauss(x + dx, y, sigma, sigma, amp, isolated=False, pair=pid, pair_sigmas=sigmas)]


def fixture_plane8_lin():
    spots = [
        gauss(30.3, 28.6, 2.0, 2.0, 150),
        gauss(92.7, 30.2, 3.0, 2.2, 120),
        gauss(150.4, 26.8, 4.0, 4.0, 110),
        gauss(215.5, 31.1, 5.0, 3.5, 100),
        gauss(282.2, 35.7, 2.5, 4.5, 130),
        # one shape, five volumes: centred on pixels, of a sigma whose
        # outline falls on whole radii (4) along every ray, so that the
        # outlines of the five are the same
        gauss(34.0, 90.0, 4.1, 4.1, 60, shape_group=0),
        gauss(94.0, 90.0, 4.1, 4.1, 90, shape_group=0),
        gauss(154.0, 90.0, 4.1, 4.1, 120, shape_group=0),
        gauss(214.0, 90.0, 4.1, 4.1, 150, shape_group=0),
        gauss(274.0, 90.0, 4.1, 4.1, 180, shape_group=0),
        # equal spots on different parts of the background
        gauss(40.0, 150.0, 4.1, 4.1, 140, equal_group=0),
        gauss(160.0, 150.0, 4.1, 4.1, 140, equal_group=0),
        gauss(285.0, 150.0, 4.1, 4.1, 140, equal_group=0),
        # near the edges
        gauss(8.6, 205.3, 2.5, 2.5, 140),
        gauss(311.2, 226.4, 2.5, 2.5, 140),
        gauss(160.2, 247.6, 2.5, 2.5, 140),
    ]
    spots += pair(0, 80.0, 205.5, 3.0, 2.5, 130)
    spots += pair(1, 200.0, 205.5, 3.0, 4.0, 130)
    return dict(name="plane8_lin", width=320, height=256, bits=8, lookup=LOOKUPS["lin8"],
                noise=1.5,
                background=dict(base=28.0, slope_x=0.03, slope_y=0.02, bump=[9.0, 200, 120, 70]),
                spots=spots,
                settings=dict(min_size=6, min_intensity=20, filter_width=3, min_width=6,
                              spot_thresh=1))


def fixture_clip16_tr():
    spots = [
        gauss(40.5, 40.2, 3.0, 3.0, 30000),
        gauss(120.3, 45.7, 4.0, 3.0, 25000),
        gauss(210.8, 38.4, 2.5, 2.5, 35000),
        gauss(265.2, 120.6, 5.0, 5.0, 20000),
        gauss(45.6, 190.3, 3.5, 3.5, 28000),
        # clipped at full scale: flat tops of several pixels
        gauss(120.0, 130.0, 3.0, 3.0, 120000),
        gauss(205.4, 195.6, 4.0, 4.0, 90000),
    ]
    spots += pair(0, 130.0, 205.5, 3.0, 4.0, 30000)
    fx = dict(name="clip16_tr", width=300, height=240, bits=16, lookup=LOOKUPS["tr16"],
              noise=150.0,
              background=dict(base=7000.0, slope_x=6.0, slope_y=4.0,
                              bump=[1500.0, 150, 110, 60]),
              spots=spots,
              settings=dict(min_size=6, min_intensity=20, filter_width=3, min_width=6,
                            spot_thresh=1))
    for s in spots:
        s["clipped"] = clipped_radius(fx, s)
    return fx


def fixture_discs8_lin():
    spots = []
    for i, r in enumerate([4, 6, 8, 10]):
        d = gauss(40 + 50 * i, 60, r, r, 120)
        d.update(kind="disc", radius=r, x=40 + 50 * i, y=60)
        spots.append(d)
    for i, r in enumerate([5, 7, 9]):
        d = gauss(60 + 60 * i, 140, r, r, 100)
        d.update(kind="disc", radius=r, x=60 + 60 * i, y=140)
        spots.append(d)
    return dict(name="discs8_lin", width=240, height=200, bits=8, lookup=LOOKUPS["lin8"],
                noise=1.0,
                background=dict(base=30.0, slope_x=0.02, slope_y=0.01, bump=[4.0, 120, 100, 80]),
                spots=spots,
                settings=dict(min_size=10, min_intensity=20, filter_width=12, min_width=10,
                              spot_thresh=1))


def fixture_large16(rng):
    w, h = 4000, 5000
    spots = []
    # a jittered grid of 2000 cells of 100 x 100 pixels, one spot in each
    for k in range(2000):
        cx, cy = (k % 40) * 100 + 50, (k // 40) * 100 + 50
        s = rng.uniform(2.0, 5.0)
        spots.append(gauss(cx + rng.uniform(-20, 20), cy + rng.uniform(-20, 20),
                           s, s * rng.uniform(0.8, 1.25), float(rng.uniform(6000, 30000))))
    return dict(name="large16", width=w, height=h, bits=16, lookup=LOOKUPS["lin16"],
                noise=120.0,
                background=dict(base=6000.0, slope_x=0.2, slope_y=0.15,
                                bump=[1200.0, 2500, 2000, 900]),
                spots=spots,
                settings=dict(min_size=6, min_intensity=15, filter_width=4, min_width=6,
                              spot_thresh=1))


def write_fixture(folder, fx, seed):
    pixels = draw(fx, seed)
    name = fx["name"]
    fx["settings"]["box"] = [0, 0, fx["width"], fx["height"]]
    truth = dict(fx, image=name + ".tvx", pixel_res=PIXEL_RES)
    write_atomic(os.path.join(folder, name + ".tvi"), tvi_bytes(pixels, fx["lookup"]))
    write_atomic(os.path.join(folder, name + ".json"),
                 json.dumps(truth, indent=1).encode())
    # the image last: a maker that finds it takes the whole gel as made
    write_atomic(os.path.join(folder, name + ".tvx"), tvx_bytes(pixels))
    return name


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    if len(args) != 1:
        sys.stderr.write("usage: make_gels2d.py FOLDER [--large]\n")
        return 2
    folder = args[0]
    os.makedirs(folder, exist_ok=True)
    if "--large" in argv:
        print(write_fixture(folder, fixture_large16(np.random.default_rng(20240917)), 17))
        return 0
    for seed, fx in enumerate([fixture_plane8_lin(), fixture_clip16_tr(), fixture_discs8_lin()]):
        print(write_fixture(folder, fx, 100 + seed))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
