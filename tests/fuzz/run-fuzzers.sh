#!/usr/bin/env bash
# Runs every fuzz target of a VELMORA_FUZZ build for SECONDS each and prints its
# executions and CPU time. Fails when any target reports a finding (a crash, a sanitizer
# report, a failed check, a timeout or running out of memory); the input that caused it is
# kept in BUILD/fuzz-findings/. Targets run side by side, one per core (FUZZ_JOBS sets how
# many at once); each still gets its SECONDS of its own.
#
#   tests/fuzz/run-fuzzers.sh BUILD SECONDS [TARGET...]
set -uo pipefail

build=$1
seconds=$2
shift 2
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  targets=(fuzz_locate_mft fuzz_file_record fuzz_scan fuzz_restore fuzz_preview fuzz_language_file fuzz_results_file
           fuzz_partition_table fuzz_open_container fuzz_volume_search
           fuzz_record_harvest fuzz_geometry_inference)
fi

# Larger inputs than the seeds for the targets whose input is one record or one text.
declare -A max_len=([fuzz_file_record]=8192 [fuzz_language_file]=16384 [fuzz_results_file]=70000
                   [fuzz_partition_table]=70000 [fuzz_open_container]=300000
                   [fuzz_volume_search]=300000 [fuzz_record_harvest]=300000)

# Leaks inside the container libraries on images they refuse are theirs, not findings.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/.." && pwd)/sanitizers/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

mkdir -p "$build/fuzz-findings"
jobs_max=${FUZZ_JOBS:-$(nproc)}

# Runs one target and leaves its table line, or its finding, in its log folder.
run_target() {
  local target=$1
  local corpus="$build/fuzz-corpus/$target"
  # A target whose input no fixture gives a seed for starts from nothing.
  mkdir -p "$corpus" "$build/fuzz-seeds/$target"
  local log="$build/fuzz-findings/$target.log"
  local options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1
                 -artifact_prefix="$build/fuzz-findings/$target-")
  [[ -n ${max_len[$target]:-} ]] && options+=(-max_len="${max_len[$target]}")
  local start end status runs cpu wall result
  start=$(date +%s.%N)
  /usr/bin/time -f '%U %S' -o "$log.time" \
    "$build/bin/$target" "${options[@]}" "$corpus" "$build/fuzz-seeds/$target" >"$log" 2>&1
  status=$?
  end=$(date +%s.%N)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cpu=$(tail -1 "$log.time" 2>/dev/null | awk '{printf "%.1f", $1 + $2}')
  wall=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.1f", b - a}')
  result=ok
  if [[ $status -ne 0 ]]; then
    result="FINDING (exit $status): $(grep -m1 -E 'ERROR|check failed|runtime error|Timeout|out-of-memory' "$log")"
  fi
  printf '%s\t%s\t%s\t%s\t%s\n' "$target" "${runs:-0}" "$wall" "${cpu:-0}" "$result" >"$log.line"
}

for target in "${targets[@]}"; do
  rm -f "$build/fuzz-findings/$target.log.line"
  while (( $(jobs -rp | wc -l) >= jobs_max )); do wait -n; done
  run_target "$target" &
done
wait

failed=()
total_runs=0
total_cpu=0
printf '%-20s %12s %9s %9s  %s\n' target executions "wall s" "CPU s" result
for target in "${targets[@]}"; do
  line="$build/fuzz-findings/$target.log.line"
  if [[ ! -s $line ]]; then
    printf '%-20s %12s %9s %9s  %s\n' "$target" "?" "" "" "FINDING: the run left no result"
    failed+=("$target")
    continue
  fi
  IFS=$'\t' read -r name runs wall cpu result <"$line"
  printf '%-20s %12s %9s %9s  %s\n' "$name" "$runs" "$wall" "$cpu" "$result"
  [[ $result == ok ]] || failed+=("$target")
  total_runs=$((total_runs + runs))
  total_cpu=$(awk -v a="$total_cpu" -v b="$cpu" 'BEGIN {printf "%.1f", a + b}')
done
printf '%-20s %12s %9s %9s\n' total "$total_runs" "" "$total_cpu"

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "Findings in: ${failed[*]} (logs and inputs in $build/fuzz-findings/)" >&2
  exit 1
fi
