# Shared by the run, test and bench scripts.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

zelvora_setup() {
  bash "$ROOT/scripts/setup.sh"
}

# zelvora_build <build-dir> <build-type> [extra cmake args...]
zelvora_build() {
  local dir="$1" type="$2"
  shift 2
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
  cmake --build "$dir" --parallel "$JOBS"
}
