#!/usr/bin/env bash
# module_exports.sh <nm> <output prefix> <modules>... -- <archives>...
# Writes <prefix>.dynlist (a dynamic list) and <prefix>.ld (a linker script of EXTERN) naming
# each symbol the modules leave undefined that one of the archives defines: the executable
# takes those members and exports those symbols, and nothing else of its own.
set -euo pipefail
nm=$1
prefix=$2
shift 2
modules=()
while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
  modules+=("$1")
  shift
done
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for module in "${modules[@]}"; do
  "$nm" -D --undefined-only --format=just-symbols "$module"
done | sort -u >"$work/wanted"
"$nm" --defined-only --extern-only --format=posix "$@" 2>/dev/null |
  awk 'NF >= 2 && $2 ~ /^[TDBRVWiu]$/ { print $1 }' | sort -u >"$work/defined"
comm -12 "$work/wanted" "$work/defined" >"$work/list"
{
  echo "{"
  sed 's/.*/  "&";/' "$work/list"
  echo "};"
} >"$prefix.dynlist.new"
{
  echo "/* What the modules use of the executable. */"
  if [ -s "$work/list" ]; then
    echo "EXTERN("
    cat "$work/list"
    echo ")"
  fi
} >"$prefix.ld.new"
mv "$prefix.dynlist.new" "$prefix.dynlist"
mv "$prefix.ld.new" "$prefix.ld"
