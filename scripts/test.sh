#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds, and runs every test under
# AddressSanitizer and UBSan; fuzzes the table engine and the ODB reader a few seconds
# from their stored corpora; runs the table engine's tests cross-compiled for Windows,
# under Wine; then the release build the demo command uses, benchmarks included.
set -euo pipefail
cd "$(dirname "$0")/.."
# The tests name files with Czech letters: a UTF-8 locale whatever the machine is set to.
export LC_ALL=C.UTF-8
bash scripts/install-deps.sh
bash scripts/check-format.sh
bash scripts/check-engine-boundary.sh
bash scripts/check-layers.sh
jobs=$(nproc)
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz
bash scripts/windows-test.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
