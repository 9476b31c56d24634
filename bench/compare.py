#!/usr/bin/env python3
# bench/compare.py — runs the same workloads in ORVEN and, when it is installed,
# in GNU Octave, and prints one table: workload, ORVEN time, peer time, ratio.
# The interpreter workloads (loops and calls) also run in CPython, a second peer
# with columns of its own.
#
# Each workload is timed inside the program (time() in ORVEN, tic/toc in the
# peer, time.perf_counter in CPython), so process start-up does not count;
# start-up to the first prompt is a row of its own, timed from outside over many
# runs. Every figure is the median of several runs. All programs run
# single-threaded.
#
# Usage: bench/compare.py [--orven build/orven] [--runs 5] [--only NAME ...]
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# name: (what it measures, ORVEN statements, peer statements or None, target text)
# Each script leaves the seconds of its timed part in e; the runner adds the line
# that prints "BENCH seconds".
WORKLOADS = [
    ("scalar loop", "for i=1 to 1000000; s=s+i*2; end in a function",
     """function bench()
s=0;
for i=1 to 1000000; s=s+i*2; end;
return s
endfunction
t=time(); s=bench(); e=time()-t;
""",
     """function s = bench()
  s = 0;
  for i = 1:1000000
    s = s + i*2;
  end
end
tic; s = bench(); e = toc;
""",
     "<= 0.2"),
    ("function calls", "100,000 calls of a one-line function",
     """function f(x)
return x+1
endfunction
function bench()
s=0;
for i=1 to 100000; s=f(s); end;
return s
endfunction
t=time(); s=bench(); e=time()-t;
""",
     """function y = f(x)
  y = x + 1;
end
function s = bench()
  s = 0;
  for i = 1:100000
    s = f(s);
  end
end
tic; s = bench(); e = toc;
""",
     "<= 0.2"),
    ("matrix product", "20 products of two 300x300 real matrices",
     """function bench(A,B)
loop 1 to 20; C=A.B; end;
return C
endfunction
A=random([300,300]); B=random([300,300]);
t=time(); C=bench(A,B); e=time()-t;
""",
     """function C = bench(A, B)
  for k = 1:20
    C = A * B;
  end
end
A = rand(300, 300); B = rand(300, 300);
tic; C = bench(A, B); e = toc;
""",
     "<= 2"),
    ("elementwise", "10 times sin(x)*x+1 on 10^6 elements",
     """function bench(x)
loop 1 to 10; y=sin(x)*x+1; end;
return y
endfunction
x=random([1,1000000]);
t=time(); y=bench(x); e=time()-t;
""",
     """function y = bench(x)
  for k = 1:10
    y = sin(x) .* x + 1;
  end
end
x = rand(1, 1000000);
tic; y = bench(x); e = toc;
""",
     "<= 1"),
    ("sort", "sort of 10^6 random numbers, values and positions, 5 times",
     """function bench(x)
loop 1 to 5; {s,p}=sort(x); end;
return s
endfunction
x=random([1,1000000]);
t=time(); s=bench(x); e=time()-t;
""",
     """function s = bench(x)
  for k = 1:5
    [s, p] = sort(x);
  end
end
x = rand(1, 1000000);
tic; s = bench(x); e = toc;
""",
     "<= 1"),
    ("solve", "20 solutions A\\b of a 300x300 real system",
     """function bench(A,b)
loop 1 to 20; x=A\\b; end;
return x
endfunction
A=random([300,300]); b=random([300,1]);
t=time(); x=bench(A,b); e=time()-t;
""",
     """function x = bench(A, b)
  for k = 1:20
    x = A \\ b;
  end
end
A = rand(300, 300); b = rand(300, 1);
tic; x = bench(A, b); e = toc;
""",
     "<= 2"),
    ("lu", "20 factorisations lu of a 300x300 real matrix",
     """function bench(A)
loop 1 to 20; {B,r,c,d}=lu(A); end;
return d
endfunction
A=random([300,300]);
t=time(); d=bench(A); e=time()-t;
""",
     """function U = bench(A)
  for k = 1:20
    [L, U, P] = lu(A);
  end
end
A = rand(300, 300);
tic; U = bench(A); e = toc;
""",
     "<= 2"),
    ("accuload", "10 exact scalar products of two vectors of 10^6 elements",
     """function bench(x,y)
loop 1 to 10; s=accuload(x,y); end;
return s
endfunction
x=random([1,1000000])-0.5; y=random([1,1000000])-0.5;
t=time(); s=bench(x,y); e=time()-t;
""",
     """function s = bench(x, y)
  for k = 1:10
    s = x * y';
  end
end
x = rand(1, 1000000) - 0.5; y = rand(1, 1000000) - 0.5;
tic; s = bench(x, y); e = toc;
""",
     "<= 10"),
    ("polysolve", "100 times all roots of a degree-50 real polynomial",
     """function bench(p)
loop 1 to 100; r=polysolve(p); end;
return r
endfunction
p=random([1,51])-0.5;
t=time(); r=bench(p); e=time()-t;
""",
     """function r = bench(p)
  for k = 1:100
    r = roots(p);
  end
end
p = rand(1, 51) - 0.5;
tic; r = bench(p); e = toc;
""",
     "<= 1"),
    ("nelder", "simplex minimum of a 10-variable quadratic udf, 10 times",
     """function quad(v)
return sum((v-(1:10))^2)
endfunction
function bench()
loop 1 to 10; x=nelder("quad",zeros([1,10]),1,1e-10); end;
return x
endfunction
t=time(); x=bench(); e=time()-t;
""",
     """function f = quad(v)
  f = sum((v - (1:10)).^2);
end
function x = bench()
  o = optimset('TolX', 1e-10, 'TolFun', 1e-10, 'MaxFunEvals', 100000, 'MaxIter', 100000);
  for k = 1:10
    x = fminsearch(@quad, zeros(1, 10), o);
  end
end
tic; x = bench(); e = toc;
""",
     "< 1"),
    ("runge2", "adaptive Runge-Kutta, 2-variable udf, about 10^4 steps",
     """function rotation(t,y)
return [y[2],-y[1]]
endfunction
function bench()
y=[0,1]; h=0.01;
for k=1 to 10; {y,h}=runge2("rotation",(k-1)*15,k*15,y,1e-12,h); end;
return y
endfunction
t=time(); y=bench(); e=time()-t;
""",
     """function d = rotation(t, y)
  d = [y(2); -y(1)];
end
opts = odeset('RelTol', 1e-12, 'AbsTol', 1e-12, 'Refine', 1);
tic; [t, y] = ode45(@rotation, [0 150], [0; 1], opts); e = toc;
""",
     "< 1"),
]

