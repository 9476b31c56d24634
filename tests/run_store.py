#!/usr/bin/env python3
"""Store files: a store/restore round trip keeps the workspace byte for byte, and a
damaged store file is refused with "Read error." while the workspace stays exactly
as it was.

Usage: run_store.py PATH_TO_ORVEN

Every run is "orven -t -s 64" in batch mode in a fresh temporary directory. The
workspace before and after a refused restore is compared by storing it again.
"""
import os
import struct
import subprocess
import sys
import tempfile

AREA = 65536

WORKSPACE = """function f(x, y=[1,2])
## adds y to x
return x+y
endfunction
function g(s)
if s; return 1; else; return 2; endif;
endfunction
trace f
trace g
trace g
r=1.5; c=1-2i; v=~1,2~; m=[1,2;3,4]; cm=[1+1i,2]; im=[~1,2~,~3,4~]; s="text"; e=zeros([0,3]);
"""


def run(orven, directory, script):
    done = subprocess.run([orven, "-t", "-s", "64"], input=script.encode(), cwd=directory,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    return done.returncode, done.stdout.decode(errors="replace")


def read(directory, name):
    with open(os.path.join(directory, name), "rb") as f:
        return f.read()


def write(directory, name, data):
    with open(os.path.join(directory, name), "wb") as f:
        f.write(data)


def entries(image, start, end):
    """(offset, size, type) of the entries of image[start:end]."""
    found = []
    p = start
    while p < end:
        size, = struct.unpack_from("<i", image, p)
        kind, = struct.unpack_from("<i", image, p + 24)
        found.append((p, size, kind))
        p += size
    return found


def patched(data, offset, fmt, *values):
    data = bytearray(data)
    struct.pack_into(fmt, data, offset, *values)
    return bytes(data)


def damaged_files(good):
    """(name, bytes) of files that restore must refuse."""
    udf_end, frame_start, frame_end, n = struct.unpack_from("<4i", good, 0)
    image = good[16:]
    udfs = entries(image, 0, udf_end)
    variables = entries(image, frame_start, frame_end)
    by_name = {}
    for offset, size, kind in variables:
        by_name[image[offset + 4:offset + 20].split(b"\0")[0].decode()] = offset
    first_udf = 16 + udfs[0][0]
    real = 16 + by_name["r"]
    matrix = 16 + by_name["m"]
    string = 16 + by_name["s"]
    cases = [
        ("empty file", b""),
        ("head cut short", good[:10]),
        ("no store file", b"This is just some text, not a workspace at all.\n" * 3),
        ("last bytes missing", good[:-8]),
        ("one byte more", good + b"\0"),
        ("udf end after frame start", patched(good, 0, "<i", frame_start + 8)),
        ("frame end before frame start", patched(good, 8, "<i", frame_start - 8)),
        ("negative offset", patched(good, 0, "<i", -8)),
        ("offset not on 8 bytes", patched(good, 8, "<i", frame_end - 4)),
        ("bytes beyond the area", patched(good, 12, "<i", AREA + 8) + bytes(AREA + 8 - n)),
        ("udf end inside a udf", patched(good, 0, "<i", udfs[1][0] + 8)),
        ("udf size too large", patched(good, first_udf, "<i", 100000)),
        ("udf size not on 8 bytes", patched(good, first_udf, "<i", udfs[0][1] - 4)),
        ("udf body offset outside", patched(good, first_udf + 32, "<i", 5000)),
        ("udf parameter count", patched(good, first_udf + 36, "<i", 1000)),
        ("udf command token unknown", bytes(good[:first_udf]) + good[first_udf:].replace(b"\x03", b"\x03\x7f", 1)[:len(good) - first_udf]),
        ("udf among the variables", patched(good, real + 24, "<i", 9)),
        ("unknown type", patched(good, real + 24, "<i", 77)),
        ("name without its hash", patched(good, real + 4, "<c", b"q")),
        ("unknown flags", patched(good, real + 28, "<i", 64)),
        ("matrix larger than its entry", patched(good, matrix + 32, "<ii", 100, 100)),
        ("negative dimensions", patched(good, matrix + 32, "<ii", -1, -8)),
        ("string without its end", patched(good, string + 32, "<8s", b"xxxxxxxx")),
    ]
    # The real r made a reference: to a place outside the area, into the middle of
    # an entry, to a variable above it.
    reference = patched(good, real + 24, "<i", 4)
    for name, target in (("outside the area", 900000), ("into an entry", by_name["m"] + 8),
                         ("upwards", by_name["s"])):
        cases.append(("reference " + name, patched(reference, real + 32, "<i", target)))
    # The matrix m (72 bytes) made a view of the real r with 3 rows and 4 columns,
    # the size of m's entry, one row index outside r.
    view = patched(good, matrix + 24, "<i", 6)
    view = patched(view, matrix + 32, "<iii", by_name["r"], 4, 3)
    view = patched(view, matrix + 44, "<7i", 0, 0, 5, 0, 0, 0, 0)
    cases.append(("view index outside its variable", view))
    return cases


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: run_store.py PATH_TO_ORVEN\n")
        return 2
    orven = os.path.realpath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory(prefix="orven_store_") as directory:
        # The round trip, in the same run and in a later one.
        run(orven, directory, WORKSPACE + 'store("a"); restore("a");\nstore("b");\n')
        run(orven, directory, 'restore("a");\nstore("c");\n')
        a, b, c = read(directory, "a"), read(directory, "b"), read(directory, "c")
        if len(a) < 16 + 200:
            failures.append("the store file is too short (%d bytes)" % len(a))
        if a != b:
            failures.append("restore and store in the same run changed the workspace")
        if a != c:
            failures.append("restore and store in a later run changed the workspace")

        # Damaged files: refused, the workspace unchanged.
        cases = damaged_files(a)
        script = "y=5; z=[1,2,3]; function h(a)\nreturn a\nendfunction\n" + 'store("before");\n'
        for k, (name, data) in enumerate(cases):
            write(directory, "bad%d" % k, data)
            script += 'restore("bad%d");\nstore("after%d");\n' % (k, k)
        status, output = run(orven, directory, script)
        before = read(directory, "before")
        if output.count("Read error.\n") != len(cases):
            failures.append("%d of %d damaged files refused with Read error." %
                            (output.count("Read error.\n"), len(cases)))
        for k, (name, data) in enumerate(cases):
            if read(directory, "after%d" % k) != before:
                failures.append("workspace changed by restore of a file with %s" % name)
        if status != 0:
            failures.append("exit status %d after the damaged files" % status)
    for failure in failures:
        print("FAILED " + failure)
    print("%d damaged files, %d failures" % (len(cases), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
