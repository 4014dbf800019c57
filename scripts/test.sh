#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test with CTest.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
zelvora_setup
werror=OFF
ci_flags=()
if [ "${CI:-}" = "true" ]; then
  werror=ON
  # Line tables only: backtraces keep their functions and lines, the build is faster.
  ci_flags=(-DCMAKE_CXX_FLAGS_DEBUG=-g1)
fi
zelvora_build "$ROOT/build/test" Debug -DZELVORA_WERROR="$werror" "${ci_flags[@]}" "$@"
cd "$ROOT/build/test"
ctest --output-on-failure --parallel "$JOBS" --timeout 600