# The Fourier transform of a random real row, repeated: (name, length, repetitions, target).
FFT_WORKLOADS = [("fft 65536", 65536, 200, "<= 2"), ("fft 1000", 1000, 5000, "<= 2"),
                 ("fft 65537", 65537, 20, "<= 10")]
for name, length, repetitions, target in FFT_WORKLOADS:
    WORKLOADS.append((name, "%d transforms fft of %d random reals" % (repetitions, length),
                      """function bench(x)
loop 1 to %d; y=fft(x); end;
return y
endfunction
x=random([1,%d]);
t=time(); y=bench(x); e=time()-t;
""" % (repetitions, length),
                      """function y = bench(x)
  for k = 1:%d
    y = fft(x);
  end
end
x = rand(1, %d);
tic; y = bench(x); e = toc;
""" % (repetitions, length), target))

WORKLOADS += [
    ("svd", "20 decompositions svd (U, w, V) of a 100x100 real matrix",
     """function bench(A)
loop 1 to 20; {U,w,V}=svd(A); end;
return w
endfunction
A=random([100,100]);
t=time(); w=bench(A); e=time()-t;
""",
     """function S = bench(A)
  for k = 1:20
    [U, S, V] = svd(A);
  end
end
A = rand(100, 100);
tic; S = bench(A); e = toc;
""",
     "<= 3"),
    ("jacobi", "10 times the eigenvalues of a symmetric 100x100 matrix",
     """function bench(A)
loop 1 to 10; v=jacobi(A); end;
return v
endfunction
A=random([100,100]); A=A+A';
t=time(); v=bench(A); e=time()-t;
""",
     """function v = bench(A)
  for k = 1:10
    v = eig(A);
  end
end
A = rand(100, 100); A = A + A';
tic; v = bench(A); e = toc;
""",
     "<= 3"),
    # The graphics have no peer to compare with: their targets are absolute times.
    ("plot", "plot of 10^5 points, recorded", """x=0:1/99999:1; y=sin(20*x);
t=time(); r=plot(x,y); e=time()-t;
""", None, "< 20 ms"),
    ("solid", "solid of a 100x100 grid, recorded", """x=-1:2/99:1; y=x'; z=x*x-y*y;
t=time(); r=solid(x,y,z); e=time()-t;
""", None, "< 100 ms"),
    ("postscript", "postscript of the 100x100 solid", """x=-1:2/99:1; y=x'; z=x*x-y*y; solid(x,y,z);
t=time(); postscript "bench.eps"; e=time()-t;
""", None, "< 200 ms"),
    ("svg", "svg of the 100x100 solid", """x=-1:2/99:1; y=x'; z=x*x-y*y; solid(x,y,z);
t=time(); svg("bench.svg"); e=time()-t;
""", None, "< 200 ms"),
]

