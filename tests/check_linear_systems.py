#!/usr/bin/env python3
"""Checks a\\b against exact and peer results.

Interval systems: the enclosure orven computes must contain the exact solution of
small random rational systems, found with fractions. Real and complex systems of
sizes 1 to 300 (random integer entries): the relative residual, computed exactly
from the printed solution, must be a few units of roundoff, and when GNU Octave
is installed the solution must agree with its solution to within the roundoff
that the condition of the matrix allows.

Usage: check_linear_systems.py ORVEN"""
import math
import random
import sys
from fractions import Fraction

from numeric_check import exact, find_peer_or_say, orven_literal, peer_literal, run_orven, run_peer

EPS = 2.0 ** -52


def solve_exact(a, b):
    """Gauss-Jordan elimination over the rationals; a square and regular."""
    n = len(a)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for j in range(n):
        p = next(i for i in range(j, n) if m[i][j] != 0)
        m[j], m[p] = m[p], m[j]
        for i in range(n):
            if i != j and m[i][j] != 0:
                f = m[i][j] / m[j][j]
                m[i] = [x - f * y for x, y in zip(m[i], m[j])]
    return [m[i][n] / m[i][i] for i in range(n)]


def bracket(q):
    """The largest double not above the rational q, and the smallest not below it."""
    x = float(q)
    lo = x if Fraction(x) <= q else math.nextafter(x, -math.inf)
    hi = x if Fraction(x) >= q else math.nextafter(x, math.inf)
    return lo, hi


def check_intervals(orven, rng):
    failures = 0
    setup, queries, cases = [], [], []
    for case in range(40):
        n = rng.randint(1, 5)
        while True:
            a = [[Fraction(rng.randint(-20, 20), rng.randint(1, 9)) for _ in range(n)] for _ in range(n)]
            b = [Fraction(rng.randint(-20, 20), rng.randint(1, 9)) for _ in range(n)]
            try:
                x = solve_exact(a, b)
                break
            except StopIteration:
                continue
        def interval(q):
            lo, hi = bracket(q)
            return "~%r,%r~" % (lo, hi)
        setup.append("A%d=%s; b%d=%s; x%d=A%d\\b%d;" % (
            case, orven_literal([[interval(v) for v in row] for row in a]), case,
            orven_literal([[interval(v)] for v in b]), case, case, case))
        queries += ["left(x%d)" % case, "right(x%d)" % case]
        cases.append(x)
    results = run_orven(orven, setup, queries)
    for case, x in enumerate(cases):
        lo, hi = results[2 * case], results[2 * case + 1]
        for k, v in enumerate(x):
            if not (Fraction(lo[k]) <= v <= Fraction(hi[k])):
                print("interval case %d: x[%d] = %s not in [%r, %r]" % (case, k, v, lo[k], hi[k]))
                failures += 1
            elif hi[k] - lo[k] > 1e-6 * max(1.0, abs(float(v))):
                print("interval case %d: enclosure [%r, %r] is far too wide" % (case, lo[k], hi[k]))
                failures += 1
    print("interval systems: %d cases" % len(cases))
    return failures


def exact_relative_residual(a, x, b):
    """max |A x - b| / (max row sum |A| * max |x|), exactly, for complex entries."""
    worst = Fraction(0)
    for row, bi in zip(a, b):
        re = -exact(bi.real)
        im = -exact(bi.imag)
        for aij, xj in zip(row, x):
            ar, ai, xr, xi = exact(aij.real), exact(aij.imag), exact(xj.real), exact(xj.imag)
            re += ar * xr - ai * xi
            im += ar * xi + ai * xr
        worst = max(worst, abs(re) + abs(im))
    norm_a = max(sum(abs(v) for v in row) for row in a)
    norm_x = max(abs(v) for v in x)
    return float(worst / Fraction(norm_a * norm_x))


def check_point_systems(orven, peer, rng):
    failures = 0
    sizes = [(1, False), (2, False), (3, True), (7, False), (10, True), (40, True), (100, False), (150, True),
             (300, False)]
    setup, queries, systems = [], [], []
    peer_script = ""
    for case, (n, is_complex) in enumerate(sizes):
        def entry():
            if is_complex:
                return complex(rng.randint(-999, 999), rng.randint(-999, 999))
            return complex(rng.randint(-999, 999), 0)
        a = [[entry() for _ in range(n)] for _ in range(n)]
        b = [entry() for _ in range(n)]
        def text(z):
            return "%d%+di" % (z.real, z.imag) if is_complex else "%d" % z.real
        rows_a = [[text(v) for v in row] for row in a]
        setup.append("A%d=%s; b%d=%s; x%d=A%d\\b%d;" % (case, orven_literal(rows_a), case,
                                                       orven_literal([[text(v)] for v in b]), case, case, case))
        queries += ["re(x%d)" % case, "im(x%d)" % case] if is_complex else ["x%d" % case]
        systems.append((n, is_complex, a, b))
        peer_script += "A=%s; b=%s; x=A\\b; printf('%%.17g\\n', real(x), imag(x), cond(A));\n" % (
            peer_literal(rows_a).replace("i", "*i"), peer_literal([[text(v)] for v in b]).replace("i", "*i"))
    results = run_orven(orven, setup, queries)
    peer_results = run_peer(peer, peer_script) if peer else None
    if peer_results is not None and len(peer_results) != sum(2 * n + 1 for n, _, _, _ in systems):
        sys.exit("the peer printed %d numbers, not the solutions expected" % len(peer_results))
    at, worst_residual, worst_difference = 0, 0.0, 0.0
    for case, (n, is_complex, a, b) in enumerate(systems):
        if is_complex:
            x = [complex(r, i) for r, i in zip(results[at], results[at + 1])]
            at += 2
        else:
            x = [complex(r, 0) for r in results[at]]
            at += 1
        if len(x) != n:
            sys.exit("size %d: orven printed %d numbers" % (n, len(x)))
        residual = exact_relative_residual(a, x, b)
        worst_residual = max(worst_residual, residual / (n * EPS))
        if residual > 4 * n * EPS:
            print("size %d%s: relative residual %.3g" % (n, " complex" if is_complex else "", residual))
            failures += 1
        if peer_results is not None:
            offset = sum(2 * m + 1 for m, _, _, _ in systems[:case])
            px = [complex(r, i) for r, i in zip(peer_results[offset:offset + n], peer_results[offset + n:offset + 2 * n])]
            cond = peer_results[offset + 2 * n]
            scale = max(abs(v) for v in px)
            difference = max(abs(u - v) for u, v in zip(x, px)) / scale
            worst_difference = max(worst_difference, difference / (cond * EPS))
            if difference > 8 * cond * EPS:
                print("size %d: differs from the peer by %.3g (condition %.3g)" % (n, difference, cond))
                failures += 1
    print("real and complex systems: %d cases; largest residual %.3g n eps%s" %
          (len(systems), worst_residual, ", largest difference from the peer %.3g cond eps" % worst_difference
           if peer else " (peer absent: no comparison)"))
    return failures


def main():
    orven = sys.argv[1]
    rng = random.Random(20261222)
    peer = find_peer_or_say()
    failures = check_intervals(orven, rng) + check_point_systems(orven, peer, rng)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
