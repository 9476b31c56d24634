#!/bin/bash
# Builds ORVEN if needed and starts it; arguments go to the program.
set -e
cd "$(dirname "$0")"
. scripts/packages.sh
ensure_packages "${build_packages[@]}" "${test_packages[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
exec build/orven "$@"