# The interpreter workloads: loops and calls of small scalar statements, where the
# cost of reading the text of a statement dominates.
WORKLOADS += [
    ("if loop", "for 10^6 passes with an if and a comparison in a function",
     """function bench()
s=0;
for i=1 to 1000000; if i<500000; s=s+1; else; s=s-1; endif; end;
return s
endfunction
t=time(); s=bench(); e=time()-t;
""",
     """function s = bench()
  s = 0;
  for i = 1:1000000
    if i < 500000
      s = s + 1;
    else
      s = s - 1;
    end
  end
end
tic; s = bench(); e = toc;
""",
     "<= 0.2"),
    ("long branches", "3*10^5 passes of an if, elseif, else whose branches span lines",
     """function bench()
s=0; u=0;
for i=1 to 300000
  if i<100000
    s=s+1; u=u+2;
    s=s+3; u=u+4;
  elseif i<200000
    s=s+5; u=u+6;
    s=s+7; u=u+8;
  else
    s=s+9; u=u+10;
    s=s+11; u=u+12;
  endif
end
return s+u
endfunction
t=time(); s=bench(); e=time()-t;
""",
     """function r = bench()
  s = 0; u = 0;
  for i = 1:300000
    if i < 100000
      s = s + 1; u = u + 2;
      s = s + 3; u = u + 4;
    elseif i < 200000
      s = s + 5; u = u + 6;
      s = s + 7; u = u + 8;
    else
      s = s + 9; u = u + 10;
      s = s + 11; u = u + 12;
    end
  end
  r = s + u;
end
tic; s = bench(); e = toc;
""",
     "<= 0.2"),
    ("vector index", "for 10^6 passes of s=s+v{i} in a function",
     """function bench(v)
s=0;
for i=1 to 1000000; s=s+v{i}; end;
return s
endfunction
v=random([1,1000000]);
t=time(); s=bench(v); e=time()-t;
""",
     """function s = bench(v)
  s = 0;
  for i = 1:1000000
    s = s + v(i);
  end
end
v = rand(1, 1000000);
tic; s = bench(v); e = toc;
""",
     "<= 0.2"),
    ("fib(20)", "recursive fib(20), about 22,000 calls",
     """function fib(n)
if n<2; return n; endif;
return fib(n-1)+fib(n-2)
endfunction
t=time(); s=fib(20); e=time()-t;
""",
     """function r = fib(n)
  if n < 2
    r = n;
  else
    r = fib(n-1) + fib(n-2);
  end
end
tic; s = fib(20); e = toc;
""",
     "<= 0.2"),
    ("udf 3 arguments", "100,000 calls of a udf with three arguments, one a default",
     """function g(a,b,c=1)
return a+b*c
endfunction
function bench()
s=0;
for i=1 to 100000; s=g(s,i); end;
return s
endfunction
t=time(); s=bench(); e=time()-t;
""",
     """function r = g(a, b, c)
  if nargin < 3
    c = 1;
  end
  r = a + b*c;
end
function s = bench()
  s = 0;
  for i = 1:100000
    s = g(s, i);
  end
end
tic; s = bench(); e = toc;
""",
     "<= 0.2"),
    ("arithmetic", "10 times y=x*x+x/2-1 on 10^6 elements",
     """function bench(x)
loop 1 to 10; y=x*x+x/2-1; end;
return y
endfunction
x=random([1,1000000]);
t=time(); y=bench(x); e=time()-t;
""",
     """function y = bench(x)
  for k = 1:10
    y = x .* x + x / 2 - 1;
  end
end
x = rand(1, 1000000);
tic; y = bench(x); e = toc;
""",
     "<= 0.5"),
]

