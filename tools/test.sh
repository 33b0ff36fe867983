#!/usr/bin/env bash
# Sets up, builds both presets and runs every test: native, native under the
# sanitizers, the fuzzers for their short budgets, and the Windows build under
# Wine. A failing stage does not stop the later ones; the command fails at the
# end when any stage failed, and names them.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
source tools/xvfb.sh

jobs=$(nproc)
failed=()

# stage <name> <command...>: runs the command, noting a failure.
stage() {
  local name=$1
  shift
  if ! "$@"; then
    echo "*** ${name} failed" >&2
    failed+=("$name")
  fi
}

# preset <name> <build target or ""> : configures, builds and tests a preset.
preset() {
  local name=$1 target=$2
  cmake --preset "$name" || return 1
  if [ -n "$target" ]; then
    cmake --build --preset "$name" --target "$target" || return 1
  else
    cmake --build --preset "$name" || return 1
  fi
  ctest --preset "$name" -j "$jobs"
}

# Every C and C++ file as .clang-format lays it out.
stage format bash -c "git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run -Werror"

stage linux preset linux ""
stage linux-asan preset linux-asan kd_sanitize_tests
stage linux-tsan preset linux-tsan kd_tsan_tests
stage linux-fuzz preset linux-fuzz ""
# Under Wine the end-to-end tests use the native build's conversion library.
stage windows preset windows ""

if [ "${#failed[@]}" -gt 0 ]; then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
echo "all tests passed"
