#!/usr/bin/env python3
"""tests/fuzz/programs.py ORVEN SECONDS [FINDINGS_DIR]

Grammar-based hostile programs, a complement to the libFuzzer target: random but
well-formed statements over defined variables and over functions that return no
value (return args()), use global, memorydump or evaluate, placed in every
position (operands, matrix literals, defaults of definitions, multiple
assignments, loop heads). Each program runs in "ORVEN -t" (a sanitizer build) on
a small area with the entry-chain checker after every statement
(ORVEN_CHECK_AREA=1); endless loops get one Ctrl-C per second after 3 s. A
program that crashes, reports a sanitizer error, breaks the entry chain, exits
with an error or still runs after 40 s is a finding: it is written with the
reason to FINDINGS_DIR (default ./program-findings) and the exit status is 1.
Runs for SECONDS with one worker per core (at most 8); the seed of each worker is
printed, so that a run can be repeated.
"""
import hashlib
import multiprocessing
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

PRELUDE = """x=1; y=[1,2;3,4]; a=[1,2,3]; s="str"; m=zeros([2,3]); v=1i; i=~1,2~; k=[1i,2]; c=[~1,2~,~3,4~];
function f()
  return args()
endfunction
function g(x)
  global a
  return x+a
endfunction
function h(x=1,y=2)
  return {x,y}
endfunction
function w()
  memorydump
  return argn()
endfunction
function r(n)
  if n>0; return r(n-1)+1; endif;
  return 0
endfunction
function e(t)
  return evaluate(t)
endfunction
function q(x)
  return args()
endfunction
"""
VARIABLES = ["x", "y", "a", "s", "m", "v", "i", "k", "c", "z"]
CALLS = ["f()", "g(1)", "g(a)", "h()", "h(1)", "h(,3)", "h(y=5)", "w()", "r(3)", 'e("f()")', 'e("1+2")', "q(1)",
         "q(1,2)", "q(1,f())", "f", "w", "args()", "argn()", 'evaluate("args()")', 'interpret("f()")',
         'errorlevel("f()")', 'errorlevel("1+")', "sum(f())", "sum(a)", "size(f())", "zeros(f())", "max(a,f())",
         "[f()]", "{f()}", "(f())"]
UNARY = ["sum", "prod", "max", "min", "size", "sort", "abs", "sqrt", "exp", "round", "cols", "rows", "flipx",
         "rotleft", "cumsum", "nonzeros", "char", "ascii", "left", "middle", "re", "im", "conj", "isvar", "iscomplex",
         "epsilon", "setepsilon", "localepsilon", "extrema", "free", "argn", "index"]
BINARY = ["dup", "find", "expand", "interval", "stringcompare", "mod", "max", "min", "diag", "printf", "map", "redim",
          "matrix", "intersects", "zeros", "ones"]
SPECIAL = ["a, a(3) = 1, 2", "{a, a(2)} = {[1,2], 5}", "a(2), a = 5, [1]", "{y(1,:), y} = {[7,8], 1}",
           "{c(1), c} = {1i, 2}", "{k, k(1)} = {~1,2~, 3}", "s(1)=1", "m(3,2)=m(1,1)", "do p1",
           'e=errorlevel("do p2")', "shrink(8)", "memorydump", "useglobal", "x=:", "{z,z}={1,2}", "clear z"]


