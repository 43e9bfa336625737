#!/bin/sh
# Installs the Debian packages of the named groups of tools/debian-packages.txt that are
# missing (every group when none is named). As root it runs apt-get; otherwise it prints the
# one apt-get line to run and fails.
set -eu
list=$(dirname "$0")/debian-packages.txt
wanted=" $* "
packages=$(awk -v wanted="$wanted" '
  { sub(/#.*/, "") }
  /^\[.*\]$/ { group = substr($0, 2, length($0) - 2); next }
  NF && (wanted == "  " || index(wanted, " " group " ")) { print $1 }' "$list")
missing=""
for package in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  case "$status" in
    *" installed") ;;
    *) missing="$missing $package" ;;
  esac
done
[ -z "$missing" ] && exit 0
echo "korvelin: Debian packages missing:$missing" >&2
if [ "$(id -u)" -ne 0 ]; then
  echo "korvelin: run as root: apt-get install -y$missing" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# shellcheck disable=SC2086
apt-get install -y --no-install-recommends $missing ||
  { apt-get update && apt-get install -y --no-install-recommends $missing; }
