#!/usr/bin/python3
"""Prints the truth of a synthetic gel (a truth file of data/make_gels.py)
as plain lines, for the end-to-end test of the C++ pipeline, which reads
no JSON:

    /usr/bin/python3 gel_truth.py GEL.json

    pitch P                       the lane pitch, pixels
    lane INDEX COUNT x0 y0 ...    a true centre line (float x, row y)
    body INDEX HALF SIGMA         the lane's body: half-width and edge sigma
    band LANE ROW SIGMA STRENGTH ISOLATED SATURATED FIRST LAST
                                  a band; FIRST LAST its flat top (rows
                                  clipped at full scale), -1 -1 when none
    block LANE FIRST LAST C0 C1   a flat band with sharp edges: its rows
                                  and columns, inclusive
"""
import json
import sys


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: gel_truth.py GEL.json\n")
        return 2
    with open(argv[1]) as f:
        truth = json.load(f)
    out = ["pitch %r" % float(truth["pitch"])]
    for lane in truth["lanes"]:
        out.append("lane %d %d %s" % (lane["index"], len(lane["centre"]),
                                      " ".join("%r %d" % (float(x), y) for x, y in lane["centre"])))
        out.append("body %d %d %r" % (lane["index"], lane["half_width"],
                                      float(lane["edge_sigma"])))
    for b in truth["bands"]:
        first, last = b["flat_top"] if b["flat_top"] else (-1, -1)
        out.append("band %d %d %r %d %d %d %d %d" % (b["lane"], b["row"], float(b["sigma"]),
                                                   b["strength"], b["isolated"], b["saturated"],
                                                   first, last))
    for bk in truth.get("blocks", []):
        out.append("block %d %d %d %d %d" % (bk["lane"], bk["first"], bk["last"],
                                             bk["columns"][0], bk["columns"][1]))
    sys.stdout.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
