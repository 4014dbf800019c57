#!/usr/bin/env bash
# Installs clang and its libFuzzer runtime, builds the fuzz targets with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each one for a while from its committed seeds in
# fuzz/corpus/<target>/. A crash, a leak or a failed check fails the run; what a run finds
# is kept under build/fuzz/ (inputs in corpus/, failing ones as crash-*), never in fuzz/.
#   bash scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
seconds="${1:-60}"
bash "$ROOT/scripts/setup.sh" --fuzz
dir="$ROOT/build/fuzz"
# -O1 with line tables: what a sanitized fuzz run needs for speed and readable reports.
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DZELVORA_BUILD_FUZZ=ON -DZELVORA_SANITIZE=ON -DZELVORA_BUILD_TESTS=OFF -DZELVORA_BUILD_BENCH=OFF
# The fuzz targets and what they link, not the screens.
targets=()
for source in "$ROOT"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
cmake --build "$dir" --parallel "$JOBS" --target "${targets[@]}"
for target in "$dir"/fuzz/*_fuzz; do
  name="$(basename "$target")"
  found="$dir/corpus/$name"
  mkdir -p "$found"
  folders=("$found")
  if [ -d "$ROOT/fuzz/corpus/$name" ]; then folders+=("$ROOT/fuzz/corpus/$name"); fi
  echo "fuzz: $name for ${seconds} s"
  # Targets that can write seeds of their own add them to what the run finds.
  ZELVORA_FUZZ_SEEDS="$found" "$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/crash-$name-" "${folders[@]}"
done
