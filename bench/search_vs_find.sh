#!/bin/sh
# SPDX-License-Identifier: MIT
# search_vs_find.sh ROOT [RUNS]
# search_vs_find.sh --tree ENTRIES [RUNS]
#
# Times the game's start-up search (search_bench) against GNU find with the
# same predicates on ROOT, and against the search's own one-folder walk
# (--workers 1), in the same run, over RUNS warm runs each (after warm-up
# runs that fill the caches), and prints the medians and their ratios. The
# first start after boot, with the caches dropped, is search_cold.sh's. Checks first that both find the same set of files. Then measures
# what the game window's own event pump, asked once per folder, adds to the
# search (the search's own time, without the window's start-up).
#
# --tree ENTRIES generates a tree of about ENTRIES entries under /var/tmp
# (bench/search_tree.py), measures on it, and deletes it afterwards.
#
# SEARCH_BENCH names the program; by default build/search_bench beside this
# folder.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
tree_entries=""
if [ "${1:-}" = "--tree" ]; then
  tree_entries=${2:?usage: search_vs_find.sh --tree ENTRIES [RUNS]}
  runs=${3:-10}
  root=""
else
  root=${1:?usage: search_vs_find.sh ROOT [RUNS]}
  runs=${2:-10}
fi
bench=${SEARCH_BENCH:-$here/../build/search_bench}
[ -x "$bench" ] || { echo "no search_bench at $bench (build it, or set SEARCH_BENCH)" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "hyperfine is not installed" >&2; exit 2; }

. "$here/search_work.sh"
start_work warm
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

find_cmd() {
  find "$root" -xdev -type f -name '*.txt' -size +999c -size -10001c "$@"
}

# --- Same files? Byte order, so names that are not text compare too. ---
"$bench" "$root" --list 2>/dev/null | LC_ALL=C sort >"$work/search.txt"
find_cmd 2>/dev/null | LC_ALL=C sort >"$work/find.txt" || true
if cmp -s "$work/search.txt" "$work/find.txt"; then
  echo "same files: yes ($(wc -l <"$work/search.txt") each)"
  same=0
else
  echo "same files: NO (search $(wc -l <"$work/search.txt"), find $(wc -l <"$work/find.txt"))"
  echo "only in search:"; LC_ALL=C comm -23 "$work/search.txt" "$work/find.txt" | head -20
  echo "only in find:"; LC_ALL=C comm -13 "$work/search.txt" "$work/find.txt" | head -20
  same=1
fi

# --- Warm runs, one after the other in the same hyperfine run. ---
q=$(printf '%s' "$root" | sed "s/'/'\\\\''/g")
hyperfine --style basic --warmup 2 --runs "$runs" --ignore-failure \
  --export-csv "$work/times.csv" \
  -n search "'$bench' '$q'" \
  -n one-worker "'$bench' '$q' --workers 1" \
  -n find "find '$q' -xdev -type f -name '*.txt' -size +999c -size -10001c 2>/dev/null" \
  >"$work/hyperfine.txt"
# CSV columns: command,mean,stddev,median,user,system,min,max (seconds).
# The processor time (mean user + system) is less swayed by other load.
awk -F, '
  $1 == "search"     { s = $4; sc = $5 + $6 }
  $1 == "one-worker" { o = $4; oc = $5 + $6 }
  $1 == "find"       { f = $4; fc = $5 + $6 }
  END {
    printf "search median:     %.1f ms (processor %.1f ms)\n", s * 1000, sc * 1000
    printf "one-worker median: %.1f ms (processor %.1f ms)\n", o * 1000, oc * 1000
    printf "find median:       %.1f ms (processor %.1f ms)\n", f * 1000, fc * 1000
    printf "ratio search/find: %.3f (processor %.3f)\n", s / f, sc / fc
    printf "ratio search/one-worker: %.3f (processor %.3f)\n", s / o, sc / oc
  }' "$work/times.csv"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"

# --- The window's event handling, once per folder. ---
median() { LC_ALL=C sort -n | awk '{ v[NR] = $1 } END {
  print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
i=0
while [ "$i" -lt "$runs" ]; do
  "$bench" "$root" | awk '$1 == "time_ms" { print $2 }' >>"$work/plain.txt"
  "$bench" "$root" --qt-pump 2>/dev/null | awk '$1 == "time_ms" { print $2 }' >>"$work/pump.txt"
  i=$((i + 1))
done
plain_ms=$(median <"$work/plain.txt")
pump_ms=$(median <"$work/pump.txt")
awk -v p="$plain_ms" -v q="$pump_ms" 'BEGIN {
  printf "search without pump median:          %.1f ms\n", p
  printf "with the game window pump median:    %.1f ms (overhead %.3f, target <= 0.1)\n", q, q / p - 1
}'
exit "$same"
