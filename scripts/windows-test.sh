#!/usr/bin/env bash
# Cross-compiles the table engine, vkm-dbf and their tests for Windows with MinGW-w64 and
# runs the tests under Wine, headless, in a Wine prefix inside the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
# Wine maps non-ASCII file names through the Unix locale: UTF-8, whatever the machine is set to.
export LC_ALL=C.UTF-8
bash scripts/install-deps.sh
jobs=$(nproc)
cmake --preset windows-engine >/dev/null
prefix=build/windows-engine/wine-prefix
# Wine's server for the prefix outlives its programs for a while: end it on the way out.
trap 'WINEPREFIX="$PWD/$prefix" /usr/lib/wine/wineserver64 -k 2>/dev/null || true' EXIT
# The prefix first (the better part of a minute), so that test discovery in the build
# does not wait for it.
scripts/wine-run.sh "$prefix" cmd /c exit
cmake --build --preset windows-engine -j "$jobs"
ctest --preset windows-engine -j "$jobs"
