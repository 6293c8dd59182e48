#!/bin/sh
# SPDX-License-Identifier: MIT
# search_limits.sh [ENTRIES]
#
# What the search finds when the process may hold only a few descriptors or
# a limited address space: on a comb 3000 levels deep (a text at every
# level, as deep as a path lets a folder be reopened: about 2030 levels are
# reachable) and on a tree of about ENTRIES entries (1000000 by default,
# bench/search_tree.py), both in /dev/shm, it runs the game's pool and the
# one-folder walk (--workers 1) under ulimit -n 16, 32, 48 and 1024, and the
# pool under ulimit -v 1000000, and prints the texts each found. Both walks
# must find the same number at every limit. SEARCH_BENCH names the program;
# by default build/search_bench beside this folder.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
bench=${SEARCH_BENCH:-$here/../build/search_bench}
entries=${1:-1000000}
[ -x "$bench" ] || { echo "no search_bench at $bench (build it, or set SEARCH_BENCH)" >&2; exit 2; }
base=$(mktemp -d /dev/shm/pelorin-limits-XXXXXX)
trap 'rm -rf "$base"' EXIT INT TERM

# The comb, made one level at a time relative to the level above, past
# what a path may name.
python3 - "$base/deep" <<'PY'
import os, sys
os.mkdir(sys.argv[1])
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_DIRECTORY)
for level in range(3000):
    t = os.open("t.txt", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd)
    os.ftruncate(t, 2000)
    os.close(t)
    os.mkdir("n", dir_fd=fd)
    below = os.open("n", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
    os.close(fd)
    fd = below
os.close(fd)
PY
mkdir "$base/wide"
python3 "$here/search_tree.py" "$base/wide" "$entries"

count() { sh -c "$1; exec '$bench' '$2' $3" 2>/dev/null | awk '$1 == "count" { print $2 }'; }
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for tree in deep wide; do
  for limit in 16 32 48 1024; do
    pool=$(count "ulimit -n $limit" "$base/$tree" "")
    one=$(count "ulimit -n $limit" "$base/$tree" "--workers 1")
    echo "$tree ulimit -n $limit: pool $pool, one-folder walk $one"
  done
  echo "$tree ulimit -v 1000000: pool $(count "ulimit -v 1000000" "$base/$tree" "")"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
