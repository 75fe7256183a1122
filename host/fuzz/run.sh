#!/usr/bin/env bash
# Runs the fuzz targets over their seed corpora, a few seconds each (the test
# suite's short run), or as long as asked:
#   host/fuzz/run.sh BUILD_FOLDER [SECONDS] [TARGET...]
# KERNWELL_FUZZ_SEED fixes the mutations' seed (0, the default, draws one);
# KERNWELL_FUZZ_RUNS, when set, stops each target after that many inputs
# rather than after SECONDS, so a fixed seed walks the same inputs on any
# machine (SECONDS then only bounds a slow one).
# New inputs a run finds go to a temporary folder; a crash, or a property
# that breaks, stops the run and leaves the input in BUILD_FOLDER/crash-*.
# Exits 77 (skipped) when the targets were not built (no libFuzzer).
set -euo pipefail
build=${1:?usage: run.sh BUILD_FOLDER [SECONDS] [TARGET...]}
seconds=${2:-5}
shift $(( $# < 2 ? $# : 2 ))
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(serve file_names links mail_links manifest versions minisign commands window_state)
fi
if [ ! -x "$build/fuzz_${targets[0]}" ]; then
  echo "the fuzz targets are not built in $build (no libFuzzer)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  limit=(-max_total_time="$seconds")
  if [ -n "${KERNWELL_FUZZ_RUNS:-}" ]; then limit+=(-runs="$KERNWELL_FUZZ_RUNS"); fi
  if ! "$build/fuzz_$t" "${limit[@]}" -seed="${KERNWELL_FUZZ_SEED:-0}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/crash-$t-" "$work/$t" "$here/corpus/$t" >"$work/$t.log" 2>&1; then
    tail -n 60 "$work/$t.log"
    echo "fuzz_$t failed: its input is in $build/crash-$t-*"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log")
  echo "fuzz_$t: ${runs:-?} inputs, no fault"
done
