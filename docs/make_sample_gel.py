#!/usr/bin/python3
"""Writes a sample native image, a synthetic 1-D gel of eight lanes, with its
image-information file, for trying the program and for the README's
screenshot:

    /usr/bin/python3 docs/make_sample_gel.py /tmp/gel      # /tmp/gel/gel12.tvx
    ./run -image /tmp/gel/gel12.tvx

The image is 8 bits, 1200 x 900 pixels (larger than the image area of most
windows both ways, so it opens whole at 1:2); 0 is white and 255 black, as in
every native image.
"""
import math
import os
import random
import struct
import sys

W, H = 1200, 900


def gel():
    random.seed(12)
    rows = [[6.0] * W for _ in range(H)]
    lanes = 8
    for lane in range(lanes):
        cx = 110 + lane * 140
        bands = [(120 + 90 * k + random.randint(-25, 25), random.uniform(60, 230))
                 for k in range(8) if random.random() > 0.2]
        if lane == 0:  # a ladder of evenly spaced standards
            bands = [(110 + 85 * k, 200.0 - 12 * k) for k in range(9)]
        for y0, strength in bands:
            for y in range(max(0, y0 - 14), min(H, y0 + 15)):
                fy = math.exp(-((y - y0) / 5.5) ** 2)
                for x in range(cx - 48, cx + 49):
                    fx = 1.0 if abs(x - cx) < 40 else math.exp(-((abs(x - cx) - 40) / 3.0) ** 2)
                    rows[y][x] += strength * fx * fy
        # the smear of the lane
        for y in range(60, H - 40):
            for x in range(cx - 44, cx + 45):
                rows[y][x] += 10.0 * (1.0 - y / H)
    out = bytearray()
    for row in rows:
        out += bytes(max(0, min(255, int(v + random.uniform(-3, 3)))) for v in row)
    return out


def tvx(pixels):
    return b"II" + struct.pack("<HII", 1, W, H) + bytes(pixels)


def tvi():
    # one image header block (type 1): the 15 words of the image header
    head = struct.pack("<12iI2i", H, W, 1, 85, -3, 85, -3, 0, 255, 0, 0, 0, 0, H, W)
    out = b"II" + struct.pack("<HII", 0, 0, 1) + bytes(16)
    out += struct.pack("<5I", 1, 28 + 20, len(head), 0, 1)
    return out + head


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "gel12.tvx"), "wb") as f:
        f.write(tvx(gel()))
    with open(os.path.join(folder, "gel12.tvi"), "wb") as f:
        f.write(tvi())
    print(os.path.join(folder, "gel12.tvx"))


if __name__ == "__main__":
    main()
