#!/usr/bin/env python3
# Starts "orven -t" on a script of numerical builtins that would run for a very
# long time (brent walking down a line for ever, runge1 with 10^9 steps, the sum
# behind logfak of 2·10^9), sends the interrupt signal once per statement, and
# checks that each one stops, that the session goes on with the next statement,
# and that errorlevel passes the interruption of brent on instead of hiding it.
import sys

from interrupt_check import finish, interrupt_each, start_orven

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
process = start_orven(orven, script)
text = interrupt_each(process, 4, 0.8, "a computation")
# brent stops without a message of its own (only the error position follows);
# runge1 names itself; the long sum reports the interruption.
expected = [
    '>brent("line",0,1,1e-8)', "error in:", ">after=11", "11",
    ">runge1(\"slope\",0,1,1e9,0)", "Error in runge1", ">after=22", "22",
    ">logfak(2e9)", "User interrupted!", "Error in logfak", ">after=33", "33",
    ">caught()", "Error in function caught", ">after=44", "44",
]
finish(process, text, expected)
