#!/usr/bin/python3
"""Writes synthetic 1-D gels with their truth, for the lane and band tests:

    /usr/bin/python3 make_gels.py FOLDER [--large | --series | --ladder]

For every gel NAME it writes into FOLDER

    NAME.tvx    the native image (12-byte header "II", depth, width, height,
                then the rows; 0 is white, the largest value black)
    NAME.tvi    its image-information file: the image header block (type 1,
                with the pixel size) and the intensity lookup block (type 2)
    NAME.json   the truth and the settings of the pipeline run on the gel

The gels are drawn with numpy from a seeded generator, so every run writes
the same bytes. Each lane is a flat-topped body (brighter than the gaps,
as lanes are in the image's digital values) with soft edges, carrying a
smear that grows along the lane and Gaussian bands across its whole body;
under it lies a background sloped along and across the lanes, over it
Gaussian noise; the sum is rounded and clipped at full scale.

    tilt8_lin       8 bits, 8 tilted lanes, a saturated band, a touching
                    pair, a faint band below the threshold; thicknesses
                    differ from top to bottom; linear lookup
    curve16_tr      16 bits, 7 curved lanes (bowed outwards at both ends),
                    a saturated band, a touching pair, single-pixel specks;
                    transmittance lookup
    straight16_lin  16 bits, 6 straight lanes with specks, peak selection
                    (max_detect, pct_threshold) and two thresholds; linear
    split8_tr       8 bits, 10 straight lanes of 4 bands, some of them two
                    or three times as thick, for splitting, one saturated
                    over more rows than the filter is long; transmittance
    block8_lin      8 bits, 5 straight lanes with sharp edges, each with a
                    flat band of 8 rows with sharp edges over the lane's
                    whole body (a block) and a Gaussian band; linear
    noedge8_lin     8 bits, no lane at all: a smooth background without
                    noise, so no lane edge exists; linear
    edge16_tr       16 bits, lanes given by their centre points (not
                    tracked): one partly left of the image, one running
                    past the bottom row, one partly right of the image and
                    above the top row; transmittance
    wide8_lin       8 bits, five straight lanes given by their centre
                    points, 201, 255, 261, 301 and 511 pixels wide, each
                    with a block and a Gaussian band; linear
    gel01..gel03    (--series only, and nothing else) 8 bits, 280 x 176, six
                    straight lanes, the first a ladder of six bands whose
                    sizes fall log-linearly with the row, the others
                    samples of two or three bands; a linear lookup; the
                    truth adds each band's volume and size (below)
    large16         (--large only) 4000 x 5000, 16 bits, 20 lanes, for the
                    benchmark; not used by the tests
    ladder16        (--ladder only) a DNA ladder as a fluorescent imager
                    writes it: a 16-bit TIFF (ladder16.tif, BlackIsZero) of
                    bright bands on a dark, noisy background, four lanes
                    about 100 pixels wide at a pitch of 220, each with the
                    same 12 bands of known masses (Gaussian along the lane,
                    wider the heavier) and a smear between two of them; no
                    native image: the tests import and invert the TIFF as a
                    lab does. Its truth adds, per band, mass and rows
                    [first, last] (the band's drawn rectangle, +- 3 sigma),
                    and settings.band_thick, settings.band_dark (the
                    preferences a lab starts with)

The truth file (JSON) holds:
    name, image, width, height, bits
    pixel_mm            [width, height] of a pixel in millimetres
    lookup              interp_type, dig_values, wedge_values (as in .tvi)
    pitch               the lane pitch in pixels (the truth checks use it)
    lanes               per lane: index, half_width (the flat body, pixels
                        each side of the centre), edge_sigma, and centre:
                        [x, y] points of the true centre line (floats),
                        every 4 rows (every height / 250 rows on a taller
                        gel) and at the lane's last row
    bands               per band: lane, row, sigma, thickness (the full
                        width at half maximum, rounded), strength (digital
                        values added at the band's centre), isolated,
                        touching, saturated, flat_top ([first, last] row
                        clipped at full scale across the averaged middle of
                        the lane, or null)
    blocks              per flat band with sharp edges: lane, first and last
                        row, strength, columns [first, last] (inclusive)
    specks              [x, y, added value] of each single-pixel speck
    settings            what the pipeline runs with (below)

The series' truth also holds, per band, volume (the digital values the
band adds over the whole lane, edges included) and size (from the ladder's
log-linear rule, the ladder's own sizes for lane 0), and ladder: the sizes
of the ladder's bands from the top.

settings:
    region              the block's four corners x1 y1 x2 y2 x3 y3 x4 y4
                        (top left, top right, bottom right, bottom left),
                        or null when the lanes are given
    lane_count          lanes to track in the region
    edge_cutoff         percentage of reduced pixels taken as edges (2)
    factor              the reduction factor f of the region (computed from
                        the region as the lane-finding command does)
    given_lanes         null, or the lanes to use instead of tracking: per
                        lane left_width, right_width and centre points
    percent             the part of the lane width averaged (50)
    band_threshold, band_threshold2, min_top_band_thick,
    min_bot_band_thick, max_angle, max_detect, pct_threshold, bckgrnd_type
                        the lane record's fields set before band finding
    split_bands         the runs of band finding: [0, 1] (split off, on)
"""
import json
import math
import os
import struct
import sys

