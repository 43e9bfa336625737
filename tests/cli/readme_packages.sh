#!/usr/bin/env bash
# The README's list of Debian packages is the list of tools/debian-packages.txt, group by
# group: the block after the README's "<!-- packages" line, one indented line per group.
set -euo pipefail
root=${1:-"$(dirname "$0")/../.."}
expected=$(awk '
  { sub(/#.*/, "") }
  /^\[.*\]$/ { if (line) print line; line = "    " substr($0, 2, length($0) - 2) ":"; next }
  NF { line = line " " $1 }
  END { if (line) print line }' "$root/tools/debian-packages.txt")
shown=$(awk '/^<!-- packages/ { on = 1; next } on && /^    / { print; next } on && NF { exit }' \
  "$root/README.md")
if [[ $shown != "$expected" ]]; then
  echo "README.md lists other Debian packages than tools/debian-packages.txt; it should show:"
  echo "$expected"
  exit 1
fi
