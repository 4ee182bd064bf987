#!/usr/bin/python3
"""Writes a sample native image of a colony plate as a photograph shows one,
for trying the colony finder and for the README's pictures:

    /usr/bin/python3 docs/make_sample_plate.py /tmp/plate    # /tmp/plate/plate.tvx
    ./run -mode colony -image /tmp/plate/plate.tvx

The image is 8 bits, 700 x 700 pixels; 0 is white and 255 black, as in
every native image (a photograph is inverted into this when it is
imported), so the colonies are darker than the agar. It holds what real
plates bring and drawn test plates leave out: light that falls off from
the left to the right (the agar is darker on the right), colonies of
radius 6 to 16 pixels with flat tops and steep edges, some of them
touching, the dish's rim as a dark ring, and three air bubbles (dark
rings with a light middle). plate.json beside it holds the truth: every
colony's centre and radius, the rim and the bubbles. Every run writes the
same bytes.
"""
import json
import math
import os
import random
import struct
import sys

W = H = 700
CX = CY = 350
RIM_R, RIM_W = 330, 10  # the dish rim: inner radius and width


BUBBLES = ((250, 520, 12), (470, 170, 10), (540, 450, 14))


def plate(truth):
    random.seed(7)
    # the agar: darker to the right, where less light reaches it
    rows = [[30.0 + 45.0 * x / W + 6.0 * math.sin(y / 90.0) for x in range(W)] for y in range(H)]

    def dome(cx, cy, r, h):
        # flat top, steep edge: what a colony looks like in a photograph
        for y in range(max(0, int(cy - r - 2)), min(H, int(cy + r + 3))):
            for x in range(max(0, int(cx - r - 2)), min(W, int(cx + r + 3))):
                d = math.hypot(x - cx, y - cy) / r
                if d < 1.15:
                    rows[y][x] = max(rows[y][x], rows[y][x] + h / (1.0 + (d / 0.92) ** 12))

    def ring(cx, cy, r, width, h):
        for y in range(max(0, int(cy - r - width - 2)), min(H, int(cy + r + width + 3))):
            for x in range(max(0, int(cx - r - width - 2)), min(W, int(cx + r + width + 3))):
                d = abs(math.hypot(x - cx, y - cy) - r)
                if d < width:
                    rows[y][x] += h * (1.0 - (d / width) ** 2)

    colonies = []
    while len(colonies) < 46:
        r = random.uniform(6, 16)
        a = random.uniform(0, 2 * math.pi)
        dist = math.sqrt(random.uniform(0, 1)) * (RIM_R - 30)
        x, y = CX + dist * math.cos(a), CY + dist * math.sin(a)
        if all(math.hypot(x - u, y - v) > r + s + 6 for u, v, s in colonies):
            colonies.append((x, y, r))
    # pairs that touch
    for x, y, r in colonies[:6]:
        colonies.append((x + 1.9 * r, y + 0.4 * r, r * 0.95))
    for x, y, r in colonies:
        dome(x, y, r, random.uniform(55, 80))
    ring(CX, CY, RIM_R + RIM_W / 2, RIM_W / 2, 120)
    for bx, by, br in BUBBLES:
        ring(bx, by, br, 2.2, 70)
    truth.update(colonies=[[round(x, 1), round(y, 1), round(r, 1)] for x, y, r in colonies],
                 rim=[CX, CY, RIM_R, RIM_W], bubbles=[list(b) for b in BUBBLES])
    out = bytearray()
    for row in rows:
        out += bytes(max(0, min(255, int(v + random.gauss(0, 2.5)))) for v in row)
    return out


def tvx(pixels):
    return b"II" + struct.pack("<HII", 1, W, H) + bytes(pixels)


def tvi(lo, hi):
    # one image header block (type 1): the 15 words of the image header,
    # with the value range an import finds (the finder's intensity limit is
    # a share of it) and 0.13 mm a pixel (a 90 mm dish)
    head = struct.pack("<12iI2i", H, W, 1, 130, -3, 130, -3, lo, hi, 0, 0, 0, 0, H, W)
    out = b"II" + struct.pack("<HII", 0, 0, 1) + bytes(16)
    out += struct.pack("<5I", 1, 28 + 20, len(head), 0, 1)
    return out + head


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "plate.tvx")
    truth = {}
    pixels = plate(truth)
    with open(path, "wb") as f:
        f.write(tvx(pixels))
    with open(os.path.join(folder, "plate.tvi"), "wb") as f:
        f.write(tvi(min(pixels), max(pixels)))
    with open(os.path.join(folder, "plate.json"), "w") as f:
        json.dump(truth, f, indent=1)
    print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
