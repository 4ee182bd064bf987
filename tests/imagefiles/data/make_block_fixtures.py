#!/usr/bin/python3
"""Writes the analysis-block fixtures of this folder with struct alone, from
the block layouts' tables, so the C++ block readers and writers are checked
against an encoder that shares no code with them. Run it here to make them
again:

    /usr/bin/python3 make_block_fixtures.py

The sample records are the ones tests/imagefiles/block_samples.cpp builds.

blocks_ii.zo      every analysis block the program writes, in the order of
                  BLOCK_ORDER, little-endian as the program writes them
blocks_mm.zo      the same big-endian, the bit-field words as a big-endian
                  build stores them
vy_ii.msc         a misc file of one 1-D image-state block (type 56)
vy_mm.msc         its big-endian twin
legacy_blot_ii.zo an older blot grid block (76 + 48 x cells), and its
legacy_blot_mm.zo big-endian twin
regions_v32_ii.zo version 3.2 region blocks: colony plates (type 40) and a
regions_v32_mm.zo spot region whose name is empty (type 34)
lanes_v1.zo ... lanes_v4.zo
                  lane blocks of the older versions; lanes_v3.zo also holds
                  a band block of version 3 (records without number)
short_<type>.zo   one block whose file ends 24 bytes early, for the kinds
                  that accept it (34, 35, 32, 31, 46) and one that does
                  not (44)

Two images with their analyses, for the overlay tests: each is a native
image (.tvx), its image-information file (.tvi) and its analysis file
(.zo), to be opened as a user opens an image. The image is a light ground
with a one-pixel dark dot at every point an overlay marks, so a test finds
the points in the painted image itself.

overlay_gel.*     240 x 230: 3 lanes of 10 bands each and a standards list
                  on the bands of the first lane; dots at every band and at
                  the four outline corners of every lane
overlay_blot.*    260 x 200: a blot grid of 4 rows x 6 columns whose cells
                  keep no corners of their own (as the program makes them),
                  the second row the normalisation row; dots at every grid
                  corner (7 x 5)
"""
import os
import struct

from make_container_fixtures import container, head_block, write

STD_BIG_FLOAT = 99999999.999


# --- bit-field words of big-endian builds -----------------------------------

def reverse_bits(b):
    return int("{:08b}".format(b)[::-1], 2)


def mirror(word, pos, width):
    field = (word >> pos) & ((1 << width) - 1)
    turned = int("{:0{w}b}".format(field, w=width)[::-1], 2)
    return (word & ~(((1 << width) - 1) << pos)) | (turned << pos)


BAND_BITS_FIELDS = [(0, 4), (4, 2), (6, 2), (9, 2)]
BAND_FLAGS_FIELDS = [(0, 2)] + [(p, 4) for p in range(4, 32, 4)]


def read_converted(stored, fields):
    """What the reader makes of stored bytes: fields mirrored, then each
    byte bit-reversed (the conversion the layouts describe)."""
    w = struct.unpack_from("<I", stored)[0]
    for pos, width in fields:
        w = mirror(w, pos, width)
    out = struct.pack("<I", w) + stored[4:]
    return bytes(reverse_bits(b) for b in out)


def big_endian_stored(value_bytes, fields):
    """The bytes a big-endian build stores for the words that read as
    value_bytes: the conversion run backwards (each step undoes itself)."""
    rev = bytes(reverse_bits(b) for b in value_bytes)
    w = struct.unpack_from("<I", rev)[0]
    for pos, width in fields:
        w = mirror(w, pos, width)
    return struct.pack("<I", w) + rev[4:]


# the examples the layouts give
assert read_converted(b"\x80\x00\x00\x00", []) == b"\x01\x00\x00\x00"
assert read_converted(b"\x01" + bytes(7), BAND_BITS_FIELDS)[0] == 0x10
assert big_endian_stored(b"\x10" + bytes(7), BAND_BITS_FIELDS)[0] == 0x01


# --- field writer ---------------------------------------------------------

