# SPDX-License-Identifier: MIT
# Sourced by search_cold.sh and search_vs_find.sh, after they have read their
# arguments into root, tree_entries and here (this folder).
#
# start_work NAME makes the folder $work for the scripts' own files and,
# where tree_entries is set, generates a tree of about that many entries
# under /var/tmp (search_tree.py: folders and files, a tenth of the files
# texts) as $root, named after NAME. Both are deleted when the script ends,
# however it ends.

cleanup() {
  rm -rf "$work"
  [ -z "$tree_entries" ] || [ -z "$root" ] || rm -rf "$root"
}

start_work() {
  work=$(mktemp -d)
  trap cleanup EXIT INT TERM
  if [ -n "$tree_entries" ]; then
    root=$(mktemp -d "/var/tmp/pelorin-$1-XXXXXX")
    python3 "$here/search_tree.py" "$root" "$tree_entries"
  fi
}
