#!/usr/bin/env python3
"""Checks the special functions of orven against true values from mpmath (50
digits), and the approximate distribution functions against the same formulas
evaluated here in double precision.

Usage: check_special_functions.py ORVEN

The accuracy each method gives, and so the tolerance of each check:
- gamma: rational approximation up to |x| = 33 (relative error below 1e-14 seen,
  checked to 2e-14); Stirling's series above, where the power y^(y-0.5) carries
  the rounding of y·ln y (relative error up to about 2e-13 at 170, checked to 1e-12).
- gammaln: relative 1e-14, or absolute 1e-15 near its zeros at 1 and 2.
- Bessel J, Y, I, K and derivatives (Temme's series and Steed's fractions with
  the tolerance 1e-16): relative 3e-13 of the value, or of the envelope
  sqrt(2/(pi x)) near the zeros of J and Y; most values agree to 2e-14, the
  worst (1.5e-13) lie just below x = 2, where Temme's series cancels most.
- lower incomplete gamma, incomplete beta and the normal distribution stop their
  series and continued fractions at a relative change of 3e-7: checked to 1e-6.
- chidis stops its series at a term below 1e-5: checked to 2e-5 absolute.
- factorials and binomials: a product in extended precision, or k roundings of
  double products and sums: relative 1e-13.
- invnormaldis, tdis, invtdis, fdis reproduce their formulas: relative 1e-13
  against the formulas here, and loosely against the true distributions, which
  shows that they are the right formulas (invnormaldis within 4.5e-4, the known
  bound of its approximation, t and F within 0.01 for 3 or more degrees of
  freedom away from the median, where the folding of the normal deviate makes
  these approximations coarse)."""
import math
import re
import sys

import mpmath

from numeric_check import prompt_blocks, run_program

mpmath.mp.dps = 50
EPSILON = 2.220446049250313e-12  # orven's default tolerance


def run_orven(orven, statements):
    """Feeds the statements to orven and returns the numbers printed for each one."""
    text = "expformat([24,16]);\n" + "".join(s + "\n" for s in statements)
    blocks = prompt_blocks(run_program([orven, "-t"], text, 120))
    for block in blocks:
        for line in block:
            if "error" in line.lower() or "wrong" in line.lower():
                sys.exit("orven reported a failure: " + line)
    # the first prompt is the expformat line, the last one the end of input
    return [[float(t) for line in block for t in re.findall(r"-?(?:\d\.\d+e[+-]\d+|inf|nan)", line)] for block in blocks[1:-1]]


def row(values):
    return "[" + ",".join(repr(float(v)) for v in values) + "]"


# --- the approximations, as orven computes them ------------------------------

def upper_normal_quantile(q):
    t = math.sqrt(-2 * math.log(abs(1 - q)))
    return t - (2.515517 + 0.802853 * t + 0.010328 * t * t) / (1 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t)


def invnormaldis(p):
    return -upper_normal_quantile(1 - p) if p < 0.5 else upper_normal_quantile(p)


def f_upper_tail(da, db, f):
    a, b, y = 2 / (9 * da), 2 / (9 * db), f ** (1.0 / 3)
    z = abs((1 - a) * y - 1 + b) / math.sqrt(a * y * y + b)
    if da < 4:
        z *= 1 + 0.08 * z ** 4 / da ** 3
    s = 1 + 0.196854 * z + 0.115194 * z * z + 0.000344 * z * z * z + 0.019527 * z * z * z * z
    return 0.5 / s ** 4


def tdis(t, n):
    if abs(t) < EPSILON:
        return 0.5
    s = t * t
    p = f_upper_tail(n, 1, s) if s >= 1 else f_upper_tail(1, n, 1 / s)
    r = 1 - 0.5 * p if s >= 0.5 else 0.5 + 0.5 * p
    return 1 - r if t < 0 else r


def invtdis(p, n):
    z = upper_normal_quantile(1 - p if p < 0.5 else p)
    w = z * z
    g1 = (w * z + z) / 4
    g2 = ((5 * w + 16) * w + 3) * z / 96
    g3 = (((3 * w + 19) * w + 17) * w - 15) * z / 384
    g4 = ((((79 * w + 776) * w + 1482) * w - 1920) * w - 945) * z / 92160
    r = z + (g1 + (g2 + (g3 + g4 / n) / n) / n) / n
    return -r if p < 0.5 else r


