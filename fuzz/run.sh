#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz/ and runs each, against the calculator in single and
# then in double precision, for FUZZ_SECONDS (default 60) in each.
#   FUZZ_SECONDS=5 bash fuzz/run.sh            every target, 5 s each in each precision
#   bash fuzz/run.sh session calculator        only these targets
#   FUZZ_PRECISIONS=double bash fuzz/run.sh    only one precision
# Each target starts from its checked-in seeds (fuzz/corpus/<target>) and keeps what it
# finds in fuzz/corpus-run/<target> (not checked in; both precisions add to it and start from
# it); a crash, a sanitizer report or a hang leaves its input in build-fuzz/artifacts/ and
# makes the script fail. Where clang++ or
# libFuzzer (Debian package libclang-rt-14-dev) is missing, the script says so and skips.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${FUZZ_BUILD:-$root/build-fuzz}")  # a relative path is taken from here
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_BUILD_JOBS:-4}
all_targets=(data_entry format calculator file_reader point_file session journal observations)
read -r -a precisions <<<"${FUZZ_PRECISIONS:-single double}"
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

skip() {
  echo "fuzz: SKIPPED: $1" >&2
  exit 0
}

cxx=${FUZZ_CXX:-clang++}
command -v "$cxx" >/dev/null 2>&1 || skip "$cxx not found (install clang and libclang-rt-14-dev)"
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf '#include <cstdint>\n#include <cstddef>\nextern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n' \
  >"$probe/probe.cpp"
"$cxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 ||
  skip "$cxx cannot link libFuzzer with the sanitizers (install libclang-rt-14-dev)"

mkdir -p "$build"
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 || { tail -50 "$build/build.log"; exit 1; }

mkdir -p "$build/artifacts"
status=0
printf '%-12s %-9s %8s %12s %10s %s\n' target precision seconds executions exec/s result
for t in "${targets[@]}"; do
  # The file and session targets need long inputs (whole files and sessions) from the start:
  # left to grow its inputs slowly, the file reader stayed below 51 bytes for 15 minutes.
  case $t in
    file_reader | point_file | session) length=(-len_control=0) ;;
    *) length=() ;;
  esac
  work="$root/fuzz/corpus-run/$t"
  mkdir -p "$work"
  # A journal of a few commands is eight SQLite pages of 4 KiB.
  max_len=8192
  [ "$t" = journal ] && max_len=65536
  for precision in "${precisions[@]}"; do
    log="$build/$t-$precision.log"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$build/${t}_${precision}_fuzzer" "$work" "$root/fuzz/corpus/$t" -dict="$root/fuzz/dict/$t.dict" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=$max_len "${length[@]}" \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-$precision-" >"$log" 2>&1
    rc=$?
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
    speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
    if [ $rc -eq 0 ]; then
      result=ok
    else
      result="FAILED (see $log)"
      status=1
    fi
    printf '%-12s %-9s %8s %12s %10s %s\n' "$t" "$precision" "$seconds" "${runs:-?}" "${speed:-?}" \
      "$result"
    if [ $rc -ne 0 ]; then
      grep -E 'FINDING|ERROR: |runtime error|SUMMARY|Test unit written' "$log" | head -8
    fi
  done
done
exit $status
