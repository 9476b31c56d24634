#!/usr/bin/env python3
"""Checks fft and ifft against the discrete Fourier transform summed directly:
every root of unity from its exact angle (j*k mod n), every sum with math.fsum, so
that the reference is right to about one rounding. Lengths cover the radices 2, 3,
4 and 5, other small primes, and primes above 64 (the chirp method); matrices with
power-of-two sides take the two-dimensional transform.

Usage: check_fft.py ORVEN"""
import math
import os
import random
import re
import sys

from numeric_check import run_program

NUMBER = re.compile(r"-?\d\.\d+e[+-]\d+")


def dft(x, sign, scale):
    n = len(x)
    out = []
    for k in range(n):
        re_terms, im_terms = [], []
        for j, (a, b) in enumerate(x):
            angle = sign * 2 * math.pi * ((j * k) % n) / n
            c, s = math.cos(angle), math.sin(angle)
            re_terms += [a * c, -b * s]
            im_terms += [a * s, b * c]
        out.append((math.fsum(re_terms) * scale, math.fsum(im_terms) * scale))
    return out


def dft2(m, rows, cols, sign, scale):
    by_rows = [dft(m[i * cols:(i + 1) * cols], sign, 1.0) for i in range(rows)]
    result = [None] * (rows * cols)
    for j in range(cols):
        column = dft([by_rows[i][j] for i in range(rows)], sign, scale)
        for i in range(rows):
            result[i * cols + j] = column[i]
    return result


def literal(values, complex_values):
    """Statements that build x from values, a few numbers per line."""
    parts = ["%r%s%ri" % (a, "-" if b < 0 else "+", abs(b)) if complex_values else "%r" % a for a, b in values]
    lines = []
    for start in range(0, len(parts), 16):
        chunk = "[" + ",".join(parts[start:start + 16]) + "]"
        lines.append(("x=" if start == 0 else "x=x|") + chunk + ";")
    return lines


def run_orven(orven, text):
    """The numbers printed for each statement that starts with "y="."""
    out = run_program([orven, "-t", "-s", "65536"], text, 300)
    blocks, current = [], None
    for line in out.splitlines():
        if line.startswith(">"):
            current = None
            if line.startswith(">y="):
                current = []
                blocks.append(current)
        elif current is not None:
            if "error" in line.lower() or "wrong" in line.lower() or "memory" in line.lower():
                sys.exit("orven reported a failure: " + line)
            current += [float(t) for t in NUMBER.findall(line)]
    return blocks


def main():
    orven = os.path.abspath(sys.argv[1])
    rng = random.Random(12)
    cases = []  # (statements, expected, tolerance, what)
    lengths = [1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 16, 25, 30, 49, 60, 64, 97, 125, 128, 131, 143, 210, 243, 254, 303,
               500, 1000]
    for n in lengths:
        for complex_values in (False, True):
            x = [(rng.uniform(-1, 1), rng.uniform(-1, 1) if complex_values else 0.0) for _ in range(n)]
            norm = max(1.0, sum(math.hypot(a, b) for a, b in x))
            for name, sign, scale in (("fft", 1, 1.0), ("ifft", -1, 1.0 / n)):
                expected = dft(x, sign, scale)
                text = "\n".join(literal(x, complex_values)) + "\ny=%s(x); redim(re(y)_im(y),[1,%d])\n" % (name, 2 * n)
                cases.append((text, expected, 1e-14 * norm * scale, "%s of %d %s values" %
                              (name, n, "complex" if complex_values else "real")))
    for rows, cols in ((4, 8), (8, 1), (2, 2), (16, 4)):
        m = [(rng.uniform(-1, 1), rng.uniform(-1, 1)) for _ in range(rows * cols)]
        norm = sum(math.hypot(a, b) for a, b in m)
        for name, sign, scale in (("fft", 1, 1.0), ("ifft", -1, 1.0 / (rows * cols))):
            expected = dft2(m, rows, cols, sign, scale)
            text = "\n".join(literal(m, True)) + "\nx=redim(x,[%d,%d]);\ny=%s(x); redim(re(y)_im(y),[1,%d])\n" % (
                rows, cols, name, 2 * rows * cols)
            cases.append((text, expected, 1e-14 * norm * scale, "%s of a %dx%d matrix" % (name, rows, cols)))

    text = "expformat([24,16]);\n" + "".join(t for t, _, _, _ in cases)
    blocks = run_orven(orven, text)
    if len(blocks) != len(cases):
        sys.exit("expected %d results, got %d" % (len(cases), len(blocks)))
    failed = 0
    for (_, expected, tolerance, what), numbers in zip(cases, blocks):
        n = len(expected)
        if len(numbers) != 2 * n:
            failed += 1
            print("%s: %d numbers, expected %d" % (what, len(numbers), 2 * n))
            continue
        # the real parts row by row, then the imaginary parts
        got = list(zip(numbers[:n], numbers[n:]))
        worst = max(math.hypot(a - c, b - d) for (a, b), (c, d) in zip(got, expected))
        if worst > tolerance:
            failed += 1
            print("%s: off by %.3g, allowed %.3g" % (what, worst, tolerance))
    if failed:
        sys.exit("%d of %d cases differ" % (failed, len(cases)))
    print("%d cases agree with the direct transform" % len(cases))


main()