def fdis(x, n, m):
    if x < EPSILON:
        return 0.0
    return 1 - f_upper_tail(m, n, x) if x >= 1 else f_upper_tail(n, m, 1 / x)


# --- true values -------------------------------------------------------------

def t_cdf(t, n):
    x = mpmath.mpf(n) / (n + mpmath.mpf(t) ** 2)
    tail = mpmath.betainc(n / 2.0, 0.5, 0, x, regularized=True) / 2
    return float(1 - tail if t > 0 else tail)


def f_cdf(x, n, m):
    return float(mpmath.betainc(n / 2.0, m / 2.0, 0, n * x / (n * x + mpmath.mpf(m)), regularized=True))


def main():
    orven = sys.argv[1]
    cases = []  # (statement, expected values, check of one value)

    def relative(tol, floor=0.0):
        return lambda got, want, scale=None: abs(got - want) <= tol * max(abs(want), floor, scale or 0)

    def case(statement, expected, check):
        cases.append((statement, [float(e) for e in expected], check))

    small = [-32.5, -5.5, -1.5, -0.5, -1e-10, 1e-10, 0.1, 0.5, 1, 1.5, 2, 2.5, 3.7, 10, 20.3, 33]
    large = [-40.5, -33.5, -100.25, 34.5, 50, 100.5, 143, 150, 170.5]
    case("gamma(%s)" % row(small), [mpmath.gamma(x) for x in small], relative(2e-14))
    case("gamma(%s)" % row(large), [mpmath.gamma(x) for x in large], relative(1e-12))
    lg = [-50.5, -34.5, -2.5, -0.5, 0.5, 1, 1.5, 2, 2.5, 5, 12.9, 13, 100, 999, 1000, 1e5, 1e9, 1e300]
    case("gammaln(%s)" % row(lg), [mpmath.log(abs(mpmath.gamma(x))) if x < 1e5 else mpmath.loggamma(x)
                                   for x in lg], relative(1e-14, 0.1))

    # gamma(a, x) is the lower incomplete gamma, not normalised
    for a in [0.5, 1, 2.5, 7]:
        xs = [0, 0.1, 1, 3, 3.4, 3.6, 8, 20, 60]
        case("gamma(%r,%s)" % (a, row(xs)), [mpmath.gammainc(a, 0, x) for x in xs],
             relative(1e-6, float(mpmath.gamma(a)) * 1e-3))
    for x, a, b in [(0.5, 2, 2), (0.1, 0.5, 3), (0.9, 5, 1.5), (0.3, 10, 20), (0.7, 2.5, 2.5), (0, 2, 3), (1, 2, 3)]:
        case("betai1(%r,%r,%r)" % (x, a, b), [mpmath.betainc(a, b, 0, x, regularized=True)], relative(1e-6, 1e-3))
    zs = [-8, -3, -1.96, -0.5, 0, 0.25, 1, 1.96, 4, 9]
    case("normaldis(%s)" % row(zs), [mpmath.ncdf(z) for z in zs], relative(1e-6, 1e-3))

    # Bessel functions: every order with arguments on both sides of the switch at 2
    xs = [0.1, 0.5, 1, 1.9, 2, 2.5, 5, 10, 30, 100]
    envelope = [math.sqrt(2 / (math.pi * x)) for x in xs]
    for nu in [0, 0.25, 0.5, 1, 1.5, 2.7, 5, 10.3]:
        for name, true in [("besselj", mpmath.besselj), ("bessely", mpmath.bessely)]:
            want = [true(nu, x) for x in xs]
            case("%s(%s,%r)" % (name, row(xs), nu), want, ("bessel", envelope))
        for name, true in [("besseli", mpmath.besseli), ("besselk", mpmath.besselk)]:
            case("%s(%s,%r)" % (name, row(xs), nu), [true(nu, x) for x in xs], relative(3e-13))
    for x, nu in [(0.3, 0.5), (1.5, 2.25), (2.5, 0.5), (7, 3), (40, 12.5)]:
        env = math.sqrt(2 / (math.pi * x))
        want = [mpmath.besselj(nu, x), mpmath.bessely(nu, x), mpmath.besselj(nu, x, 1), mpmath.bessely(nu, x, 1)]
        case("{a,b,c,d}=besselallr(%r,%r); a, b, c, d" % (x, nu), want, ("bessel", [env] * 4))
        want = [mpmath.besseli(nu, x), mpmath.besselk(nu, x), mpmath.besseli(nu, x, 1),
                -(mpmath.besselk(nu - 1, x) + mpmath.besselk(nu + 1, x)) / 2]
        case("{a,b,c,d}=besselmodallr(%r,%r); a, b, c, d" % (x, nu), want, relative(3e-13))

    # chi-square: the series, also where its parts leave the double range
    for x, n in [(0.5, 1), (3, 3), (10, 4), (25, 7), (1, 30), (100, 101), (2000, 3), (1100, 1000), (5000, 4900),
                 (2e6, 2e6)]:
        case("chidis(%r,%r)" % (x, n), [mpmath.gammainc(int(n) / 2.0, 0, x / 2.0, regularized=True)],
             lambda got, want, scale=None: abs(got - want) <= 2e-5)

    # factorials and binomials against exact integers
    ns = [2, 5, 10, 20, 50, 100, 170]
    case("fak(%s)" % row(ns), [math.factorial(n) for n in ns], relative(1e-15))
    ns = [2, 10, 100, 1000, 100000]
    case("logfak(%s)" % row(ns), [mpmath.loggamma(n + 1) for n in ns], relative(1e-13))
    pairs = [(5, 2), (10, 5), (50, 25), (100, 3), (1000, 500), (60, 30)]
    case("bin(%s,%s)" % (row(p[0] for p in pairs), row(p[1] for p in pairs)),
         [math.comb(n, k) for n, k in pairs], relative(1e-13))
    case("logbin(%s,%s)" % (row(p[0] for p in pairs), row(p[1] for p in pairs)),
         [mpmath.log(math.comb(n, k)) for n, k in pairs], relative(1e-13))

    # the approximations, reproduced
    ps = [0.001, 0.025, 0.2, 0.5, 0.6, 0.975, 0.999]
    case("invnormaldis(%s)" % row(ps), [invnormaldis(p) for p in ps], relative(1e-13, 1e-13))
    for p in ps:  # and the approximation is the known one
        if abs(invnormaldis(p) - float(mpmath.sqrt(2) * mpmath.erfinv(2 * p - 1))) > 4.5e-4:
            sys.exit("the normal quantile formula itself is off at %r" % p)
    ts, ns = [-3, -1, -0.6, 0, 0.5, 0.75, 1, 2.2, 5], [1, 3, 10, 30]
    for n in ns:
        case("tdis(%s,%r)" % (row(ts), n), [tdis(t, n) for t in ts], relative(1e-13))
        case("invtdis(%s,%r)" % (row(ps), n), [invtdis(p, n) for p in ps], relative(1e-13, 1e-13))
        for t in ts:
            true = t_cdf(t, n)
            if n >= 3 and not 0.3 < true < 0.7 and abs(tdis(t, n) - true) > 0.01:
                sys.exit("the t distribution formula itself is off at %r, %r" % (t, n))
    for n, m in [(1, 1), (3, 10), (10, 3), (20, 40)]:
        xs = [0, 0.3, 0.9, 1, 2.5, 10]
        case("fdis(%s,%r,%r)" % (row(xs), n, m), [fdis(x, n, m) for x in xs], relative(1e-13, 1e-13))
        for x in xs[1:]:
            true = f_cdf(x, n, m)
            if n >= 3 and m >= 3 and not 0.3 < true < 0.7 and abs(fdis(x, n, m) - true) > 0.01:
                sys.exit("the F distribution formula itself is off at %r, %r, %r" % (x, n, m))

    results = run_orven(orven, [c[0] for c in cases])
    if len(results) != len(cases):
        sys.exit("expected %d results, got %d" % (len(cases), len(results)))
    failed = 0
    for (statement, expected, check), actual in zip(cases, results):
        if len(actual) != len(expected):
            failed += 1
            print("%s: %d values, expected %d" % (statement, len(actual), len(expected)))
            continue
        for i, (got, want) in enumerate(zip(actual, expected)):
            if isinstance(check, tuple):
                good = abs(got - want) <= 3e-13 * max(abs(want), check[1][i])
            else:
                good = check(got, want)
            if not good:
                failed += 1
                print("%s, value %d: got %r, true %r" % (statement, i + 1, got, want))
    if failed:
        sys.exit("%d values differ" % failed)
    print("%d cases agree" % len(cases))


main()
