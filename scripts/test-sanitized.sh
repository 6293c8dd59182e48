#!/bin/sh
# SPDX-License-Identifier: MIT
# The engine and window tests, and the fuzz targets' replays, built with
# AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of their
# own (build-asan by default) and run there. Any report fails the run: the
# sanitizers halt at the first error, and a leak fails the test it shows in.
# Leaks inside system libraries are suppressed by scripts/lsan.supp; the
# summary counts the tests run and the suppressed leaks.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-asan}
jobs=${JOBS:-$(nproc)}
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined"

# Also for the build: test discovery runs the test programs.
ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=1"
export ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

generator=""
[ -f "$dir/CMakeCache.txt" ] || generator="Unix Makefiles"
# Warnings are errors here as in the main build, whatever an earlier
# configuration of this folder said.
cmake -S "$root" -B "$dir" ${generator:+-G "$generator"} -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$sanitize -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DPELORIN_WARNINGS_AS_ERRORS=ON
# Only the test programs: not the game, the benchmarks or the packages.
targets=$(cmake --build "$dir" --target help | sed -n 's/^\.\.\. \([A-Za-z0-9_]*\(_test\|_fuzz_replay\)\)$/\1/p')
# shellcheck disable=SC2086
cmake --build "$dir" -j "$jobs" --target $targets

# Every test's own output goes to the log, where the sanitizers' reports and
# the suppressed leaks are counted.
log="$dir/sanitized-tests.log"
status=0
(cd "$dir" && ctest -V -j "$jobs" -R '\.|_test$|_fuzz_replay$' >"$log" 2>&1) || status=$?
tests=$(grep -c '^ *[0-9]*/[0-9]* Test *#' "$log" || true)
reports=$(grep -cE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log" || true)
suppressed=$(grep -c 'Suppressions used:' "$log" || true)
if [ "$status" -ne 0 ]; then
  grep '^ *[0-9]*/[0-9]* Test *#' "$log" | grep -v ' Passed ' || true
  (cd "$dir" && ctest --rerun-failed --output-on-failure) || true
fi
echo "Sanitized run: $tests tests, $reports sanitizer reports, $suppressed with leaks in system libraries suppressed (scripts/lsan.supp); full output in $log."

# The start-up search's pool of workers under ThreadSanitizer, in a build
# folder of its own (build-tsan beside the first): only the search's test
# program, so that this part stays quick.
tsan_dir=${TSAN_DIR:-$(dirname "$dir")/build-tsan}
tsan="-fsanitize=thread"
generator=""
[ -f "$tsan_dir/CMakeCache.txt" ] || generator="Unix Makefiles"
cmake -S "$root" -B "$tsan_dir" ${generator:+-G "$generator"} -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$tsan -fno-omit-frame-pointer" -DCMAKE_EXE_LINKER_FLAGS="$tsan" \
  -DPELORIN_BUILD_BENCHMARKS=OFF -DPELORIN_BUILD_FUZZ_REPLAYS=OFF \
  -DPELORIN_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$tsan_dir" -j "$jobs" --target text_file_search_test
tsan_log="$tsan_dir/tsan-tests.log"
tsan_status=0
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" "$tsan_dir/tests/text_file_search_test" \
  >"$tsan_log" 2>&1 || tsan_status=$?
tsan_reports=$(grep -c 'WARNING: ThreadSanitizer' "$tsan_log" || true)
tsan_tests=$(grep -c '^\[       OK \]' "$tsan_log" || true)
[ "$tsan_status" -eq 0 ] || grep -E '^\[  FAILED  \]|WARNING: ThreadSanitizer' "$tsan_log" || true
echo "ThreadSanitizer run of the search: $tsan_tests tests passed, $tsan_reports reports; full output in $tsan_log."
[ "$status" -ne 0 ] || status=$tsan_status
exit $status
