#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every suite; then builds the thread-heavy suites with ThreadSanitizer and runs them; then
# checks the install, hosts outside the tree and the Debian package; last the Windows build under
# Wine (scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The tree stays as .clang-format has it.
bash scripts/format.sh --check

jobs="$(nproc)"
# The presets (CMakePresets.json) name no generator: Ninja where it is installed.
command -v ninja >/dev/null && export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
# Every fuzz target for a short while, so that a regression they know shows at once.
bash scripts/fuzz.sh 15

cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

# Install into a temporary prefix, three outside hosts, the Debian package (a release build).
bash tests/packaging/check-install

# The Windows build, its suites under Wine (QUARVEL_TEST_WINDOWS=0 skips it for quick local runs).
if [ "${QUARVEL_TEST_WINDOWS:-1}" != 0 ]; then
    QUARVEL_JOBS="$jobs" bash scripts/test-windows.sh
fi
