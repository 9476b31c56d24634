#!/usr/bin/env python3
# Starts "orven -t" on a script whose functions run endless loops, sends the
# interrupt signal once per loop, and checks that each loop stops with its own
# message, that every call level reports the error, and that the session goes
# on with the next statement each time. An interruption also passes through
# errorlevel and interpret, which catch every other error, and through the
# printing of a matrix, which stops at the interruption, and through testkey,
# which would otherwise take it for the Escape key.
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

orven = sys.argv[1]
script = """function spinrepeat()
  repeat; end
endfunction
function spinfor()
  for i=1 to 2 step 0; end
endfunction
function spinloop()
  loop 1 to 2000000000; end
  return 0
endfunction
function outer()
  x=spinfor();
  return 1
endfunction
function caught()
  loop 1 to 2000000000; e=errorlevel("spinrepeat()"); end
  return e
endfunction
function shown()
  loop 1 to 2000000000; e=interpret("spinrepeat()"); end
  return e
endfunction
function spinprint()
  repeat; [1,2;3,4]
  end
endfunction
function spinpoll()
  repeat; k=testkey(); k=testkey(); k=testkey(); end
endfunction
spinrepeat()
after=11
spinfor()
after=22
spinloop()
after=33
outer()
after=44
caught()
after=55
shown()
after=66
spinprint()
after=77
spinpoll()
after=88
"""
statements = tempfile.TemporaryFile()
statements.write(script.encode())
statements.seek(0)
process = subprocess.Popen([orven, "-t"], stdin=statements, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
# The output is read all along: a loop that prints must not block on a full pipe
# and wait there for the signals meant for the loops after it.
chunks = []
reader = threading.Thread(target=lambda: chunks.extend(iter(lambda: process.stdout.read(65536), b"")))
reader.start()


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


deadline = time.time() + 10
while not catches_interrupt(process.pid) and time.time() < deadline:
    time.sleep(0.01)
# One signal per endless loop. A signal that comes before its loop has started
# waits for the loop's first look at it, so the spacing only has to be longer
# than one interrupted call takes.
for _ in range(8):
    time.sleep(0.6)
    process.send_signal(signal.SIGINT)
try:
    process.wait(timeout=30)
except subprocess.TimeoutExpired:
    process.kill()
    reader.join()
    print("a loop was not interrupted")
    sys.exit(1)
reader.join()
text = b"".join(chunks).decode(errors="replace")
failed = process.returncode != 0
if failed:
    print("exit status", process.returncode)
# The messages in the order they must appear, each on a line of its own.
expected = [
    "User interrupted", "Error in function spinrepeat", "11",
    "User interrupted!", "Error in function spinfor", "22",
    "User interrupted!", "Error in function spinloop", "33",
    "User interrupted!", "Error in function spinfor", "Error in function outer", "44",
    "User interrupted", "Error in function caught", "55",
    "User interrupted", "Error in function spinrepeat", "Error in function shown", "66",
    # The printout or the loop around it sees the interruption first.
    ("User interrupted!", "User interrupted"), "Error in function spinprint", "77",
    "Error in function spinpoll", "88",
]
lines = [line.strip() for line in text.splitlines()]
position = 0
for want in expected:
    wanted = want if isinstance(want, tuple) else (want,)
    while position < len(lines) and lines[position] not in wanted:
        position += 1
    if position == len(lines):
        print("missing, in order:", repr(want))
        failed = True
        break
    position += 1
if failed:
    print(text[-3000:])
sys.exit(1 if failed else 0)
