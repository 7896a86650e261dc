#!/usr/bin/env bash
# Installs what is missing and checks the formatting; then, side by side: builds with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every suite; builds the suites that
# exercise threads with ThreadSanitizer and runs their thread cases; fuzzes each target briefly;
# checks the install, hosts outside the tree and the Debian package; builds for Windows and runs
# those suites under Wine (scripts/test-windows.sh; QUARVEL_TEST_WINDOWS=0 skips it for quick
# local runs, CI never sets it). Each step writes to a log
# of its own (build-test-logs/), shown only when the step fails. The last line gives ctest's
# counts of both test passes and the Windows suites' counts: `N passed, N failed`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The tree stays as .clang-format has it.
bash scripts/format.sh --check

jobs="$(nproc)"
# The presets (CMakePresets.json) name no generator: Ninja where it is installed.
command -v ninja >/dev/null && export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
logs=build-test-logs
rm -rf "$logs"
mkdir -p "$logs"

asan() {
  cmake --preset asan && cmake --build --preset asan -j "$jobs" && ctest --preset asan -j "$jobs"
}
tsan() {
  cmake --preset tsan && cmake --build --preset tsan -j "$jobs" --target quarvel_thread_suites &&
    ctest --preset tsan -j "$jobs"
}
# Every fuzz target for a short while, so that a regression they know shows at once.
fuzz() { bash scripts/fuzz.sh 15; }
# Install into a temporary prefix, three outside hosts, the Debian package (a release build).
install() { bash tests/packaging/check-install; }
windows() { QUARVEL_JOBS="$jobs" bash scripts/test-windows.sh; }

pids=()
steps=(asan tsan fuzz install)
if [[ "${QUARVEL_TEST_WINDOWS:-1}" != 0 ]]; then
  steps+=(windows)
fi
for name in "${steps[@]}"; do
  "$name" >"$logs/$name.log" 2>&1 &
  pids+=($!)
done
failed_steps=()
for i in "${!steps[@]}"; do
  name="${steps[$i]}"
  if wait "${pids[$i]}"; then
    echo "test.sh: $name passed"
  else
    cat "$logs/$name.log"
    echo "test.sh: $name FAILED (log: $logs/$name.log)"
    failed_steps+=("$name")
  fi
done

# ctest's summary line of each pass: "100% tests passed, 0 tests failed out of 387".
passed=0 failed=0
for name in asan tsan; do
  summary="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$logs/$name.log" | tail -1)" || true
  if [[ -n "$summary" ]]; then
    read -r out_of not_passed < <(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2 \1/' <<<"$summary")
    passed=$((passed + out_of - not_passed))
    failed=$((failed + not_passed))
  fi
done
# The Windows suites' own closing line: "182 passed, 0 failed".
if [[ -f "$logs/windows.log" ]]; then
  summary="$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$logs/windows.log" | tail -1)" || true
  if [[ -n "$summary" ]]; then
    read -r windows_passed _ windows_failed _ <<<"$summary"
    passed=$((passed + windows_passed))
    failed=$((failed + windows_failed))
  fi
fi
echo "$passed passed, $failed failed"
((${#failed_steps[@]} == 0))
