#!/usr/bin/env python3
"""Compares singular values (svd), eigenvalues of symmetric matrices (jacobi),
characteristic polynomials (charpoly), optimal values of linear programmes
(simplex, against glpk) and Fourier transforms (fft, ifft) with GNU Octave.
Octave's transforms have the opposite sign in the exponent, so fft(x) here is
n * ifft(x) there and ifft(x) here is fft(x) / n there. Skipped with a
message when Octave is not installed.

Usage: check_decompositions_peer.py ORVEN"""
import random
import sys

from numeric_check import find_peer_or_say, orven_literal, peer_literal, run_orven, run_peer


def text(v):
    return repr(float(v))


def complex_text(z):
    return "%r%s%ri" % (z.real, "-" if z.imag < 0 else "+", abs(z.imag))


def main():
    orven = sys.argv[1]
    peer = find_peer_or_say()
    if not peer:
        return
    rng = random.Random(32)
    cases = []  # (orven query, peer statements printing the same numbers, tolerance, what)
    setup = []

    def matrix(name, rows):
        setup.append("%s=%s;" % (name, orven_literal([[text(v) for v in row] for row in rows])))
        return "%s=%s;" % (name, peer_literal([[text(v) for v in row] for row in rows]))

    peer_setup = ""
    for k, (m, n) in enumerate([(4, 3), (3, 5), (10, 10), (30, 20), (2, 2)]):
        rows = [[rng.uniform(-5, 5) for _ in range(n)] for _ in range(m)]
        peer_setup += matrix("S%d" % k, rows)
        # the singular values in decreasing order; svd here leaves them unsorted
        cases.append(("{U,w,V}=svd(S%d); sort(-w)" % k,
                      "s=svd(S%d); s=[s; zeros(%d,1)]; printf('%%.17g\\n', -s(1:%d));" % (k, n, n),
                      1e-13, "singular values of a %dx%d matrix" % (m, n)))
    for k, n in enumerate([2, 5, 20, 40]):
        rows = [[0.0] * n for _ in range(n)]
        for i in range(n):
            for j in range(i, n):
                rows[i][j] = rows[j][i] = rng.uniform(-3, 3)
        peer_setup += matrix("E%d" % k, rows)
        cases.append(("sort(jacobi(E%d))" % k, "printf('%%.17g\\n', sort(eig(E%d)));" % k, 1e-12,
                      "eigenvalues of a symmetric %dx%d matrix" % (n, n)))
    for k, n in enumerate([3, 6]):
        rows = [[float(rng.randint(-4, 4)) for _ in range(n)] for _ in range(n)]
        peer_setup += matrix("C%d" % k, rows)
        cases.append(("charpoly(C%d)" % k, "printf('%%.17g\\n', fliplr(poly(C%d)));" % k, 1e-9,
                      "characteristic polynomial of a %dx%d matrix" % (n, n)))
    for k, (m, n) in enumerate([(3, 2), (8, 5), (30, 20)]):
        # positive constraints and costs below zero: feasible and bounded
        a = [[rng.uniform(0.1, 2) for _ in range(n)] for _ in range(m)]
        peer_setup += matrix("LA%d" % k, a) + matrix("LB%d" % k, [[rng.uniform(1, 5)] for _ in range(m)])
        peer_setup += matrix("LC%d" % k, [[-rng.uniform(0.5, 3) for _ in range(n)]])
        cases.append(("{x,s}=simplex(LA%d,LB%d,LC%d); LC%d.x, s" % (k, k, k, k),
                      "[x,f]=glpk(LC%d',LA%d,LB%d,zeros(%d,1),[],repmat('U',1,%d),repmat('C',1,%d),1);"
                      "printf('%%.17g\\n', f, 0);" % (k, k, k, n, m, n), 1e-10,
                      "optimal value of a linear programme of %d constraints in %d variables" % (m, n)))
    for k, n in enumerate([12, 97, 1000, 4096]):
        rows = [[complex(rng.uniform(-1, 1), rng.uniform(-1, 1)) for _ in range(n)]]
        setup.append("F%d=%s;" % (k, orven_literal([[complex_text(z) for z in row] for row in rows])))
        peer_setup += "F%d=%s;" % (k, peer_literal([["(%r)+(%r)*i" % (z.real, z.imag) for z in row] for row in rows]))
        for name, peer_expression in (("fft", "%d*ifft(F%d)" % (n, k)), ("ifft", "fft(F%d)/%d" % (k, n))):
            cases.append(("y=%s(F%d); re(y)|im(y)" % (name, k),
                          "y=%s; printf('%%.17g\\n', real(y), imag(y));" % peer_expression, 1e-12 * n,
                          "%s of %d values" % (name, n)))
    rows = [[complex(rng.uniform(-1, 1), rng.uniform(-1, 1)) for _ in range(8)] for _ in range(4)]
    setup.append("G=%s;" % orven_literal([[complex_text(z) for z in row] for row in rows]))
    peer_setup += "G=%s;" % peer_literal([["(%r)+(%r)*i" % (z.real, z.imag) for z in row] for row in rows])
    cases.append(("y=fft(G); redim(re(y),[1,32])|redim(im(y),[1,32])",
                  "y=32*ifft2(G).'; printf('%.17g\\n', real(y), imag(y));", 1e-12, "fft of a 4x8 matrix"))

    ours = run_orven(orven, setup, [q for q, _, _, _ in cases], memory_kb=65536)
    theirs = run_peer(peer, peer_setup + "".join("\n" + p for _, p, _, _ in cases))
    failed, offset = 0, 0
    for (query, _, tolerance, what), values in zip(cases, ours):
        expected = theirs[offset:offset + len(values)]
        offset += len(values)
        worst = max((abs(a - b) for a, b in zip(values, expected)), default=0.0)
        if len(expected) != len(values) or worst > tolerance * max(1.0, max(abs(v) for v in expected)):
            failed += 1
            print("%s: differs from the peer by %.3g" % (what, worst))
    if offset != len(theirs):
        sys.exit("the peer printed %d numbers, %d were compared" % (len(theirs), offset))
    if failed:
        sys.exit("%d of %d cases differ from the peer" % (failed, len(cases)))
    print("%d cases agree with the peer" % len(cases))


main()
