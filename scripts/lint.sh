#!/bin/sh
# SPDX-License-Identifier: MIT
# lint.sh [BUILD_DIR]: every source file's SPDX licence line, the code's
# format (.clang-format) and clang-tidy's checks (.clang-tidy) on every C++
# file the project keeps. Prints what it
# finds and exits non-zero when anything is found. BUILD_DIR (build by
# default) must hold a configured build with its compile_commands.json and
# the files Qt's generators make, which a build leaves behind.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
jobs=${JOBS:-$(nproc)}
cd "$here"

[ -f "$build/compile_commands.json" ] || {
  echo "no $build/compile_commands.json: configure and build first (make build)" >&2
  exit 2
}

# Every source file names its licence (LICENSE) in an SPDX line.
unlicensed=$(git ls-files '*.cpp' '*.h' '*.py' '*.sh' '*.cmake' '*.mk' 'CMakeLists.txt' \
  '*/CMakeLists.txt' 'Makefile' '.ci/run' | while IFS= read -r f; do
  grep -q 'SPDX-License-Identifier: MIT' "$f" || echo "$f"
done)
if [ -n "$unlicensed" ]; then
  echo "$unlicensed"
  echo "these files lack the line 'SPDX-License-Identifier: MIT' (see LICENSE)" >&2
  exit 1
fi

files=$(git ls-files '*.cpp' '*.h')
echo "clang-format: $(echo "$files" | wc -l) files"
# shellcheck disable=SC2086
clang-format --dry-run --Werror $files

sources=$(git ls-files '*.cpp')
echo "clang-tidy: $(echo "$sources" | wc -l) files, $jobs at a time"
status=0
# shellcheck disable=SC2086
echo "$sources" | xargs -P "$jobs" -n 4 clang-tidy --quiet -p "$build" 2>/dev/null >"$build/lint.log" || status=$?
if [ "$status" -ne 0 ] || grep -q 'warning:\|error:' "$build/lint.log"; then
  cat "$build/lint.log"
  echo "clang-tidy found the problems above (its output is in $build/lint.log)" >&2
  exit 1
fi
echo "lint: clean"
