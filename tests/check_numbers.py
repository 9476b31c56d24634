#!/usr/bin/python3
"""Checks orven's numbers against true values from mpmath and exact fractions.

Usage: check_numbers.py ORVEN GROUP
  complex    every complex element function and / and ^ on random arguments over
             the whole exponent range: the normwise error |computed - true|/|true|
             stays within a few units of roundoff wherever the true result is a
             normal double (for ^ relative to the condition of the power)
  intervals  random interval operations, the ends of the double range included:
             every result and its printed form enclose the true range
  rounding   round(x, n) against the exact decimal rounding, halves away from 0
Every group draws its cases from a fixed seed."""
import math
import os
import random
import re
import sys
from fractions import Fraction

try:
    import mpmath
    from mpmath import mp, mpf, mpc
except ImportError:
    sys.exit("python3-mpmath is missing: ./test.sh installs it (apt-get install python3-mpmath)")

from numeric_check import prompt_blocks, run_program

# Enough bits that results near the subnormal range keep their relative digits
mp.prec = 1300
UNIT = 2.0 ** -53
DBL_MAX = sys.float_info.max
DBL_MIN = sys.float_info.min
SUBNORMAL = 5e-324
EPSILON = 2.220446049250313e-12  # orven's default tolerance, used by the complex power
NUMBER = r"[-+]?(?:\d+\.?\d*(?:e[-+]?\d+)?|inf|nan|NaN)"


def run_orven(orven, statements):
    """Feeds the statements, one per line, and returns the printed lines of each."""
    text = "expformat([24,16]);\n" + "".join(s + "\n" for s in statements)
    # the first prompt is the expformat line, the last one the end of input
    blocks = prompt_blocks(run_program([orven, "-t", "-s", "8192"], text, 300))[1:-1]
    if len(blocks) != len(statements):
        sys.exit("expected %d results, got %d" % (len(statements), len(blocks)))
    for statement, block in zip(statements, blocks):
        for line in block:
            if "rror" in line or "rong" in line or "annot" in line:
                sys.exit("orven failed on %s: %s" % (statement, line))
    return blocks


def numbers(lines):
    return [float(t) for line in lines for t in re.findall(NUMBER, line)]


def lit(x):
    """x as orven source text that reads back exactly."""
    if math.isinf(x):
        return "(1/0)" if x > 0 else "(-1/0)"
    return repr(x)


# --- complex ----------------------------------------------------------------------

def component(rng):
    kind = rng.random()
    sign = rng.choice((-1, 1))
    if kind < 0.4:
        return sign * float("%.15ge%d" % (rng.uniform(1, 10), rng.randint(-307, 307)))
    if kind < 0.7:
        return rng.uniform(-5, 5)
    if kind < 0.8:
        return sign * (1 + rng.choice((-1, 1)) * 10 ** rng.uniform(-16, -1))
    if kind < 0.9:
        return sign * float("%.3ge%d" % (rng.uniform(1, 10), rng.randint(-323, -300)))
    return 0.0


def complex_argument(rng):
    x, y = component(rng), component(rng)
    if x == 0 and y == 0:
        y = 1.5
    return x, y


def true_value(name, x, y):
    z = mpc(x, y)
    if name in ("asin", "acos") and y == 0 and abs(x) > 1:
        # on the cut: below it for x > 1, above it for x < -1
        z = mpc(x, -mpf(x) * mpf(2) ** -200)
    if name == "atan" and x == 0 and abs(y) > 1:
        z = mpc(abs(mpf(y)) * mpf(2) ** -200, y)  # the right side of the cut
    if name in ("log", "sqrt") and y == 0 and x < 0:
        z = mpc(x, -mpf(x) * mpf(2) ** -200)
    return getattr(mpmath, name)(z) if name != "abs" else mpmath.fabs(z)


def normwise_error(got, true):
    got = mpc(*got)
    return float(abs(got - true) / abs(true))


def usable(true):
    size = abs(true)
    return mpmath.isfinite(size) and DBL_MIN <= size <= DBL_MAX / 2


