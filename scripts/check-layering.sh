#!/usr/bin/env bash
# Fails on an #include that runs upward: each source folder may include only the folders below
# it. The table below is the one place the layering is written down; the libraries' link
# dependencies in CMake follow it. Usage: check-layering.sh [ROOT] (default: this repository).
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}

platform="platform/ui platform/os platform/gfx platform/base"
declare -A may_include=(
  [app]="search catalogue views frame controls skin $platform platform/backend/headless platform/backend/x11"
  [search]="$platform"
  [catalogue]="$platform"
  [views]="controls skin $platform"
  [frame]="controls skin $platform"
  [controls]="skin $platform"
  [skin]="$platform"
  [platform/backend/headless]="$platform"
  [platform/backend/x11]="$platform"
  [platform/ui]="platform/os platform/gfx platform/base"
  [platform/os]="platform/gfx platform/base"
  [platform/gfx]="platform/base"
  [platform/base]=""
)
# Folders outside the product: they may include anything, and nothing in the product includes them.
free="tests bench fuzz tools cmake"

# Every quoted include of the product's sources, checked against the table by one awk program.
table=$(for f in "${!may_include[@]}"; do printf '%s=%s\n' "$f" "${may_include[$f]}"; done)
check='
  BEGIN {
    n = split(table, rows, "\n")
    for (i = 1; i <= n; ++i) {
      eq = index(rows[i], "=")
      f = substr(rows[i], 1, eq - 1)
      allowed[f] = " " substr(rows[i], eq + 1) " "
      top[first(f)] = 1
    }
    split(free, names, " ")
    for (i in names) { isfree[names[i]] = 1; top[names[i]] = 1 }
  }
  function first(path) { return substr(path, 1, index(path "/", "/") - 1) }
  # A path inside one of the project folders, whether or not the table names it.
  function project(path) { return index(path, "/") > 0 && (first(path) in top) }
  # The table folder a path lies in (the longest match), or "".
  function folder(path,   f, best) {
    best = ""
    for (f in allowed)
      if (index(path, f "/") == 1 && length(f) > length(best)) best = f
    return best
  }
  function fail(msg) { print "layering: " msg > "/dev/stderr"; failed = 1 }
  FNR == 1 {
    rel = substr(FILENAME, length(root) + 1)
    from = first(rel) in isfree ? "" : folder(rel)
    if (from == "" && !(first(rel) in isfree))
      fail(rel ": its folder is not in the layering table (scripts/check-layering.sh)")
  }
  from != "" && /^[ \t]*#[ \t]*include[ \t]*"/ {
    target = $0; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
    if (!project(target)) next
    to = folder(target)
    if (to == from) next
    if (to == "")
      fail(rel ":" FNR ": includes \"" target "\", which no folder below " from " holds")
    else if (index(allowed[from], " " to " ") == 0)
      fail(rel ":" FNR ": includes \"" target "\": " from " may include only:" \
           (allowed[from] ~ /^ *$/ ? " nothing" : allowed[from]))
  }
  END { exit failed }'
if ! find "$root" \( -name .git -o -path "$root/build*" \) -prune -o -type f \
  \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' \) -print0 |
  xargs -0 -r awk -v root="$root/" -v table="$table" -v free="$free" "$check"; then
  echo "layering: an include runs upward; the allowed folders are in scripts/check-layering.sh" >&2
  exit 1
fi
