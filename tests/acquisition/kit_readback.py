#!/usr/bin/python3
"""Independent reader of an acquired image pair, written from the layouts
with numpy and struct only: the native image ROOT.tvx (12-byte header "II",
bytes per pixel, width, height; the pixels from offset 12) and its
image-information file ROOT.tvi (its layout checked by container_check.py,
its lookup block decoded here). Prints one fact a line:

    tvx <bytes per pixel> <width> <height>
    range <smallest> <largest stored value>
    pixels <every value, rows top first>      (images of at most 64 pixels)
    oracle equal|differ <first differing index>  (with PNM and CHANNEL)
    head ...                                  (container_check.py's line)
    lookup <interp> <range> <points> <od...> <digital values...>

    kit_readback.py ROOT [PNM CHANNEL]

With PNM (scanimage's output: 16-bit samples big-endian) and CHANNEL, the
pixels are compared with what acquisition must store: the grey value, or
for a colour image the stored component CHANNEL (1 blue, 2 green, 3 red)
or for CHANNEL 4 (5 blue + 2 green + red) // 8, then inverted (255 - v,
65535 - v).
"""
import os
import struct
import subprocess
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "imagefiles", "container_check.py")


def fail(why):
    sys.stderr.write(why + "\n")
    sys.exit(1)


def read_pnm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    at += 1
    magic, w, h, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    channels = 3 if magic == b"P6" else 1
    dtype = ">u2" if maxval > 255 else "u1"
    body = np.frombuffer(data, dtype=dtype, offset=at)
    # whole device lines may be longer than the width the header declares
    line = body.size // h
    body = body[:line * h].reshape(h, line)[:, :w * channels]
    return body.reshape(h, w, channels).astype(np.int64), maxval


def main():
    root = sys.argv[1]
    data = open(root + ".tvx", "rb").read()
    mark, bpp, w, h = struct.unpack_from("<2sHII", data, 0)
    if mark != b"II" or bpp not in (1, 2):
        fail("bad header %r %d" % (mark, bpp))
    if len(data) != 12 + w * h * bpp:
        fail("file of %d bytes for %d x %d x %d" % (len(data), w, h, bpp))
    px = np.frombuffer(data, dtype="u1" if bpp == 1 else "<u2", offset=12).reshape(h, w)
    print("tvx %d %d %d" % (bpp, w, h))
    print("range %d %d" % (px.min(), px.max()))
    if w * h <= 64:
        print("pixels " + " ".join(str(v) for v in px.flatten()))
    if len(sys.argv) > 3:
        rgb, maxval = read_pnm(sys.argv[2])
        channel = int(sys.argv[3])
        if rgb.shape[2] == 1:
            grey = rgb[:, :, 0]
        else:
            blue, green, red = rgb[:, :, 2], rgb[:, :, 1], rgb[:, :, 0]
            grey = {1: blue, 2: green, 3: red}.get(channel)
            if grey is None:
                grey = (5 * blue + 2 * green + red) // 8
        want = maxval - grey
        if want.shape != px.shape:
            print("oracle differ shape %s %s" % (want.shape, px.shape))
        else:
            bad = np.flatnonzero(want != px)
            print("oracle equal" if bad.size == 0 else "oracle differ %d" % bad[0])
    out = subprocess.run([sys.executable, CHECK, root + ".tvi"], capture_output=True, text=True)
    if out.returncode != 0:
        fail("container_check: " + out.stderr)
    for line in out.stdout.splitlines():
        if line.startswith("head "):
            print(line)
    tvi = open(root + ".tvi", "rb").read()
    num = struct.unpack_from("<I", tvi, 8)[0]
    for i in range(num):
        typ, off, length = struct.unpack_from("<3I", tvi, 28 + 20 * i)
        if typ != 2:
            continue
        interp, rng, _, _, _, _, n = struct.unpack_from("<7i", tvi, off)
        od = struct.unpack_from("<%dd" % n, tvi, off + 28)
        dig = struct.unpack_from("<%di" % n, tvi, off + 28 + 8 * n)
        print("lookup %d %d %d %s %s" % (interp, rng, n, " ".join("%g" % v for v in od),
                                         " ".join(str(v) for v in dig)))


main()
