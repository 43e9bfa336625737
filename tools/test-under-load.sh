#!/usr/bin/env bash
# The plain test suite run RUNS times in a row (20 by default) while a CPU burner keeps every
# core busy, to show that no test depends on the machine being idle. Stops at the first run
# that fails; prints each run's result and the count that passed.
#   tools/test-under-load.sh [BUILD-FOLDER] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-20}
cores=$(nproc)
jobs=${JOBS:-$cores}

burners=()
stop_burners() {
  ((${#burners[@]})) && kill "${burners[@]}" 2>/dev/null
  wait 2>/dev/null || true
}
trap stop_burners EXIT
for ((i = 0; i < cores; i++)); do
  (while :; do :; done) &
  burners+=($!)
done

passed=0
for ((run = 1; run <= runs; run++)); do
  start=$SECONDS
  if ctest --test-dir "$build" -j "$jobs" --output-on-failure >"$build/load-run.log" 2>&1; then
    passed=$((passed + 1))
    echo "run $run: passed ($((SECONDS - start)) s, $cores burners, load $(cut -d' ' -f1 /proc/loadavg))"
  else
    echo "run $run: FAILED; its log:"
    grep -E '\*\*\*|tests passed|^[[:space:]]+[0-9]+ - ' "$build/load-run.log" || true
    break
  fi
done
echo "$passed of $runs runs passed with every core busy"
((passed == runs))