def check_complex(orven):
    rng = random.Random(20261222)
    functions = ["sin", "cos", "tan", "atan", "asin", "acos", "exp", "log", "sqrt", "abs"]
    cases = []  # (statement, checker)
    for name in functions:
        for _ in range(170):
            x, y = complex_argument(rng)
            if name in ("sin", "cos", "tan", "exp") and rng.random() < 0.6:
                x, y = rng.uniform(-800, 800) * rng.random(), rng.uniform(-720, 720) * rng.random() ** 3
            cases.append((name, (x, y), None))
        if name in ("asin", "acos", "atan"):
            for _ in range(20):  # real arguments have real results
                cases.append((name, (rng.uniform(-1, 1), 0.0), None))
    for _ in range(250):
        cases.append(("/", complex_argument(rng), complex_argument(rng)))
    for _ in range(400):
        z = complex_argument(rng)
        kind = rng.random()
        if kind < 0.4:
            w = (float(rng.randint(-70, 70)), 0.0)
        elif kind < 0.7:
            w = (rng.uniform(-3, 3), 0.0)
        else:
            w = (rng.uniform(-3, 3), rng.uniform(-3, 3))
        if rng.random() < 0.2:
            z = (rng.uniform(-2, 2), rng.uniform(-2, 2))
        cases.append(("^", z, w))

    def literal(z):
        return "(%s+%s*1i)" % (lit(z[0]), lit(z[1]))

    statements = []
    for name, z, w in cases:
        if name == "abs":
            statements.append("abs(%s)" % literal(z))
        elif name in ("/", "^"):
            statements.append("r=%s%s%s; re(r), im(r)" % (literal(z), name, literal(w)))
        else:
            statements.append("r=%s(%s); re(r), im(r)" % (name, literal(z)))
    results = run_orven(orven, statements)
    worst, failures, checked = {}, [], 0
    for (name, z, w), lines in zip(cases, results):
        got = numbers(lines)
        if name == "abs":
            got = got + [0.0]
        if len(got) != 2:
            sys.exit("unreadable result for %s %s %s: %s" % (name, z, w, lines))
        bound = 8
        if name == "/":
            true = mpc(*z) / mpc(*w)
        elif name == "^":
            if abs(z[0]) < EPSILON and abs(z[1]) < EPSILON:
                true = None
                if got != [0.0, 0.0]:
                    failures.append("%s^%s: %s, expected 0 by the epsilon rule" % (z, w, got))
                continue
            true = mpc(*z) ** mpc(*w)
            if w[1] == 0 and w[0] == int(w[0]) and abs(w[0]) <= 64:
                bound = 4 * (abs(w[0]) + 1)
            else:
                bound = 8 * (1 + abs(mpc(*w)) * (abs(mpmath.log(abs(mpc(*z)))) + 4))
        else:
            true = true_value(name, *z)
            if name in ("asin", "acos", "atan") and z[1] == 0 and abs(z[0]) <= 1 and got[1] != 0:
                failures.append("%s(%r+0i): imaginary part %r, expected 0" % (name, z[0], got[1]))
        if not usable(true):
            continue
        checked += 1
        error = normwise_error(got, true) / UNIT
        worst[name] = max(worst.get(name, 0), error)
        if not error <= bound:
            failures.append("%s %r %r: got %r, true %s, error %.3g units (bound %.3g)" %
                            (name, z, w, got, mpmath.nstr(true, 17), error, bound))
    for line in failures[:30]:
        print(line)
    print("worst normwise errors in units of 2^-53: " +
          ", ".join("%s %.2f" % (k, v) for k, v in sorted(worst.items())))
    if failures:
        sys.exit("%d of %d complex cases fail" % (len(failures), len(cases)))
    print("%d complex cases within their bounds (%d compared with mpmath)" % (len(cases), checked))


# --- intervals ---------------------------------------------------------------------

