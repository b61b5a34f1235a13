#!/usr/bin/env bash
# Runs the tests of one CTest label N times in a row, optionally while busy loops compete for the
# processors, and stops at the first failing run (its output is kept). A test that fails now and
# then under load is a race to find, not a timeout to raise.
#
#   scripts/stress.sh LABEL [RUNS] [--busy LOOPS] [--build-dir DIR] [--keep-going]
#   scripts/stress.sh x11 20 --busy 2
set -euo pipefail
source "$(dirname "$0")/common.sh"

usage() {
  sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

label="" runs=10 busy=0 build="$ROOT/build" keep_going=0
while (($#)); do
  case "$1" in
    --busy) busy=${2:?}; shift 2 ;;
    --build-dir) build=${2:?}; shift 2 ;;
    --keep-going) keep_going=1; shift ;;
    -h|--help) usage ;;
    -*) usage ;;
    *)
      if [[ -z $label ]]; then label=$1
      elif [[ $1 =~ ^[0-9]+$ ]]; then runs=$1
      else usage
      fi
      shift ;;
  esac
done
[[ -n $label ]] || usage
[[ -f $build/CTestTestfile.cmake ]] || { echo "stress: no configured build in $build" >&2; exit 2; }

# Bring the label's test programs up to date first, so that every run tests the same code.
tests=$(cd "$build" && ctest -N -L "$label" | sed -n 's/^ *Test *#[0-9]*: //p')
[[ -n $tests ]] || { echo "stress: no tests labelled '$label' in $build" >&2; exit 2; }
ninja -C "$build" $tests >/dev/null

busy_pids=()
stop_busy() {
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_busy EXIT
for ((i = 0; i < busy; ++i)); do
  bash -c 'while :; do :; done' &
  busy_pids+=($!)
done

logs=$(mktemp -d "${TMPDIR:-/tmp}/lt-stress.XXXXXX")
passed=0 failed=0
for ((run = 1; run <= runs; ++run)); do
  start=$(date +%s)
  if (cd "$build" && ctest -L "$label" --output-on-failure) >"$logs/run-$run.log" 2>&1; then
    passed=$((passed + 1))
    echo "run $run/$runs: passed ($(($(date +%s) - start)) s, load $(cut -d' ' -f1-3 /proc/loadavg))"
    rm -f "$logs/run-$run.log"
  else
    failed=$((failed + 1))
    echo "run $run/$runs: FAILED ($(($(date +%s) - start)) s), output in $logs/run-$run.log"
    grep -E '^\s*[0-9]+ - |Failure|FAILED \]' "$logs/run-$run.log" | head -20 || true
    ((keep_going)) || break
  fi
done
echo "stress: label '$label', $passed passed, $failed failed of $runs runs, $busy busy loops"
((failed == 0)) && rmdir "$logs" 2>/dev/null
((failed == 0))
