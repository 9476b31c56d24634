#!/usr/bin/env python3
"""Checks brent, nelder, runge1 and runge2 of orven against closed forms computed
here, and, when GNU Octave is installed, against its fminsearch and ode45.

Usage: check_minimisation_ode.py ORVEN

- runge1 on y' = -k y gives exactly the Runge-Kutta amplification factor
  1 - kh + (kh)^2/2 - (kh)^3/6 + (kh)^4/24 to the power of the step count, which
  pins down the classical step (relative 1e-13).
- runge2 solutions with a tolerance of 1e-12 are compared with exp(sin t), the
  rotation (sin t, cos t), the logistic curve and exp(-t^2) to 1e-9, forwards and
  backwards.
- Minima: a quartic (brent), a shifted bowl with its centre passed as an extra
  argument and Rosenbrock's valley (nelder), to the accuracy their stopping rules
  give (1e-6 for brent, 1e-4 for the simplex).
- Octave's fminsearch and ode45 (with tight tolerances) must find the same minima
  and solutions: a second, independent implementation."""
import math
import re
import sys

from numeric_check import find_peer_or_say, run_program

NUMBER = r"-?\d+(?:\.\d+)?(?:e[+-]\d+)?"

FUNCTIONS = """function decay(t,y,k)
return -k*y
endfunction
function wave(t,y)
return y*cos(t)
endfunction
function rotation(t,y)
return [y[2],-y[1]]
endfunction
function logistic(t,y)
return y*(1-y)
endfunction
function bell(t,y)
return -2*t*y
endfunction
function quartic(x)
return x^4-3*x^3+2
endfunction
function bowl(v,c)
return sum((v-c)^2)
endfunction
function rosen(v)
return 100*(v[2]-v[1]^2)^2+(1-v[1])^2
endfunction
"""


def run(command, text, label):
    """Runs the program and gathers the numbers after each "RESULT name" line."""
    out = run_program(command, text, 300)
    values, current = {}, None
    for line in out.splitlines():
        m = re.match(r"\s*RESULT (\w+)(.*)$", line)
        if m:
            current = values[m.group(1)] = []
            line = m.group(2)
        elif line.startswith(">") or "rror" in line:
            current = None
        if current is not None and not line.startswith("Column"):
            current += [float(v) for v in re.findall(NUMBER, line)]
    if not values:
        sys.exit("%s printed no results:\n%s" % (label, out[-3000:]))
    return values


def orven_results(orven, cases):
    text = FUNCTIONS + "expformat([24,16]);\n"
    for name, statement in cases:
        text += 'r=%s; "RESULT %s", r\n' % (statement, name)
    return run([orven, "-t"], text, "orven")


def main():
    orven = sys.argv[1]
    k, h, steps = 1.5, 0.05, 40
    factor = 1 - k * h + (k * h) ** 2 / 2 - (k * h) ** 3 / 6 + (k * h) ** 4 / 24
    logistic = lambda t: 1 / (1 + 9 * math.exp(-t))  # y(0) = 0.1
    expected = {  # name: (orven statement, values, tolerance, relative)
        "rk4": ("runge1(\"decay\",0,2,40,3;1.5)", [3 * factor ** steps], 1e-13, True),
        "wave": ("runge2(\"wave\",0,5,1,1e-12,0.1)", [math.exp(math.sin(5))], 1e-9, False),
        "waveback": ("runge2(\"wave\",5,0,exp(sin(5)),1e-12,0.1)", [1.0], 1e-9, False),
        "rotation": ("runge2(\"rotation\",0,10,[0,1],1e-12,0.1)", [math.sin(10), math.cos(10)], 1e-9, False),
        "logistic": ("runge2(\"logistic\",0,8,0.1,1e-12,0.5)", [logistic(8)], 1e-9, False),
        "bell": ("runge2(\"bell\",0,2,1,1e-12,0.1)", [math.exp(-4)], 1e-9, False),
        "rotation1": ("runge1(\"rotation\",0,10,2000,[0,1])", [math.sin(10), math.cos(10)], 1e-9, False),
        "quartic": ("brent(\"quartic\",0,0.1,1e-10)", [2.25], 1e-6, False),
        "bowl": ("nelder(\"bowl\",[0,0,0,0],0.5,1e-20;[1,-2,3,0.5])", [1, -2, 3, 0.5], 1e-4, False),
        "rosen": ("nelder(\"rosen\",[-1.2,1],0.1,1e-20)", [1, 1], 1e-4, False),
    }
    ours = orven_results(orven, [(name, e[0]) for name, e in expected.items()])
    failed = 0
    for name, (statement, want, tol, rel) in expected.items():
        got = ours.get(name)
        if not got or len(got) != len(want) or any(
                abs(g - w) > tol * (abs(w) if rel else 1) for g, w in zip(got, want)):
            failed += 1
            print("%s: got %s, expected %s" % (statement, got, want))

    peer = find_peer_or_say("the comparison with fminsearch and ode45")
    if peer:
        script = """
opts = odeset('RelTol', 1e-12, 'AbsTol', 1e-14);
[t, y] = ode45(@(t, y) [y(2); -y(1)], [0 10], [0; 1], opts);
printf('RESULT rotation %.17g %.17g\\n', y(end, 1), y(end, 2));
[t, y] = ode45(@(t, y) y * cos(t), [0 5], 1, opts);
printf('RESULT wave %.17g\\n', y(end));
[t, y] = ode45(@(t, y) -2 * t * y, [0 2], 1, opts);
printf('RESULT bell %.17g\\n', y(end));
o = optimset('TolX', 1e-10, 'TolFun', 1e-14, 'MaxFunEvals', 20000, 'MaxIter', 20000);
x = fminsearch(@(v) 100 * (v(2) - v(1)^2)^2 + (1 - v(1))^2, [-1.2 1], o);
printf('RESULT rosen %.17g %.17g\\n', x(1), x(2));
x = fminsearch(@(v) sum((v - [1 -2 3 0.5]).^2), [0 0 0 0], o);
printf('RESULT bowl %.17g %.17g %.17g %.17g\\n', x);
"""
        theirs = run([peer, "-q", "--no-window-system", "--eval", script], "", "Octave")
        for name in ["rotation", "wave", "bell", "rosen", "bowl"]:
            tol = expected[name][2]
            a, b = ours.get(name), theirs.get(name)
            if not a or not b or len(a) != len(b) or any(abs(x - y) > 2 * tol for x, y in zip(a, b)):
                failed += 1
                print("%s: orven %s, Octave %s" % (name, a, b))
    if failed:
        sys.exit("\n%d results differ" % failed)
    print("%d results agree%s" % (len(expected), "" if not peer else ", also with Octave"))


main()
