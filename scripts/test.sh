#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$ROOT/scripts/packages.sh" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
jobs=$(nproc)

# The image decoders, the controls and the item views also run under AddressSanitizer and
# UndefinedBehaviorSanitizer: malformed files, bad input and views cleared inside their own
# handlers must never touch freed or foreign memory.
cmake -S "$ROOT" -B "$ROOT/build-sanitize" -G Ninja -DLT_SANITIZE=ON -DLT_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
sanitized_tests=$(cd "$ROOT/build-sanitize" && ctest -N -L 'skin|platform|controls|views' | sed -n 's/^ *Test *#[0-9]*: //p')
ninja -C "$ROOT/build-sanitize" -j "$jobs" $sanitized_tests
(cd "$ROOT/build-sanitize" &&
  LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0" \
  ctest -L 'skin|platform|controls|views' -j "$jobs" --output-on-failure)

cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DLT_SANITIZE=OFF -DLT_BUILD_TESTS=ON -DLT_BUILD_BENCH=ON >/dev/null
ninja -C "$ROOT/build" -j "$jobs"
# The Debian package: built, checked, installed, started and removed again.
"$ROOT/scripts/test-package.sh" "$ROOT/build"
cd "$ROOT/build"
ctest -j "$jobs" --output-on-failure
