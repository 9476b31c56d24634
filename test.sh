#!/bin/bash
# Installs what is missing, builds ORVEN and runs the whole test suite.
#   ./test.sh             the normal build in build/
#   ./test.sh --sanitize  a build with AddressSanitizer and UBSan in build-sanitize/
set -e
cd "$(dirname "$0")"
. scripts/packages.sh
ensure_packages "${build_packages[@]}" "${test_packages[@]}"
build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = --sanitize ]; then
  build=build-sanitize
  flags+=(-DORVEN_SANITIZE=ON)
  # Any report ends the run with a failure.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
fi
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
