#!/usr/bin/env bash
# On a machine where every package is present, the setup script says so and
# never reaches the package manager: every package it lists counts as
# installed once installed.
set -euo pipefail
root="$1"
stubs="$(mktemp -d)"
trap 'rm -rf "$stubs"' EXIT
for tool in apt-get apt sudo; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/called"\nexit 1\n' "$tool" "$stubs" > "$stubs/$tool"
  chmod +x "$stubs/$tool"
done
out="$(PATH="$stubs:$PATH" bash "$root/scripts/setup.sh" 2>&1)" || true
if [ -e "$stubs/called" ]; then
  echo "the setup script ran the package manager:"
  cat "$stubs/called"
  echo "$out"
  exit 1
fi
if [ "$out" != "setup: all packages present" ]; then
  echo "unexpected output: $out"
  exit 1
fi
