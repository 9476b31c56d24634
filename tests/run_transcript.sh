#!/bin/bash
# Runs one transcript: feeds TOPIC.ov to "orven -t" in batch mode and compares
# everything it prints with TOPIC.out. Optional files beside it:
#   TOPIC.args    extra command-line words (one line, split as the shell splits)
#   TOPIC.status  the expected exit status (default 0)
#   TOPIC.files/  files copied into the working directory before the run
# With UPDATE=1 the expected output is rewritten from the actual one.
set -u
orven=$(realpath "$1") dir=$(realpath "$2") topic=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
args=()
if [ -f "$dir/$topic.args" ]; then read -r -a args < "$dir/$topic.args"; fi
expected_status=0
if [ -f "$dir/$topic.status" ]; then expected_status=$(cat "$dir/$topic.status"); fi
# The memory area is checked after every statement (see frontend/main.cpp),
# unless TRANSCRIPT_AREA_CHECK=0 asks for the run that statements take without it.
if [ "${TRANSCRIPT_AREA_CHECK:-1}" != 0 ]; then export ORVEN_CHECK_AREA=1; fi
# A directory of its own, so that no start-up file or output file is shared.
if [ -d "$dir/$topic.files" ]; then cp -R "$dir/$topic.files/." "$work/"; fi
(cd "$work" && exec "$orven" -t "${args[@]}" < "$dir/$topic.ov" > "$work/actual" 2>&1)
status=$?
if [ "${UPDATE:-0}" = 1 ]; then
  cp "$work/actual" "$dir/$topic.out"
  echo "$status" > "$work/status"
  [ "$status" = 0 ] && rm -f "$dir/$topic.status" || cp "$work/status" "$dir/$topic.status"
  exit 0
fi
failed=0
if ! diff -u --label "expected $topic.out" --label "actual output" "$dir/$topic.out" "$work/actual"; then
  failed=1
fi
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"
  failed=1
fi
exit $failed
