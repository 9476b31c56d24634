#!/usr/bin/env python3
"""The terminal front end on a real pseudo-terminal, and batch mode over pipes.

Usage: run_terminal.py PATH_TO_ORVEN

Every case starts a fresh "orven -t -s 64" in a fresh temporary directory. The
interactive cases make orven the leader of a new session whose controlling
terminal is the pty, so that Ctrl-C reaches it as SIGINT; the test keeps the
slave side open to look at the terminal modes while orven runs and after it has
gone. Waits are guarded by generous limits only; the test never measures time.
"""
import fcntl
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time

STEP_LIMIT = 10.0  # seconds allowed for any single step before the case fails
ARGS = ["-t", "-s", "64"]
REPORT = b"ramend   : 65536"  # a line of memorydump with a 64 KB memory area

ESC = b"\x1b"
HOME, END, LEFT, RIGHT, DELETE = b"\x1b[H", b"\x1b[F", b"\x1b[D", b"\x1b[C", b"\x1b[3~"
BACKSPACE, CTRL_C, CTRL_D, CTRL_H = b"\x7f", b"\x03", b"\x04", b"\x08"
CLEAR_TO_END = b"\x1b[K"  # what the editor writes when it empties a line that held text

# Cursor and clearing sequences that the editor writes between the characters.
CONTROL_SEQUENCE = re.compile(rb"\x1b\[[0-9;?]*[@-~]")

RESET_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT,
                 signal.SIGUSR1, signal.SIGPIPE)


class Failure(Exception):
    pass


def visible(data):
    """The output as it reads on the screen: without control sequences and CRs."""
    return CONTROL_SEQUENCE.sub(b"", data).replace(b"\r", b"")


def describe_status(status):
    if os.WIFEXITED(status):
        return "exit status %d" % os.WEXITSTATUS(status)
    if os.WIFSIGNALED(status):
        return "killed by %s" % signal.Signals(os.WTERMSIG(status)).name
    return "wait status %d" % status


def child_defaults():
    """In the child before exec: signals as a fresh program expects them."""
    for number in RESET_SIGNALS:
        signal.signal(number, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_SETMASK, [])


