#!/usr/bin/python3
"""The two-group discriminant analysis of the built-in NSF table, worked
three ways that share nothing with the program:

    /usr/bin/python3 lda_reference.py            the table, 13 against 5
    /usr/bin/python3 lda_reference.py --exact    only the exact results (1.)
    /usr/bin/python3 lda_reference.py --matrix   only the small inversion case

1. Exact rational arithmetic (fractions) from the table's decimals: the
   means of the 18 observations, the total covariance T (sums of products
   about the mean divided by N = 18), its determinant and inverse by
   fraction-exact Gauss-Jordan, the group means, and each observation's
   projection (x - (m1 + m2) / 2)' T^-1 (m1 - m2).
2. numpy.linalg (det, inv) of the same T, a second check in floating
   point.
3. scikit-learn's LinearDiscriminantAnalysis(solver="lsqr") fitted on the
   same data and groups. It works with W, the within-group scatter over N
   (its covariance_), not T; since T = W + (n1 n2 / N^2) d d' with
   d = m1 - m2, the two axes agree and each projection is exactly
   -s (decision_function(x) - ln(n2 / n1)) with
   s = 1 / (1 + (n1 n2 / N^2) d' W^-1 d), from the fitted covariance_ and
   means_.

The three must agree within 1e-7 relative (floating point meets a
condition number of T of about 2e8, so numpy's and scikit-learn's
results carry errors of about 1e-8); the script exits with 1 when they
do not. It prints one JSON object:

    det             the exact determinant as a decimal text (15 digits)
    inverse         the exact inverse, rows, as floats
    covariance      the exact T, rows, as floats
    proj            the exact projections, as floats
    proj_numpy, det_numpy, proj_sklearn, s
    cond            numpy's condition number of T

--matrix prints the small case instead, as JSON with matrix, det and
inverse: a 3 x 3 matrix whose largest elements tie and lie off the
diagonal, so that the inversion must interchange rows and columns, with
its exact determinant and inverse.
"""
import json
import sys
from fractions import Fraction as F

TABLE = [
    "3, 3, 3, 3, 3, 3, 35, 45, 53, 55, 58, 113, 113, 86, 67, 90",
    "3.5, 3.5, 4, 4, 4.5, 4.5, 46, 59, 63, 58, 58, 125, 126, 110, 78, 97",
    "4, 4, 4.5, 4.5, 5, 5, 48, 60, 68, 65, 65, 123, 123, 117, 87, 108",
    "5, 5, 5, 5.5, 5.5, 5.5, 46, 63, 70, 64, 63, 116, 119, 115, 97, 112",
    "6, 6, 6, 6, 6.5, 6.5, 51, 69, 77, 70, 71, 120, 122, 122, 96, 123",
    "11, 11, 11, 11, 11, 11, 64, 75, 81, 79, 79, 112, 114, 113, 98, 115",
    "20, 20, 20, 20, 20, 20, 76, 86, 93, 92, 91, 104, 104.5, 107, 97.5, 104",
    "30, 30, 30, 30, 30.1, 30.2, 84, 96, 98, 99, 96, 101, 102, 99, 94, 99",
    "30, 33.4, 36.8, 40, 43, 45.6, 100, 106, 106, 108, 101, 99, 98, 99, 95, 95",
    "42, 44, 46, 48, 50, 51, 109, 111, 110, 110, 103, 95.5, 95.5, 95, 92.5, 92",
    "60, 61.7, 63.5, 65.5, 67.3, 69.2, 122, 124, 124, 121, 103, 93.2, 92.5, 92.2, 90, 90.8",
    "70, 70.1, 70.2, 70.3, 70.4, 70.5, 137, 132, 134, 128, 101, 91.7, 90.2, 88.8, 87.3, 85.8",
    "78, 77.6, 77.2, 76.8, 76.4, 76, 167, 159, 152, 144, 103, 89.8, 87.7, 85.7, 83.7, 81.8",
    "98.9, 97.8, 96.7, 95.5, 94.3, 93.2, 183, 172, 162, 152, 102, 87.5, 85.3, 83.3, 81.3, 79.3",
    "160, 157, 155, 152, 149, 147, 186, 175, 165, 156, 120, 87, 84.9, 82.8, 80.8, 79",
    "272, 266, 260, 254, 248, 242, 192, 182, 170, 159, 131, 88, 85.8, 83.7, 81.6, 79.6",
    "382, 372, 362, 352, 343, 333, 205, 192, 178, 166, 138, 86.2, 84, 82, 79.8, 77.5",
    "770, 740, 710, 680, 650, 618, 226, 207, 195, 180, 160, 82.9, 80.2, 77.7, 75.2, 72.7",
]
N1 = 13  # observations 0..12 form group 1, 13..17 group 2


