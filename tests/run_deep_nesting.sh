#!/bin/bash
# Feeds orven -t expressions nested far deeper than the evaluator can follow
# (continued over many lines) and checks that each ends with the nesting error
# and that the session goes on computing afterwards.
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
exit $failed
