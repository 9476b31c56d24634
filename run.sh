#!/bin/bash
# Builds ORVEN if needed and starts it; arguments go to the program.
# The memory area is 256 MB here (the program alone starts with 1 MB); a -s KBYTES
# among the arguments comes later on the command line and so takes precedence.
set -e
cd "$(dirname "$0")"
. scripts/packages.sh
ensure_packages "${build_packages[@]}" "${test_packages[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
exec build/orven -s 262144 "$@"
