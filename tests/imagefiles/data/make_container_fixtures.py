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
commentary_ii.zo   one commentary block (type 39) with one annotation object of
                   every type 0 to 10 and one of an unknown type (12)
commentary_mm.zo   the same big-endian
commentary_1252.zo a commentary block with one TEXT object whose text is
                   Windows-1252 ("5 \xb5m", as a program on Windows wrote it)
marker_ii.zo       one marker block (type 21), six words
marker_mm.zo       the same big-endian
comment_1252.cmt   a comment text part written on Windows: Windows-1252
                   text with CR LF line ends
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


# The annotation objects of the commentary fixtures: (type, colour,
# rectangle, style, shape). The style is (font, style, size) for TEXT and
# (width, style, ends) for the other types; unknown types have neither.
# Shapes: TEXT (x, y, text bytes); POLY (is_open, points); FREE (points);
# the others their words.
OBJECTS = [
    (0, 9, (19, 30, 80, 52), (1, 1, 0), (20, 30, b"Gel 7")),
    (1, 0, (9, 4, 31, 21), (0, 0, 0), (10, 20, 30, 5)),
    (2, 5, (39, 39, 61, 61), (1, 0, 0), (50, 50, 10)),
    (3, 3, (-2, -1, 35, 65), (2, 0, 0), (1, [(1, 2), (30, 40), (5, 60)])),
    (4, 4, (99, 99, 151, 151), (0, 0, 0),
     (0, [(100, 100), (150, 100), (150, 150), (100, 150)])),
    (5, 1, (2, 7, 8, 53), (1, 0, 3), (5, 10, 5, 50)),
    (6, 2, (9, 9, 31, 31), (0, 0, 1), (10, 10, 30, 30)),
    (7, 6, (6, 6, 44, 34), (3, 0, 0), [(10, 10), (20, 30), (40, 12)]),
    (8, 7, (-1, -1, 41, 21), (0, 0, 0), (0, 0, 40, 20, 2)),
    (9, 3, (0, 0, 0, 0), (0, 0, 0), (0, [(7, 8), (9, 10)])),
    (10, 8, (17, 2, 63, 28), (2, 0, 1), (60, 5, 20, 25)),
    (12, 0, (1, 2, 3, 4), None, None),
]


def commentary_object(e, obj):
    typ, colour, rect, style, shape = obj
    out = struct.pack(e + "8i", typ, colour, 0, 0, *rect)
    if style is None:
        return out
    out += struct.pack(e + "3i", *style)
    if typ == 0:
        x, y, text = shape
        out += struct.pack(e + "4i", x, y, len(text), 0) + text
    elif typ in (3, 4, 9):
        is_open, points = shape
        out += struct.pack(e + "3i", len(points), 0, is_open)
        out += b"".join(struct.pack(e + "2i", *p) for p in points)
    elif typ == 7:
        out += struct.pack(e + "2i", len(shape), 0)
        out += b"".join(struct.pack(e + "2i", *p) for p in shape)
    else:
        out += struct.pack(e + "%di" % len(shape), *shape)
    return out


def commentary_block(e, objects):
    return b"".join(commentary_object(e, o) for o in objects)


TEXT_1252 = [(0, 3, (0, 0, 0, 0), (0, 0, 2), (40, 50, "5 \u00b5m".encode("cp1252")))]


def main():
    for e, tag in (("<", "ii"), (">", "mm")):
        write("head_%s.tvi" % tag, container(e, [(1, 0, 1, head_block(e, HEAD))]))
        write("head_short_%s.tvi" % tag, container(e, [(1, 0, 1, head_block(e, HEAD))], cut=24))

    for e, tag in (("<", "ii"), (">", "mm")):
        write("commentary_%s.zo" % tag,
              container(e, [(39, 1, len(OBJECTS), commentary_block(e, OBJECTS))]))
        write("marker_%s.zo" % tag,
              container(e, [(21, 0, 0, struct.pack(e + "6i", 1, -2, 3, 0x12345678, -5, 6))]))

    write("commentary_1252.zo",
          container("<", [(39, 1, 1, commentary_block("<", TEXT_1252))]))
    write("comment_1252.cmt",
          "Exposure 20 \u00b5s at 37 \u00b0C\r\nlane 3: 5 \u00b5g\r\n".encode("cp1252"))


if __name__ == "__main__":
    main()