class W:
    def __init__(self, e):
        self.e = e
        self.b = b""

    def i32(self, *vs):
        for v in vs:
            self.b += struct.pack(self.e + "i", v)

    def u32(self, v):
        self.b += struct.pack(self.e + "I", v)

    def f64(self, *vs):
        for v in vs:
            self.b += struct.pack(self.e + "d", v)

    def u8(self, v):
        self.b += struct.pack("B", v & 0xFF)

    def text(self, s, n):
        self.b += s.encode("latin-1")[:n - 1].ljust(n, b"\0")

    def raw(self, data):
        self.b += data

    def stored(self, *words, fields=None):
        """words kept as stored: little-endian bytes; in a big-endian file
        with bit fields, as a big-endian build stores them."""
        data = b"".join(struct.pack("<I", w) for w in words)
        if self.e == ">" and fields is not None:
            data = big_endian_stored(data, fields)
        self.b += data

    def char(self, label, value):
        self.text(label, 21)
        self.text(value, 21)


# --- the sample records (as block_samples.cpp builds them) ----------------

BLOT_HDR = dict(norm_ii=12.5, sel=4, row=-1, col=-1, rows=2, cols=3, name="Dot blot",
                shape=2, type=1, f=2, res=(7, 0, -3),
                grid=(100, 50, 400, 60, 410, 260, 110, 250, 5, 6, 70, 80))


def blot_cell(i):
    flags = {1: 0x5, 4: 0x20000082}.get(i, 0)
    return dict(ii=1.5 + i, conc=0.25 * i, flags=flags, back=10 * i - 5,
                corners=tuple(i * 10 + k for k in range(1, 9)), name="C%d" % i)


def blot_block(e):
    h = BLOT_HDR
    w = W(e)
    w.f64(h["norm_ii"])
    w.i32(h["sel"], h["row"], h["col"], h["rows"], h["cols"], 1)
    w.text(h["name"], 21)
    w.i32(h["shape"], h["type"])
    w.u32(h["f"])
    w.i32(*h["res"])
    w.i32(*h["grid"])
    for i in range(h["rows"] * h["cols"]):
        c = blot_cell(i)
        w.f64(c["ii"], c["conc"])
        w.stored(c["flags"] & ~1)
        w.i32(c["back"], *c["corners"])
        w.text(c["name"], 21)
        w.raw(bytes(3))
    return w.b


def back_block(e):
    w = W(e)
    w.i32(126, 80, *[1000 - 7 * i for i in range(64)])
    return w.b


def region_record(w, r, old=False):
    w.text(r["name"], 22)
    w.i32(r["type"], r["x"], r["y"])
    if old:
        w.i32(r["width"], r["height"])
    else:
        w.u32((r["width"] & 0xFFFF) | (r["height"] & 0xFFFF) << 16)
        w.i32(r["number"])
    w.i32(r["radius"], r["sel"], r["spots"], 6, 20)
    w.f64(r["area"])
    w.text(r.get("old_name", ""), 21)
    w.u32(r["f"])
    w.i32(len(r["chars"]))
    for label, value in r["chars"]:
        w.char(label, value)
    w.f64(*r["limits"])
    w.i32(*r["tail"])


SPOT_REGION = dict(name="Spot region", type=1, x=20, y=30, width=600, height=400, number=1,
                   radius=0, sel=2, spots=3, area=15.75, f=3, chars=[],
                   limits=(-1.0, 100.5, -1.0, -1.0, -1.0, -1.0), tail=(4, 1, 0, 0))
PLATES = [
    dict(name="Plate A", type=2, x=300, y=310, width=250, height=260, number=1, radius=125,
         sel=0, spots=17, area=3.5, old_name="old A", f=2,
         chars=[("Medium", "LB"), ("Temp", "37C")],
         limits=(0.5, 9.0, -1.0, -1.0, 2.0, 80.0), tail=(18, 2, 1, 3)),
    dict(name="Plate B", type=2, x=700, y=310, width=250, height=260, number=2, radius=125,
         sel=1, spots=0, area=3.5, f=0, chars=[],
         limits=(-1.0, -1.0, -1.0, -1.0, -1.0, -1.0), tail=(1, 0, 0, 0)),
]


