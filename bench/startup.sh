#!/bin/bash
# Start-up to the first prompt in batch mode: runs "orven -t" on a script that
# quits at once, many times over, and prints the mean time of a run in ms.
# Usage: bench/startup.sh [path/to/orven] [runs]
set -e
orven=$(realpath "${1:-$(dirname "$0")/../build/orven}")
runs=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'quit\n' > "$work/quit.ov"
cd "$work"
start=$(date +%s%N)
for ((i = 0; i < runs; i++)); do "$orven" -t < quit.ov > /dev/null; done
end=$(date +%s%N)
# The cost of starting any process from this loop, to read the figures against.
t0=$(date +%s%N); for ((i = 0; i < runs; i++)); do /bin/true < quit.ov > /dev/null; done; t1=$(date +%s%N)
awk -v total=$((end - start)) -v runs="$runs" -v baseline=$((t1 - t0)) 'BEGIN {
  printf "start-up to first prompt (batch): mean %.2f ms over %d runs\n", total / runs / 1e6, runs
  printf "starting /bin/true the same way:   mean %.2f ms\n", baseline / runs / 1e6 }'