import numpy as np

# Pixel size of every gel: 0.042 mm wide, 0.085 mm high (unequal, so that a
# swapped axis shows).
PIXEL_MM = (42, -3, 85, -3)

LOOKUPS = {
    8: {
        "lin": dict(interp_type=1, dig_values=[0, 40, 100, 180, 255],
                    wedge_values=[0.0, 0.2, 0.6, 1.3, 2.3]),
        "tr": dict(interp_type=0, dig_values=[0, 40, 100, 180, 255],
                   wedge_values=[0.0, 0.2, 0.6, 1.3, 2.3]),
    },
    "series": dict(interp_type=1, dig_values=[0, 128, 255],
                   wedge_values=[0.0, 1.28, 2.55]),
    16: {
        "lin": dict(interp_type=1, dig_values=[0, 10000, 30000, 50000, 65535],
                    wedge_values=[0.0, 0.25, 0.8, 1.6, 3.0]),
        "tr": dict(interp_type=0, dig_values=[0, 10000, 30000, 50000, 65535],
                   wedge_values=[0.0, 0.25, 0.8, 1.6, 3.0]),
    },
}


# ---------------------------------------------------------------- files

def replace_file(path, data):
    """Writes data beside path and renames it over path."""
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def tvx_bytes(pixels):
    h, w = pixels.shape
    depth = pixels.dtype.itemsize
    head = b"II" + struct.pack("<HII", depth, w, h)
    return head + pixels.astype("<u1" if depth == 1 else "<u2").tobytes()


def container(blocks):
    """An analysis container of blocks (type, version, record_count, bytes),
    little-endian: 28-byte header, a 20-byte token per block, the blocks."""
    out = b"II" + struct.pack("<HII", 0, 0, len(blocks)) + bytes(16)
    at = 28 + 20 * len(blocks)
    for typ, version, count, data in blocks:
        out += struct.pack("<5I", typ, at, len(data), version, count)
        at += len(data)
    for _, _, _, data in blocks:
        out += data
    return out


def head_block(width, height, depth, lo, hi):
    """The 60-byte image header: size, depth, pixel size, value range; no
    processing flags, device 0, the original size equal to the size."""
    xr, xs, yr, ys = PIXEL_MM
    return struct.pack("<12iI2i", height, width, depth, xr, xs, yr, ys, lo, hi,
                       0, 0, 0, 0, height, width)


def lookup_block(lookup):
    """The intensity lookup block of version 1: header words, the table,
    no step boxes, the two empty 256-byte paths."""
    n = len(lookup["dig_values"])
    flags = 1  # version 1, no boxes, no equalisation, standard wedge
    rng = max(lookup["dig_values"]) - min(lookup["dig_values"])
    out = struct.pack("<7i", lookup["interp_type"], rng, flags, 105000, 0, 0, n)
    out += struct.pack("<%dd" % n, *lookup["wedge_values"])
    out += struct.pack("<%di" % n, *lookup["dig_values"])
    return out + bytes(512), n


def tvi_bytes(pixels, lookup):
    h, w = pixels.shape
    depth = pixels.dtype.itemsize
    lk, n = lookup_block(lookup)
    return container([(1, 0, 1, head_block(w, h, depth, int(pixels.min()), int(pixels.max()))),
                      (2, 1, n, lk)])


# ---------------------------------------------------------------- drawing

