#!/usr/bin/python3
"""Reads an exported TIFF with tifffile, a reader that shares nothing with
the writer under test, and reports what it found for the test to compare.

    tiff_readback.py FILE.tif OUTROOT

writes OUTROOT.tags, one line per IFD entry ("CODE TYPE COUNT VALUE": the
value of a single SHORT or LONG, else the offset of the values),
then "xres NUM DEN", "yres NUM DEN", "shape HEIGHT WIDTH BITS" and
"pages N"; OUTROOT.pixels, the decoded samples as raw little-endian
(uint8 or uint16, rows top first); and, with a ColorMap, OUTROOT.cmap, its
768 values as little-endian uint16 (red, green, blue).
"""
import sys

import numpy as np
import tifffile

src, root = sys.argv[1], sys.argv[2]
with tifffile.TiffFile(src) as tif:
    page = tif.pages[0]
    lines = []
    for tag in page.tags.values():
        # a single SHORT or LONG sits in the entry; anything else is an offset
        value = tag.valueoffset
        if tag.count == 1 and int(tag.dtype) in (3, 4):
            value = tag.value[0] if isinstance(tag.value, tuple) else int(tag.value)
        lines.append("%d %d %d %d" % (tag.code, int(tag.dtype), tag.count, value))
    tags = page.tags
    for key, name in ((282, "xres"), (283, "yres")):
        num, den = tags[key].value
        lines.append("%s %d %d" % (name, num, den))
    lines.append("shape %d %d %d" % (page.imagelength, page.imagewidth, page.bitspersample))
    lines.append("pages %d" % len(tif.pages))
    a = page.asarray()
    a.astype(a.dtype.newbyteorder("<")).tofile(root + ".pixels")
    if 320 in tags:
        np.asarray(tags[320].value, dtype="<u2").tofile(root + ".cmap")
with open(root + ".tags", "w") as f:
    f.write("\n".join(lines) + "\n")
