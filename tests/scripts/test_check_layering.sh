#!/usr/bin/env bash
# The layering check on tiny trees: each case plants one include in an otherwise empty tree and
# says whether the check must pass, or fail naming the file and line of the include.
set -uo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layering.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file | the include it holds | expected: ok, fail (naming the include's line) or stray (a file
# outside every folder of the table, named without a line)
cases=(
  "platform/gfx/A.h|platform/base/B.h|ok"
  "platform/ui/A.cpp|platform/os/B.h|ok"
  "platform/ui/A.cpp|B.h|ok"
  "platform/backend/x11/A.cpp|platform/ui/B.h|ok"
  "skin/A.h|platform/gfx/B.h|ok"
  "views/A.cpp|controls/B.h|ok"
  "frame/A.cpp|skin/B.h|ok"
  "search/A.cpp|platform/base/B.h|ok"
  "catalogue/A.cpp|platform/os/B.h|ok"
  "app/A.cpp|search/B.h|ok"
  "app/A.cpp|catalogue/B.h|ok"
  "app/A.cpp|platform/backend/x11/B.h|ok"
  "tests/app/A.cpp|app/B.h|ok"
  "bench/A.cpp|platform/backend/headless/B.h|ok"
  "tools/A.cpp|app/B.h|ok"
  "app/A.cpp|gtest/gtest.h|ok"
  "platform/base/A.h|platform/gfx/B.h|fail"
  "platform/gfx/A.h|platform/os/B.h|fail"
  "platform/os/A.cpp|platform/ui/B.h|fail"
  "platform/ui/A.cpp|platform/backend/headless/B.h|fail"
  "platform/backend/x11/A.cpp|platform/backend/headless/B.h|fail"
  "skin/A.cpp|controls/B.h|fail"
  "skin/A.cpp|platform/backend/x11/B.h|fail"
  "controls/A.h|frame/B.h|fail"
  "views/A.h|frame/B.h|fail"
  "frame/A.cpp|views/B.h|fail"
  "search/A.cpp|catalogue/B.h|fail"
  "catalogue/A.cpp|search/B.h|fail"
  "catalogue/A.cpp|skin/B.h|fail"
  "views/A.cpp|app/B.h|fail"
  "app/A.cpp|tests/support/B.h|fail"
  "platform/ui/A.cpp|platform/widgets/B.h|fail"
  "widgets/A.cpp|platform/base/B.h|stray"
)

failures=0
for c in "${cases[@]}"; do
  IFS='|' read -r file include expected <<<"$c"
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree/$(dirname "$file")"
  printf '// fixture\n#include <string>\n#include "%s"\n' "$include" >"$tree/$file"
  output=$("$check" "$tree" 2>&1)
  status=$?
  if [[ $expected == ok && $status -ne 0 ]]; then
    echo "FAIL: $file including \"$include\" was refused: $output"
    failures=$((failures + 1))
  elif [[ $expected != ok && $status -eq 0 ]]; then
    echo "FAIL: $file including \"$include\" was let through"
    failures=$((failures + 1))
  elif [[ $expected == fail && $output != *"$file:3: includes \"$include\""* ]]; then
    echo "FAIL: the refusal of $file including \"$include\" does not name line 3: $output"
    failures=$((failures + 1))
  elif [[ $expected == stray && $output != *"$file: its folder is not in the layering table"* ]]; then
    echo "FAIL: the refusal of $file does not say why: $output"
    failures=$((failures + 1))
  fi
done

# Several files, one of them wrong: the check still finds it among the right ones.
rm -rf "$tree"
mkdir -p "$tree/app" "$tree/platform/base" "$tree/platform/gfx" "$tree/build/platform/base"
printf '#include "platform/gfx/G.h"\n' >"$tree/app/Main.cpp"
printf '#include "platform/base/B.h"\n' >"$tree/platform/gfx/G.h"
printf '#pragma once\n' >"$tree/platform/base/B.h"
# A build folder is not source: what it holds is never checked.
printf '#include "app/Main.h"\n' >"$tree/build/platform/base/Generated.h"
if ! output=$("$check" "$tree" 2>&1); then
  echo "FAIL: a tree whose includes all point down was refused: $output"
  failures=$((failures + 1))
fi
printf '#pragma once\n#include "app/FormMain.h"\n' >"$tree/platform/base/B.h"
if output=$("$check" "$tree" 2>&1) || [[ $output != *"platform/base/B.h:2"* ]]; then
  echo "FAIL: an upward include among right ones was not reported: $output"
  failures=$((failures + 1))
fi

echo "${#cases[@]} cases and a mixed tree, $failures failure(s)"
((failures == 0))