class Lane:
    """A lane of the drawing: centre x as a function of the row, a flat
    body of half_width pixels each side with Gaussian edges, the rows it
    covers, and its smear (value at the first row, growth per row)."""

    def __init__(self, index, centre, half_width, edge_sigma, first, last,
                 smear, smear_slope):
        self.index = index
        self.centre = centre
        self.half_width = half_width
        self.edge_sigma = edge_sigma
        self.first, self.last = first, last
        self.smear, self.smear_slope = smear, smear_slope

    def across(self, xs, y):
        """The lane's weight (0..1) at columns xs of row y."""
        dx = np.abs(xs - self.centre(y)) - self.half_width
        return np.where(dx <= 0, 1.0, np.exp(-0.5 * (np.maximum(dx, 0) / self.edge_sigma) ** 2))

    def along(self, y):
        """1 inside the lane's rows, falling off over 3 rows beyond them."""
        if y < self.first:
            return math.exp(-0.5 * ((self.first - y) / 3.0) ** 2)
        if y > self.last:
            return math.exp(-0.5 * ((y - self.last) / 3.0) ** 2)
        return 1.0


def draw(width, height, bits, lanes, bands, background, noise, specks, seed,
         blocks=(), rows=None):
    """The gel as integers, rounded and clipped at full scale. bands are
    (lane, row, sigma, strength); blocks (lane, first row, last row,
    strength) are flat bands with sharp edges over the lane's whole body
    (columns of the rounded centre +- half_width); background (b0, across,
    along); rows
    limits the drawing to a range of rows (the large gel is made in strips);
    the noise of a strip comes from a generator seeded by the seed and the
    strip's first row, so every strip is reproducible on its own."""
    full = 255 if bits == 8 else 65535
    r0, r1 = rows if rows else (0, height)
    xs = np.arange(width, dtype=np.float64)
    b0, bx, by = background
    img = np.empty((r1 - r0, width), dtype=np.float64)
    by_lane = {}
    for lane, row, sigma, strength in bands:
        by_lane.setdefault(lane, []).append((row, sigma, strength))
    for y in range(r0, r1):
        v = b0 + bx * xs + by * y
        for lane in lanes:
            along = lane.along(y)
            if along < 1e-6:
                continue
            a = lane.across(xs, y) * along
            s = lane.smear + lane.smear_slope * max(0, y - lane.first)
            for row, sigma, strength in by_lane.get(lane.index, ()):
                if abs(y - row) < 8 * sigma:
                    s += strength * math.exp(-0.5 * ((y - row) / sigma) ** 2)
            v = v + a * s
            for lane_index, first, last, strength in blocks:
                if lane_index == lane.index and first <= y <= last:
                    c = int(math.floor(lane.centre(y) + 0.5))
                    v[c - lane.half_width:c + lane.half_width + 1] += strength
        img[y - r0] = v
    rng = np.random.default_rng([seed, r0])
    if noise > 0:
        img += rng.normal(0.0, noise, img.shape)
    for x, y, add in specks:
        if r0 <= y < r1:
            img[y - r0, x] += add
    out = np.clip(np.floor(img + 0.5), 0, full)
    return out.astype(np.uint8 if bits == 8 else np.uint16)


def flat_top(lane, band, bits, background, width):
    """Rows where the band (without noise) reaches full scale across the
    whole middle half of the lane body: the rows a profile sees flat."""
    full = 255 if bits == 8 else 65535
    _, row, sigma, strength = band
    b0, bx, by = background
    rows = []
    for y in range(int(row - 6 * sigma), int(row + 6 * sigma) + 1):
        c = lane.centre(y)
        xs = np.arange(int(math.floor(c - lane.half_width / 2)),
                       int(math.ceil(c + lane.half_width / 2)) + 1, dtype=np.float64)
        xs = xs[(xs >= 0) & (xs < width)]
        s = lane.smear + lane.smear_slope * max(0, y - lane.first)
        s += strength * math.exp(-0.5 * ((y - row) / sigma) ** 2)
        v = b0 + bx * xs + by * y + lane.across(xs, y) * s
        if len(xs) and np.all(v >= full + 0.5):
            rows.append(y)
    return [rows[0], rows[-1]] if rows else None


# ---------------------------------------------------------------- fixtures

def block_truth(lane, block):
    """A flat band with sharp edges: its rectangle, inclusive."""
    index, first, last, strength = block
    c = int(math.floor(lane.centre(first) + 0.5))
    return dict(lane=index, first=first, last=last, strength=strength,
                columns=[c - lane.half_width, c + lane.half_width])


def straight(x0):
    return lambda y: float(x0)


