#!/usr/bin/env bash
# Installs what is needed, builds the application (Release) and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
zelvora_setup
zelvora_build "$ROOT/build/release" Release -DZELVORA_BUILD_TESTS=OFF -DZELVORA_BUILD_BENCH=OFF
exec "$ROOT/build/release/src/app/zelvora" "$@"
