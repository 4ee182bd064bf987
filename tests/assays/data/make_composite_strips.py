#!/usr/bin/env python3
"""Writes the grey JPEG strips of a composite test:

    make_composite_strips.py OUT WIDTH HEIGHT...

OUT/sN.jpg is strip N, HEIGHT[N] rows of WIDTH columns, white but for three
black 13 x 13 squares centred on the strip's middle row at columns 30, 70
and 110 (Pillow, quality 95): the cells the test lays over them must find
the squares in the composite image, never its white pads.
"""
import os
import sys

import numpy as np
from PIL import Image

CENTRES = (30, 70, 110)
HALF = 6


def main(argv):
    out, width, heights = argv[1], int(argv[2]), [int(h) for h in argv[3:]]
    for n, h in enumerate(heights):
        strip = np.full((h, width), 255, np.uint8)
        for x in CENTRES:
            strip[h // 2 - HALF:h // 2 + HALF + 1, x - HALF:x + HALF + 1] = 0
        Image.fromarray(strip, "L").save(os.path.join(out, "s%d.jpg" % n), quality=95)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