def tilted(x0, y0, slope):
    return lambda y: x0 + slope * (y - y0)


def bowed(x0, ymid, half_height, amount):
    return lambda y: x0 + amount * ((y - ymid) / half_height) ** 2


def mark_bands(bands, lanes, ends, height):
    """Truth flags of each band: isolated (no other band of its lane within
    4 x (sum of the two sigmas) rows, 20 rows inside the lane's ends, and
    3 sigma inside the image's rows: a band the image's edge cuts is not),
    touching (another band within that distance)."""
    out = []
    for i, (lane, row, sigma, strength) in enumerate(bands):
        near = [b for j, b in enumerate(bands)
                if j != i and b[0] == lane and abs(b[1] - row) < 4 * (sigma + b[2])]
        first, last = ends[lane]
        inside = (first + 20 <= row <= last - 20 and
                  3 * sigma <= row <= height - 1 - 3 * sigma)
        out.append(dict(lane=lane, row=row, sigma=sigma,
                        thickness=int(math.floor(2.3548 * sigma + 0.5)),
                        strength=strength, isolated=(not near and inside),
                        touching=bool(near), saturated=False, flat_top=None))
    return out


def rect(left, top, right, bottom):
    return [left, top, right, top, right, bottom, left, bottom]


def factor(region, count):
    x1, y1, x2, y2, x3, y3, x4, y4 = region
    w = max(x3, x2) - min(x1, x4)
    return max(1, int(w / count / 20.0))


def polyline(lane, first, last, step=4):
    ys = list(range(first, last, step)) + [last]
    return [[round(lane.centre(y), 3), y] for y in ys]


def settings(**kw):
    s = dict(region=None, lane_count=0, edge_cutoff=2, factor=1, given_lanes=None,
             percent=50, band_threshold=20, band_threshold2=0,
             min_top_band_thick=5, min_bot_band_thick=5, max_angle=30,
             max_detect=0, pct_threshold=20, bckgrnd_type=1, split_bands=[0, 1])
    s.update(kw)
    if s["region"]:
        s["factor"] = factor(s["region"], s["lane_count"])
    return s


def fixture_tilt8_lin():
    w, h, n, pitch = 320, 360, 8, 36
    lanes = [Lane(k, tilted(28 + pitch * k, 0, 0.05), 11, 1.5, 6, h - 6, 45, 0.06)
             for k in range(n)]
    bands = []
    rows = [(60, 2.5, 90), (120, 2.0, 60), (200, 3.0, 110), (270, 2.5, 70)]
    for k in range(n):
        for j, (row, sigma, strength) in enumerate(rows):
            bands.append((k, row + 7 * ((k + j) % 3), sigma, strength + 8 * k))
    bands.append((2, 320, 3.0, 330))           # saturated: clipped at 255
    bands.append((5, 160, 2.5, 80))            # touching pair
    bands.append((5, 167, 2.5, 75))
    bands.append((6, 165, 2.5, 9))             # below the threshold
    return dict(name="tilt8_lin", width=w, height=h, bits=8, lookup="lin", pitch=pitch,
                lanes=lanes, bands=bands, background=(20.0, 0.03, 0.05), noise=2.5,
                specks=[], seed=81, saturated=[(2, 320)],
                settings=settings(region=[10, 8, 298, 8, 316, 352, 28, 352], lane_count=n,
                                  band_threshold=20, min_top_band_thick=5,
                                  min_bot_band_thick=7))


def fixture_curve16_tr(rng):
    w, h, n, pitch = 320, 400, 7, 40
    lanes = [Lane(k, bowed(40 + pitch * k, 200, 200, 8.0 * (k - 3) / 3), 13, 2.0, 4, h - 5,
                  6000, 6.0) for k in range(n)]
    bands = []
    rows = [(70, 2.5, 9000), (150, 3.0, 6000), (230, 2.5, 12000), (310, 3.0, 7000)]
    for k in range(n):
        for j, (row, sigma, strength) in enumerate(rows):
            bands.append((k, row + 9 * ((2 * k + j) % 3), sigma, strength + 700 * k))
    bands.append((1, 355, 3.0, 90000))         # saturated: clipped at 65535
    bands.append((4, 190, 2.5, 8000))          # touching pair
    bands.append((4, 197, 2.5, 7500))
    specks = speck_list(rng, lanes, bands, 12, 15000, 40000, 30, h - 30)
    return dict(name="curve16_tr", width=w, height=h, bits=16, lookup="tr", pitch=pitch,
                lanes=lanes, bands=bands, background=(3000.0, 4.0, 5.0), noise=60.0,
                specks=specks, seed=1602, saturated=[(1, 355)],
                settings=settings(region=rect(12, 6, 308, 394), lane_count=n,
                                  band_threshold=1500, min_top_band_thick=6,
                                  min_bot_band_thick=6))