def region_block(e, regions, res_1=0):
    w = W(e)
    w.i32(0, len(regions), res_1, 0, 0, 0, 0)
    for r in regions:
        region_record(w, r)
    return w.b


def spot_hdr(w, h, fields=None):
    w.i32(h["version"], h["sens"])
    w.f64(h["norm"], *h["res_d"])
    w.i32(h["top"], h["bot"], *h["res_i"])
    w.stored(h["bits"], fields=fields)
    w.i32(488, h["nrec"], h["nadds"], h["ndels"], h["res_a"], h["res_b"])


SPOTS_HDR = dict(version=5, sens=3, norm=0.5, res_d=[k * 1.5 for k in range(12)], top=4, bot=6,
                 res_i=[k - 5 for k in range(11)], bits=0x80000001, nrec=3, nadds=1, ndels=2,
                 res_a=11, res_b=2)
EMPTY_SPOTS_HDR = dict(version=5, sens=0, norm=0.0, res_d=[0.0] * 12, top=0, bot=0,
                       res_i=[0] * 11, bits=0, nrec=0, nadds=0, ndels=0, res_a=0, res_b=0)


def sample_spot(i, x, y):
    return dict(number=i + 1, ii=100.5 + i, ii2=50.25, flags=0x80000400 if i == 0 else 0x2,
                flags2=0x204 if i == 1 else 0x200, area=12.5 * (i + 1), x=x, y=y, h=9, w=11,
                fw=7, left=-3, right=127, marked=65535 if i == 2 else 0, value=45000.5,
                value2=6.25, sig=200 - i, back=20, colony=i * 2, name="S%d" % (i + 1),
                chars=[("pI", "6.2"), ("MW", "45k"), ("Obs", "x")] if i == 1 else [],
                bx=[x + k for k in range(36)], by=[y - k for k in range(36)],
                ea=0x00050123, eb=0x456)


# inserted as spots 0, 1, 2; written in the order of their bins
SPOTS_IN_BIN_ORDER = [sample_spot(2, 100, 5), sample_spot(1, 40, 20), sample_spot(0, 300, 20)]


def spot_record(w, s):
    w.i32(s["number"])
    w.f64(s["ii"], s["ii2"])
    w.stored(s["flags"], s["flags2"] & ~4)
    w.f64(s["area"])
    w.i32(s["x"], s["y"], s["h"], s["w"])
    w.u8(s["fw"])
    w.u8(s["left"])
    w.u8(s["right"])
    w.i32(s["marked"])
    w.f64(s["value"], s["value2"])
    w.i32(s["sig"], s["back"], s["colony"])
    w.text(s["name"], 21)
    w.i32(len(s["chars"]))
    for label, value in s["chars"]:
        w.char(label, value)
    w.i32(*s["bx"])
    w.i32(*s["by"])
    w.u32(s["ea"])
    w.u32(s["eb"])


def spots_block(e, hdr, spots):
    w = W(e)
    spot_hdr(w, hdr)
    for s in spots:
        spot_record(w, s)
    return w.b


MARKER_ACTIVE, MARKER_SELECTED = 1, 2
STD_LISTS = {
    33: ((5, 1, 77, 0, 0, 0), [
        dict(method=2, extrap=1, precision=3, name="Ladder", name2="kDa", markers=[
            (10.0, 100.0, 250.0, 1, 3, 0, 0), (10.0, 200.0, 100.0, 1, 1, 0, 0),
            (10.0, 300.0, 50.0, 1, 9, 0, 0), (12.0, 350.0, 25.0, 2, 0, 0, 0)])]),
    38: ((5, 2, 0, 0, 0, 0), [
        dict(method=1, extrap=2, precision=0, name="MW", name2="Da", markers=[
            (5.0, 40.0, 97000.0, 0, 1, 5, 40), (5.0, 400.0, 14000.0, 0, 3, 5, 400)]),
        dict(method=0, extrap=1, precision=2, name="pI", name2="", markers=[
            (300.0, 2.0, 6.5, 0, 1, 300, 2)])]),
    45: ((5, 1, 0, 0, 0, 0), [
        dict(method=4, extrap=1, precision=3, name="Blot", name2="ng", markers=[
            (0.0, 5.5, 1.0, 0, 1, 250, 110)])]),
}


