#!/usr/bin/env bash
# Time from launching the program to its first painted main window, and peak memory:
# medians of N runs.  Usage: bench/startup.sh BUILD_DIR [N]   (e.g. build/release 11)
# Runs on the platform in QT_QPA_PLATFORM (offscreen when unset and no display).
set -euo pipefail
probe=${1:?build dir}/bin/vkm_startup_probe
runs=${2:-11}
if [ -z "${DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then export QT_QPA_PLATFORM=offscreen; fi
times=() rss=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  out=$("$probe" 2>/dev/null)
  paint=$(awk '/first_paint_ns/ {print $2}' <<<"$out")
  times+=($(( (paint - start) / 1000000 )))
  rss+=($(awk '/peak_rss_kib/ {print $2}' <<<"$out"))
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "runs: $runs  platform: ${QT_QPA_PLATFORM:-xcb}"
echo "start to first paint, median: $(median "${times[@]}") ms  (all: ${times[*]})"
echo "peak resident memory, median: $(median "${rss[@]}") KiB"