def fixture_straight16_lin(rng):
    w, h, n, pitch = 260, 320, 6, 40
    lanes = [Lane(k, straight(30 + pitch * k), 12, 1.8, 5, h - 5, 5000, 8.0) for k in range(n)]
    bands = []
    rows = [(60, 2.0, 10000), (130, 3.0, 14000), (200, 2.5, 8000), (260, 2.0, 12000)]
    for k in range(n):
        for j, (row, sigma, strength) in enumerate(rows):
            bands.append((k, row + 5 * ((k + 2 * j) % 4), sigma, strength + 900 * k))
    specks = speck_list(rng, lanes, bands, 20, 12000, 30000, 30, h - 30)
    return dict(name="straight16_lin", width=w, height=h, bits=16, lookup="lin", pitch=pitch,
                lanes=lanes, bands=bands, background=(4000.0, -3.0, 6.0), noise=50.0,
                specks=specks, seed=1616, saturated=[],
                settings=settings(region=rect(10, 6, 250, 314), lane_count=n,
                                  band_threshold=1500, band_threshold2=2500,
                                  min_top_band_thick=5, min_bot_band_thick=5,
                                  max_detect=6, pct_threshold=20))


def fixture_split8_tr():
    w, h, n, pitch = 320, 300, 10, 30
    lanes = [Lane(k, straight(22 + pitch * k), 9, 1.2, 5, h - 5, 35, 0.05) for k in range(n)]
    bands = []
    for k in range(n):
        rows = [(50, 2.0, 70), (110, 2.0, 90), (170, 2.0, 60), (235, 2.0, 80)]
        if k % 3 == 1:
            rows[1] = (110, 6.0, 90)           # three times as thick
        elif k % 3 == 2:
            rows[2] = (170, 4.5, 70)           # twice as thick
        if k == 9:
            rows[2] = (170, 3.0, 2000)         # saturated, flat over 13 rows
        for j, (row, sigma, strength) in enumerate(rows):
            bands.append((k, row + 3 * ((k + j) % 4), sigma, strength + 4 * k))
    return dict(name="split8_tr", width=w, height=h, bits=8, lookup="tr", pitch=pitch,
                lanes=lanes, bands=bands, background=(15.0, 0.02, 0.04), noise=2.0,
                specks=[], seed=803, saturated=[(9, 170 + 3 * ((9 + 2) % 4))],
                settings=settings(region=rect(7, 6, 307, 294), lane_count=n,
                                  band_threshold=20, min_top_band_thick=5,
                                  min_bot_band_thick=5))


def fixture_block8_lin():
    w, h, n, pitch = 220, 260, 5, 40
    lanes = [Lane(k, straight(30 + pitch * k), 12, 0.8, 5, h - 5, 40, 0.04) for k in range(n)]
    bands = [(k, 200 - 6 * k, 2.5, 70 + 10 * k) for k in range(n)]
    blocks = [(k, 70 + 9 * k, 77 + 9 * k, 60 + 15 * k) for k in range(n)]
    return dict(name="block8_lin", width=w, height=h, bits=8, lookup="lin", pitch=pitch,
                lanes=lanes, bands=bands, blocks=blocks, background=(25.0, 0.04, 0.03),
                noise=2.0, specks=[], seed=808, saturated=[],
                settings=settings(region=rect(10, 6, 210, 254), lane_count=n,
                                  band_threshold=20, min_top_band_thick=6,
                                  min_bot_band_thick=6))


def fixture_noedge8_lin():
    w, h, n = 240, 300, 6
    return dict(name="noedge8_lin", width=w, height=h, bits=8, lookup="lin", pitch=220 // n,
                lanes=[], bands=[], background=(30.0, 0.2, 0.15), noise=0.0,
                specks=[], seed=800, saturated=[],
                settings=settings(region=rect(10, 10, 230, 290), lane_count=n,
                                  band_threshold=20))