def bound_value(rng):
    kind = rng.random()
    sign = rng.choice((-1, 1))
    if kind < 0.15:
        return sign * rng.choice((DBL_MAX, SUBNORMAL, DBL_MIN, 0.0, 1.0, DBL_MAX / 3))
    if kind < 0.45:
        return sign * float("%.15ge%d" % (rng.uniform(1, 10), rng.randint(-307, 307)))
    if kind < 0.55:
        return sign * rng.randint(1, 2 ** 30) * SUBNORMAL
    return rng.uniform(-10, 10)


def random_interval(rng, positive=False, infinite=False):
    a, b = bound_value(rng), bound_value(rng)
    if positive:
        a, b = abs(a), abs(b)
    if infinite and rng.random() < 0.15:
        b = math.copysign(math.inf, b) if b != 0 else math.inf
    if rng.random() < 0.3:
        b = a  # point intervals
    return (min(a, b), max(a, b))


def exact(x):
    return x if math.isinf(x) else Fraction(x)


def exact_sum(x, y):
    if math.isinf(x) or math.isinf(y):
        return x + y
    return Fraction(x) + Fraction(y)


def exact_product(x, y):
    if x == 0 or y == 0:
        return Fraction(0)  # an infinite bound stands for finite values
    if math.isinf(x) or math.isinf(y):
        return math.copysign(math.inf, x) * math.copysign(1, y)
    return Fraction(x) * Fraction(y)


def exact_quotient(x, y):
    # divisors here are finite and positive or lower bound 0 (taken as 0+)
    if x == 0:
        return Fraction(0)
    if y == 0:
        return math.copysign(math.inf, x)
    return Fraction(x) / Fraction(y)


def true_range(op, a, b):
    """The exact or high-precision range [low, high] of the operation."""
    if op == "+":
        return exact_sum(a[0], b[0]), exact_sum(a[1], b[1])
    if op == "-":
        return exact_sum(a[0], -b[1]), exact_sum(a[1], -b[0])
    if op == "*":
        p = [exact_product(x, y) for x in a for y in b]
        return min(p), max(p)
    if op == "/":
        q = [exact_quotient(x, y) for x in a for y in b]
        return min(q), max(q)
    if op == "^":
        if a[0] > 0:
            p = [mpf(x) ** mpf(y) for x in a for y in b]
            return min(p), max(p)
        n = int(b[0])
        p = [mpf(x) ** n for x in a]
        if n > 0 and n % 2 == 0 and a[0] <= 0 <= a[1]:
            p.append(mpf(0))
        return min(p), max(p)
    f = {"sqrt": mpmath.sqrt, "log": mpmath.log, "exp": mpmath.exp, "atan": mpmath.atan, "tan": mpmath.tan}
    if op in f:
        return f[op](mpf(a[0])), f[op](mpf(a[1]))
    if op == "abs":
        if a[0] >= 0:
            return exact(a[0]), exact(a[1])
        if a[1] <= 0:
            return exact(-a[1]), exact(-a[0])
        return Fraction(0), exact(max(-a[0], a[1]))
    if op in ("sin", "cos"):
        lo, hi = mpf(a[0]), mpf(a[1])
        if hi - lo >= 2 * mpmath.pi:
            return mpf(-1), mpf(1)
        fn = mpmath.sin if op == "sin" else mpmath.cos
        values = [fn(lo), fn(hi)]
        shift = mpmath.pi / 2 if op == "sin" else 0
        k = mpmath.ceil((lo - shift) / mpmath.pi)
        while shift + k * mpmath.pi <= hi:
            values.append(fn(shift + k * mpmath.pi))
            k += 1
        return min(values), max(values)
    raise ValueError(op)


def to_exact(v):
    """A float, Fraction or mpf as a Fraction, or as a float for an infinity."""
    if isinstance(v, Fraction):
        return v
    if isinstance(v, float):
        return v if math.isinf(v) else Fraction(v)
    if mpmath.isinf(v):
        return math.inf if v > 0 else -math.inf
    negative, man, exp, bits = mpf(v)._mpf_
    if not man:
        return Fraction(0)
    # Beyond the double range only the side matters: stand-ins keep every comparison.
    size = int(exp) + int(bits)
    sign = -1 if negative else 1
    man = sign * int(man)
    if size > 1100:
        return sign * Fraction(2) ** 1100
    if size < -1200:
        return sign * Fraction(1, 2 ** 1200)
    return Fraction(int(man)) * Fraction(2) ** int(exp)


