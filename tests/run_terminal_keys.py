#!/usr/bin/env python3
"""The builtins that read keys and lines (key, testkey, input) on a real
pseudo-terminal.

Usage: run_terminal_keys.py PATH_TO_ORVEN

Uses the pty harness of run_terminal.py: every case starts a fresh
"orven -t -s 64" on its own terminal. Waits are guarded by generous limits only.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_terminal import (CTRL_C, CTRL_D, ESC, STEP_LIMIT, Failure, PtySession, describe_status,  # noqa: E402
                          run_cases, run_session, value_line)

UP = b"\x1b[A"


def session_case(steps):
    """The case that runs the steps on a fresh session (run_session)."""
    return lambda: run_session(ORVEN, steps)


def key_gives(sent, number):
    def steps(s):
        s.send(b"key()\r")
        s.expect(b"key()\n", "the line key()")  # the editor is done with it
        s.wait_raw()  # key_wait reads raw as the editor does
        s.send(sent)
        s.expect(value_line(number), "the key's value %d" % number)
    return steps


def key_interrupted(sent):
    def steps(s):
        s.send(b"key()\r")
        s.expect(b"key()\n", "the line key()")
        s.wait_raw()
        s.send(sent)  # nothing follows ESC: it is a key of its own
        s.expect(b"Interrupt\n", "the interrupt message")
    return steps


def testkey_empty(s):
    s.send(b"testkey()\r")
    s.expect(value_line(0), "testkey without a key")


def testkey_type_ahead(s):
    # The q arrives with the line, so it is waiting when testkey looks.
    s.send(b"testkey()\rq")
    s.expect(value_line(ord("q")), "testkey with q waiting")


def define(s, lines):
    """Types a function definition, a line at each prompt."""
    for line in lines:
        s.send(line + b"\r")
        s.expect(b"\n$" if line != lines[-1] else b"\n>", "the prompt after %r" % line)
        s.wait_raw()


def loop_interrupted(name, body):
    """A loop whose body catches every error: Ctrl-C still stops it."""
    def steps(s):
        define(s, [b"function %s()" % name, b"  repeat; " + body + b"; end", b"endfunction"])
        s.send(name + b"()\r")
        s.expect(name + b"()\n", "the call")
        time.sleep(0.3)
        s.send(CTRL_C)
        s.expect(b"Error in function " + name, "the interrupted loop")
    return steps


def input_answer(s):
    s.send(b'x=input("n"); x+1\r')
    s.expect(b"n? >", "the prompt of input")
    s.wait_raw()
    s.send(b"1+\r")
    s.expect(b"Error in input!\nn? >", "the question asked again")
    s.wait_raw()
    s.send(b"6*7\r")
    s.expect(value_line(43), "the answer plus one")


def input_ctrl_d():
    s = PtySession(ORVEN)
    try:
        s.prompt()
        s.send(b'lineinput("n")\r')
        s.expect(b"n? >", "the prompt of lineinput")
        s.wait_raw()
        s.send(CTRL_D)
        s.expect(b"End of input in lineinput!\n", "the end of input")
        # Nothing more will come: the session ends (after one more prompt).
        deadline = time.monotonic() + STEP_LIMIT
        while s.reap() is None:
            if time.monotonic() > deadline:
                raise Failure("orven still running after %g s; output ends %s" % (STEP_LIMIT, s.tail()))
            s.pump(0.02)
        if not (os.WIFEXITED(s.status) and os.WEXITSTATUS(s.status) == 0):
            raise Failure("%s, expected exit status 0" % describe_status(s.status))
        s.check_restored()
    finally:
        s.close()


def startup_keys_kept():
    # Typed before the first prompt could appear: no key may be lost, and none is
    # echoed twice.
    s = PtySession(ORVEN)
    try:
        s.send(b"123+1\r")
        s.expect(b"\n>123+1\n", "the line typed during start-up, after the prompt")
        s.expect(value_line(124), "its value")
        s.prompt()
        s.send(b"quit\r")
        s.expect_exit_zero()
    finally:
        s.close()


SPIN = b"function spin(seconds)\rt=time(); repeat; if time()-t>seconds; break; endif; end\rreturn 1\rendfunction\r"


def define_spin(s):
    s.send(SPIN)
    s.expect(b"$endfunction\n>", "the definition and the next prompt")
    s.wait_raw()


def escape_stops_function(s):
    define_spin(s)
    s.send(b"spin(1000)\r")
    s.expect(b"spin(1000)\n", "the call")
    time.sleep(0.2)  # the loop is running; Escape must not wait for it to end
    s.send(ESC)
    s.expect(b"User interrupted", "the interruption by Escape")


def keys_kept_while_running(s):
    define_spin(s)
    s.send(b"spin(0.5)\r")
    s.expect(b"spin(0.5)\n", "the call")
    s.send(b"6*7\r")  # typed while the loop runs, which looks for Escape meanwhile
    s.expect(value_line(1), "the result of spin")
    s.expect(b">6*7\n", "the type-ahead on the next line")
    s.expect(value_line(42), "its value")


def notebook_prompted(s):
    with open(os.path.join(s.directory, "nb.ovn"), "w") as f:
        f.write(">x=1\n>y=2\n")
    s.send(b'notebook "nb"\r')
    s.expect(b">x=1\n", "the first notebook line")
    s.wait_raw()
    s.send(b"\r")  # any key but Escape runs the line
    s.expect(value_line(1), "the first line's value")
    s.expect(b">y=2\n", "the second notebook line")
    s.send(ESC)  # ends the notebook before its line runs
    s.expect(b">", "the prompt after the notebook")
    s.wait_raw()
    s.send(b"x\r")
    s.expect(value_line(1), "x, set by the notebook")
    s.prompt()
    s.send(b"y\r")
    s.expect(b"Variable y not defined!", "y, never set")


CASES = [
    ("startup_keys_kept", startup_keys_kept),
    ("escape_stops_running_function", session_case(escape_stops_function)),
    ("keys_kept_while_function_runs", session_case(keys_kept_while_running)),
    ("notebook_waits_for_key_escape_ends", session_case(notebook_prompted)),
    ("key_character", session_case(key_gives(b"x", ord("x")))),
    ("key_up", session_case(key_gives(UP, 1))),
    ("key_enter", session_case(key_gives(b"\r", 10))),
    ("key_escape_interrupts", session_case(key_interrupted(ESC))),
    ("key_ctrl_c_interrupts", session_case(key_interrupted(CTRL_C))),
    ("testkey_without_key", session_case(testkey_empty)),
    ("testkey_takes_waiting_key", session_case(testkey_type_ahead)),
    ("input_asks_again", session_case(input_answer)),
    ("wait_in_errorlevel_interrupted", session_case(loop_interrupted(b"spinwait", b'e=errorlevel("wait(10)")'))),
    ("testkey_in_errorlevel_interrupted", session_case(loop_interrupted(b"spinpoll", b'e=errorlevel("testkey()")'))),
    ("testkey_loop_interrupted", session_case(loop_interrupted(b"spinkeys", b"k=testkey()"))),
    ("lineinput_ctrl_d_ends", input_ctrl_d),
]


def main():
    global ORVEN
    if len(sys.argv) != 2:
        sys.stderr.write("usage: run_terminal_keys.py PATH_TO_ORVEN\n")
        return 2
    ORVEN = os.path.realpath(sys.argv[1])
    return run_cases(CASES)


if __name__ == "__main__":
    sys.exit(main())
