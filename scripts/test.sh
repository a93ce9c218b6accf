#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under AddressSanitizer and
# UBSan; then builds the program as the demo command does, so that build stays sound.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target vkm vkm-sim vkm-dbf