# The same loops and calls in CPython: name -> (script, target). Each script
# leaves the seconds of its timed part in e; the runner adds the line that
# prints "BENCH seconds".
PYTHON_WORKLOADS = {
    "scalar loop": ("""def bench():
    s = 0
    for i in range(1, 1000001):
        s = s + i*2
    return s
t = time.perf_counter(); s = bench(); e = time.perf_counter() - t
""", "<= 1"),
    "function calls": ("""def f(x):
    return x + 1
def bench():
    s = 0
    for i in range(1, 100001):
        s = f(s)
    return s
t = time.perf_counter(); s = bench(); e = time.perf_counter() - t
""", "<= 1"),
    "if loop": ("""def bench():
    s = 0
    for i in range(1, 1000001):
        if i < 500000:
            s = s + 1
        else:
            s = s - 1
    return s
t = time.perf_counter(); s = bench(); e = time.perf_counter() - t
""", "<= 1"),
    "long branches": ("""def bench():
    s = 0; u = 0
    for i in range(1, 300001):
        if i < 100000:
            s = s + 1; u = u + 2
            s = s + 3; u = u + 4
        elif i < 200000:
            s = s + 5; u = u + 6
            s = s + 7; u = u + 8
        else:
            s = s + 9; u = u + 10
            s = s + 11; u = u + 12
    return s + u
t = time.perf_counter(); s = bench(); e = time.perf_counter() - t
""", "<= 1"),
    "vector index": ("""import random
def bench(v):
    s = 0
    for i in range(1, 1000001):
        s = s + v[i - 1]
    return s
v = [random.random() for _ in range(1000000)]
t = time.perf_counter(); s = bench(v); e = time.perf_counter() - t
""", "<= 1"),
    "fib(20)": ("""def fib(n):
    if n < 2:
        return n
    return fib(n-1) + fib(n-2)
t = time.perf_counter(); s = fib(20); e = time.perf_counter() - t
""", "<= 1"),
    "udf 3 arguments": ("""def g(a, b, c=1):
    return a + b*c
def bench():
    s = 0
    for i in range(1, 100001):
        s = g(s, i)
    return s
t = time.perf_counter(); s = bench(); e = time.perf_counter() - t
""", "<= 1"),
}

STARTUP_TARGET = "<= 0.1"
ORVEN_MEMORY_KB = "262144"  # room for ten 10^6-element temporaries


def single_threaded_environment():
    env = dict(os.environ)
    env.update(OMP_NUM_THREADS="1", OPENBLAS_NUM_THREADS="1", MKL_NUM_THREADS="1")
    return env


def bench_seconds(output):
    found = re.findall(r"BENCH ([0-9.eE+-]+)", output)
    return float(found[-1]) if found else None


def run_single_threaded(command, stdin_text, workdir, timeout):
    return subprocess.run(command, input=stdin_text, capture_output=True, text=True, cwd=workdir,
                          env=single_threaded_environment(), timeout=timeout)


def reported_seconds(output, who, diagnostics):
    seconds = bench_seconds(output)
    if seconds is None:
        sys.stderr.write(who + " printed no time for a workload:\n" + diagnostics[-2000:] + "\n")
    return seconds


def run_orven_workload(orven, script, workdir):
    script += 'printf("BENCH %.6f", e)\nquit\n'
    completed = run_single_threaded([orven, "-t", "-s", ORVEN_MEMORY_KB], script, workdir, 600)
    return reported_seconds(completed.stdout, "ORVEN", completed.stdout)


def run_peer_workload(peer, script, workdir):
    # A script file that starts with a statement may define functions.
    path = os.path.join(workdir, "workload.m")
    with open(path, "w") as f:
        f.write("1;\n" + script + 'printf("BENCH %.6f\\n", e);\n')
    completed = run_single_threaded([peer, "-q", "-f", "--no-window-system", path], None, workdir, 600)
    return reported_seconds(completed.stdout, "The peer", completed.stderr)


