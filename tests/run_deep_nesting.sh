#!/bin/bash
# Feeds orven -t expressions nested far deeper than the evaluator can follow
# (continued over many lines) and checks that each ends with the nesting error
# and that the session goes on computing afterwards. Then the same for statements:
# 48,000 nested repeat, loop or for in function bodies end with the same
# error, as every recursion of the statement step goes through one guard.
set -u
orven=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/deep.ov" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    for opening in ("(", "[", "-", "2^", "~"):
        for _ in range(200):
            f.write(opening * (1000 // len(opening)) + " ..\n")
        f.write("1\n")
    f.write("x=6*7; x\n")
PY
"$orven" -t < "$work/deep.ov" > "$work/out" 2>&1
status=$?
failed=0
if [ $status != 0 ]; then echo "exit status $status"; failed=1; fi
nested=$(grep -c "^Expression too deeply nested!$" "$work/out")
overflow=$(grep -c "^Stack overflow!$" "$work/out")
# Every one of the five chains ends with one error or another, never a crash.
if [ $((nested + overflow)) -lt 5 ] || [ "$nested" -lt 3 ]; then
  echo "nesting errors: $nested, stack overflows: $overflow"
  failed=1
fi
if ! tail -2 "$work/out" | grep -q "^ *42 $"; then
  echo "the session did not go on:"; tail -5 "$work/out" | cut -c1-100
  failed=1
fi

# Statements nested in function bodies, each body over many lines.
python3 - "$work/statements.ov" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    for name, opening, count in (("r", "repeat; ", 48000), ("l", "loop 1 to 2; ", 48000), ("f", "for k=1 to 2; ", 48000)):
        f.write("function deep%s()\n" % name)
        per_line = 1000 // len(opening)
        for start in range(0, count, per_line):
            f.write(opening * min(per_line, count - start) + "\n")
        f.write("endfunction\n")
        f.write("deep%s()\n" % name)
        f.write("forget deep%s\n" % name)
    f.write("y=6*7; y\n")
PY
# On a small machine stack the guard must stop the nesting long before the text
# runs out, however little stack one level of the statement step takes.
(ulimit -s 2048 && "$orven" -t -s 16384 < "$work/statements.ov" > "$work/out" 2>&1)
status=$?
if [ $status != 0 ]; then echo "statements: exit status $status"; failed=1; fi
for name in r l f; do
  if ! grep -A1 "^>deep$name()$" "$work/out" | grep -q "^Expression too deeply nested!$"; then
    echo "deep$name() did not end with the nesting error:"; grep -A3 "^>deep$name()$" "$work/out" | cut -c1-100
    failed=1
  fi
done
if ! tail -2 "$work/out" | grep -q "^ *42 $"; then
  echo "the session did not go on after the statements:"; tail -5 "$work/out" | cut -c1-100
  failed=1
fi
exit $failed
