#!/usr/bin/env python3
# Starts "orven -t" on a script of numerical builtins that would run for a very
# long time (brent walking down a line for ever, runge1 with 10^9 steps, the sum
# behind logfak of 2·10^9), sends the interrupt signal once per statement, and
# checks that each one stops, that the session goes on with the next statement,
# and that errorlevel passes the interruption of brent on instead of hiding it.
import signal
import subprocess
import sys
import tempfile
import time

orven = sys.argv[1]
script = """function line(x)
return -x
endfunction
function slope(t,y)
return 1
endfunction
function caught()
  loop 1 to 2000000000; e=errorlevel("brent(""line"",0,1,1e-8)"); end
  return e
endfunction
brent("line",0,1,1e-8)
after=11
runge1("slope",0,1,1e9,0)
after=22
logfak(2e9)
after=33
caught()
after=44
"""
statements = tempfile.TemporaryFile()
statements.write(script.encode())
statements.seek(0)
process = subprocess.Popen([orven, "-t"], stdin=statements, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


def catches_interrupt(pid):
    """True once the process has installed its handler for the interrupt signal."""
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("SigCgt:"):
                    return int(line.split()[1], 16) & (1 << (signal.SIGINT - 1)) != 0
    except OSError:
        pass
    return True


deadline = time.time() + 10
while not catches_interrupt(process.pid) and time.time() < deadline:
    time.sleep(0.01)
for _ in range(4):
    time.sleep(0.8)
    process.send_signal(signal.SIGINT)
try:
    output, _ = process.communicate(timeout=30)
except subprocess.TimeoutExpired:
    process.kill()
    print("a computation was not interrupted")
    sys.exit(1)
text = output.decode(errors="replace")
failed = process.returncode != 0
lines = [line.strip() for line in text.splitlines()]
# brent stops without a message of its own (only the error position follows);
# runge1 names itself; the long sum reports the interruption.
expected = [
    '>brent("line",0,1,1e-8)', "error in:", ">after=11", "11",
    ">runge1(\"slope\",0,1,1e9,0)", "Error in runge1", ">after=22", "22",
    ">logfak(2e9)", "User interrupted!", "Error in logfak", ">after=33", "33",
    ">caught()", "Error in function caught", ">after=44", "44",
]
position = 0
for want in expected:
    while position < len(lines) and lines[position] != want:
        position += 1
    if position == len(lines):
        print("missing, in order:", repr(want))
        failed = True
        break
    position += 1
if failed:
    print(text[-3000:])
sys.exit(1 if failed else 0)
