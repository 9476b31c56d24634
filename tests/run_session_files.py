#!/usr/bin/env python3
"""Files of a session: a dump replays with notebook to the same output, and list
shows every command and udf within the width of the text.

Usage: run_session_files.py PATH_TO_ORVEN

Each case runs "orven -t" in batch mode in a fresh temporary directory.
"""
import os
import shutil
import subprocess
import sys
import tempfile

SESSION = """\
dump "s.ovn"
x=2
y=[1,2;3,4].[1;1]
function f(a)
## doubles a
  return 2*a
endfunction
f(x), f([1,2])
"text"; s="a string"
s
{v, p}=sort([3,1,2]); p
dump
quit
"""


def run(orven, directory, text):
    result = subprocess.run([orven, "-t"], input=text.encode(), cwd=directory,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
    if result.returncode != 0:
        raise AssertionError("exit status %d; output:\n%s" % (result.returncode, result.stdout.decode()))
    return result.stdout.decode()


def between(text, start, end):
    """The text after the line start up to the line end (included)."""
    at = text.index(start) + len(start)
    return text[at:text.index(end, at) + len(end)]


def dump_replays(orven, directory):
    shown = between(run(orven, directory, SESSION), '>dump "s.ovn"\n', ">dump\n")
    with open(os.path.join(directory, "s.ovn")) as f:
        dumped = f.read()
    if dumped != shown:
        raise AssertionError("the dump file differs from what was shown:\n%s\n---\n%s" % (dumped, shown))
    if "f(x), f([1,2])" not in dumped or ">dump\n" not in dumped:
        raise AssertionError("the dump lacks the typed lines:\n" + dumped)
    replayed = between(run(orven, directory, 'notebook "s.ovn"\nquit\n'), '>notebook "s.ovn"\n', ">dump\n")
    if replayed != shown:
        raise AssertionError("the replay differs from the session:\n%s\n---\n%s" % (replayed, shown))


def list_fits(orven, directory):
    out = run(orven, directory, "function myfunction(x)\nreturn x\nendfunction\nlist\n")
    listing = between(out, ">list\n", "  *** Your functions:\n")
    for line in listing.splitlines():
        if len(line) > 80:
            raise AssertionError("line longer than the text width: %r" % line)
    words = listing.split()
    for name in ("break", "cd", "useglobal", "sin", "zeros"):
        if name not in words:
            raise AssertionError("%s missing from list:\n%s" % (name, listing))
    if "myfunction" not in out[out.index("  *** Your functions:\n"):]:
        raise AssertionError("the udf is not listed:\n" + out)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: run_session_files.py PATH_TO_ORVEN\n")
        return 2
    orven = os.path.realpath(sys.argv[1])
    failed = 0
    for name, case in (("dump_replays_as_notebook", dump_replays), ("list_fits_the_width", list_fits)):
        directory = tempfile.mkdtemp(prefix="orven_files_")
        try:
            case(orven, directory)
            print("ok", name)
        except (AssertionError, ValueError, subprocess.TimeoutExpired) as why:
            failed += 1
            print("FAILED %s: %s" % (name, why))
        finally:
            shutil.rmtree(directory, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
