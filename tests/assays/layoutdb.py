#!/usr/bin/env python3
"""An independent reader and writer of the layout database "layoutDB.bdb",
written from the file's description (little-endian, no padding, texts in
fixed fields holding a NUL-terminated text), sharing nothing with the
program's code.

    layoutdb.py read FILE          prints the tables as JSON
    layoutdb.py write JSON FILE    writes the tables of a JSON file
    layoutdb.py size JSON          prints the length the formula gives

The JSON: {"configs": [{"manufacturer", "algorithm", "controls": [...],
"strip_length", "spacing", "locations": [...]}], "layouts": [{"layout",
"assay", "algorithm", "part_number", "blots": [...], "aliases": [...]}]}.
"""
import json
import struct
import sys


def text(raw):
    return raw.split(b"\0", 1)[0].decode("utf-8", "replace")


def field(value, width):
    data = value.encode("utf-8")[: width - 1]
    return data + b"\0" * (width - len(data))


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise ValueError("short file at %d" % self.at)
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def int32(self):
        return struct.unpack("<i", self.take(4))[0]

    def text(self, width):
        return text(self.take(width))


def read(data):
    r = Reader(data)
    r.int32()
    configs, layouts = [], []
    for _ in range(r.int32()):
        c = {"manufacturer": r.text(31), "algorithm": r.text(31)}
        c["controls"] = [r.text(21) for _ in range(r.int32())]
        c["strip_length"] = r.int32()
        c["spacing"] = r.int32()
        c["locations"] = [r.int32() for _ in range(r.int32())]
        configs.append(c)
    for _ in range(r.int32()):
        l = {"layout": r.text(31), "assay": r.text(31), "algorithm": r.text(31),
             "part_number": r.text(31)}
        l["blots"] = [r.text(21) for _ in range(r.int32())]
        l["aliases"] = [r.text(31) for _ in range(r.int32())]
        layouts.append(l)
    if r.at != len(data):
        raise ValueError("%d bytes after the last layout" % (len(data) - r.at))
    return {"configs": configs, "layouts": layouts}


def write(tables):
    out = [struct.pack("<ii", 0, len(tables["configs"]))]
    for c in tables["configs"]:
        out.append(field(c["manufacturer"], 31) + field(c["algorithm"], 31))
        out.append(struct.pack("<i", len(c["controls"])))
        out += [field(n, 21) for n in c["controls"]]
        out.append(struct.pack("<iii", c["strip_length"], c["spacing"], len(c["locations"])))
        out += [struct.pack("<i", v) for v in c["locations"]]
    out.append(struct.pack("<i", len(tables["layouts"])))
    for l in tables["layouts"]:
        out.append(b"".join(field(l[k], 31) for k in ("layout", "assay", "algorithm",
                                                       "part_number")))
        out.append(struct.pack("<i", len(l["blots"])))
        out += [field(n, 21) for n in l["blots"]]
        out.append(struct.pack("<i", len(l["aliases"])))
        out += [field(n, 31) for n in l["aliases"]]
    return b"".join(out)


def size(tables):
    total = 4 + 4 + 4
    for c in tables["configs"]:
        total += 62 + 4 + 21 * len(c["controls"]) + 8 + 4 + 4 * len(c["locations"])
    for l in tables["layouts"]:
        total += 124 + 4 + 21 * len(l["blots"]) + 4 + 31 * len(l["aliases"])
    return total


def main(argv):
    if argv[1] == "read":
        with open(argv[2], "rb") as f:
            print(json.dumps(read(f.read()), indent=1))
    elif argv[1] == "write":
        with open(argv[2]) as f:
            tables = json.load(f)
        with open(argv[3], "wb") as f:
            f.write(write(tables))
    elif argv[1] == "size":
        with open(argv[2]) as f:
            print(size(json.load(f)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