class Generator:
    def __init__(self, seed):
        self.rnd = random.Random(seed)

    def atom(self):
        r = self.rnd.random()
        if r < 0.25:
            return self.rnd.choice(VARIABLES)
        if r < 0.5:
            return self.rnd.choice(CALLS)
        if r < 0.7:
            return self.rnd.choice(["0", "1", "2", "-1", "0.5", "3", "1e308", "1/0", "0/0", "1i", "~1,2~", '"t"',
                                    "[]", ":", "#"])
        return self.rnd.choice(VARIABLES) + self.rnd.choice(["(1)", "(2,1)", "(:,1)", "(1,:)", "{2}", "(f())",
                                                              "(1,f())", "{f()}", "([1,2])", "(0)", "(4)", "'", "(:)"])

    def expr(self, d=0):
        rnd = self.rnd
        if d > 3 or rnd.random() < 0.35:
            return self.atom()
        r = rnd.random()
        if r < 0.35:
            return self.expr(d + 1) + rnd.choice(["+", "-", "*", "/", "^", "==", "<", "~=", "&&", "||", "|", "_", ":",
                                                  ".", "'+"]) + self.expr(d + 1)
        if r < 0.5:
            return rnd.choice(UNARY) + "(" + self.expr(d + 1) + ")"
        if r < 0.6:
            return rnd.choice(BINARY) + "(" + self.expr(d + 1) + "," + self.expr(d + 1) + ")"
        if r < 0.7:
            return "[" + rnd.choice([",", ";"]).join(self.expr(d + 1) for _ in range(rnd.randint(1, 3))) + "]"
        if r < 0.78:
            return "{" + ",".join(self.expr(d + 1) for _ in range(rnd.randint(1, 3))) + "}"
        if r < 0.86:
            return rnd.choice(["g", "h", "q", "r", "e"]) + "(" + ",".join(
                self.expr(d + 1) for _ in range(rnd.randint(0, 2))) + ")"
        if r < 0.92:
            return rnd.choice(["evaluate", "interpret", "errorlevel"]) + '("' + self.expr(d + 1).replace('"', "''") + '")'
        return "-" + self.expr(d + 1)

    def target(self):
        rnd = self.rnd
        r = rnd.random()
        if r < 0.5:
            return rnd.choice(VARIABLES)
        if r < 0.75:
            return rnd.choice(VARIABLES) + rnd.choice(["(1)", "(2,2)", "(:)", "(:,1)", "{1}", "(f())", "([1,3])", "(0)",
                                                        "(1,9)"])
        return "{" + ",".join(rnd.choice(VARIABLES + ["a(1)", "y(1,:)", "x"]) for _ in range(rnd.randint(2, 3))) + "}"

    def statement(self, in_function, d=0):
        rnd = self.rnd
        r = rnd.random()
        if r < 0.4:
            return self.target() + "=" + self.expr()
        if r < 0.65:
            return self.expr()
        if in_function and d < 2:
            if r < 0.7:
                return "for j=" + self.expr(3) + " to " + self.expr(3) + "; " + self.body(d + 1) + " end"
            if r < 0.75:
                return "loop 1 to " + self.expr(3) + "; " + self.body(d + 1) + " end"
            if r < 0.8:
                return "repeat; " + self.body(d + 1) + " break; end"
            if r < 0.86:
                return "if " + self.expr(3) + "; " + self.body(d + 1) + " else; " + self.body(d + 1) + " endif"
            if r < 0.9:
                return "global " + rnd.choice(VARIABLES)
            if r < 0.93:
                return "return " + self.expr()
        if r < 0.8:
            return 'z=input("z")\n' + self.expr()
        if r < 0.85:
            return "{a, x} = h(" + self.expr(2) + ")"
        if r < 0.9:
            return rnd.choice(["a=zeros([1,100]); a(:)=", "y=[y;y]; y(2,:)=", "x=1; x(1)=", "k=[k,k]; k{3}="]) + self.expr(2)
        return rnd.choice(SPECIAL)

    def body(self, d):
        return "; ".join(self.statement(True, d) for _ in range(self.rnd.randint(1, 3))) + ";"

    def program(self):
        rnd = self.rnd
        lines = [PRELUDE]
        for _ in range(rnd.randint(3, 12)):
            if rnd.random() < 0.25:
                name = rnd.choice(["p1", "p2", "p3", "p4"])
                params = ", ".join(rnd.choice(["x", "y", "b"]) + (
                    "=" + rnd.choice([self.expr(2), "g(1)", "w()", "[1,g(2)]", "p1()", "f()"]) if rnd.random() < 0.5 else "")
                    for _ in range(rnd.randint(0, 2)))
                lines.append("function %s(%s)" % (name, params))
                for _ in range(rnd.randint(1, 3)):
                    lines.append("  " + self.statement(True))
                lines.append("  return " + self.expr())
                lines.append("endfunction")
                lines.append(name + "(" + ",".join(self.expr(2) for _ in range(rnd.randint(0, 2))) + ")")
            else:
                lines.append(self.statement(False) + rnd.choice(["", ";"]))
        return "\n".join(lines) + "\n"


def run_one(orven, program, size, work):
    env = dict(os.environ, ORVEN_CHECK_AREA="1", ASAN_OPTIONS="detect_leaks=0:halt_on_error=1",
               UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1")
    with tempfile.TemporaryFile() as source, tempfile.TemporaryFile() as errors:
        source.write(program.encode())
        source.seek(0)
        process = subprocess.Popen([orven, "-t", "-s", size], stdin=source, stdout=subprocess.DEVNULL, stderr=errors,
                                   cwd=work, env=env)
        start = last = time.time()
        hung = False
        while process.poll() is None:
            time.sleep(0.02)
            now = time.time()
            if now - start > 3 and now - last > 1:
                process.send_signal(signal.SIGINT)
                last = now
            if now - start > 40:
                process.kill()
                process.wait()
                hung = True
        errors.seek(0)
        text = errors.read().decode(errors="replace")
    if hung:
        return "still running after 40 s and a Ctrl-C every second\n" + text[-3000:]
    if process.returncode != 0 or "ERROR" in text or "runtime error" in text or "damaged" in text:
        return "exit status %d\n%s" % (process.returncode, text[-3000:])
    return None


def worker(orven, seed, deadline, findings, results):
    generator = Generator(seed)
    work = tempfile.mkdtemp(prefix="orven-programs-")
    count = found = 0
    while time.time() < deadline:
        program = generator.program()
        reason = run_one(orven, program, generator.rnd.choice(["64", "64", "128", "1024"]), work)
        count += 1
        if reason:
            found += 1
            name = hashlib.sha1(program.encode()).hexdigest()[:12]
            with open(os.path.join(findings, name + ".ov"), "w") as f:
                f.write(program)
            with open(os.path.join(findings, name + ".why"), "w") as f:
                f.write(reason)
    subprocess.run(["rm", "-rf", work])
    results.put((seed, count, found))


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    orven, seconds = os.path.abspath(sys.argv[1]), float(sys.argv[2])
    findings = os.path.abspath(sys.argv[3] if len(sys.argv) > 3 else "program-findings")
    os.makedirs(findings, exist_ok=True)
    jobs = max(1, min(8, (os.cpu_count() or 2) - 1))
    base = int(os.environ.get("ORVEN_PROGRAMS_SEED", time.time()))
    deadline = time.time() + seconds
    results = multiprocessing.Queue()
    workers = [multiprocessing.Process(target=worker, args=(orven, base + j, deadline, findings, results))
               for j in range(jobs)]
    for w in workers:
        w.start()
    total = found = 0
    for _ in workers:
        seed, count, bad = results.get()
        print("seed %d: %d programs, %d findings" % (seed, count, bad))
        total += count
        found += bad
    for w in workers:
        w.join()
    print("programs: %d passed, %d failed" % (total - found, found))
    if found:
        print("findings are in", findings)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
