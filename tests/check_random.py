#!/usr/bin/env python3
"""Checks the random number builtins of orven against a separate implementation of
the generator: the combined multiplicative generators with their shuffle table,
the polar method for normal deviates, seeding and shuffling; and the fast forms
against the C library's rand() reduced to 15 bits.

Usage: check_random.py ORVEN
Every value is printed with 17 significant digits and must match exactly."""
import ctypes
import ctypes.util
import math
import re
import sys

from numeric_check import prompt_blocks, run_program

M1, M2 = 2147483563, 2147483399


class Generator:
    def __init__(self):
        self.state1 = 1234512345
        self.state2 = 123456789
        self.out = 0
        self.table = [0] * 32
        self.spare = None

    @staticmethod
    def next1(v):
        k = v // 53668
        r = 40014 * v - k * M1
        return r + M1 if r < 0 else r

    @staticmethod
    def next2(v):
        k = v // 52774
        r = 40692 * v - k * M2
        return r + M2 if r < 0 else r

    def uniform(self):
        if self.state1 <= 0:
            self.state1 = max(-self.state1, 1)
            self.state2 = self.state1
            for j in range(39, -1, -1):
                self.state1 = self.next1(self.state1)
                if j < 32:
                    self.table[j] = self.state1
            self.out = self.table[0]
        self.state1 = self.next1(self.state1)
        self.state2 = self.next2(self.state2)
        j = self.out // 67108862
        self.out = self.table[j] - self.state2
        self.table[j] = self.state1
        if self.out < 1:
            self.out += 2147483562
        for v in (self.state1, self.state2, self.out):
            assert -2**31 <= v < 2**31
        return min(4.656613057391769e-10 * self.out, 0.9999997)

    def gauss(self):
        if self.spare is not None:
            s, self.spare = self.spare, None
            return s
        while True:
            v1 = 2.0 * self.uniform() - 1.0
            v2 = 2.0 * self.uniform() - 1.0
            r = v1 * v1 + v2 * v2
            if 0 < r < 1:
                break
        f = math.sqrt(-2.0 * math.log(r) / r)
        self.spare = v1 * f
        return v2 * f

    def seed(self, x):
        product = x * 2147483647.0
        if math.isnan(product) or math.isinf(product):
            magnitude = 0
        else:
            magnitude = abs(int(product)) % 2**31  # large seeds keep their low 31 bits
        self.state1 = -magnitude
        return x

    def shuffle(self, v):
        v = list(v)
        i = len(v) - 1
        while i > 1:
            j = int(math.floor(self.uniform() * i))
            v[i], v[j] = v[j], v[i]
            i -= 1
        return v


def run_orven(orven, statements):
    """Feeds the statements to orven and returns the numbers printed for each one."""
    text = "expformat([24,16]);\n" + "".join(s + "\n" for s in statements)
    blocks = prompt_blocks(run_program([orven, "-t"], text, 60))
    for block in blocks:
        for line in block:
            if "error" in line.lower() or "wrong" in line.lower():
                sys.exit("orven reported a failure: " + line)
    # the first prompt is the expformat line, the last one the end of input
    return [[float(t) for line in block for t in re.findall(r"-?\d\.\d+e[+-]\d+", line)] for block in blocks[1:-1]]


def main():
    orven = sys.argv[1]
    g = Generator()
    cases = []  # (statement, expected numbers)

    def case(statement, values):
        cases.append((statement, values))

    # no seed: the first draws come through the all-zero table
    case("random([1,5])", [g.uniform() for _ in range(5)])
    case("random([2,3])", [g.uniform() for _ in range(6)])
    case("normal([1,3])", [g.gauss() for _ in range(3)])  # leaves a spare
    case("normal([1,1])", [g.gauss()])                      # the spare of the pair
    case("seed(0.5)", [g.seed(0.5)])
    case("random([1,4])", [g.uniform() for _ in range(4)])
    case("seed(0.5)", [g.seed(0.5)])
    case("random([1,4])", [g.uniform() for _ in range(4)])
    case("seed(0)", [g.seed(0.0)])
    case("random([1,3])", [g.uniform() for _ in range(3)])
    case("seed(-0.25)", [g.seed(-0.25)])
    case("shuffle(1:20)", g.shuffle(range(1, 21)))
    case("shuffle([1,2,3])", g.shuffle([1, 2, 3]))
    case("seed(1)", [g.seed(1.0)])  # state 2147483647, above the first modulus
    case("random([1,5])", [g.uniform() for _ in range(5)])
    case("seed(3.7)", [g.seed(3.7)])  # product beyond 32 bits
    case("random([1,3])", [g.uniform() for _ in range(3)])
    case("seed(-123456.75)", [g.seed(-123456.75)])
    case("normal([2,2])", [g.gauss() for _ in range(4)])
    g.seed(1e20)
    case("seed(1e20);", [])  # a product far beyond 32 bits
    case("random([1,3])", [g.uniform() for _ in range(3)])
    g.seed(float("inf"))
    case("seed(1/0);", [])  # no number at all: as seed(0)
    case("random([1,3])", [g.uniform() for _ in range(3)])
    g.seed(float("nan"))
    case("seed(0/0);", [])
    case("random([1,3])", [g.uniform() for _ in range(3)])
    case("seed(0.123)", [g.seed(0.123)])
    case("random([1,3000])", [g.uniform() for _ in range(3000)])
    case("normal([1,2001])", [g.gauss() for _ in range(2001)])
    case("shuffle(1:500)", g.shuffle(range(1, 501)))

    # the platform generator, never seeded by orven: it starts as after srand(1)
    libc = ctypes.CDLL(ctypes.util.find_library("c"))
    libc.srand(1)
    rand_max = 2147483647
    divisor = rand_max // 32768 + 1

    def q():
        return libc.rand() // divisor

    case("fastrandom([1,8])", [q() / 32767.0 for _ in range(8)])
    # the ends of the 15-bit range give exactly 0 and exactly 1
    many = [q() / 32767.0 for _ in range(30000)]
    assert 0.0 in many and 1.0 in many
    case("fastrandom([1,30000])", many)
    fast_normals = []
    for _ in range(6):
        u1 = q() / 32767.0
        if u1 == 0:
            fast_normals.append(0.0)
        else:
            u2 = q() / 32767.0
            fast_normals.append(math.sqrt(-2.0 * math.log(u1)) * math.cos(6.283185307179586 * u2))
    case("fastnormal([2,3])", fast_normals)

    results = run_orven(orven, [s for s, _ in cases])
    if len(results) != len(cases):
        sys.exit("expected %d results, got %d" % (len(cases), len(results)))
    failed = 0
    for (statement, expected), actual in zip(cases, results):
        expected = [float("%.16e" % x) for x in expected]
        if expected != actual:
            failed += 1
            print("%s: expected %s..., got %s..." % (statement, expected[:6], actual[:6]))
    if failed:
        sys.exit("%d of %d cases differ" % (failed, len(cases)))
    print("%d cases agree" % len(cases))


main()
