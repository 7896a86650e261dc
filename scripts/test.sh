#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every suite; then builds the thread-heavy suites with ThreadSanitizer and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs="$(nproc)"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

cmake -S . -B build-asan "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug \
      -DQUARVEL_SANITIZE=address,undefined -DQUARVEL_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
(cd build-asan && ctest --output-on-failure -j "$jobs")
# Every fuzz target for a short while, so that a regression they know shows at once.
bash scripts/fuzz.sh 15

cmake -S . -B build-tsan "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug \
      -DQUARVEL_SANITIZE=thread -DQUARVEL_BUILD_BENCH=OFF
cmake --build build-tsan -j "$jobs"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:${TSAN_OPTIONS:-}"
(cd build-tsan && ctest --output-on-failure -j "$jobs" -L thread)
