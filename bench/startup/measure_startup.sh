#!/usr/bin/env bash
# Start-up benchmark: exec -> first page load-finished of the app (test build,
# exits at load-finished) against a bare WebKitGTK window showing the same
# front end from a custom scheme. Runs alternate between the two so drifting
# machine load falls on both alike; the medians are compared. Runs inside
# scripts/with-test-session (display + keyring).
#   measure_startup.sh APP_EXECUTABLE BARE_EXECUTABLE DIST_DIR
set -euo pipefail
app=$1 bare=$2 dist=$3
runs=${KORVANE_BENCH_STARTUP_RUNS:-15}

elapsed_us() {  # command...
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || { echo "bench startup: run failed: $*" >&2; return 1; }
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

median_ms() { sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'; }

export KORVANE_EXIT_ON_LOAD_FINISHED=1
# One start of each first, so the measured ones open an existing store and
# key, and both find their libraries in the page cache.
"$app" >/dev/null 2>&1
"$bare" "$dist" >/dev/null 2>&1
ours_samples=() floor_samples=()
for _ in $(seq 1 "$runs"); do
  ours_samples+=("$(elapsed_us "$app")")
  floor_samples+=("$(elapsed_us "$bare" "$dist")")
done
ours=$(printf '%s\n' "${ours_samples[@]}" | median_ms)
floor=$(printf '%s\n' "${floor_samples[@]}" | median_ms)
ratio=$(awk -v o="$ours" -v f="$floor" 'BEGIN {printf "%.2f", o / f}')
echo "bench startup_to_load_finished ours=${ours}ms floor=${floor}ms ratio=${ratio} goal<=1.3"
