#!/usr/bin/env bash
# Builds and starts the launcher. Without a display it renders headlessly
# and prints the path of the picture it wrote.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$ROOT/scripts/packages.sh" "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DLT_BUILD_TESTS=OFF -DLT_BUILD_BENCH=OFF >/dev/null
ninja -C "$ROOT/build" lantu
# The same per-user catalogue as the installed launcher: deleting the build folder must never
# delete the user's tools. A --config on the command line still wins.
config_home=${XDG_CONFIG_HOME:-}
[[ $config_home == /* ]] || config_home="$HOME/.config"
config=(--config "$config_home/lantu/ToolsConfig.dat")
if [ -z "${DISPLAY:-}" ]; then
  # Without a display: the window as it would appear, and the drawing
  # demonstration sheet, each as a PNG whose path is printed.
  "$ROOT/build/app/lantu" "${config[@]}" --screenshot "$ROOT/build/lantu-screenshot.png" "$@"
  "$ROOT/build/app/lantu" --demo-sheet "$ROOT/build/lantu-demo-sheet.png"
else
  exec "$ROOT/build/app/lantu" "${config[@]}" "$@"
fi