def below_or_equal(x, y):
    x, y = to_exact(x), to_exact(y)
    if isinstance(x, float) or isinstance(y, float):
        return x == -math.inf or y == math.inf or (x == y)
    return x <= y


def show(v):
    v = to_exact(v)
    return repr(v) if isinstance(v, float) else mpmath.nstr(mpf(v.numerator) / v.denominator, 17)


def check_intervals(orven):
    rng = random.Random(1222)
    cases = []  # (op, a, b)
    for _ in range(160):
        cases.append(("+", random_interval(rng, infinite=True), random_interval(rng, infinite=True)))
        cases.append(("-", random_interval(rng, infinite=True), random_interval(rng, infinite=True)))
        cases.append(("*", random_interval(rng, infinite=True), random_interval(rng, infinite=True)))
        a, b = random_interval(rng), random_interval(rng, positive=True)
        cases.append(("/", a, b))
    cases += [("*", (0.0, 0.0), (1.0, math.inf)), ("*", (-math.inf, math.inf), (0.0, 0.0)),
              ("/", (0.0, 0.0), (0.0, 1.0)), ("/", (1.0, 2.0), (0.0, 1.0)), ("/", (-1.0, 0.0), (0.0, 0.0)),
              ("*", (1e-300, 1e-300), (1e-300, 1e-300)), ("+", (1e308, 1e308), (1e308, 1e308)),
              ("-", (-1e308, -1e308), (1e308, 1e308))]
    for _ in range(60):
        base = random_interval(rng, positive=True)
        if base[0] == 0:
            base = (SUBNORMAL, max(base[1], SUBNORMAL))
        cases.append(("^", base, (lambda e: (min(e), max(e)))((rng.uniform(-4, 4), rng.uniform(-4, 4)))))
        n = float(rng.randint(-9, 9))
        a = random_interval(rng)
        if n < 0 and a[0] <= 0 <= a[1]:
            a = (-a[1] - 1, -1.0) if a[1] > 0 else (a[0] - 1, -1.0)
        cases.append(("^", a, (n, n)))
    for op in ("sqrt", "log", "exp", "atan", "tan", "sin", "cos", "abs"):
        for _ in range(70):
            if op in ("sqrt", "log"):
                a = random_interval(rng, positive=True)
                if a[0] == 0:
                    a = (SUBNORMAL, max(a[1], SUBNORMAL))
            elif op == "exp":
                a = random_interval(rng)
                if rng.random() < 0.5:
                    a = tuple(sorted((rng.uniform(-760, 720), rng.uniform(-760, 720))))
                elif rng.random() < 0.2:
                    a = random_interval(rng, infinite=True)
            elif op == "tan":
                a = tuple(sorted((rng.uniform(-1.5, 1.5), rng.uniform(-1.5, 1.5))))
                if rng.random() < 0.3:
                    a = (a[0], a[0])
            elif op in ("sin", "cos"):
                kind = rng.random()
                if kind < 0.5:
                    c = rng.uniform(-20, 20)
                    a = (c, c) if kind < 0.25 else tuple(sorted((c, c + rng.uniform(0, 1) ** 4)))
                else:
                    a = random_interval(rng, infinite=True)
            else:
                a = random_interval(rng, infinite=True)
            cases.append((op, a, None))
    cases += [("sin", (1.0, 1.0), None), ("cos", (1.0, 1.0), None), ("exp", (-800.0, -800.0), None),
              ("exp", (-740.0, -740.0), None), ("exp", (710.0, 720.0), None)]

    def literal(a):
        return "interval(%s,%s)" % (lit(a[0]), lit(a[1]))

    statements = []
    for op, a, b in cases:
        expression = "%s%s%s" % (literal(a), op, literal(b)) if b is not None else "%s(%s)" % (op, literal(a))
        statements.append("r=%s; left(r), right(r), r" % expression)
    results = run_orven(orven, statements)
    failures = []
    for (op, a, b), lines in zip(cases, results):
        if len(lines) != 3:
            sys.exit("unreadable result for %s %s %s: %s" % (op, a, b, lines))
        lo, hi = numbers(lines[0:1])[0], numbers(lines[1:2])[0]
        printed = re.fullmatch(r"\s*~(%s),(%s)~\s*" % (NUMBER, NUMBER), lines[2])
        low, high = true_range(op, a, b)
        problems = []
        if math.isnan(lo) or math.isnan(hi):
            problems.append("a NaN bound")
        elif not (below_or_equal(lo, low) and below_or_equal(high, hi)):
            problems.append("does not enclose [%s, %s]" % (show(low), show(high)))
        if not printed:
            problems.append("printed as %r" % lines[2])
        elif not (math.isnan(lo) or math.isnan(hi)):
            shown_lo, shown_hi = printed.group(1), printed.group(2)
            if not (below_or_equal(Fraction(shown_lo) if "inf" not in shown_lo else float(shown_lo), lo) and
                    below_or_equal(hi, Fraction(shown_hi) if "inf" not in shown_hi else float(shown_hi))):
                problems.append("printed as %s, which does not enclose [%r, %r]" % (lines[2].strip(), lo, hi))
        if problems:
            failures.append("%s %r %r -> [%r, %r]: %s" % (op, a, b, lo, hi, "; ".join(problems)))
    for line in failures[:30]:
        print(line)
    if failures:
        sys.exit("%d of %d interval cases fail" % (len(failures), len(cases)))
    print("%d interval results and their printed forms enclose the true ranges" % len(cases))