class PtySession:
    """One orven on its own pseudo-terminal."""

    def __init__(self, orven):
        self.directory = tempfile.mkdtemp(prefix="orven_pty_")
        self.master, self.slave = os.openpty()
        self.original = termios.tcgetattr(self.slave)
        self.output = b""
        self.mark = 0  # where the next expected text is looked for in the output
        self.status = None
        slave_name = os.ttyname(self.slave)
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.setsid()
                terminal = os.open(slave_name, os.O_RDWR)
                fcntl.ioctl(terminal, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(terminal, fd)
                for fd in (terminal, self.master, self.slave):
                    if fd > 2:
                        os.close(fd)
                os.chdir(self.directory)
                child_defaults()
                os.execv(orven, [orven] + ARGS)
            finally:
                os._exit(127)

    def pump(self, timeout):
        """Takes whatever output arrives within timeout seconds."""
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return
        try:
            data = os.read(self.master, 65536)
        except OSError:
            return
        self.output += data

    def reap(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = status
        return self.status

    def tail(self):
        return repr(visible(self.output)[-300:])

    def expect(self, text, what):
        """Waits until text appears in the visible output after the mark, then moves
        the mark just past it. The mark counts visible bytes, which stay where they
        are as more output arrives."""
        deadline = time.monotonic() + STEP_LIMIT
        while True:
            ended = self.reap() is not None
            if ended:
                self.pump(0)
            found = visible(self.output).find(text, self.mark)
            if found >= 0:
                self.mark = found + len(text)
                return
            if ended:
                raise Failure("%s: orven ended (%s) first; output ends %s"
                              % (what, describe_status(self.status), self.tail()))
            if time.monotonic() > deadline:
                raise Failure("%s: not seen within %g s; output ends %s"
                              % (what, STEP_LIMIT, self.tail()))
            self.pump(0.05)

    def expect_raw(self, text, start, what):
        """Waits until the output from byte start on holds text, control sequences
        included."""
        deadline = time.monotonic() + STEP_LIMIT
        while text not in self.output[start:]:
            if self.reap() is not None:
                self.pump(0)
                if text in self.output[start:]:
                    break
                raise Failure("%s: orven ended (%s) first" % (what, describe_status(self.status)))
            if time.monotonic() > deadline:
                raise Failure("%s: not seen within %g s; output ends %r"
                              % (what, STEP_LIMIT, self.output[-300:]))
            self.pump(0.05)

    def modes(self):
        return termios.tcgetattr(self.slave)[3]

    def is_raw(self):
        flags = self.modes()
        return not flags & termios.ICANON and not flags & termios.ECHO

    def wait_raw(self):
        deadline = time.monotonic() + STEP_LIMIT
        while not self.is_raw():
            if self.reap() is not None:
                raise Failure("orven ended (%s) before it set raw mode" % describe_status(self.status))
            if time.monotonic() > deadline:
                raise Failure("ICANON or ECHO still on at the prompt (lflag %#o)" % self.modes())
            self.pump(0.02)

    def prompt(self):
        """Waits for the prompt and for raw mode: keys sent now reach the editor."""
        self.expect(b"\n>", "the prompt")
        self.wait_raw()

    def send(self, data):
        os.write(self.master, data)

    def wait_exit(self):
        """Waits for orven to end; a new prompt instead means it took the last line
        for something else than quit and will not end by itself."""
        deadline = time.monotonic() + STEP_LIMIT
        while self.reap() is None:
            if visible(self.output).find(b"\n>", self.mark) >= 0:
                raise Failure("orven prompted again instead of ending; output ends %s" % self.tail())
            if time.monotonic() > deadline:
                raise Failure("orven still running after %g s; output ends %s" % (STEP_LIMIT, self.tail()))
            self.pump(0.02)
        self.pump(0)
        return self.status

    def expect_exit_zero(self):
        status = self.wait_exit()
        if not (os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0):
            raise Failure("%s, expected exit status 0; output ends %s" % (describe_status(status), self.tail()))

    def check_restored(self):
        """The terminal is back in the modes orven found it in."""
        now = termios.tcgetattr(self.slave)
        flags = now[3]
        if not flags & termios.ICANON or not flags & termios.ECHO:
            raise Failure("ICANON or ECHO still off after orven ended (lflag %#o)" % flags)
        names = ["iflag", "oflag", "cflag", "lflag", "ispeed", "ospeed", "cc"]
        changed = [name for name, a, b in zip(names, self.original, now) if a != b]
        if changed:
            raise Failure("terminal settings differ after orven ended: %s" % ", ".join(changed))

    def close(self):
        if self.reap() is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.master)
        os.close(self.slave)
        shutil.rmtree(self.directory, ignore_errors=True)


def value_line(number):
    """A real scalar as a result line shows it."""
    return b"%13d " % number


def run_session(orven, steps):
    """Runs the steps on a fresh session from its first prompt, then quits it at the
    next prompt; it must end with status 0 and leave the terminal as it was."""
    s = PtySession(orven)
    try:
        s.prompt()
        steps(s)
        s.prompt()
        s.send(b"quit\r")
        s.expect_exit_zero()
        s.check_restored()
    finally:
        s.close()


# Interactive editing: each line, sent at the prompt in one piece, must come out as
# "memorydump" and run it.
EDITED_LINES = [
    ("home_right_insert", b"mmorydump" + HOME + RIGHT + b"e\r"),
    ("backspace_inside", b"memoryxdump" + LEFT * 4 + BACKSPACE + b"\r"),
    ("backspace_at_end", b"memorydumpzz" + BACKSPACE * 2 + b"\r"),
    ("ctrl_h_backspace", b"memorydumpz" + CTRL_H + b"\r"),
    ("delete_inside", b"memoryxdump" + HOME + RIGHT * 6 + DELETE + b"\r"),
    ("delete_at_end_backspace_at_start", b"memorydump" + DELETE + HOME + BACKSPACE + b"\r"),
    ("end_after_delete_at_start", b"xxmemory" + HOME + DELETE * 2 + END + b"dump\r"),
    ("ss3_home_end", b"emorydum" + b"\x1bOH" + b"m" + b"\x1bOF" + b"p\r"),
    ("numbered_home_end", b"emorydum" + b"\x1b[1~" + b"m" + b"\x1b[4~" + b"p\r"),
    ("right_stops_at_end", b"memorydum" + RIGHT * 3 + b"p\r"),
    ("ctrl_d_inside_line_ignored", b"memory" + CTRL_D + b"dump\r"),
]


def edit_case(orven, keys):
    def steps(s):
        s.send(keys)
        s.expect(REPORT, "the memorydump report")
    return lambda: run_session(orven, steps)


def lone_escape_case(orven):
    s = PtySession(orven)
    try:
        s.prompt()
        s.send(b"junk")
        s.expect(b"junk", "the echo of junk")
        s.send(ESC)
        time.sleep(0.2)  # long enough that ESC is a key of its own, not a sequence
        s.send(b"quit\r")
        s.expect_exit_zero()  # "junkquit" would be an error, and orven would wait on
        s.check_restored()
    finally:
        s.close()


def raw_then_quit_case(orven):
    s = PtySession(orven)
    try:
        s.prompt()
        s.send(b"mem")
        s.expect(b"mem", "the echo of mem")
        if not s.is_raw():
            raise Failure("raw mode lost while a line is edited (lflag %#o)" % s.modes())
        s.send(BACKSPACE * 3 + b"quit\r")
        s.expect_exit_zero()
        s.check_restored()
    finally:
        s.close()


def killed_at_prompt_case(orven, number):
    def run():
        s = PtySession(orven)
        try:
            s.prompt()
            os.kill(s.pid, number)
            status = s.wait_exit()
            ended_by_signal = os.WIFSIGNALED(status) and os.WTERMSIG(status) == number
            exited_for_it = os.WIFEXITED(status) and os.WEXITSTATUS(status) == 128 + number
            if not (ended_by_signal or exited_for_it):
                raise Failure("%s after %s" % (describe_status(status), signal.Signals(number).name))
            s.check_restored()
        finally:
            s.close()
    return run


# Ctrl-C at the prompt abandons the line typed so far. Columns: the text typed first,
# and whether the test waits for the line to be cleared on the screen before it types
# "quit" (otherwise Ctrl-C and "quit" reach the terminal in one piece, as type-ahead).
INTERRUPTED_LINES = [
    ("ctrl_c_clears_line", b"abc", True),
    ("ctrl_c_then_keys_at_once", b"abc", False),
    ("ctrl_c_on_empty_line", b"", False),
]


def ctrl_c_case(orven, typed, wait_for_clear):
    def run():
        s = PtySession(orven)
        try:
            s.prompt()
            if typed:
                s.send(typed)
                # Only keys orven has read count: the terminal itself drops unread
                # input when it turns Ctrl-C into SIGINT.
                s.expect(typed, "the echo of the typed text")
            before = len(s.output)
            if wait_for_clear:
                s.send(CTRL_C)
                s.expect_raw(CLEAR_TO_END, before, "the line cleared after Ctrl-C")
                s.send(b"quit\r")
            else:
                s.send(CTRL_C + b"quit\r")
            status = s.wait_exit()
            if os.WIFSIGNALED(status):
                raise Failure("%s by Ctrl-C" % describe_status(status))
            if not (os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0):
                raise Failure("%s, expected 0 (line not cleared?); output ends %s"
                              % (describe_status(status), s.tail()))
            s.check_restored()
        finally:
            s.close()
    return run


# Ctrl-D on a line that is empty, from the start or again after editing.
CTRL_D_LINES = [
    ("ctrl_d_on_empty_line", b""),
    ("ctrl_d_after_backspacing_all", b"abc" + BACKSPACE * 3),
    ("ctrl_d_after_deleting_all", b"abc" + HOME + DELETE * 3),
    ("ctrl_d_after_escape", b"abc" + ESC),
]


def ctrl_d_case(orven, before):
    def run():
        s = PtySession(orven)
        try:
            s.prompt()
            s.send(before + CTRL_D)
            s.expect_exit_zero()
            s.check_restored()
        finally:
            s.close()
    return run


class BatchSession:
    """One orven reading a pipe and writing a pipe."""

    def __init__(self, orven):
        self.directory = tempfile.mkdtemp(prefix="orven_pipe_")
        self.process = subprocess.Popen([orven] + ARGS, cwd=self.directory, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        preexec_fn=child_defaults)
        self.output = b""
        self.mark = 0

    def pump(self, timeout):
        fd = self.process.stdout.fileno()
        ready, _, _ = select.select([fd], [], [], timeout)
        if ready:
            self.output += os.read(fd, 65536)

    def tail(self):
        return repr(self.output[-300:])

    def expect(self, text, what):
        deadline = time.monotonic() + STEP_LIMIT
        while True:
            ended = self.process.poll() is not None
            if ended:
                self.pump(0)
            found = self.output.find(text, self.mark)
            if found >= 0:
                self.mark = found + len(text)
                return
            if ended:
                raise Failure("%s: orven ended (status %d) first; output ends %s"
                              % (what, self.process.returncode, self.tail()))
            if time.monotonic() > deadline:
                raise Failure("%s: not seen within %g s; output ends %s" % (what, STEP_LIMIT, self.tail()))
            self.pump(0.05)

    def send(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def end_input(self):
        self.process.stdin.close()

    def wait_exit(self):
        deadline = time.monotonic() + STEP_LIMIT
        while self.process.poll() is None:
            if time.monotonic() > deadline:
                raise Failure("orven still running after %g s; output ends %s" % (STEP_LIMIT, self.tail()))
            self.pump(0.02)
        while True:  # the rest of the output, up to the end of the pipe
            ready, _, _ = select.select([self.process.stdout.fileno()], [], [], STEP_LIMIT)
            data = os.read(self.process.stdout.fileno(), 65536) if ready else b""
            if not data:
                break
            self.output += data
        return self.process.returncode

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for stream in (self.process.stdin, self.process.stdout):
            try:
                stream.close()
            except OSError:
                pass
        shutil.rmtree(self.directory, ignore_errors=True)


def batch_interrupt_case(orven):
    b = BatchSession(orven)
    try:
        b.send(b"memorydump\n")
        b.expect(REPORT, "the first memorydump report")  # orven is past start-up
        b.process.send_signal(signal.SIGINT)
        b.send(b"memorydump\nquit\n")
        b.end_input()
        status = b.wait_exit()
        if status != 0:
            raise Failure("status %d after SIGINT, expected 0; output ends %s" % (status, b.tail()))
        if b.output.count(REPORT) != 2:
            raise Failure("%d memorydump reports, expected 2; output ends %s"
                          % (b.output.count(REPORT), b.tail()))
    finally:
        b.close()


# The end of the piped input ends the session as quit does; a last line without a
# line feed still runs.
ENDED_INPUTS = [
    ("end_of_input_after_line", b"memorydump\n"),
    ("end_of_input_without_line_feed", b"memorydump"),
]


def batch_end_case(orven, typed):
    def run():
        b = BatchSession(orven)
        try:
            b.send(typed)
            b.end_input()
            status = b.wait_exit()
            if status != 0:
                raise Failure("status %d at the end of input, expected 0; output ends %s" % (status, b.tail()))
            if b.output.count(REPORT) != 1:
                raise Failure("%d memorydump reports, expected 1; output ends %s"
                              % (b.output.count(REPORT), b.tail()))
        finally:
            b.close()
    return run


def batch_sigterm_case(orven):
    b = BatchSession(orven)
    try:
        b.expect(b"\n>", "the first prompt")  # flushed just before orven reads input
        b.process.send_signal(signal.SIGTERM)
        status = b.wait_exit()
        if status != -signal.SIGTERM:
            raise Failure("status %d after SIGTERM, expected %d" % (status, -signal.SIGTERM))
    finally:
        b.close()


def run_cases(cases):
    """Runs the (name, function) cases one by one; each prints ok or FAILED with why.
    Returns the exit status: 1 when any case failed."""
    passed = failed = 0
    for name, run in cases:
        try:
            run()
        except Failure as why:
            failed += 1
            print("FAILED %s: %s" % (name, why))
        except Exception as why:  # a broken harness step counts against the case, not the run
            failed += 1
            print("FAILED %s: %s: %s" % (name, type(why).__name__, why))
        else:
            passed += 1
            print("ok %s" % name)
        sys.stdout.flush()
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: run_terminal.py PATH_TO_ORVEN\n")
        return 2
    orven = os.path.realpath(sys.argv[1])
    cases = [("edit_" + name, edit_case(orven, keys)) for name, keys in EDITED_LINES]
    cases.append(("lone_escape_clears_line", lambda: lone_escape_case(orven)))
    cases.append(("raw_while_editing_restored_after_quit", lambda: raw_then_quit_case(orven)))
    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGUSR1):
        cases.append(("restored_after_%s_at_prompt" % signal.Signals(number).name,
                      killed_at_prompt_case(orven, number)))
    cases += [(name, ctrl_c_case(orven, typed, wait)) for name, typed, wait in INTERRUPTED_LINES]
    cases += [(name, ctrl_d_case(orven, before)) for name, before in CTRL_D_LINES]
    cases.append(("batch_sigint_sets_flag_only", lambda: batch_interrupt_case(orven)))
    cases += [("batch_" + name, batch_end_case(orven, typed)) for name, typed in ENDED_INPUTS]
    cases.append(("batch_sigterm_while_waiting", lambda: batch_sigterm_case(orven)))

    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
