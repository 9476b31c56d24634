#!/usr/bin/env python3
# Starts "orven -t" on a transform of prime length 200003 in a memory area too small
# for the chirp method, so that the direct stage would take a minute; interrupts it
# and checks that the transform stops at once and the session goes on.
import signal
import subprocess
import sys
import time

from interrupt_check import start_orven

orven = sys.argv[1]
script = "x=random([1,200003]);\ny=fft(x);\nafter=7\n"
process = start_orven(orven, script, ["-s", "16000"])
time.sleep(1.5)
started = time.time()
process.send_signal(signal.SIGINT)
try:
    output, _ = process.communicate(timeout=20)
except subprocess.TimeoutExpired:
    process.kill()
    sys.exit("the transform was not interrupted")
text = output.decode(errors="replace")
lines = [line.strip() for line in text.splitlines()]
if "7" not in lines or "Out of Memory!" in lines or process.returncode != 0:
    print(text[-2000:])
    sys.exit("the session did not go on after the interrupted transform")
print("the transform stopped %.2f s after the interrupt" % (time.time() - started))