def fixture_wide8_lin():
    # lanes 2 h + 1 wide, 60 pixels apart
    halves = [100, 127, 130, 150, 255]
    xs, x = [], 20
    for h in halves:
        xs.append(x + h)
        x += 2 * h + 1 + 60
    w, h_img = x - 40, 260
    lanes = [Lane(k, straight(xs[k]), halves[k], 0.8, 5, h_img - 5, 30, 0.02)
             for k in range(len(halves))]
    bands = [(k, 190 - 5 * k, 2.5, 80 + 10 * k) for k in range(len(halves))]
    blocks = [(k, 70 + 7 * k, 77 + 7 * k, 70 + 12 * k) for k in range(len(halves))]
    given = [dict(left_width=hw, right_width=hw, centre=[[xs[k], 5], [xs[k], h_img - 5]])
             for k, hw in enumerate(halves)]
    return dict(name="wide8_lin", width=w, height=h_img, bits=8, lookup="lin", pitch=360,
                lanes=lanes, bands=bands, blocks=blocks, background=(20.0, 0.01, 0.02),
                noise=2.0, specks=[], seed=811, saturated=[],
                settings=settings(given_lanes=given, band_threshold=20, min_top_band_thick=6,
                                  min_bot_band_thick=6))


def fixture_edge16_tr():
    w, h = 200, 260
    lanes = [Lane(0, straight(5), 10, 1.5, 10, h - 10, 5000, 6.0),
             Lane(1, tilted(90, 0, 0.04), 12, 1.5, 20, h + 40, 5000, 6.0),
             Lane(2, straight(195), 10, 1.5, -30, h - 30, 5000, 6.0)]
    bands = [(0, 60, 2.5, 9000), (0, 150, 3.0, 12000), (0, 250, 2.5, 10000),
             (1, 80, 2.5, 11000), (1, 170, 2.5, 9000), (1, 257, 2.5, 14000),
             (2, 15, 2.5, 10000), (2, 120, 3.0, 8000), (2, 200, 2.5, 13000)]
    given = [dict(left_width=10, right_width=10,
                  centre=[[5, 10], [5, 120], [5, h - 10]]),
             dict(left_width=12, right_width=12,
                  centre=[[91, 20], [94, 100], [98, 200], [100, h + 40]]),
             dict(left_width=10, right_width=10,
                  centre=[[195, -30], [195, 100], [195, h - 30]])]
    return dict(name="edge16_tr", width=w, height=h, bits=16, lookup="tr", pitch=90,
                lanes=lanes, bands=bands, background=(3500.0, 2.0, 4.0), noise=40.0,
                specks=[], seed=1660, saturated=[],
                settings=settings(given_lanes=given, band_threshold=1500,
                                  min_top_band_thick=5, min_bot_band_thick=6))


# the series' ladder: six bands, the size falling by 0.6 every 25 rows
LADDER_ROWS = [25, 50, 75, 100, 125, 150]


def ladder_size(row):
    return 2000.0 * 0.6 ** ((row - LADDER_ROWS[0]) / 25.0)


def fixture_series(number):
    w, h, n, pitch = 280, 176, 6, 40
    lanes = [Lane(k, straight(40 + pitch * k), 12, 1.5, 2, h - 2, 30, 0.0) for k in range(n)]
    # one band shape throughout, so that volumes measured between the
    # bands' found edges keep the drawn proportions
    sigma = 3.0
    bands = [(0, row, sigma, 60 + 5 * j) for j, row in enumerate(LADDER_ROWS)]
    for k in range(1, n):
        shift = 5 * ((k + number) % 4)
        rows = [(33 + shift, 50 + 10 * k), (83 + shift, 80 - 5 * number)]
        if (k + number) % 2:
            rows.append((133 + shift, 100))
        for row, strength in rows:
            bands.append((k, row, sigma, strength))
    body = Lane(0, straight(0.0), 12, 1.5, 0, 0, 0, 0).across(np.arange(-40.0, 41.0), 0).sum()

    def extra(truth):
        truth["ladder"] = [ladder_size(r) for r in LADDER_ROWS]
        for tb in truth["bands"]:
            tb["volume"] = tb["strength"] * tb["sigma"] * math.sqrt(2 * math.pi) * body
            tb["size"] = ladder_size(tb["row"])

    return dict(name="gel%02d" % number, width=w, height=h, bits=8, lookup="series",
                pitch=pitch, lanes=lanes, bands=bands, background=(20.0, 0.0, 0.02),
                noise=1.0, specks=[], seed=900 + number, saturated=[], extra=extra,
                settings=settings(region=rect(10, 12, 270, 162), lane_count=n,
                                  band_threshold=20))


