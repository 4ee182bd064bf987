#!/usr/bin/env python3
"""Reference for the decimal-comma number form of reports.

Reads lines "n hexfloat" on standard input (a decimal count and a double
written with C's "%a") and answers one line each: the double's exact binary
value rounded to n decimals half away from zero, with ',' for the point
(n 0 still gets ",0"), or "TIE" when the exact scaled value lies so near a
rounding tie that the double arithmetic of the program may fairly round it
the other way (or, past 2^53, exactly on one).
"""
import sys
from decimal import Decimal, ROUND_HALF_UP, getcontext

getcontext().prec = 1200


def answer(n, x):
    d = Decimal(x)  # exact binary value
    scaled = abs(d).scaleb(n)
    frac = scaled - int(scaled)
    # below 2^53 the program scales with up to n double products: allow
    # their error; above it writes the exact value, so only a true tie counts
    if scaled >= Decimal(2) ** 53:
        margin = Decimal(0)
    else:
        margin = max(Decimal("1e-9"), scaled * Decimal(2) ** -48)
    if abs(frac - Decimal("0.5")) <= margin:
        return "TIE"
    q = d.quantize(Decimal(1).scaleb(-n), rounding=ROUND_HALF_UP)
    text = format(q, "f")
    if text.startswith("-"):
        sign, text = "-", text[1:]
    else:
        sign = "-" if x < 0 else ""
    if n == 0:
        text += ",0"
    return sign + text.replace(".", ",")


def main():
    for line in sys.stdin:
        parts = line.split()
        if len(parts) != 2:
            continue
        print(answer(int(parts[0]), float.fromhex(parts[1])))


if __name__ == "__main__":
    main()
