#!/usr/bin/env python3
"""Checks the polynomial builtins against exact and peer results.

polysolve and polyroot: every root must have a backward error (|p(z)| over the
sum of |a_i| |z|^i, computed exactly with fractions) of a few units of roundoff,
on random real and complex polynomials of degrees 1 to 50; when GNU Octave is
installed, every root must lie within a few units of roundoff, scaled by its
condition, of a root that the peer's roots finds. polymult of interval
polynomials must enclose the exact range of every coefficient.

Usage: check_polynomials.py ORVEN"""
import random
import sys
from fractions import Fraction

from numeric_check import find_peer_or_say, orven_literal, run_orven, run_peer

EPS = 2.0 ** -52


def horner_exact(c, z):
    zr, zi = Fraction(z.real), Fraction(z.imag)
    pr, pi = Fraction(0), Fraction(0)
    for a in reversed(c):
        pr, pi = pr * zr - pi * zi + Fraction(a.real), pr * zi + pi * zr + Fraction(a.imag)
    return complex(float(pr), float(pi))


def backward_error(c, z):
    scale = sum(abs(a) * abs(z) ** k for k, a in enumerate(c))
    return abs(horner_exact(c, z)) / scale if scale else 0.0


def condition(c, z):
    """Relative condition of the root z: sum |a_i||z|^i / (|z| |p'(z)|)."""
    slope = sum(k * a * z ** (k - 1) for k, a in enumerate(c) if k)
    scale = sum(abs(a) * abs(z) ** k for k, a in enumerate(c))
    return scale / (max(abs(z), 1e-300) * max(abs(slope), 1e-300))


def coefficient_text(z):
    return "(%r)+(%r)*1i" % (z.real, z.imag)


def check_roots(orven, peer, rng):
    polys = []
    for degree in (1, 2, 3, 4, 5, 8, 12, 20, 30, 50):
        for is_complex in (False, True):
            c = [complex(rng.uniform(-1, 1), rng.uniform(-1, 1) if is_complex else 0.0) for _ in range(degree + 1)]
            polys.append(c)
    setup, queries = [], []
    for k, c in enumerate(polys):
        setup.append("p%d=%s; r%d=polysolve(p%d); s%d=polyroot(p%d,0.5+0.1i);" % (
            k, orven_literal([[coefficient_text(a) for a in c]]), k, k, k, k))
        queries += ["re(r%d)'" % k, "im(r%d)'" % k, "[re(s%d),im(s%d)]" % (k, k)]
    results = run_orven(orven, setup, queries)
    peer_roots = None
    if peer:
        script = "".join("r=roots(fliplr([%s])); printf('%%d\\n', numel(r)); printf('%%.17g %%.17g\\n', [real(r) imag(r)]');\n"
                         % " ".join("(%r)+(%r)*i" % (a.real, a.imag) for a in c) for c in polys)
        numbers, peer_roots, at = run_peer(peer, script), [], 0
        for c in polys:
            count = int(numbers[at])
            peer_roots.append([complex(numbers[at + 1 + 2 * j], numbers[at + 2 + 2 * j]) for j in range(count)])
            at += 1 + 2 * count
    failures, worst_backward, worst_difference, worst_peer_backward = 0, 0.0, 0.0, 0.0
    for k, c in enumerate(polys):
        degree = len(c) - 1
        re, im, one = results[3 * k], results[3 * k + 1], results[3 * k + 2]
        roots = [complex(a, b) for a, b in zip(re, im)] + [complex(one[0], one[1])]
        if len(re) != degree or len(im) != degree or len(one) != 2:
            print("degree %d: %d roots printed" % (degree, len(re)))
            failures += 1
            continue
        for z in roots:
            b = backward_error(c, z)
            worst_backward = max(worst_backward, b / EPS)
            if b > 8 * EPS:
                print("degree %d: root %r has backward error %.3g" % (degree, z, b))
                failures += 1
            if peer_roots is not None:
                # both are backward stable: they may differ by the condition times
                # the sum of their backward errors
                w = min(peer_roots[k], key=lambda w: abs(z - w))
                nearest = abs(z - w)
                unit = condition(c, z) * max(abs(z), 1.0)
                peer_backward = backward_error(c, w)
                worst_peer_backward = max(worst_peer_backward, peer_backward / EPS)
                allowed = 2 * unit * (8 * EPS + peer_backward)
                worst_difference = max(worst_difference, nearest / (unit * EPS))
                if nearest > allowed:
                    print("degree %d: root %r is %.3g from the peer's (allowed %.3g)" % (degree, z, nearest, allowed))
                    failures += 1
    print("roots: %d polynomials; largest backward error %.3g eps%s" % (
        len(polys), worst_backward, "; largest difference from the peer %.3g eps times the condition (the peer's backward error: %.3g eps)" %
        (worst_difference, worst_peer_backward) if peer else " (peer absent: no comparison)"))
    return failures


def check_interval_products(orven, rng):
    cases = []
    for _ in range(20):
        def interval_row(n):
            row = []
            for _ in range(n):
                a, b = sorted([rng.uniform(-10, 10), rng.uniform(-10, 10)])
                row.append((a, b))
            return row
        p, q = interval_row(rng.randint(1, 6)), interval_row(rng.randint(1, 6))
        cases.append((p, q))
    setup = ["r%d=polymult(%s,%s);" % (k, orven_literal([["~%r,%r~" % iv for iv in p]]),
                                       orven_literal([["~%r,%r~" % iv for iv in q]])) for k, (p, q) in enumerate(cases)]
    queries = [q for k in range(len(cases)) for q in ("left(r%d)'" % k, "right(r%d)'" % k)]
    results = run_orven(orven, setup, queries)
    failures = 0
    for k, (p, q) in enumerate(cases):
        n = len(p) + len(q) - 1
        lo, hi = results[2 * k], results[2 * k + 1]
        got = lo + hi
        for k in range(n):
            terms = [(a, b) for i, a in enumerate(p) for j, b in enumerate(q) if i + j == k]
            exact_lo = sum(min(Fraction(x) * Fraction(y) for x in a for y in b) for a, b in terms)
            exact_hi = sum(max(Fraction(x) * Fraction(y) for x in a for y in b) for a, b in terms)
            if len(got) != 2 * n or not (Fraction(lo[k]) <= exact_lo and exact_hi <= Fraction(hi[k])):
                print("polymult %r %r: coefficient %d does not enclose [%s, %s]" % (p, q, k, exact_lo, exact_hi))
                failures += 1
                break
    print("interval products: %d cases" % len(cases))
    return failures


def main():
    orven = sys.argv[1]
    rng = random.Random(31)
    peer = find_peer_or_say()
    failures = check_roots(orven, peer, rng) + check_interval_products(orven, rng)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
