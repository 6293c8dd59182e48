#!/bin/sh
# SPDX-License-Identifier: MIT
# search_cold.sh [ROOT] [ROUNDS]
# search_cold.sh --tree ENTRIES [ROUNDS]
#
# The first start after boot: every run begins with the system's caches
# dropped (sync; echo 3 > /proc/sys/vm/drop_caches), so each tool reads the
# folders from the disk. Compares the game's search (its pool of workers)
# with its one-folder walk (--workers 1), GNU find, bfs and fdfind -j8 on
# ROOT (/ by default), each with the same predicates and staying on ROOT's
# volume. The one-folder walk is the game's search without its pool: one
# folder at a time on the calling thread. The tools' order turns by one place every round, so that no tool
# always follows the same one. Prints each tool's median wall and processor
# time (user + system), the search's ratios, and the load average before
# and after: on a machine where other work runs, the ratios say little.
#
# --tree ENTRIES generates a tree of about ENTRIES entries under /var/tmp
# (bench/search_tree.py: folders and files, a tenth of the files texts),
# measures on it, and deletes it afterwards.
#
# Dropping the caches needs root and a writable /proc/sys/vm/drop_caches
# (not in most containers); elsewhere the script says it is skipped and why,
# and exits 0. SEARCH_BENCH names the program; by default build/search_bench
# beside this folder.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
bench=${SEARCH_BENCH:-$here/../build/search_bench}
tree_entries=""
if [ "${1:-}" = "--tree" ]; then
  tree_entries=${2:?usage: search_cold.sh --tree ENTRIES [ROUNDS]}
  rounds=${3:-5}
  root=""
else
  root=${1:-/}
  rounds=${2:-5}
fi

skip() { echo "cold comparison skipped: $*"; exit 0; }
[ "$(id -u)" -eq 0 ] || skip "dropping the page cache needs root"
[ -w /proc/sys/vm/drop_caches ] || skip "/proc/sys/vm/drop_caches is not writable here"
sync
echo 3 >/proc/sys/vm/drop_caches 2>/dev/null || skip "the kernel refused to drop the caches"
[ -x "$bench" ] || { echo "no search_bench at $bench (build it, or set SEARCH_BENCH)" >&2; exit 2; }
for tool in find bfs fdfind; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (packages findutils, bfs, fd-find)" >&2; exit 2; }
done

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
. "$here/search_work.sh"
start_work cold
[ -z "$tree_entries" ] || echo "tree: $root, $(find "$root" | wc -l) entries"

q=$(printf '%s' "$root" | sed "s/'/'\\\\''/g")
tools="search one-worker find bfs fd"
command_of() {
  case $1 in
    search) echo "'$bench' '$q'" ;;
    one-worker) echo "'$bench' '$q' --workers 1" ;;
    find) echo "find '$q' -xdev -type f -name '*.txt' -size +999c -size -10001c" ;;
    bfs) echo "bfs '$q' -xdev -type f -name '*.txt' -size +999c -size -10001c" ;;
    fd) echo "fdfind -j8 -HI --one-file-system -t f -e txt -S +1000b -S -10000b . '$q'" ;;
  esac
}

round=0
while [ "$round" -lt "$rounds" ]; do
  # Turn the order by one place each round.
  order=$tools
  i=0
  while [ "$i" -lt $((round % 5)) ]; do
    order="${order#* } ${order%% *}"
    i=$((i + 1))
  done
  for tool in $order; do
    sync
    echo 3 >/proc/sys/vm/drop_caches
    /usr/bin/time -f "%e %U %S" -o "$work/time" sh -c "$(command_of "$tool") >/dev/null 2>&1" || true
    read -r wall user sys <"$work/time"
    echo "$wall $(echo "$user $sys" | awk '{ print $1 + $2 }')" >>"$work/$tool"
  done
  round=$((round + 1))
done

median() { LC_ALL=C sort -n | awk '{ v[NR] = $1 } END {
  print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "cold, $rounds rounds on $root, load before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)"
for tool in $tools; do
  wall=$(cut -d' ' -f1 "$work/$tool" | median)
  cpu=$(cut -d' ' -f2 "$work/$tool" | median)
  printf '%-11s median %6.2f s (processor %5.2f s)\n' "$tool" "$wall" "$cpu"
  eval "wall_$(echo "$tool" | tr - _)=$wall cpu_$(echo "$tool" | tr - _)=$cpu"
done
# shellcheck disable=SC2154
awk -v s="$wall_search" -v o="$wall_one_worker" -v f="$wall_fd" -v fi="$wall_find" -v b="$wall_bfs" \
  -v sc="$cpu_search" -v oc="$cpu_one_worker" 'BEGIN {
  printf "search / fd -j8:      %.2f (target <= 0.8)\n", s / f
  printf "search / one-worker:  %.2f (target <= 0.55)\n", s / o
  printf "search / find:        %.2f\n", s / fi
  printf "search / bfs:         %.2f\n", s / b
  printf "processor, search / one-worker: %.2f (target <= 1.2)\n", (oc > 0) ? sc / oc : 0
}'
