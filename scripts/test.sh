#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$ROOT/scripts/packages.sh" "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" \
  "${DESKTOP_PACKAGES[@]}"
jobs=$(nproc)
"$ROOT/scripts/check-layering.sh"  # an include that runs upward fails before anything is built

# Every source is kept in the repository's format, so that a diff shows only what changed.
(cd "$ROOT" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror)

# Here, and only here, a warning fails the build. A compiler cache speeds up rebuilds when there.
common=(-G Ninja -DLT_WERROR=ON)
if command -v ccache >/dev/null; then
  common+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Everything but the real-desktop tests also runs under AddressSanitizer and
# UndefinedBehaviorSanitizer: malformed files must never read or write out of bounds, and a freed
# object must never be touched. This build uses Clang, the other one GCC, so that every change
# is compiled by two compilers.
sanitize="$ROOT/build-sanitize"
if [[ -f $sanitize/CMakeCache.txt ]] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$sanitize/CMakeCache.txt"; then
  rm -rf "$sanitize/CMakeCache.txt" "$sanitize/CMakeFiles"  # configured with another compiler
fi
cmake -S "$ROOT" -B "$sanitize" "${common[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DLT_SANITIZE=ON -DLT_BUILD_TESTS=ON -DLT_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
sanitized_labels='skin|platform|search|controls|frame|views|catalogue|app'
sanitized_tests=$(cd "$sanitize" && ctest -N -L "$sanitized_labels" | sed -n 's/^ *Test *#[0-9]*: //p')
ninja -C "$sanitize" -j "$jobs" $sanitized_tests
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
(cd "$sanitize" &&
  LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0" \
  ctest -L "$sanitized_labels" -j "$jobs" --output-on-failure) | tee -a "$summary"

cmake -S "$ROOT" -B "$ROOT/build" "${common[@]}" -DLT_SANITIZE=OFF -DLT_BUILD_TESTS=ON -DLT_BUILD_BENCH=ON >/dev/null
ninja -C "$ROOT/build" -j "$jobs"
(cd "$ROOT/build" && ctest -j "$jobs" --output-on-failure) | tee -a "$summary"
# The launcher's real-desktop tests can also run under KWin, Mutter, fluxbox, icewm or weston
# (LT_TEST_DESKTOP, tests/x11/support_Desktop.h). They are not run here for now: the tests' wait
# for the window manager (a _NET_REQUEST_FRAME_EXTENTS round trip) goes unanswered under KWin, so
# every placement there waits out its timeout.
# The Debian package: built and checked without installing it on this machine.
"$ROOT/scripts/test-package.sh" "$ROOT/build"
"$ROOT/scripts/fuzz.sh" --seconds 30  # every fuzz target: its seeds, then 30 s of new inputs
# The Windows program, cross-built, its tests run under wine.
"$ROOT/scripts/test-windows.sh" | tee -a "$summary"
# One closing line for both test runs (the steps above stop the command at their first failure).
awk '/tests passed, .* tests failed out of/ {total += $NF; failed += $4}
     END {printf "%d passed, %d failed\n", total - failed, failed}' "$summary"
