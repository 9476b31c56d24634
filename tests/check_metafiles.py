#!/usr/bin/python3
# tests/check_metafiles.py — draws pictures in ORVEN, writes them with the meta
# command and reads the records back: the primitives each plotting builtin draws,
# with their coordinates, colours and counts.
#
# Usage: check_metafiles.py ORVEN
import os
import shutil
import struct
import subprocess
import sys
import tempfile


def records(data):
    """The records of a metafile as tuples (kind, fields...)."""
    out, i = [], 0
    while i < len(data):
        code = data[i]
        if code == 1:
            out.append(("clear",))
            i += 1
        elif code == 10:
            x1, y1, x2, y2, c, s, w = struct.unpack("<4i3h", data[i + 1:i + 23])
            out.append(("line", x1 / 1000, y1 / 1000, x2 / 1000, y2 / 1000, c, s, w))
            i += 23
        elif code == 20:
            x, y, c, t = struct.unpack("<2i2h", data[i + 1:i + 13])
            out.append(("marker", x / 1000, y / 1000, c, t))
            i += 13
        elif code == 30:
            n = struct.unpack("<h", data[i + 1:i + 3])[0]
            corners = [struct.unpack("<2ih", data[i + 3 + 10 * k:i + 13 + 10 * k]) for k in range(n)]
            side = struct.unpack("<h", data[i + 3 + 10 * n:i + 5 + 10 * n])[0]
            out.append(("polygon", n, tuple(f for _, _, f in corners), side))
            i += 5 + 10 * n
        elif code == 31:
            out.append(("quad",) + struct.unpack("<9i2h", data[i + 1:i + 41]))
            i += 41
        elif code == 32:
            out.append(("rect",) + struct.unpack("<5i2h", data[i + 1:i + 25]))
            i += 25
        elif code == 33:
            out.append(("bar",) + struct.unpack("<4i2h", data[i + 1:i + 21]))
            i += 21
        elif code in (40, 41, 42):
            end = data.index(0, i + 13)
            x, y, c, a = struct.unpack("<2i2h", data[i + 1:i + 13])
            out.append(("text", code, x / 1000, y / 1000, c, a, data[i + 13:end].decode("latin-1")))
            i = end + 1
        elif code == 50:
            out.append(("scale", struct.unpack("<i", data[i + 1:i + 5])[0]))
            i += 5
        else:
            raise ValueError("unknown record %d at %d" % (code, i))
    return out


FRAME = [("line", 10, 30, 10, 1010, 3, 1, 1), ("line", 10, 1010, 1010, 1010, 3, 1, 1),
         ("line", 1010, 1010, 1010, 30, 3, 1, 1), ("line", 1010, 30, 10, 30, 3, 1, 1)]


def kinds(rs, kind):
    return [r for r in rs if r[0] == kind]


