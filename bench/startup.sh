#!/usr/bin/env bash
# Start-up time to the first frame on the X server, resident memory after start and wake-ups at
# rest: the launcher next to xterm, started the same way on the same private X server in the
# same run, so the figures are ratios that mean something on any machine.
#
#   bench/startup.sh [BUILD_DIR] [RUNS]      (default: build, 10 runs)
#
# "First frame" is the moment the program's top-level window is mapped and its first pixels are
# on the screen: we poll the screen under the window until it is no longer the bare root colour.
set -euo pipefail
build=${1:-build}
runs=${2:-10}
lantu="$build/app/lantu"
[ -x "$lantu" ] || { echo "no $lantu: build first" >&2; exit 1; }
command -v xterm >/dev/null || { echo "needs xterm (apt-get install xterm)" >&2; exit 1; }
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
xsetroot -solid '#204060' 2>/dev/null || true

now_ms() { date +%s%3N; }

# Starts "$@", waits for its first frame; prints "ms rss_kib anon_kib wakeups_per_s" and ends it.
# Resident memory counts library pages shared with other programs; the anonymous part is what
# the program itself allocated (heap, pixel buffers, library data it wrote).
measure() {
  local start pid win t rss anon ctx0 ctx1
  start=$(now_ms)
  "$@" >/dev/null 2>&1 &
  pid=$!
  win=""
  while [ -z "$win" ]; do
    win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)
  done
  # Mapped; now wait until the window shows something other than the root's colour.
  while xwd -silent -id "$win" 2>/dev/null | convert xwd:- -format '%[fx:maxima.r==minima.r&&maxima.g==minima.g]' info: 2>/dev/null | grep -q 1; do :; done
  t=$(( $(now_ms) - start ))
  sleep 1.5  # settle: fonts, the window manager's chatter
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  anon=$(awk '/^RssAnon/ {print $2}' "/proc/$pid/status")
  ctx0=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status")
  sleep 5
  ctx1=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$t $rss $anon $(( (ctx1 - ctx0) / 5 ))"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

config="$work/ToolsConfig.dat"
for name in lantu xterm; do
  : >"$work/$name"
  for _ in $(seq "$runs"); do
    if [ "$name" = lantu ]; then
      measure "$lantu" --backend x11 --config "$config" >>"$work/$name"
    else
      measure xterm -geometry 40x40+0+0 >>"$work/$name"
    fi
  done
done
for name in lantu xterm; do
  printf '%-6s first frame %6s ms   resident %7s KiB (anonymous %6s KiB)   wake-ups at rest %s/s\n' \
    "$name" "$(cut -d' ' -f1 "$work/$name" | median)" "$(cut -d' ' -f2 "$work/$name" | median)" \
    "$(cut -d' ' -f3 "$work/$name" | median)" "$(cut -d' ' -f4 "$work/$name" | median)"
done
awk -v l="$(cut -d' ' -f1 "$work/lantu" | median)" -v x="$(cut -d' ' -f1 "$work/xterm" | median)" \
  -v lr="$(cut -d' ' -f2 "$work/lantu" | median)" -v xr="$(cut -d' ' -f2 "$work/xterm" | median)" \
  -v la="$(cut -d' ' -f3 "$work/lantu" | median)" -v xa="$(cut -d' ' -f3 "$work/xterm" | median)" \
  'BEGIN { printf "lantu / xterm: first frame %.2f, resident memory %.2f (anonymous %.2f)\n", l / x, lr / xr, la / xa }'
