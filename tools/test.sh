#!/usr/bin/env bash
# Sets up, builds both presets and runs every test: native, native under the
# sanitizers, the fuzzers for their short budgets, and the Windows build under
# Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
source tools/xvfb.sh

jobs=$(nproc)

# Every C and C++ file as .clang-format lays it out.
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run -Werror

cmake --preset linux
cmake --build --preset linux
ctest --preset linux -j "$jobs"

cmake --preset linux-asan
cmake --build --preset linux-asan --target kd_sanitize_tests
ctest --preset linux-asan -j "$jobs"

cmake --preset linux-tsan
cmake --build --preset linux-tsan --target kd_tsan_tests
ctest --preset linux-tsan -j "$jobs"

cmake --preset linux-fuzz
cmake --build --preset linux-fuzz
ctest --preset linux-fuzz -j "$jobs"

cmake --preset windows
cmake --build --preset windows
ctest --preset windows -j "$jobs"
