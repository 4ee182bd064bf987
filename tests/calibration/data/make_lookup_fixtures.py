#!/usr/bin/env python3
"""Writes the intensity-lookup fixtures: image-information files (".tvi")
holding one lookup block (type 2), in both byte orders, built with struct
from the block layout alone, so that they check the program's reader and
writer independently. Run from this folder: python3 make_lookup_fixtures.py
"""
import struct

PATH_SIZE = 256


def container(order, blocks):
    """blocks: (type, version, count, bytes, stored_length_or_None)."""
    o = "<" if order == "II" else ">"
    head = order.encode() + struct.pack(o + "HII", 0, 0, len(blocks)) + bytes(16)
    offset = 28 + 20 * len(blocks)
    tokens, body = b"", b""
    for btype, version, count, data, length in blocks:
        n = len(data) if length is None else length
        tokens += struct.pack(o + "IIIII", btype, offset, n, version, count)
        body += data
        offset += len(data)
    return head + tokens + body


def path_field(text):
    raw = text.encode()
    return raw + bytes(PATH_SIZE - len(raw))


def lookup_block(order, interp, rng, version, calib, equal, not_stouffer, length, material,
                 reserved3, values, digs, boxes=None, calib_path="", equal_path=""):
    o = "<" if order == "II" else ">"
    flags = (version & 7) | (calib & 1) << 3 | (equal & 1) << 4 | (not_stouffer & 1) << 5
    n = len(values)
    b = struct.pack(o + "iiIiiii", interp, rng, flags, length, material, reserved3, n)
    b += struct.pack(o + "%dd" % n, *values) if n else b""
    b += struct.pack(o + "%di" % n, *digs) if n else b""
    if calib and boxes:
        for ox, oy, ex, ey in boxes:
            b += struct.pack(o + "iiii", ox, oy, ex, ey)
    if version >= 1:
        b += path_field(calib_path) + path_field(equal_path)
    return b


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


BOXES = dict(interp=0, rng=255, version=1, calib=1, equal=0, not_stouffer=1, length=105000,
             material=1, reserved3=7, values=[0.05, 1.2, 2.3], digs=[10, 128, 250],
             boxes=[(5, 8, 20, 30), (6, 9, 21, 31), (7, 10, 22, 32)],
             calib_path="C:\\cal\\wedge.tvx", equal_path="")
PLAIN = dict(interp=1, rng=4095, version=0, calib=0, equal=1, not_stouffer=0, length=105000,
             material=0, reserved3=0, values=[0.0, 3.0], digs=[0, 4095])
OLD = dict(interp=0, rng=255, version=1, calib=0, equal=0, not_stouffer=0, length=105000,
           material=0, reserved3=0, values=[0.0, 2.3], digs=[0, 255])
EMPTY = dict(interp=0, rng=255, version=1, calib=1, equal=0, not_stouffer=0, length=5,
             material=1, reserved3=0, values=[], digs=[], calib_path="gone", equal_path="gone")

for order in ("II", "MM"):
    for name, rec in (("boxes", BOXES), ("plain", PLAIN)):
        blk = lookup_block(order, **rec)
        write("lookup_%s_%s.tvi" % (name, order),
              container(order, [(2, 1, len(rec["values"]), blk, None)]))

# a two-point table from before the token carried a version: read as linear
blk = lookup_block("MM", **OLD)
write("lookup_old_MM.tvi", container("MM", [(2, 0, 2, blk, None)]))
# a table of no points
blk = lookup_block("MM", **EMPTY)
write("lookup_empty_MM.tvi", container("MM", [(2, 1, 0, blk, None)]))
# the last block stored 24 bytes short of its token's length
blk = lookup_block("II", **BOXES)
write("lookup_short_II.tvi", container("II", [(2, 1, 3, blk[:-24], len(blk))]))
