#!/usr/bin/env bash
# Start-up benchmark: exec -> first page load-finished of the app (test build,
# exits at load-finished) against a bare WebKitGTK window showing the same
# front end from a custom scheme. Median of several runs each; runs inside
# scripts/with-test-session (display + keyring).
#   measure_startup.sh APP_EXECUTABLE BARE_EXECUTABLE DIST_DIR
set -euo pipefail
app=$1 bare=$2 dist=$3
runs=${KORVANE_BENCH_STARTUP_RUNS:-11}

median_ms() {  # command...
  local samples=()
  for _ in $(seq 1 "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "bench startup: run failed: $*" >&2; return 1; }
    end=$(date +%s%N)
    samples+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${samples[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'
}

export KORVANE_EXIT_ON_LOAD_FINISHED=1
# One start first, so the measured ones open an existing store and key.
"$app" >/dev/null 2>&1
ours=$(median_ms "$app")
floor=$(median_ms "$bare" "$dist")
ratio=$(awk -v o="$ours" -v f="$floor" 'BEGIN {printf "%.2f", o / f}')
echo "bench startup_to_load_finished ours=${ours}ms floor=${floor}ms ratio=${ratio} goal<=1.3"
