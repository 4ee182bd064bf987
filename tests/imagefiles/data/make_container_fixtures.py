#!/usr/bin/python3
"""Writes the container fixtures of this folder with struct alone, from the
format's tables, so the C++ reader is checked against an encoder that shares
no code with its writer. Run it here to make them again:

    /usr/bin/python3 make_container_fixtures.py

head_ii.tvi        one image header block, little-endian as the program writes
head_mm.tvi        the same values big-endian
head_short_ii.tvi  an image header block whose file ends 24 bytes early (after
                   max_value), as older versions left it
head_short_mm.tvi  the same big-endian
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The header record of the fixtures: a 16-bit scanner image (device 30) with
# brightness -20 (stored as 80), the reflective light path, the blue channel
# (3), rotate 2, dpi 1, and an original size other than its size.
HEAD = dict(height=480, width=640, bytes=2, x_resolution=85, x_scale=-3,
            y_resolution=85, y_scale=-3, min_value=12, max_value=60000,
            flags=0x4 | 0x20 | 0x4000, device=30, filter_type=2,
            light=-20, bool_one=1, bool_two=0, color=3, rotate=2, dpi=1,
            original_height=500, original_width=700)


def device_word(h):
    light = h["light"] + (100 if h["device"] in (30, 31) else 0)
    return (((light & 0x3FFFFF) << 1) | ((h["bool_one"] & 1) << 23) |
            ((h["bool_two"] & 1) << 24) | ((h["color"] & 7) << 25) |
            ((h["rotate"] & 3) << 28) | ((h["dpi"] & 3) << 30))


def head_block(e, h):
    return struct.pack(e + "12iI2i", h["height"], h["width"], h["bytes"],
                       h["x_resolution"], h["x_scale"], h["y_resolution"],
                       h["y_scale"], h["min_value"], h["max_value"], h["flags"],
                       h["device"], h["filter_type"], device_word(h),
                       h["original_height"], h["original_width"])


def container(e, blocks, cut=0):
    """blocks: (type, version, record_count, bytes); cut: bytes left off the end."""
    mark = b"II" if e == "<" else b"MM"
    out = mark + struct.pack(e + "HII", 0, 0, len(blocks)) + bytes(16)
    at = 28 + 20 * len(blocks)
    for typ, version, count, data in blocks:
        out += struct.pack(e + "5I", typ, at, len(data), version, count)
        at += len(data)
    for _, _, _, data in blocks:
        out += data
    return out[:len(out) - cut]


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    for e, tag in (("<", "ii"), (">", "mm")):
        write("head_%s.tvi" % tag, container(e, [(1, 0, 1, head_block(e, HEAD))]))
        write("head_short_%s.tvi" % tag, container(e, [(1, 0, 1, head_block(e, HEAD))], cut=24))


if __name__ == "__main__":
    main()
