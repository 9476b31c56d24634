"""Shared helpers of the numerical checks: running statements in orven and in the
peer (GNU Octave, when it is installed), splitting the output at the prompts, and
writing matrices as literals."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from fractions import Fraction

NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*(?:e[+-]?\d+)?|inf|nan)", re.IGNORECASE)


def orven_literal(rows, per_line=12):
    """A matrix literal over several input lines (".." continues a line)."""
    pieces = []
    for r, row in enumerate(rows):
        for k in range(0, len(row), per_line):
            chunk = ",".join(row[k:k + per_line])
            last_of_row = k + per_line >= len(row)
            sep = ("" if r == len(rows) - 1 else ";") if last_of_row else ","
            pieces.append(chunk + sep)
    return "[" + "..\n".join(pieces) + "]"


def run_program(command, text, timeout):
    """Feeds text to the command in a fresh temporary directory; returns what it
    printed, its errors included."""
    with tempfile.TemporaryDirectory() as work:
        return subprocess.run(command, input=text.encode(), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              cwd=work, timeout=timeout).stdout.decode()


def prompt_blocks(out):
    """The lines printed after each prompt line, a list for each prompt in order,
    the last prompt's too; what comes before the first prompt is left out."""
    blocks = []
    for line in out.splitlines():
        if line.startswith(">"):
            blocks.append([])
        elif blocks:
            blocks[-1].append(line)
    return blocks


def run_orven(orven, setup, queries, memory_kb=16384):
    """Runs the setup statements (their output ignored), then each query; returns
    the numbers each query printed, 17 significant digits each."""
    text = "expformat([24,16]);\n" + "".join(s + "\n" for s in setup)
    text += "".join(q + "\n" for q in queries)
    out = run_program([os.path.abspath(orven), "-t", "-s", str(memory_kb)], text, 600)
    # a query over several lines is echoed line by line, each after a prompt
    # (queries may share their first line; they come in order)
    first_lines = {}
    for index, q in enumerate(queries):
        first_lines.setdefault(q.split("\n")[0], []).append(index)
    results, current, continued = {}, None, False
    for line in out.splitlines():
        if line.startswith(">"):
            text = line[1:].strip()
            if not continued:
                waiting = first_lines.get(text)
                current = waiting.pop(0) if waiting else None
                if current is not None:
                    results[current] = []
            continued = text.endswith("..")
        elif current is not None and not line.startswith("Column"):
            if "error" in line.lower() or "wrong" in line.lower() or "!" in line:
                sys.exit("orven reported a failure for %s: %s" % (queries[current][:300], line))
            results[current] += [float(t) for t in NUMBER.findall(line)]
    missing = [q for index, q in enumerate(queries) if index not in results]
    if missing:
        sys.exit("orven printed nothing for " + missing[0] + "\n" + out[-3000:])
    return [results[index] for index in range(len(queries))]


def find_peer():
    return shutil.which("octave-cli") or shutil.which("octave")


def find_peer_or_say(skipped="the comparison with the peer"):
    """The peer, or None after saying that what it is needed for is skipped."""
    peer = find_peer()
    if not peer:
        print("GNU Octave is not installed: %s is skipped." % skipped)
    return peer


def run_peer(peer, script):
    """Runs an Octave script; returns the numbers it printed, one a line."""
    with tempfile.TemporaryDirectory() as work:
        path = work + "/check.m"
        with open(path, "w") as f:
            f.write("1;\n" + script)
        out = subprocess.run([peer, "-q", "-f", "--no-window-system", path], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, cwd=work, timeout=600,
                             env={"OMP_NUM_THREADS": "1", "OPENBLAS_NUM_THREADS": "1", "PATH": "/usr/bin:/bin",
                                  "HOME": work}).stdout.decode()
    return [float(t) for t in out.split()]


def peer_literal(rows):
    return "[" + ";\n".join(" ".join(row) for row in rows) + "]"


def exact(x):
    return Fraction(x)
