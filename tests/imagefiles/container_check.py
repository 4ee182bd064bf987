#!/usr/bin/python3
"""Independent reader of analysis-container files, written from the format's
tables with nothing but struct: checks the layout of each file named on the
command line and prints what it found, one line per fact, for the tests to
compare with what they wrote.

    file <size> <byte order> <num_analysis>
    token <type> <offset> <length> <version> <record_count>
    head <the 15 words of an image header block, device word in hex>
    block <type> <what the analysis block holds and the size of each record>
    end <bytes short of the last token's length: 0, or 24>

With --objects first, the plates of a colony-region block (type 40, current
layout) and the colonies of a colony block (type 41) follow their block's
line:

    plate <number> <x> <y> <radius> <num_spots> <f in hex> <next_spot_num>
    colony <number> <x> <y> <flags in hex>

Exit status 1 with a message on standard error when the layout is broken:
a reserved header field not 0, a block that does not start where the one
before ended, blocks that do not end at the end of the file, or an analysis
block whose records do not add up to its length.
"""
import struct
import sys

HEADER = 28
TOKEN = 20


def fail(path, why):
    sys.stderr.write("%s: %s\n" % (path, why))
    sys.exit(1)

# the analysis blocks whose records block_summary knows
ANALYSIS_BLOCKS = {13, 16, 17, 20, 22, 31, 32, 33, 34, 35, 36, 38, 40, 41, 44, 45, 46, 47, 50,
                   51, 52, 53, 56}


def block_summary(path, e, typ, count, block):
    """One line on an analysis block; fails when its records and its length
    disagree."""
    n = len(block)
    if typ not in ANALYSIS_BLOCKS:
        return None
    if n == 0:
        return "block %d empty" % typ
    i32 = lambda at: struct.unpack_from(e + "i", block, at)[0]

    def expect(size, what):
        if size != n:
            fail(path, "type %d: %s add up to %d bytes, the block has %d" % (typ, what, size, n))

    if typ == 44:
        rows, cols = i32(20), i32(24)
        cells = rows * cols
        if n == 76 + 48 * cells:
            return "block 44 blot %dx%d older" % (rows, cols)
        expect(125 + 80 * cells, "header and cells")
        return "block 44 blot %dx%d version %d" % (rows, cols, i32(28))
    if typ in (36, 47):
        expect(264, "the table")
        return "block %d background %d %d" % (typ, i32(0), i32(4))
    if typ in (13, 34, 40):
        def walk(at):
            sizes = []
            for _ in range(count):
                if at + 163 > n:
                    return None, []
                size = 163 + 42 * i32(at + 95)
                sizes.append(size)
                at += size
            return at, sizes
        # the older layout has no header: its first word is the first name
        end, sizes = walk(28)
        if i32(0) != 0 or end != n:
            end, sizes = walk(0)
            expect(end, "regions of the older layout")
            return "block %d regions %d older sizes %s" % (typ, count, ",".join(map(str, sizes)))
        return "block %d regions %d version %d sizes %s" % (
            typ, i32(4), i32(0), ",".join(map(str, sizes)))
    if typ in (35, 41):
        nrec, at, sizes = i32(172), 192, []
        for _ in range(nrec):
            size = 408 + 42 * i32(at + 108)
            sizes.append(size)
            at += size
        expect(at, "header and spots")
        return "block %d spots %d version %d reclen %d sizes %s" % (
            typ, nrec, i32(0), i32(168), ",".join(map(str, sizes)))
    if typ in (16, 31, 51):
        nrec, version = i32(172), i32(0)
        expect(192 + (400 if version > 3 else 396) * nrec, "header and bands")
        return "block %d bands %d version %d reclen %d" % (typ, nrec, version, i32(168))
    if typ in (17, 32, 52):
        version, lanes = i32(4), i32(8)
        if version != 5:
            return "block %d lanes %d version %d" % (typ, lanes, version)
        at, sizes = 32, []
        for _ in range(lanes):
            start = at
            bases, centres = i32(at + 26), i32(at + 58)
            at += 98 + 8 * bases + 8 * centres
            at += 4 + 4 * i32(at)
            chars = i32(at)
            at += 8 + 42 * chars
            sizes.append(at - start)
        expect(at, "header and lanes")
        return "block %d lanes %d version 5 sizes %s" % (typ, lanes, ",".join(map(str, sizes)))
    if typ in (20, 22, 33, 38, 45, 53):
        at, sizes = 24, []
        while at < n:
            size = 91 + 40 * i32(at + 87)
            sizes.append(size)
            at += size
        expect(at, "set and lists")
        return "block %d standards %d version %d sizes %s" % (
            typ, i32(4), i32(0), ",".join(map(str, sizes)))
    if typ == 46:
        at, sizes = 0, []
        for _ in range(count):
            size = 56 + 8 * i32(at + 52)
            sizes.append(size)
            at += size
        expect(at, "regions")
        return "block 46 jw %d sizes %s" % (count, ",".join(map(str, sizes)))
    if typ in (50, 56):
        expect(1420, "the state")
        return "block %d vy" % typ
    return None


