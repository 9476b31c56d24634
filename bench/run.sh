#!/bin/bash
# bench/run.sh — builds ORVEN for speed and runs every workload in ORVEN and in
# GNU Octave side by side, printing one table. Arguments go to bench/compare.py
# (for example --runs 3, or --only sort).
set -e
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${build_packages[@]}" python3
# The peer, with an optimised single-threaded BLAS for its matrix product.
ensure_packages octave libopenblas0-pthread || echo "Running without the peer."
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j "$(nproc)" --target orven >/dev/null
# The window's speed under an Xvfb server of its own (skipped without Xvfb).
ensure_packages "${test_packages[@]}" || echo "Running without the window benchmarks."
[ -x /usr/bin/python3 ] && /usr/bin/python3 bench/window.py build-release/orven || echo "The window benchmarks did not run."
exec python3 bench/compare.py --orven build-release/orven "$@"