def stnd_block(e, header, lists):
    w = W(e)
    w.i32(*header)
    for lst in lists:
        w.i32(lst["method"], lst["extrap"], lst["precision"])
        w.text(lst["name"], 65)
        w.text(lst["name2"], 10)
        w.i32(len(lst["markers"]))
        for x, y, value, lane, flags, ix, iy in lst["markers"]:
            w.f64(x, y, value)
            w.i32(lane)
            w.u32(flags & ~MARKER_SELECTED)
            w.i32(ix, iy)
    return w.b


LANE_HDR = (3, 5, 2, 4, 2, 0x1, 8, -9)
LANES = [
    dict(name="1 Marker", number=1, base=[(5, 10), (7, 40)], fixed=(12, 13, 30, 1, 3, 5, 20),
         center=[(100, 10), (102, 300)], f=0x3, ints=(0, 5, 1, 2), tier=1, norm=2.5, method=3,
         data=[1, 2, 3, 4, 5], chars=[("Sample", "Liver"), ("Dose", "5mg")], labeled=1),
    dict(name="Lane 2", number=2, base=[], fixed=(10, 10, 30, 0, 3, 5, 20),
         center=[(200, 10)], f=0, ints=(3, 0, 0, 0), tier=2, norm=0.0, method=0,
         data=[], chars=[], labeled=0),
]


def lane_record(w, lane, v):
    w.text(lane["name"], 22)
    if v >= 4:
        w.i32(lane["number"])
    w.i32(len(lane["base"]), *lane["fixed"], len(lane["center"]))
    w.stored(lane["f"] & ~2, fields=[])
    w.i32(*lane["ints"])
    if v == 2:
        w.raw(b"\xee" * 21)
    w.i32(lane["tier"])
    if v == 2:
        w.raw(b"\xee" * 4)
    w.f64(lane["norm"])
    w.i32(lane["method"])
    for x, y in lane["base"] + lane["center"]:
        w.i32(x, y)
    w.i32(len(lane["data"]), *lane["data"])
    if v >= 5:
        w.i32(len(lane["chars"]), lane["labeled"])
        for label, value in lane["chars"]:
            w.char(label, value)
    elif v >= 3:
        w.i32(lane["num_chars"])
        if lane["num_chars"] > 0:
            for text in lane["old_chars"]:
                w.text(text, 20) if len(text) < 20 else w.raw(text.encode("latin-1"))


def lanes_block(e, hdr, lanes, v):
    w = W(e)
    w.i32(*hdr)
    for lane in lanes:
        lane_record(w, lane, v)
    return w.b


BANDS_HDR = dict(version=4, sens=2, norm=1.25, res_d=[0.0] * 12, top=3, bot=5, res_i=[0] * 11,
                 bits=0x12, nrec=2, nadds=1, ndels=0, res_a=0, res_b=2)
BANDS = [
    dict(number=1, ii=10.5, ii2=0.0, flags=0x2, flags2=0xC, area=3.5, x=101, y=50, h=6, w=26,
         fw=6, left=-12, right=13, marked=0, value=250.0, value2=-STD_BIG_FLOAT, sig=180,
         back=20, name="Band 1", faint=0, nback=1, bx=list(range(36)),
         by=[2 * k for k in range(36)]),
    dict(number=2, ii=7.25, ii2=1.0, flags=0x10, flags2=0x8, area=2.0, x=101, y=90, h=5, w=26,
         fw=5, left=-12, right=13, marked=0, value=-STD_BIG_FLOAT, value2=0.0, sig=150, back=22,
         name="", faint=3, nback=4, bx=[-1] * 36, by=[-1] * 36),
]


def band_record(w, b, v):
    if v > 3:
        w.i32(b["number"])
    w.f64(b["ii"], b["ii2"])
    w.stored(b["flags"], b["flags2"] & ~4, fields=BAND_BITS_FIELDS)
    w.f64(b["area"])
    w.i32(b["x"], b["y"], b["h"], b["w"])
    w.u8(b["fw"])
    w.u8(b["left"])
    w.u8(b["right"])
    w.i32(b["marked"])
    w.f64(b["value"], b["value2"])
    w.i32(b["sig"], b["back"])
    w.text(b["name"], 21)
    w.i32(b["faint"], b["nback"], *b["bx"])
    w.i32(*b["by"])


