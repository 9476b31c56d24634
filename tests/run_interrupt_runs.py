#!/usr/bin/env python3
# Starts "orven -t" on functions whose for bodies are one run of assignments
# and their end (long enough to run for minutes, or endless with a step of 0),
# and on bodies where a run is followed by other statements, sends the interrupt
# signal once per loop, and checks that each stops with the message and the
# lines of its call levels and that the session goes on with the next statement.
import sys

from interrupt_check import finish, interrupt_each, start_orven

orven = sys.argv[1]
script = """function sums()
  s=0;
  for i=1 to 1e15; s=s+i*2; end;
  return s
endfunction
function still(v)
  s=0;
  for i=1 to 2 step 0; s=s+v{1}; s=s*0.5; end;
  return s
endfunction
function mixed()
  s=0; u=0;
  for i=1 to 1e15; s=s+i; u=u+1; if u>1e18; u=0; endif; end;
  return s
endfunction
function outer()
  x=sums();
  return 1
endfunction
sums()
after=11
still(1:3)
after=22
mixed()
after=33
outer()
after=44
"""
process = start_orven(orven, script)
text = interrupt_each(process, 4, 0.6, "a loop")
expected = [
    "User interrupted!", "Error in function sums", "11",
    "User interrupted!", "Error in function still", "22",
    "User interrupted!", "Error in function mixed", "33",
    "User interrupted!", "Error in function sums", "Error in function outer", "44",
]
finish(process, text, expected)
