#!/bin/bash
# tests/fuzz/run.sh SECONDS [libFuzzer options...]
#
# Builds the fuzz target (tests/fuzz/fuzz_orven.cpp) with clang into build-fuzz/
# and fuzzes for SECONDS (default 300), seeded with the transcripts and with a
# dictionary of the language's keywords and builtin names. Exits non-zero on any
# finding: a crash, a sanitizer report, a broken entry chain, an input that a
# single interruption does not stop within the timeout, a leak.
#
#   ORVEN_FUZZ_JOBS   parallel workers (default: the cores less one, at most 8)
#   ORVEN_FUZZ_WORK   corpus, findings and scratch files (default build-fuzz/work)
#   ORVEN_FUZZ_BUILD  the build directory (default build-fuzz)
#
# Findings are written to $ORVEN_FUZZ_WORK/artifacts/; replay one with
#   ORVEN_FUZZ_ECHO=1 build-fuzz/tests/fuzz/fuzz_orven /absolute/path/to/crash-...
# Options given after SECONDS go to libFuzzer and override the defaults.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/packages.sh"
ensure_packages "${build_packages[@]}" "${fuzz_packages[@]}"
seconds=${1:-300}
[ $# -gt 0 ] && shift
build=${ORVEN_FUZZ_BUILD:-$root/build-fuzz}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DORVEN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_orven >/dev/null
work=$(mkdir -p "${ORVEN_FUZZ_WORK:-$build/work}" && cd "${ORVEN_FUZZ_WORK:-$build/work}" && pwd)
mkdir -p "$work/corpus" "$work/seeds" "$work/artifacts" "$work/scratch"
cp "$root"/tests/transcripts/*.ov "$work/seeds/"
# Seeds of the other input modes (see fuzz_orven.cpp), when there are any.
if [ -d "$root/tests/fuzz/seeds" ]; then cp "$root"/tests/fuzz/seeds/* "$work/seeds/" 2>/dev/null || true; fi
# Command files and notebooks, behind the byte of their mode.
n=0
for f in "$root"/tests/transcripts/*.ov "$root"/tests/transcripts/*.files/*.ov "$root"/data/orven.cfg; do
  n=$((n + 1)); { printf '\002'; cat "$f"; } > "$work/seeds/load-$n"
done
for f in "$root"/tests/transcripts/*.files/*.ovn; do
  n=$((n + 1)); { printf '\003'; cat "$f"; } > "$work/seeds/notebook-$n"
done

# The dictionary: the syntax, then every name of the command and builtin tables.
dict=$work/orven.dict
{
  grep -v '^#' "$root/tests/fuzz/syntax.dict"
  grep -ho '{"[A-Za-z0-9_]*", -\?[0-9]*,' "$root"/session/*.cpp | sed 's/{\("[^"]*"\).*/\1/' | sort -u
} > "$dict"

jobs=${ORVEN_FUZZ_JOBS:-$(( $(nproc) > 1 ? $(nproc) - 1 : 1 ))}
[ "$jobs" -gt 8 ] && [ -z "${ORVEN_FUZZ_JOBS:-}" ] && jobs=8
echo "Fuzzing for $seconds s with $jobs workers; findings go to $work/artifacts/"
export ORVEN_FUZZ_SCRATCH=$work/scratch
status=0
(cd "$work" && exec "$build/tests/fuzz/fuzz_orven" -fork="$jobs" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -max_len=4096 -dict="$dict" -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
  "$@" "$work/corpus" "$work/seeds") || status=$?
rm -rf "$work"/scratch/orven-fuzz-* "$work"/fuzz-*.log 2>/dev/null || true
findings=$(find "$work/artifacts" -type f | wc -l)
if [ "$status" != 0 ] || [ "$findings" != 0 ]; then
  echo "FUZZING FOUND A FAULT (status $status, $findings files in $work/artifacts/)"
  exit 1
fi
echo "Fuzzing found nothing in $seconds s."