def speck_list(rng, lanes, bands, count, lo, hi, first, last):
    """Single pixels well inside lanes and at least 15 rows from every band
    of their lane, so a band found there can only come from the speck."""
    out = []
    while len(out) < count:
        lane = lanes[int(rng.integers(len(lanes)))]
        y = int(rng.integers(first, last))
        if any(b[0] == lane.index and abs(b[1] - y) < 15 for b in bands):
            continue
        x = int(math.floor(lane.centre(y) + 0.5)) + int(rng.integers(-lane.half_width // 3,
                                                                     lane.half_width // 3 + 1))
        if any(abs(y - s[1]) < 25 and abs(x - s[0]) < lane.half_width * 3 for s in out):
            continue
        out.append([x, y, int(rng.integers(lo, hi))])
    return out


def fixture_large16():
    w, h, n, pitch = 4000, 5000, 20, 195
    lanes = [Lane(k, tilted(100 + pitch * k, 0, 0.004 * (k - 10)), 60, 4.0, 60, h - 60,
                  6000, 0.6) for k in range(n)]
    bands = []
    for k in range(n):
        for j in range(14):
            bands.append((k, 250 + 330 * j + 17 * ((k * 3 + j) % 7), 4.0 + (j % 4),
                          5000 + 1500 * ((k + 2 * j) % 9)))
    return dict(name="large16", width=w, height=h, bits=16, lookup="lin", pitch=pitch,
                lanes=lanes, bands=bands, background=(3000.0, 0.3, 0.4), noise=60.0,
                specks=[], seed=4000, saturated=[],
                settings=settings(region=rect(2, 40, 3998, 4960), lane_count=n,
                                  band_threshold=1500, min_top_band_thick=8,
                                  min_bot_band_thick=12))


# ---------------------------------------------------------------- writing

def write_fixture(folder, fx, strip_rows=None):
    w, h, bits = fx["width"], fx["height"], fx["bits"]
    draw_args = (w, h, bits, fx["lanes"], fx["bands"], fx["background"], fx["noise"],
                 fx["specks"], fx["seed"], fx.get("blocks", ()))
    if strip_rows:
        pixels = np.empty((h, w), dtype=np.uint8 if bits == 8 else np.uint16)
        for r0 in range(0, h, strip_rows):
            pixels[r0:min(h, r0 + strip_rows)] = draw(*draw_args,
                                                      rows=(r0, min(h, r0 + strip_rows)))
    else:
        pixels = draw(*draw_args)
    lookup = LOOKUPS[fx["lookup"]] if fx["lookup"] in LOOKUPS else LOOKUPS[bits][fx["lookup"]]
    name = fx["name"]
    replace_file(os.path.join(folder, name + ".tvx"), tvx_bytes(pixels))
    replace_file(os.path.join(folder, name + ".tvi"), tvi_bytes(pixels, lookup))

    ends = {lane.index: (lane.first, lane.last) for lane in fx["lanes"]}
    truth_bands = mark_bands(fx["bands"], fx["lanes"], ends, h)
    by_index = {lane.index: lane for lane in fx["lanes"]}
    for tb, band in zip(truth_bands, fx["bands"]):
        if (band[0], band[1]) in fx["saturated"]:
            tb["saturated"] = True
            tb["isolated"] = False
            tb["flat_top"] = flat_top(by_index[band[0]], band, bits, fx["background"], w)
    xr, xs, yr, ys = PIXEL_MM
    truth = dict(
        name=name, image=name + ".tvx", width=w, height=h, bits=bits,
        pixel_mm=[xr * 10.0 ** xs, yr * 10.0 ** ys],
        lookup=lookup, pitch=fx["pitch"],
        lanes=[dict(index=lane.index, half_width=lane.half_width,
                    edge_sigma=lane.edge_sigma, first=lane.first, last=lane.last,
                    centre=polyline(lane, lane.first, lane.last, max(4, h // 250)))
               for lane in fx["lanes"]],
        bands=truth_bands, specks=fx["specks"], settings=fx["settings"],
        blocks=[block_truth(by_index[b[0]], b) for b in fx.get("blocks", ())])
    if "extra" in fx:
        fx["extra"](truth)
    replace_file(os.path.join(folder, name + ".json"),
                 (json.dumps(truth, indent=1, sort_keys=True) + "\n").encode())
    return name


# the ladder's masses (ng) from the top, and the pair with a smear between
LADDER_MASSES = [40.0, 25.0, 60.0, 15.0, 30.0, 100.0, 20.0, 50.0, 10.0, 80.0, 35.0, 12.0]
LADDER_SMEAR = (4, 5)


def write_ladder(folder):
    """The ladder gel as a fluorescent imager writes it (see the top).
    The drawing is in signal units: a band of mass m adds m x MASS_UNIT
    over its rows and per column of the lane's body, so the digital volume
    of a band is proportional to its mass."""
    from PIL import Image

    n, pitch, half = 4, 220, 50
    w, h = n * pitch + 60, 660
    MASS_UNIT = 3500.0                          # signal per ng, summed over the rows
    rows = [60 + 47 * j for j in range(len(LADDER_MASSES))]
    sigmas = [1.6 + 0.35 * math.sqrt(m) for m in LADDER_MASSES]
    centres = [30 + pitch // 2 + pitch * k for k in range(n)]
    xs = np.arange(w, dtype=np.float64)
    ys = np.arange(h, dtype=np.float64)
    # along the lane: the bands, and a low smear between the marked pair
    along = np.zeros(h)
    for row, sigma, m in zip(rows, sigmas, LADDER_MASSES):
        along += m * MASS_UNIT / (sigma * math.sqrt(2 * math.pi)) * \
            np.exp(-0.5 * ((ys - row) / sigma) ** 2)
    a, b = rows[LADDER_SMEAR[0]], rows[LADDER_SMEAR[1]]
    along += np.where((ys > a + 8) & (ys < b - 8), 900.0, 0.0)
    across = np.zeros(w)
    for c in centres:
        d = np.abs(xs - c) - half
        across += np.where(d <= 0, 1.0, np.exp(-0.5 * (np.maximum(d, 0) / 1.5) ** 2))
    rng = np.random.default_rng(3401)
    img = 1800.0 + 0.4 * xs[None, :] + 0.6 * ys[:, None] + across[None, :] * along[:, None]
    img += rng.normal(0.0, 90.0, img.shape)
    pixels = np.clip(np.floor(img + 0.5), 0, 65535).astype(np.uint16)
    tmp = os.path.join(folder, "ladder16.tif.tmp")
    Image.fromarray(pixels, mode="I;16").save(tmp, format="TIFF", dpi=(300, 300))
    os.replace(tmp, os.path.join(folder, "ladder16.tif"))

    truth = dict(
        name="ladder16", image="ladder16.tif", width=w, height=h, bits=16, pitch=pitch,
        lanes=[dict(index=k, half_width=half, edge_sigma=1.5, first=0, last=h - 1,
                    centre=[[float(c), 0], [float(c), h - 1]]) for k, c in enumerate(centres)],
        bands=[dict(lane=k, row=row, sigma=sigma, mass=m,
                    rows=[int(math.floor(row - 3 * sigma)), int(math.ceil(row + 3 * sigma))],
                    thickness=int(math.floor(2.3548 * sigma + 0.5)))
               for k in range(n) for row, sigma, m in zip(rows, sigmas, LADDER_MASSES)],
        smear=[rows[LADDER_SMEAR[0]], rows[LADDER_SMEAR[1]]],
        settings=dict(region=rect(30, 30, w - 30, h - 30), lane_count=n, band_thick=5,
                      band_dark=10, percent=50))
    replace_file(os.path.join(folder, "ladder16.json"),
                 (json.dumps(truth, indent=1, sort_keys=True) + "\n").encode())
    return "ladder16"


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    if len(args) != 1:
        sys.stderr.write("usage: make_gels.py FOLDER [--large | --series | --ladder]\n")
        return 2
    folder = args[0]
    os.makedirs(folder, exist_ok=True)
    if "--series" in argv:
        for number in (1, 2, 3):
            print(write_fixture(folder, fixture_series(number)))
        return 0
    rng = np.random.default_rng(20240611)
    if "--ladder" in argv:
        print(write_ladder(folder))
        return 0
    fixtures = [fixture_tilt8_lin(), fixture_curve16_tr(rng), fixture_straight16_lin(rng),
                fixture_split8_tr(), fixture_block8_lin(), fixture_noedge8_lin(),
                fixture_edge16_tr(), fixture_wide8_lin()]
    for fx in fixtures:
        print(write_fixture(folder, fx))
    if "--large" in argv:
        print(write_fixture(folder, fixture_large16(), strip_rows=250))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
