#!/usr/bin/env bash
# The Windows program: its libraries built once from Debian's sources, the tree cross-built with
# mingw-w64 into build-windows/, and every test program run under wine there.
set -euo pipefail
source "$(dirname "$0")/common.sh"
start=$SECONDS
"$ROOT/scripts/packages.sh" "${WINDOWS_PACKAGES[@]}"
build="$ROOT/build-windows"
"$ROOT/scripts/windows-deps.sh" "$build"

# A warning fails this build as it fails the Linux ones.
options=(-G Ninja -DLT_WERROR=ON -DLT_BUILD_TESTS=ON -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake")
if command -v ccache >/dev/null; then
  options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$ROOT" -B "$build" "${options[@]}" >/dev/null
ninja -C "$build" -j "$(nproc)"

# One wine, quiet, in a prefix of the build folder, for all the programs. It is started here with
# its output elsewhere, so that no test's output pipe is held open by the server it would start,
# and stopped however this script ends.
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
mkdir -p "$WINEPREFIX"  # the server starts in the prefix: on a fresh clone it is not there yet
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot --init </dev/null >/dev/null 2>&1
(cd "$build" && ctest -j "$(nproc)" --output-on-failure)
echo "Windows build and tests took $((SECONDS - start)) s"
