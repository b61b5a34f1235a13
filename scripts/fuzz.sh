#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, Clang + libFuzzer + ASan + UBSan) and runs
# each: first its committed seed corpus once, then fresh inputs for a fixed
# time. A crash, a sanitizer report or a failed property fails the run and
# leaves the input under build-fuzz/artifacts/<target>/.
#
#   scripts/fuzz.sh                         every target, 30 s each (what the tests run)
#   scripts/fuzz.sh --seconds 1800 catalogue   one target for half an hour
#   scripts/fuzz.sh --seconds 1800 --jobs 2    two fuzzing processes per target
#   scripts/fuzz.sh --runs 10000000 --seconds 1800 png   whichever of the two comes first
#
# Inputs that reach new code are kept in build-fuzz/corpus/<target>/, never in
# the committed seeds (fuzz/corpus/), so later runs start where earlier ones
# stopped without the repository growing.
set -euo pipefail
source "$(dirname "$0")/common.sh"

seconds=30
jobs=1
runs=-1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  targets=()
  for dir in "$ROOT"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

"$ROOT/scripts/packages.sh" "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
build="$ROOT/build-fuzz"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$ROOT" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "${launcher[@]}" -DLT_FUZZ=ON -DLT_BUILD_TESTS=OFF -DLT_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" -j "$(nproc)" "${targets[@]/#/fuzz_}"

# Leaks are checked by the ordinary sanitizer tests; here they would only
# stop the search at the first cached object.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
passed=0
failed=0
failures=()
for name in "${targets[@]}"; do
  exe="$build/fuzz/fuzz_$name"
  seeds="$ROOT/fuzz/corpus/$name"
  work="$build/corpus/$name"
  artifacts="$build/artifacts/$name/"
  log="$build/fuzz-$name.log"
  mkdir -p "$work" "$artifacts"
  options=(-rss_limit_mb=2048 -timeout=30 -artifact_prefix="$artifacts" -print_final_stats=1)
  status=0
  # The seeds once, each on its own, so a regression names its seed.
  "$exe" "${options[@]}" -runs=0 "$seeds" >"$log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    if [ "$jobs" -gt 1 ]; then options+=(-fork="$jobs"); fi
    "$exe" "${options[@]}" -max_total_time="$seconds" -runs="$runs" "$work" "$seeds" \
      >>"$log" 2>&1 || status=$?
  fi
  inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    echo "fuzz_$name: ok, ${inputs:-?} inputs in ${took:-?} s (log: $log)"
  else
    failed=$((failed + 1))
    failures+=("$name")
    echo "fuzz_$name: FAILED (exit $status), inputs saved in $artifacts; the end of $log:"
    tail -n 40 "$log" | sed 's/^/    /'
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
