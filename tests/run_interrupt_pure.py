#!/usr/bin/env python3
# Starts "orven -t" on recursions of functions whose bodies are decoded (long
# enough to run for minutes), sends the interrupt signal once per recursion, and
# checks that each stops with the message and the lines of its call levels, and
# that the session goes on with the next statement each time: from command
# level, from a loop, and with the signal waiting before the call starts.
import sys

from interrupt_check import finish, interrupt_each, start_orven

orven = sys.argv[1]
script = """function fib(n)
  if n<2; return n; endif;
  return fib(n-1)+fib(n-2)
endfunction
function tri(a,b,c=1)
  if a<1; return c; endif;
  return tri(a-1,b,c)+tri(a-1,b,c*2)+b
endfunction
function inloop()
  s=0;
  loop 1 to 3; s=s+tri(60,1); end;
  return s
endfunction
fib(80)
after=11
inloop()
after=22
fib(90)+tri(50,2)
after=33
"""
process = start_orven(orven, script)
text = interrupt_each(process, 3, 0.6, "a recursion")
expected = [
    "User interrupted!", "Error in function fib", "11",
    "User interrupted!", "Error in function tri", "Error in function inloop", "22",
    "User interrupted!", "Error in function fib", "33",
]
finish(process, text, expected)