def run_python_workload(python, script, workdir):
    path = os.path.join(workdir, "workload.py")
    with open(path, "w") as f:
        f.write("import time\n" + script + 'print("BENCH %.6f" % e)\n')
    completed = run_single_threaded([python, path], None, workdir, 600)
    return reported_seconds(completed.stdout, "CPython", completed.stderr)


def startup_seconds(command, stdin_text, workdir, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        run_single_threaded(command, stdin_text, workdir, 120)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def medians_taking_turns(runs, measures):
    figures = [[] for _ in measures]
    for _ in range(runs):
        for kept, measure in zip(figures, measures):
            figure = measure()
            if figure is not None:
                kept.append(figure)
    return [statistics.median(kept) if kept else None for kept in figures]


def format_seconds(seconds):
    if seconds is None:
        return "-"
    if seconds < 0.01:
        return "%.2f ms" % (seconds * 1000)
    return "%.3f s" % seconds


def main():
    parser = argparse.ArgumentParser(description="ORVEN against GNU Octave, workload by workload")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--orven", default=os.path.join(here, "..", "build", "orven"))
    parser.add_argument("--runs", type=int, default=5, help="runs per workload; the median counts")
    parser.add_argument("--only", nargs="*", help="names of the workloads to run")
    args = parser.parse_args()
    orven = os.path.abspath(args.orven)
    if not os.access(orven, os.X_OK):
        sys.exit("No ORVEN program at %s: build it first (./run.sh builds it)." % orven)
    peer = shutil.which("octave-cli") or shutil.which("octave")
    if not peer:
        print("GNU Octave is not installed, so only ORVEN's times are shown. To install it:")
        print("  apt-get install octave libopenblas0-pthread")
    python = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else shutil.which("python3")
    if not python:
        print("CPython is not installed, so the loops and calls have no second peer.")

    rows = []
    with tempfile.TemporaryDirectory() as workdir:
        if not args.only or "start-up" in args.only:
            ours = startup_seconds([orven, "-t"], "quit\n", workdir, max(20, args.runs * 4))
            theirs = startup_seconds([peer, "-q", "-f", "--no-window-system"], "", workdir,
                                     max(5, args.runs)) if peer else None
            rows.append(("start-up", "to the first prompt, whole process", ours, theirs, STARTUP_TARGET,
                         None, None))
        for name, what, ours_script, peer_script, target in WORKLOADS:
            if args.only and name not in args.only:
                continue
            # The runs of ORVEN and of its peers take turns, so that a shared
            # machine's slow moments fall on all of them alike.
            measures = [lambda: run_orven_workload(orven, ours_script, workdir)]
            if peer and peer_script:
                measures.append(lambda: run_peer_workload(peer, peer_script, workdir))
            python_target = None
            if python and name in PYTHON_WORKLOADS:
                python_script, python_target = PYTHON_WORKLOADS[name]
                measures.append(lambda: run_python_workload(python, python_script, workdir))
            figures = medians_taking_turns(args.runs, measures)
            ours = figures.pop(0)
            theirs = figures.pop(0) if peer and peer_script else None
            python_seconds = figures.pop(0) if python_target else None
            rows.append((name, what, ours, theirs, target, python_seconds, python_target))

    print()
    print("%-15s %-58s %11s %11s %8s %8s %11s %8s %8s" %
          ("workload", "what", "ORVEN", "peer", "ratio", "target", "CPython", "ratio", "target"))
    for name, what, ours, theirs, target, python_seconds, python_target in rows:
        ratio = "%.3f" % (ours / theirs) if ours and theirs else "-"
        python_ratio = "%.3f" % (ours / python_seconds) if ours and python_seconds else "-"
        print("%-15s %-58s %11s %11s %8s %8s %11s %8s %8s" %
              (name, what, format_seconds(ours), format_seconds(theirs), ratio, target,
               format_seconds(python_seconds), python_ratio, python_target or "-"))
    print("\nratio = ORVEN time / peer time (smaller is faster); median of %d runs each." % args.runs)
    print("The second ratio compares ORVEN with CPython the same way.")


if __name__ == "__main__":
    main()
