#!/usr/bin/env python3
"""Checks the binary items of the data file against Python's struct module with the
little-endian formats: files written by the put builtins are read back with
struct.unpack, and files packed by struct are read with the get builtins (block and
one-item readers). Values cover the ends of each range, out-of-range values and
fractions, which truncate towards zero.

Usage: check_data_files.py ORVEN"""
import math
import os
import re
import struct
import subprocess
import sys
import tempfile

# name suffix: (struct format, width, signed)
ITEMS = {
    "char": ("b", 1, True), "uchar": ("B", 1, False),
    "word": ("h", 2, True), "uword": ("H", 2, False),
    "longword": ("i", 4, True), "ulongword": ("I", 4, False),
}
VALUES = [0, 1, -1, 2.9, -2.9, 127, 128, -128, -129, 255, 256, 300, 32767, 32768, -32768, -32769, 65535,
          65536, 70000.5, 2147483647, 2147483648, -2147483648, -2147483649, 3e9, 4294967295, 4294967296,
          -3e9, 1e19, -1e19, 1e300]


def expected_bits(x, width, signed):
    """What the put builtins write: truncate, go through a 32-bit (signed) or 64-bit
    (unsigned) integer whose overflow gives its most negative value, keep the low bits."""
    t = math.trunc(x)
    bits = 32 if signed else 64
    if not -2**(bits - 1) <= t < 2**(bits - 1):
        t = -2**(bits - 1)
    return t % 2**(8 * width)


def run(orven, text, work):
    out = subprocess.run([orven, "-t"], input=text.encode(), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         cwd=work, timeout=60).stdout.decode()
    # the one failure allowed is that of the start-up file, which is not there
    if out.count("error in:") > out.count('load "orven.cfg"'):
        sys.exit("orven reported a failure:\n" + out)
    return out


def numbers_after(out, marker):
    """The numbers printed after the prompt line that holds marker, up to the next prompt."""
    lines = out.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(">") and marker in line:
            found = []
            for following in lines[i + 1:]:
                if following.startswith(">"):
                    break
                if following.startswith("Column"):
                    continue
                found += [float(t) for t in re.findall(r"-?\d+(?:\.\d*)?(?:e[+-]\d+)?", following)]
            return found
    sys.exit("no output for " + marker)


def main():
    orven = os.path.abspath(sys.argv[1])
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        # put: one block per kind, then single values
        literal = "[" + ",".join(repr(float(v)) for v in VALUES) + "]"
        text = 'format([24,0]);\n'
        for name in ITEMS:
            text += 'open("%s.bin","wb"); put%s(%s); put%s(-7.5); close();\n' % (name, name, literal, name)
        run(orven, text, work)
        for name, (fmt, width, signed) in ITEMS.items():
            with open(os.path.join(work, name + ".bin"), "rb") as f:
                data = f.read()
            wanted = [expected_bits(v, width, signed) for v in VALUES + [-7.5]]
            got = list(struct.unpack("<%d%s" % (len(data) // width, fmt.upper()), data))
            if got != wanted:
                failed += 1
                print("put%s wrote %s, expected %s" % (name, got, wanted))

        # get: files packed by struct, read by the block readers, then item by item
        text = 'format([24,0]);\n'
        expected = {}
        for name, (fmt, width, signed) in ITEMS.items():
            lo, hi = (-2**(8 * width - 1), 2**(8 * width - 1) - 1) if signed else (0, 2**(8 * width) - 1)
            values = [lo, hi, 0, 1, lo + 1, hi - 1, -1 if signed else 2, 77]
            with open(os.path.join(work, "in_" + name + ".bin"), "wb") as f:
                f.write(struct.pack("<%d%s" % (len(values), fmt), *values) + b"\x01")  # and an incomplete item
            expected[name] = values
            text += 'open("in_%s.bin","rb"); block%s=get%s(100), eof()\n' % (name, name, name)
            text += 'open("in_%s.bin","rb"); one%s=get%s()|get%s()|get%s()\n' % (name, name, name, name, name)
        out = run(orven, text, work)
        for name, (fmt, width, signed) in ITEMS.items():
            block = numbers_after(out, "block" + name)
            # the last byte is a whole item only for the byte readers
            complete = expected[name] + ([1] if width == 1 else [])
            if block != [float(v) for v in complete] + [1.0]:
                failed += 1
                print("get%s(100) read %s, expected %s and the end of the file" % (name, block, expected[name]))
            one = numbers_after(out, "one" + name)
            # the one-item readers of bytes give 0 ... 255 in both forms
            first = [v % 256 if width == 1 else v for v in expected[name][:3]]
            if one != [float(v) for v in first]:
                failed += 1
                print("get%s() read %s, expected %s" % (name, one, first))
    if failed:
        sys.exit("%d checks failed" % failed)
    print("all item kinds agree with struct")


main()