def bands_block(e, hdr, bands, v):
    w = W(e)
    spot_hdr(w, hdr, fields=BAND_FLAGS_FIELDS)
    for b in bands:
        band_record(w, b, v)
    return w.b


JW = [
    dict(reals=(1.5, 2.5, -3.0), int1=4, int2=5, flags=0x3, ints=(1, 2, 3, 4),
         points=[(1, 2), (3, 4), (5, 6)]),
    dict(reals=(0.0, 0.0, 0.0), int1=0, int2=-1, flags=0x0, ints=(0, 0, 0, 9), points=[]),
]


def jw_block(e, regions):
    w = W(e)
    for g in regions:
        w.f64(*g["reals"])
        w.i32(g["int1"], g["int2"])
        w.u32(g["flags"] & ~1)
        w.i32(*g["ints"])
        w.i32(len(g["points"]))
        for x, y in g["points"]:
            w.i32(x, y)
    return w.b


def vy_texts():
    texts = [b"Gel 1", b"Lanes", b"", b"x", b"y"]
    out = [t.ljust(256, b"\0") for t in texts]
    out[2] = out[2][:10] + b"Z" + out[2][11:]  # a byte past the end of an empty text
    return out


def vy_block(e):
    w = W(e)
    w.f64(3.25)
    w.i32(*range(14))
    w.i32(*[100 + k for k in range(4)])
    w.i32(*[-k for k in range(15)])
    for t in vy_texts():
        w.raw(t)
    return w.b


# (type, version, record_count, block) in the order of BLOCK_ORDER of
# block_samples.cpp
def all_blocks(e):
    return [
        (44, 1, 0, blot_block(e)),
        (36, 0, 1, back_block(e)),
        (34, 0, 1, region_block(e, [SPOT_REGION], res_1=9)),
        (40, 0, 2, region_block(e, PLATES)),
        (35, 5, 3, spots_block(e, SPOTS_HDR, SPOTS_IN_BIN_ORDER)),
        (41, 5, 0, spots_block(e, EMPTY_SPOTS_HDR, [])),
        (33, 5, 1, stnd_block(e, *STD_LISTS[33])),
        (38, 5, 2, stnd_block(e, *STD_LISTS[38])),
        (45, 5, 1, stnd_block(e, *STD_LISTS[45])),
        (32, 5, 2, lanes_block(e, LANE_HDR, LANES, 5)),
        (31, 4, 2, bands_block(e, BANDS_HDR, BANDS, 4)),
        (46, 0, 2, jw_block(e, JW)),
        (47, 0, 1, back_block(e)),
        (50, 2, 0, vy_block(e)),
    ]


# --- older layouts ----------------------------------------------------------

LEGACY_HDR = dict(norm_ii=3.0, sel=-1, row=0, col=-1, rows=2, cols=2,
                  grid=(10, 20, 110, 20, 110, 220, 10, 220, -1, -1, -1, -1))


def legacy_blot_block(e):
    h = LEGACY_HDR
    w = W(e)
    w.f64(h["norm_ii"])
    w.i32(h["sel"], h["row"], h["col"], h["rows"], h["cols"], *h["grid"])
    for i in range(4):
        w.f64(i + 0.5, 2.0 * i)
        w.stored(0x4 if i == 0 else 0)
        w.i32(3)
        w.text("L%d" % i, 21)
        w.raw(b"\xab" * 3)  # filler: ignored
    return w.b


V32_PLATES = [
    dict(name="Plate A", type=2, x=300, y=310, width=70000, height=5, radius=125, sel=4,
         spots=17, area=3.5, f=3, chars=[("Medium", "LB")],
         limits=(0.5, 9.0, -1.0, -1.0, 2.0, 80.0), tail=(18, 2, 1, 3)),
    dict(name="Plate B", type=2, x=700, y=310, width=250, height=260, radius=125, sel=1,
         spots=0, area=3.5, f=1, chars=[],
         limits=(-1.0, -1.0, -1.0, -1.0, -1.0, -1.0), tail=(1, 0, 0, 0)),
]
V32_EMPTY_NAME = dict(name="", type=1, x=20, y=30, width=600, height=400, radius=0, sel=2,
                      spots=3, area=15.75, f=3, chars=[],
                      limits=(-1.0, 100.5, -1.0, -1.0, -1.0, -1.0), tail=(4, 1, 0, 0))


