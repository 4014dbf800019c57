#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test with CTest.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
zelvora_setup
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
zelvora_build "$ROOT/build/test" Debug -DZELVORA_WERROR="$werror" "$@"
cd "$ROOT/build/test"
ctest --output-on-failure --parallel "$JOBS" --timeout 600
