#!/usr/bin/env python3
# Starts "orven -t" on a script whose functions run endless loops, sends the
# interrupt signal once per loop, and checks that each loop stops with its own
# message, that every call level reports the error, and that the session goes
# on with the next statement each time. An interruption also passes through
# errorlevel and interpret, which catch every other error, and through the
# printing of a matrix, which stops at the interruption, and through testkey,
# which would otherwise take it for the Escape key.
import sys

from interrupt_check import finish, interrupt_each, start_orven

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
process = start_orven(orven, script)
# One signal per endless loop.
text = interrupt_each(process, 8, 0.6, "a loop")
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
finish(process, text, expected)
