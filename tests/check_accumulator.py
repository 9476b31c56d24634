#!/usr/bin/env python3
"""Checks the exact sums and scalar products of the long accumulator against
fractions: every result must be the correctly rounded (ties to even) exact sum,
scalar product or residual, on random data with heavy cancellation, terms near
the bottom of the accumulator (subnormal doubles included) and halfway cases.

Usage: check_accumulator.py ORVEN"""
import math
import random
import sys
from fractions import Fraction

from numeric_check import orven_literal, run_orven


def rounded(q):
    return float(q)  # Fraction to float rounds correctly, ties to even


def random_double(rng, low_exp=-300, high_exp=300):
    return rng.choice([-1, 1]) * rng.random() * 2.0 ** rng.randint(low_exp, high_exp)


def row(values):
    return orven_literal([[repr(v) for v in values]])


def main():
    orven = sys.argv[1]
    rng = random.Random(1222)
    cases = []  # (statement, expected numbers)

    def sum_case(v):
        cases.append(("accuload(%s)" % row(v), [rounded(sum(Fraction(x) for x in v))]))

    def dot_case(v, w):
        cases.append(("accuload(%s,%s)" % (row(v), row(w)),
                      [rounded(sum(Fraction(x) * Fraction(y) for x, y in zip(v, w)))]))

    # halfway cases of the rounding: ties go to the even neighbour
    for v in ([1.0, 2.0 ** -53], [1.0 + 2.0 ** -52, 2.0 ** -53], [1.0, 2.0 ** -53, 2.0 ** -1000],
              [1.0, 2.0 ** -53, -2.0 ** -1000], [-1.0, -2.0 ** -53], [2.0 ** 53, 1.0], [2.0 ** 53, 1.0, 2.0 ** -90],
              [2.0 ** 1023, 2.0 ** 970 - 2.0 ** 918, 2.0 ** 970], [1.5, 1.5 * 2.0 ** -52]):
        sum_case(v)
    dot_case([1.0 + 2.0 ** -52], [1.5])
    dot_case([1.0 + 2.0 ** -27, -1.0], [1.0 + 2.0 ** -27, 1.0])
    # heavy cancellation: big terms that cancel exactly around small ones
    for _ in range(30):
        big = [random_double(rng, 200, 300) for _ in range(rng.randint(1, 8))]
        small = [random_double(rng, -300, 0) for _ in range(rng.randint(1, 8))]
        v = big + small + [-x for x in big]
        rng.shuffle(v)
        sum_case(v)
        w = [random_double(rng, -100, 100) for _ in v]
        dot_case(v, w)
    # products that cancel to a tiny exact remainder
    for _ in range(10):
        a, b = random_double(rng, -20, 20), random_double(rng, -20, 20)
        c = a * b
        dot_case([a, c, 2.0 ** -500], [b, -1.0, 2.0 ** -300])
    # terms at the bottom of the accumulator: multiples of 2^-1024, subnormal ones too
    for _ in range(20):
        v = [rng.choice([-1, 1]) * rng.randint(1, 2 ** 40) * 2.0 ** -1024 for _ in range(6)]
        v += [rng.choice([-1, 1]) * rng.randint(1, 3) * 2.0 ** -1024, 2.0 ** -1023]
        sum_case(v)
        sum_case(v + [random_double(rng, 0, 50), 0.0])
    dot_case([2.0 ** -608, 3 * 2.0 ** -496], [2.0 ** -416, 2.0 ** -528])  # digits -38-26, -31-33
    # random sums and scalar products over a wide range of magnitudes
    for n in (1, 2, 5, 50, 400):
        for _ in range(3):
            v = [random_double(rng) for _ in range(n)]
            sum_case(v)
            # factors from 2^-200 up: every product's bits stay above 2^-1024
            v = [random_double(rng, -200, 200) for _ in range(n)]
            w = [random_double(rng, -200, 200) for _ in range(n)]
            dot_case(v, w)
    # long vectors whose blocks mix factors of every size with ordinary ones
    for _ in range(3):
        v = [rng.random() - 0.5 for _ in range(997)]
        w = [rng.random() - 0.5 for _ in range(997)]
        for _ in range(20):
            k = rng.randrange(997)
            v[k], w[k] = rng.choice([(2.0 ** -500, 2.0 ** -500), (3.0 * 2.0 ** 460, -0.5), (0.0, 2.0 ** 600),
                                     (-2.0 ** -1000, 1.0), (-0.5, 2.0 ** -1008)])
        dot_case(v, w)
    # complex scalar products: the two parts
    for _ in range(5):
        n = rng.randint(1, 20)
        v = [complex(random_double(rng, -50, 50), random_double(rng, -50, 50)) for _ in range(n)]
        w = [complex(random_double(rng, -50, 50), random_double(rng, -50, 50)) for _ in range(n)]
        re = sum(Fraction(a.real) * Fraction(b.real) - Fraction(a.imag) * Fraction(b.imag) for a, b in zip(v, w))
        im = sum(Fraction(a.real) * Fraction(b.imag) + Fraction(a.imag) * Fraction(b.real) for a, b in zip(v, w))
        text = lambda z: "(%r)+(%r)*1i" % (z.real, z.imag)
        statement = "s=accuload(%s,%s); [re(s),im(s)]" % (
            orven_literal([[text(z) for z in v]]), orven_literal([[text(z) for z in w]]))
        cases.append((statement, [rounded(re), rounded(im)]))
    # interval scalar products: the nearest doubles of the exact bounds
    for _ in range(10):
        n = rng.randint(1, 10)
        def interval():
            a, b = sorted([random_double(rng, -30, 30), random_double(rng, -30, 30)])
            return a, b
        v = [interval() for _ in range(n)]
        w = [interval() for _ in range(n)]
        lo = sum(min(Fraction(p) * Fraction(q) for p in a for q in b) for a, b in zip(v, w))
        hi = sum(max(Fraction(p) * Fraction(q) for p in a for q in b) for a, b in zip(v, w))
        text = lambda iv: "~%r,%r~" % iv
        statement = "s=accuload(%s,%s); [left(s),right(s)]" % (
            orven_literal([[text(iv) for iv in v]]), orven_literal([[text(iv) for iv in w]]))
        cases.append((statement, [rounded(lo), rounded(hi)]))
    # residuals A.x - b, each entry rounded once
    for _ in range(5):
        m, n = rng.randint(1, 6), rng.randint(1, 6)
        a = [[random_double(rng, -40, 40) for _ in range(n)] for _ in range(m)]
        x = [random_double(rng, -40, 40) for _ in range(n)]
        b = [rounded(sum(Fraction(p) * Fraction(q) for p, q in zip(r, x))) for r in a]
        statement = "residuum(%s,%s,%s)'" % (orven_literal([[repr(p) for p in r] for r in a]),
                                              orven_literal([[repr(q)] for q in x]),
                                              orven_literal([[repr(q)] for q in b]))
        expected = [rounded(sum(Fraction(p) * Fraction(q) for p, q in zip(r, x)) - Fraction(bi))
                    for r, bi in zip(a, b)]
        cases.append((statement, expected))

    results = run_orven(orven, [], [s for s, _ in cases])
    failures = 0
    for (statement, expected), got in zip(cases, results):
        if len(got) != len(expected) or any(g != e and not (math.isnan(g) and math.isnan(e))
                                            for g, e in zip(got, expected)):
            failures += 1
            print("%s\n  expected %r\n  got      %r" % (statement[:200], expected, got))
    print("accumulator: %d cases, %d failures" % (len(cases), failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