def block_objects(e, typ, block):
    """The plate or colony lines of a block of type 40 or 41 (--objects)."""
    i32 = lambda at: struct.unpack_from(e + "i", block, at)[0]
    u32 = lambda at: struct.unpack_from(e + "I", block, at)[0]
    lines = []
    if typ == 40 and len(block) >= 28:
        at = 28
        for _ in range(i32(4)):
            n = i32(at + 95)
            lines.append("plate %d %d %d %d %d %x %d" % (
                i32(at + 38), i32(at + 26), i32(at + 30), i32(at + 42), i32(at + 50),
                u32(at + 91), i32(at + 147 + 42 * n)))
            at += 163 + 42 * n
    if typ == 41 and len(block) >= 192:
        at = 192
        for _ in range(i32(172)):
            lines.append("colony %d %d %d %x" % (i32(at), i32(at + 36), i32(at + 40), u32(at + 20)))
            at += 408 + 42 * i32(at + 108)
    return lines


def check(path, objects=False):
    data = open(path, "rb").read()
    if len(data) < HEADER:
        fail(path, "shorter than the header")
    mark = data[0:2]
    if mark not in (b"II", b"MM"):
        fail(path, "byte-order mark %r" % mark)
    e = "<" if mark == b"II" else ">"
    reserved1, reserved2, num = struct.unpack_from(e + "HII", data, 2)
    if reserved1 or reserved2 or any(data[12:28]):
        fail(path, "reserved header fields are not 0")
    print("file %d %s %d" % (len(data), mark.decode(), num))
    if HEADER + TOKEN * num > len(data):
        fail(path, "directory of %d tokens beyond the file" % num)
    at = HEADER + TOKEN * num
    short = 0
    for i in range(num):
        typ, off, length, version, count = struct.unpack_from(e + "5I", data, HEADER + TOKEN * i)
        print("token %d %d %d %d %d" % (typ, off, length, version, count))
        if off != at:
            fail(path, "block %d at %d, expected at %d" % (i, off, at))
        block = data[off:off + length]
        if len(block) < length:
            short = length - len(block)
            if i != num - 1:
                fail(path, "block %d runs past the end" % i)
        summary = block_summary(path, e, typ, count, block) if len(block) == length else None
        if summary:
            print(summary)
            if objects:
                for line in block_objects(e, typ, block):
                    print(line)
        if typ == 1 and length > 0:
            padded = block + bytes(60)
            w = struct.unpack_from(e + "12iI2i", padded, 0)
            print("head " + " ".join(str(v) for v in w[:12]) + " %08x" % w[12] +
                  " %d %d" % (w[13], w[14]))
        at = off + length
    if at - short != len(data):
        fail(path, "blocks end at %d, the file at %d" % (at - short, len(data)))
    print("end %d" % short)


for p in [a for a in sys.argv[1:] if a != "--objects"]:
    check(p, "--objects" in sys.argv[1:])