def v32_block(e, regions):
    w = W(e)
    for r in regions:
        region_record(w, r, old=True)
    return w.b


OLD_LANES = [
    dict(LANES[0], name="12 Sample", num_chars=1,
         old_chars=["old%d" % k for k in range(9)] + ["twenty characters!!!"]),
    dict(LANES[1], name="Ladder", num_chars=0, old_chars=[]),
]
OLD_LANE_HDR = (0, None, 2, 4, 0, 0x1, 8, -9)  # repeat_length and num_tiers 0: read as 1


def old_lanes_file(v):
    e = "<"
    hdr = list(OLD_LANE_HDR)
    hdr[1] = v
    blocks = [(32, v, 2, lanes_block(e, hdr, OLD_LANES, v))]
    if v == 3:
        band_hdr = dict(BANDS_HDR, version=3, nrec=1, res_b=0)  # 0 reads as 2
        blocks.append((31, 3, 1, bands_block(e, band_hdr, BANDS[:1], 3)))
    return container(e, blocks)


def short_files():
    e = "<"
    blocks = {
        34: (34, 0, 1, region_block(e, [SPOT_REGION], res_1=9)),
        35: (35, 5, 3, spots_block(e, SPOTS_HDR, SPOTS_IN_BIN_ORDER)),
        32: (32, 5, 2, lanes_block(e, LANE_HDR, LANES, 5)),
        31: (31, 4, 2, bands_block(e, BANDS_HDR, BANDS, 4)),
        46: (46, 0, 2, jw_block(e, JW)),
        44: (44, 1, 0, blot_block(e)),
    }
    return {t: container(e, [b], cut=24) for t, b in blocks.items()}


# --- images with their analyses, for the overlay tests ----------------------

GROUND, DOT = 16, 240


def tvx(w, h, dots):
    """A native 8-bit image, little-endian: the ground with the dots."""
    pixels = bytearray([GROUND]) * (w * h)
    for x, y in dots:
        pixels[y * w + x] = DOT
    return struct.pack("<2sHII", b"II", 1, w, h) + bytes(pixels)


def tvi(w, h):
    head = dict(height=h, width=w, bytes=1, x_resolution=85, x_scale=-3, y_resolution=85,
                y_scale=-3, min_value=GROUND, max_value=DOT, flags=0, device=0, filter_type=0,
                light=0, bool_one=0, bool_two=0, color=0, rotate=0, dpi=0, original_height=h,
                original_width=w)
    return container("<", [(1, 0, 1, head_block("<", head))])


GEL_W, GEL_H = 240, 230
GEL_LANES = [50, 120, 190]              # centre x of each lane
GEL_TOP, GEL_BOTTOM, GEL_HALF = 15, 215, 20
GEL_BAND_Y = [30 + 19 * k for k in range(10)]


def gel_band_value(k):
    return 1000.0 / (k + 1)


def gel_dots():
    dots = [(x, y) for x in GEL_LANES for y in GEL_BAND_Y]
    dots += [(x + d, y) for x in GEL_LANES for d in (-GEL_HALF, GEL_HALF)
             for y in (GEL_TOP, GEL_BOTTOM)]
    return dots