# name: (statements, check of the records returning a list of faults)
CASES = {
    "plot": ('plot([0,1],[0,1]);',
             lambda rs: [] if rs == [("clear",)] + FRAME + [("line", 10, 1010, 1010, 30, 1, 1, 1)]
             else ["records %s" % rs]),
    # Files that cannot be written leave the recorded picture as it was.
    "after file errors": ('plot([0,1],[0,1]); postscript "/dev/full"; meta "/dev/full"; svg("/dev/full"); '
                          'postscript "/nonexistent/x.eps";',
                          lambda rs: [] if rs == [("clear",)] + FRAME + [("line", 10, 1010, 1010, 30, 1, 1, 1)]
                          else ["records %s" % rs]),
    "three curves": ('plot(1:4,[1,2,3,4;2,3,4,5;0,1,2,9]);',
                     lambda rs: [] if len(kinds(rs, "line")) == 4 + 3 * 3 else ["%d lines" % len(kinds(rs, "line"))]),
    "markers": ('markerstyle("[]"); color(4); mark([0,1],[0,1]); markerstyle("x"); color(1);',
                lambda rs: [] if kinds(rs, "marker") == [("marker", 10, 1010, 4, 5), ("marker", 1010, 30, 4, 5)]
                else ["markers %s" % kinds(rs, "marker")]),
    # A single point is a line of length 0; its empty range runs from 1.5 down to 0.5.
    "point": ('plot(0.5,0.5);',
              lambda rs: [] if rs[5:] == [("line", 1010, 30, 1010, 30, 1, 1, 1)] else ["records %s" % rs[5:]]),
    "holding": ('plot([0,1],[0,1]); holding(1); plot([0,1],[1,0]); holding(0);',
                lambda rs: [] if len(kinds(rs, "clear")) == 1 and len(kinds(rs, "line")) == 6
                else ["records %s" % rs]),
    "text": ('textcolor(5); vcutext("ab",[10.7,20.2]); textcolor(2);',
             lambda rs: [] if kinds(rs, "text") == [("text", 42, 10, 20, 5, 1, "ab")] else ["%s" % rs]),
    "bar": ('barcolor(4); barstyle("\\/"); bar([1,2,3,4]);',
            lambda rs: [] if kinds(rs, "bar") == [("bar", 1000, 2000, 4000, 6000, 4, 7)] else ["%s" % rs]),
    # Two rows give the two row curves only, in the line colour.
    "wire two rows": ('wire([0,1,2],[0;1],0);',
                      lambda rs: [] if [r[5] for r in kinds(rs, "line")] == [1] * 4 else ["%s" % rs]),
    "wire three rows": ('wire([0,1,2],[0;1;2],0);',
                        lambda rs: [] if sorted(r[5] for r in kinds(rs, "line")) == [1] * 6 + [2] * 6
                        else ["%s" % rs]),
    # x, y and z broadcast to 5 x 4: two triangles for each of the 4 x 3 cells.
    "solid broadcast": ("solid(1:4,(1:5)',0);",
                        lambda rs: [] if [(r[1], r[2]) for r in kinds(rs, "polygon")] == [(3, (1, 0, 1))] * 24
                        else ["%s" % kinds(rs, "polygon")]),
    # A cut after row 2 of 5 leaves out the cells between rows 2 and 3.
    "solid cut": ("x=dup(1:4,5); y=dup(1:5,4)'; solid(x,y,0*x,[2]);",
                  lambda rs: [] if [(r[1], r[2]) for r in kinds(rs, "polygon")] == [(4, (1, 1, 1, 1))] * 9
                  else ["%s" % kinds(rs, "polygon")]),
    "solid uncut": ("x=dup(1:4,5); y=dup(1:5,4)'; solid(x,y,0*x,[5]);",
                    lambda rs: [] if len(kinds(rs, "polygon")) == 12 else ["%s" % kinds(rs, "polygon")]),
    "solidhue": ('huecolor(4); huegrid(1); solidhue([0,1,2],[0;1],0,2.75); huegrid(0); huecolor(1);',
                 lambda rs: [] if [r[9:] for r in kinds(rs, "quad")] == [(750, 4, 1)] * 2 else ["%s" % rs]),
    # Every cell of mesh is four triangles outlined on their first edge.
    "mesh": ('mesh(ones([3,3]));',
             lambda rs: [] if [(r[1], r[2]) for r in kinds(rs, "polygon")] == [(3, (1, 0, 0))] * 16
             and not kinds(rs, "line") else ["%s" % rs]),
    "meshbar": ('meshbar([1,2;3,4]);',
                lambda rs: [] if [(r[1], r[2], r[3]) for r in kinds(rs, "polygon")] == [(4, (1, 1, 1, 1), 1)] * 12
                else ["%s" % rs]),
    # A level through corners of the cell crosses all four edges: six segments.
    "contour corner": ('contour([0,1;1,2],1);',
                       lambda rs: [] if len(kinds(rs, "line")) == 4 + 6 else ["%s" % rs]),
    "contour levels": ('contour([0,1;1,2],[0.5,1.5,3]);',
                       lambda rs: [] if kinds(rs, "line")[4:] == [("line", 10, 520, 510, 1010, 1, 1, 1),
                                                                  ("line", 510, 30, 1010, 520, 1, 1, 1)]
                       else ["%s" % rs]),
    "contour held": ('contour([0,1;1,2],3); holding(1); contour([0,1;1,2],3); holding(0);',
                     lambda rs: [] if rs == [("clear",)] + FRAME + FRAME else ["%s" % rs]),
    "density": ('density([0,1;2,3]);',
                lambda rs: [] if kinds(rs, "rect") == [("rect", 10000, 30000, 1010000, 1010000, 1500, 1, 0)]
                and not kinds(rs, "line") else ["%s" % rs]),
}


def main():
    orven = os.path.realpath(sys.argv[1])
    faults = []
    work = tempfile.mkdtemp()
    try:
        for name, (statements, check) in CASES.items():
            path = os.path.join(work, "picture.meta")
            if os.path.exists(path):
                os.remove(path)
            script = statements + '\nmeta "picture.meta"\n'
            completed = subprocess.run([orven, "-t"], input=script, capture_output=True, text=True, cwd=work,
                                       timeout=60)
            if not os.path.exists(path):
                faults.append("%s: no metafile:\n%s" % (name, completed.stdout[-1000:]))
                continue
            with open(path, "rb") as f:
                data = f.read()
            try:
                rs = records(data)
            except (ValueError, struct.error) as e:
                faults.append("%s: %s" % (name, e))
                continue
            faults += ["%s: %s" % (name, fault) for fault in check(rs)]
    finally:
        shutil.rmtree(work)
    for fault in faults:
        print(fault)
    if not faults:
        print("all metafiles as expected")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
