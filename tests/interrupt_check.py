"""Shared helpers of the interrupt checks: starting "orven -t" on a script, sending
it the interrupt signal, and finding the expected lines of its output in order."""
import signal
import subprocess
import sys
import tempfile
import threading
import time


def start_orven(orven, script, options=()):
    """orven -t with the script as its standard input, output and errors piped together."""
    statements = tempfile.TemporaryFile()
    statements.write(script.encode())
    statements.seek(0)
    return subprocess.Popen([orven, "-t", *options], stdin=statements, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)


def catches_interrupt(pid):
    """True once the process has installed its handler for the interrupt signal."""
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("SigCgt:"):
                    return int(line.split()[1], 16) & (1 << (signal.SIGINT - 1)) != 0
    except OSError:
        pass
    return True  # no way to tell: rely on the first pause


def interrupt_each(process, count, spacing, what):
    """Waits for the handler, then sends count signals spacing seconds apart; the
    output text once the process has ended. When it does not end, says that what
    was not interrupted and exits failing."""
    deadline = time.time() + 10
    while not catches_interrupt(process.pid) and time.time() < deadline:
        time.sleep(0.01)
    # A signal that comes before its statement has started waits for the first
    # look at it, so the spacing only has to be longer than one interrupted call takes.
    # The output is read all along: a statement that prints must not block on a
    # full pipe and wait there for the signals meant for the statements after it.
    chunks = []
    reader = threading.Thread(target=lambda: chunks.extend(iter(lambda: process.stdout.read(65536), b"")))
    reader.start()
    for _ in range(count):
        time.sleep(spacing)
        process.send_signal(signal.SIGINT)
    try:
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        reader.join()
        print(what, "was not interrupted")
        sys.exit(1)
    reader.join()
    return b"".join(chunks).decode(errors="replace")


def all_in_order(text, expected):
    """True when the expected lines stand in the text in that order (stripped, each
    a line of its own; a tuple stands for any one of its lines); otherwise says
    which one is missing."""
    lines = [line.strip() for line in text.splitlines()]
    position = 0
    for want in expected:
        wanted = want if isinstance(want, tuple) else (want,)  # a tuple: any one of its lines
        while position < len(lines) and lines[position] not in wanted:
            position += 1
        if position == len(lines):
            print("missing, in order:", repr(want))
            return False
        position += 1
    return True


def finish(process, text, expected):
    """Exits with success when the process ended well and the expected lines stand in
    its output in order; otherwise shows the exit status or the end of the output."""
    failed = process.returncode != 0
    if failed:
        print("exit status", process.returncode)
    if not all_in_order(text, expected):
        failed = True
    if failed:
        print(text[-3000:])
    sys.exit(1 if failed else 0)