def gel_analysis():
    e = "<"
    lanes = [dict(name="", number=i + 1, base=[],
                  fixed=(GEL_HALF, GEL_HALF, 30, 0, 3, 5, 20),
                  center=[(x, GEL_TOP), (x, GEL_BOTTOM)], f=0, ints=(0, 0, 0, 0), tier=1,
                  norm=0.0, method=0, data=[0] * (GEL_BOTTOM - GEL_TOP + 1), chars=[],
                  labeled=0)
             for i, x in enumerate(GEL_LANES)]
    bands = [dict(number=k + 1, ii=10.0, ii2=0.0, flags=0x2, flags2=0x0, area=5.0, x=x, y=y,
                  h=6, w=2 * GEL_HALF, fw=6, left=-GEL_HALF, right=GEL_HALF, marked=0,
                  value=gel_band_value(k), value2=-STD_BIG_FLOAT, sig=100, back=10, name="",
                  faint=0, nback=1, bx=[-1] * 36, by=[-1] * 36)
             for x in GEL_LANES for k, y in enumerate(GEL_BAND_Y)]
    hdr = dict(BANDS_HDR, norm=0.0, bits=0, nrec=len(bands), nadds=0)
    ladder = dict(method=2, extrap=1, precision=2, name="Ladder", name2="kDa", markers=[
        (float(GEL_LANES[0]), float(y), gel_band_value(k), 1, MARKER_ACTIVE, GEL_LANES[0], y)
        for k, y in enumerate(GEL_BAND_Y)])
    return container(e, [
        (33, 5, 1, stnd_block(e, (5, 1, 0, 0, 0, 0), [ladder])),
        (32, 5, len(lanes), lanes_block(e, (0, 5, len(lanes), 0, 1, 0, 0, 0), lanes, 5)),
        (31, 4, len(bands), bands_block(e, hdr, bands, 4)),
    ])


BLOT_W, BLOT_H = 260, 200
BLOT_ROWS, BLOT_COLS = 4, 6
BLOT_UL, BLOT_UR, BLOT_LR, BLOT_LL = (40, 30), (220, 30), (220, 170), (40, 170)


def blot_dots():
    return [(BLOT_UL[0] + (BLOT_UR[0] - BLOT_UL[0]) * c // BLOT_COLS,
             BLOT_UL[1] + (BLOT_LL[1] - BLOT_UL[1]) * r // BLOT_ROWS)
            for r in range(BLOT_ROWS + 1) for c in range(BLOT_COLS + 1)]


def blot_analysis():
    e = "<"
    w = W(e)
    w.f64(-1.0)
    w.i32(-1, BLOT_COLS, -1, BLOT_ROWS, BLOT_COLS, 1)  # norm row: the row of cell 6
    w.text("Overlay", 21)
    w.i32(0, 0)
    w.u32(0)
    w.i32(0, 0, 0)
    w.i32(*BLOT_UL, *BLOT_UR, *BLOT_LR, *BLOT_LL, -1, -1, -1, -1)
    for i in range(BLOT_ROWS * BLOT_COLS):
        w.f64(0.0, 0.0)
        w.stored(0x80 if i % 2 else 0)
        w.i32(0, *([0] * 8))
        w.text("", 21)
        w.raw(bytes(3))
    return container(e, [(44, 1, 0, w.b)])


def overlay_files():
    return {
        "overlay_gel.tvx": tvx(GEL_W, GEL_H, gel_dots()),
        "overlay_gel.tvi": tvi(GEL_W, GEL_H),
        "overlay_gel.zo": gel_analysis(),
        "overlay_blot.tvx": tvx(BLOT_W, BLOT_H, blot_dots()),
        "overlay_blot.tvi": tvi(BLOT_W, BLOT_H),
        "overlay_blot.zo": blot_analysis(),
    }


def main():
    for name, data in overlay_files().items():
        write(name, data)
    for e, tag in (("<", "ii"), (">", "mm")):
        write("blocks_%s.zo" % tag, container(e, all_blocks(e)))
        write("vy_%s.msc" % tag, container(e, [(56, 2, 0, vy_block(e))]))
        write("legacy_blot_%s.zo" % tag, container(e, [(44, 0, 0, legacy_blot_block(e))]))
        write("regions_v32_%s.zo" % tag,
              container(e, [(40, 0, 2, v32_block(e, V32_PLATES)),
                            (34, 0, 1, v32_block(e, [V32_EMPTY_NAME]))]))
    for v in (1, 2, 3, 4):
        write("lanes_v%d.zo" % v, old_lanes_file(v))
    for t, data in short_files().items():
        write("short_%d.zo" % t, data)


if __name__ == "__main__":
    main()