# --- rounding ------------------------------------------------------------------------

def exact_round(x, n):
    scaled = Fraction(x) * Fraction(10) ** n
    k = math.floor(abs(scaled) + Fraction(1, 2))
    value = float(Fraction(k) / Fraction(10) ** n)
    return math.copysign(value, x) if value != 0 else 0.0


def check_rounding(orven):
    rng = random.Random(7)
    cases = [(0.49999999999999994, 0), (4503599627370497.0, 0), (0.0, 0), (-0.0, 3), (2.5, 0), (-2.5, 0),
             (2.675, 2), (1.005, 2), (0.125, 2), (-0.125, 2), (1250.0, -2), (-1350.0, -2), (0.5, 0), (-0.5, 0),
             (1e-320, 5), (-0.3, 0)]
    while len(cases) < 700:
        n = rng.randint(-6, 12)
        kind = rng.random()
        if kind < 0.4:
            # a decimal half at the n-th place, give or take the nearest doubles
            k = rng.randint(-10 ** 8, 10 ** 8)
            x = float(Fraction(2 * k + 1, 2) / Fraction(10) ** n)
            x = rng.choice((x, math.nextafter(x, math.inf), math.nextafter(x, -math.inf)))
        elif kind < 0.7:
            x = rng.uniform(-1000, 1000)
        else:
            x = rng.choice((-1, 1)) * float("%.17ge%d" % (rng.uniform(1, 10), rng.randint(-20, 15)))
        if abs(Fraction(x) * Fraction(10) ** n) < 2 ** 52:
            cases.append((x, n))
    statements = ["x=round(%s,%d); x, 1/x" % (lit(x), n) for x, n in cases]
    results = run_orven(orven, statements)
    failures = []
    for (x, n), lines in zip(cases, results):
        got, reciprocal = numbers(lines)
        expected = exact_round(x, n)
        if got != expected or (expected == 0 and reciprocal != math.inf):
            failures.append("round(%r, %d): got %r (1/x %r), expected %r" % (x, n, got, reciprocal, expected))
    for line in failures[:30]:
        print(line)
    if failures:
        sys.exit("%d of %d rounding cases fail" % (len(failures), len(cases)))
    print("%d rounding cases agree with the exact decimal rounding" % len(cases))


def main():
    orven, group = os.path.abspath(sys.argv[1]), sys.argv[2]
    {"complex": check_complex, "intervals": check_intervals, "rounding": check_rounding}[group](orven)


main()
