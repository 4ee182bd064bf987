#!/usr/bin/python3
"""Independent reader of analysis-container files, written from the format's
tables with nothing but struct: checks the layout of each file named on the
command line and prints what it found, one line per fact, for the tests to
compare with what they wrote.

    file <size> <byte order> <num_analysis>
    token <type> <offset> <length> <version> <record_count>
    head <the 15 words of an image header block, device word in hex>
    end <bytes short of the last token's length: 0, or 24>

Exit status 1 with a message on standard error when the layout is broken:
a reserved header field not 0, a block that does not start where the one
before ended, or blocks that do not end at the end of the file.
"""
import struct
import sys

HEADER = 28
TOKEN = 20


def fail(path, why):
    sys.stderr.write("%s: %s\n" % (path, why))
    sys.exit(1)


def check(path):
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
        if typ == 1 and length > 0:
            padded = block + bytes(60)
            w = struct.unpack_from(e + "12iI2i", padded, 0)
            print("head " + " ".join(str(v) for v in w[:12]) + " %08x" % w[12] +
                  " %d %d" % (w[13], w[14]))
        at = off + length
    if at - short != len(data):
        fail(path, "blocks end at %d, the file at %d" % (at - short, len(data)))
    print("end %d" % short)


for p in sys.argv[1:]:
    check(p)
