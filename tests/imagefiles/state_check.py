#!/usr/bin/python3
"""Dumps the first block of each container file named on the command line
(types 30, 55 and 49), read with struct from the offset tables of
state_layout.py, one "name=value" line per field:

    block <type> <version> <length>
    <name>=<value>

Integers in decimal, reals with %.17g, texts up to their first NUL (a text
filling its field whole is printed whole), raw records as the MD5 of their
bytes. A type-49 block prints its lane names as lane_<i>. Exit status 1 when
the block is shorter than its version's required parts.
"""
import hashlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import state_layout as L  # noqa: E402


def show(name, v):
    if isinstance(v, bytes):
        if name.startswith("records"):
            v = hashlib.md5(v).hexdigest()
        else:
            v = v.split(b"\0", 1)[0].decode("latin-1")
    elif isinstance(v, float):
        v = "%.17g" % v
    print("%s=%s" % (name, v))


def need(version, typ):
    if typ == 30:
        return L.IMG_STATE[:1] if version < 2 else L.IMG_STATE[:2]
    if version < 2:
        return L.PRF_STATE[:1]
    if version < 3:
        return L.PRF_STATE[:2]
    return L.PRF_STATE[:min(version, 5) + 1]


def dump(path):
    e, typ, version, block = L.first_block(open(path, "rb").read())
    print("block %d %d %d" % (typ, version, len(block)))
    if typ in (30, 55):
        parts = L.IMG_STATE if typ == 30 else L.PRF_STATE
        if len(block) < L.size([f for p in need(version, typ) for f in p]):
            sys.stderr.write("%s: block of %d bytes too short\n" % (path, len(block)))
            sys.exit(1)
        values, _ = L.unpack(e, parts, block)
        for part in parts:
            for name, _ in part:
                if name in values:
                    show(name, values[name])
    elif typ == 49:
        values, at = L.unpack(e, [L.WB_FIXED], block)
        for name, _ in L.WB_FIXED:
            show(name, values[name])
        for i in range(values["num_lane_names"]):
            show("lane_%d" % i, block[at:at + 20])
            at += 20
        values, _ = L.unpack(e, L.WB_GROUPS, block, at)
        for g in L.WB_GROUPS:
            for name, _ in g:
                if name in values:
                    show(name, values[name])


for p in sys.argv[1:]:
    dump(p)