def exact_inverse(a):
    """Determinant and inverse of a square matrix of fractions, by
    Gauss-Jordan elimination with the augmented identity (exact, so the
    pivot choice only has to avoid zeros)."""
    n = len(a)
    m = [row[:] + [F(int(i == j)) for j in range(n)] for i, row in enumerate(a)]
    det = F(1)
    for k in range(n):
        p = next((i for i in range(k, n) if m[i][k] != 0), None)
        if p is None:
            return F(0), None
        if p != k:
            m[k], m[p] = m[p], m[k]
            det = -det
        pivot = m[k][k]
        det *= pivot
        m[k] = [v / pivot for v in m[k]]
        for i in range(n):
            if i != k and m[i][k] != 0:
                f = m[i][k]
                m[i] = [v - f * w for v, w in zip(m[i], m[k])]
    return det, [row[n:] for row in m]


def decimal_text(x, digits=15):
    """A fraction as a decimal text with digits places, rounded half away
    from zero."""
    scale = 10 ** digits
    q = abs(x) * scale
    n = q.numerator * 2 // q.denominator
    n = (n + 1) // 2
    sign = "-" if x < 0 else ""
    return "%s%d.%0*d" % (sign, n // scale, digits, n % scale)


def small_case():
    # The largest magnitude, 4, sits off the diagonal twice, at (2, 1) and
    # (1, 2); scanned column by column the later one wins the tie, so the
    # first pivot needs a row and a column interchange.
    a = [[F(1), F(2), F(0)], [F(3), F(1), F(-4)], [F(2), F(4), F(1)]]
    det, inv = exact_inverse(a)
    return {"matrix": [[float(v) for v in r] for r in a], "det": decimal_text(det),
            "inverse": [[float(v) for v in r] for r in inv]}


def exact_case():
    """The exact analysis: rows, groups, T, det, inverse, projections."""
    rows = [[F(v.strip()) for v in line.split(",")] for line in TABLE]
    n, m = len(rows), len(rows[0])
    groups = [1 if i < N1 else 2 for i in range(n)]
    mean = [sum(r[k] for r in rows) / n for k in range(m)]
    T = [[sum((r[l] - mean[l]) * (r[k] - mean[k]) for r in rows) / n for l in range(m)]
         for k in range(m)]
    det, inv = exact_inverse(T)
    g = {1: [r for r, gr in zip(rows, groups) if gr == 1],
         2: [r for r, gr in zip(rows, groups) if gr == 2]}
    gm = {c: [sum(r[k] for r in g[c]) / len(g[c]) for k in range(m)] for c in (1, 2)}
    d = [gm[1][k] - gm[2][k] for k in range(m)]
    mid = [(gm[1][k] + gm[2][k]) / 2 for k in range(m)]
    axis = [sum(inv[l][k] * d[l] for l in range(m)) for k in range(m)]
    proj = [sum((r[k] - mid[k]) * axis[k] for k in range(m)) for r in rows]
    return rows, groups, T, det, inv, proj


def exact_only():
    _, _, T, det, inv, proj = exact_case()
    return {"det": decimal_text(det), "covariance": [[float(v) for v in r] for r in T],
            "inverse": [[float(v) for v in r] for r in inv], "proj": [float(p) for p in proj]}


def table_case():
    import numpy as np
    from sklearn.discriminant_analysis import LinearDiscriminantAnalysis

    rows, groups, T, det, inv, proj = exact_case()
    n = len(rows)

    # numpy on the same T in floating point
    X = np.array([[float(v) for v in r] for r in rows])
    Tn = np.cov(X, rowvar=False, bias=True)
    inv_n = np.linalg.inv(Tn)
    gm1 = X[:N1].mean(axis=0)
    gm2 = X[N1:].mean(axis=0)
    proj_n = (X - (gm1 + gm2) / 2) @ (inv_n @ (gm1 - gm2))

    # scikit-learn's discriminant, turned into the projection onto T's axis
    y = np.array(groups)
    lda = LinearDiscriminantAnalysis(solver="lsqr").fit(X, y)
    W = lda.covariance_
    dd = lda.means_[0] - lda.means_[1]
    n1, n2 = N1, n - N1
    s = 1.0 / (1.0 + (n1 * n2 / n ** 2) * dd @ np.linalg.solve(W, dd))
    proj_s = -s * (lda.decision_function(X) - np.log(n2 / n1))

    exact = np.array([float(p) for p in proj])
    ok = (np.allclose(proj_n, exact, rtol=1e-7, atol=0)
          and np.allclose(proj_s, exact, rtol=1e-7, atol=0)
          and abs(np.linalg.det(Tn) / float(det) - 1) < 1e-7)
    out = {"det": decimal_text(det), "det_numpy": float(np.linalg.det(Tn)),
           "covariance": [[float(v) for v in r] for r in T],
           "inverse": [[float(v) for v in r] for r in inv],
           "proj": [float(p) for p in proj], "proj_numpy": proj_n.tolist(),
           "proj_sklearn": proj_s.tolist(), "s": float(s), "cond": float(np.linalg.cond(Tn))}
    return out, ok


def main():
    if "--matrix" in sys.argv[1:]:
        print(json.dumps(small_case()))
        return 0
    if "--exact" in sys.argv[1:]:
        print(json.dumps(exact_only()))
        return 0
    out, ok = table_case()
    print(json.dumps(out))
    if not ok:
        print("the exact, numpy and scikit-learn results disagree", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
