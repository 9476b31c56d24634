#!/usr/bin/env python3
"""The line editor and the tracer on a real pseudo-terminal: the length of a typed
line, Tab, history, completion and the debugger keys.

Usage: run_terminal_editor.py PATH_TO_ORVEN

Uses the pty harness of run_terminal.py: every case starts a fresh
"orven -t -s 64" on its own terminal. Waits are guarded by generous limits only.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_terminal import ESC, REPORT, run_cases, run_session, value_line  # noqa: E402

UP, DOWN, INSERT, TAB = b"\x1b[A", b"\x1b[B", b"\x1b[2~", b"\t"


def session_case(steps):
    """The case that runs the steps on a fresh session (run_session)."""
    return lambda: run_session(ORVEN, steps)


def full_line(s):
    # 254 characters fill the line; the ";" after them is ignored, so the value shows.
    text = b"a" * 250
    s.send(b's="' + text + b'"' + b";\r")
    s.expect(b"\n" + text + b"\n", "the string of the full line printed")
    s.mark -= 1  # the line feed belongs to the next prompt as well


def tab_shows_graphics(s):
    # Tab shows the graphics until the next key, which is used up; the line stays.
    s.send(b"1+")
    s.expect(b"1+", "the echo of 1+")
    s.send(TAB)
    time.sleep(0.2)
    s.send(b"x")
    time.sleep(0.2)
    s.send(b"2\r")
    s.expect(value_line(3), "1+2 after the graphics")


def history_up(s):
    s.send(b"1+41\r")
    s.expect(value_line(42), "the first result")
    s.prompt()
    s.send(UP + b"\r")
    s.expect(value_line(42), "the line recalled and run again")


def complete_command(s):
    s.send(b"memoryd" + INSERT + b"\r")
    s.expect(REPORT, "the memorydump of the completed command")


def define_traced(s):
    for line, prompt in ((b"function f(x)", b"$"), (b"y=x+1;", b"$"), (b"return y", b"$"),
                         (b"endfunction", b">"), (b"trace on", b">")):
        s.send(line + b"\r")
        s.expect(b"\n" + prompt, "the prompt " + prompt.decode())
        s.wait_raw()
    s.send(b"f(1)\r")
    s.expect(b"f: y=x+ 1;\n", "the first line of f")
    s.wait_raw()


def trace_steps(s):
    define_traced(s)
    s.send(DOWN)
    s.expect(b"f:  return y\n", "the second line of f")
    s.wait_raw()
    s.send(INSERT)
    s.expect(b"Expression? >", "the question for an expression")
    s.wait_raw()
    s.send(b"y*10\r")
    s.expect(value_line(20), "y evaluated in f")
    s.wait_raw()
    s.send(DOWN)
    s.expect(value_line(2), "the result of f")


def trace_escape(s):
    define_traced(s)
    s.send(ESC)  # nothing follows: a key of its own
    s.expect(b"Trace interrupted\n", "the abort of the trace")


CASES = [
    ("typed_line_holds_254_characters", session_case(full_line)),
    ("tab_shows_graphics_until_a_key", session_case(tab_shows_graphics)),
    ("up_recalls_the_last_line", session_case(history_up)),
    ("insert_completes_a_command", session_case(complete_command)),
    ("trace_single_step_and_evaluate", session_case(trace_steps)),
    ("trace_escape_aborts", session_case(trace_escape)),
]


def main():
    global ORVEN
    if len(sys.argv) != 2:
        sys.stderr.write("usage: run_terminal_editor.py PATH_TO_ORVEN\n")
        return 2
    ORVEN = os.path.realpath(sys.argv[1])
    return run_cases(CASES)


if __name__ == "__main__":
    sys.exit(main())
