#!/usr/bin/env bash
# How fast the table fuzzers run: each of them for a while from its stored inputs
# (fuzz/corpus/<kind>) into a new corpus folder of its own, as a fuzzing session starts.
# Prints, for each, the executions, executions a second of wall time, executions a second
# of the processor time it used (user + system, which other work on a busy machine does
# not stretch) and whether it stopped on a find. With a second build folder, each fuzzer
# of the first runs, then the same of the second, so the two are measured side by side.
#   bash bench/fuzz-rate.sh build/fuzz/bin [SECONDS] [OTHER_BIN_FOLDER]
# New inputs and crash files go to a scratch folder under TMPDIR (/dev/shm by default).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${2:-20}
folders=("$(realpath "$1")")
[ $# -ge 3 ] && folders+=("$(realpath "$3")")
work=$(mktemp -d "${TMPDIR:-/dev/shm}/fuzz-rate.XXXXXX")
trap 'rm -rf "$work"' EXIT

for pair in dbf:vkm_dbf_fuzzer idx:vkm_idx_fuzzer dbt:vkm_dbt_fuzzer \
  dbf-check:vkm_dbf_check_fuzzer; do
  kind=${pair%%:*}
  fuzzer=${pair#*:}
  for i in "${!folders[@]}"; do
    folder=${folders[$i]}
    run="$work/$kind-$i"
    mkdir -p "$run/corpus" "$run/crashes"
    /usr/bin/time -o "$run/time" -f "%U %S" "$folder/$fuzzer" "$run/corpus" "fuzz/corpus/$kind" \
      -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$run/crashes/" \
      > "$run/log" 2>&1 || true
    executions=$(awk '/stat::number_of_executed_units/ {print $2}' "$run/log")
    perSecond=$(awk '/stat::average_exec_per_sec/ {print $2}' "$run/log")
    perCpuSecond=$(awk -v n="${executions:-0}" '{printf "%.0f", n / ($1 + $2)}' "$run/time")
    finds=$(find "$run/crashes" -type f | wc -l)
    printf '%-22s %-45s %8s executions %6s/s wall %6s/s processor, finds %s\n' \
      "$fuzzer" "$folder" "${executions:-?}" "${perSecond:-?}" "$perCpuSecond" "$finds"
  done
done
