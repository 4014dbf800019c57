#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs each of them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
zelvora_setup
zelvora_build "$ROOT/build/bench" Release -DZELVORA_BUILD_TESTS=OFF
for b in "$ROOT"/build/bench/bench/*_bench; do
  echo "== $(basename "$b")"
  "$b" "$@"
done
