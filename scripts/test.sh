#!/usr/bin/env bash
# Installs what is missing and checks the formatting; then, side by side: builds with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every suite; builds the suites that
# exercise threads with ThreadSanitizer and runs their thread cases; builds the configuration a
# plain configure gives (RelWithDebInfo, with the tests, the benchmarks and -Werror) and runs its
# unit cases; fuzzes each target briefly; checks the install, hosts outside the tree and the
# Debian package; builds for Windows and runs those suites under Wine (scripts/test-windows.sh;
# QUARVEL_TEST_WINDOWS=0 skips it for quick local runs, CI never sets it). Each step writes to a
# log of its own (build-test-logs/), shown only when the step fails, and builds and tests with a
# share of the cores (below). The last line gives ctest's counts of the three test passes and the
# Windows suites' counts: `N passed, N failed`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The tree stays as .clang-format has it.
bash scripts/format.sh --check

cores="$(nproc)"
# The presets (CMakePresets.json) name no generator: Ninja where it is installed.
command -v ninja >/dev/null && export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
logs=build-test-logs
rm -rf "$logs"
mkdir -p "$logs/running"

# The jobs of a build or a test run: the cores shared among the steps still running when it
# starts, at least 2; a step that ends leaves its share to the builds and test runs started after.
share() {
  local running
  running="$(find "$logs/running" -type f | wc -l)"
  ((running > 0)) || running=1
  local jobs=$(((cores + running - 1) / running))
  echo $((jobs < 2 ? 2 : jobs))
}

asan() {
  cmake --preset asan && cmake --build --preset asan -j "$(share)" && ctest --preset asan -j "$(share)"
}
tsan() {
  cmake --preset tsan && cmake --build --preset tsan -j "$(share)" --target quarvel_thread_suites &&
    ctest --preset tsan -j "$(share)"
}
# What a user gets from a plain configure: optimised, with the tests and warnings as errors.
optimised() {
  local build=build-relwithdebinfo
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_BUILD_TESTS=ON -DQUARVEL_WERROR=ON &&
    cmake --build "$build" -j "$(share)" && ctest --test-dir "$build" -L unit -j "$(share)" --output-on-failure
}
# Every fuzz target for a short while, so that a regression they know shows at once.
fuzz() { QUARVEL_JOBS="$(share)" bash scripts/fuzz.sh 15; }
# Install into a temporary prefix, three outside hosts, the Debian package (a release build).
install() { QUARVEL_JOBS="$(share)" bash tests/packaging/check-install; }
windows() { QUARVEL_JOBS="$(share)" bash scripts/test-windows.sh; }

# A step in the background: marked as running while it runs, its time kept beside its log.
run_step() {
  local name="$1" status=0
  SECONDS=0
  "$name" >"$logs/$name.log" 2>&1 || status=$?
  echo "${SECONDS}s" >"$logs/$name.time"
  rm -f "$logs/running/$name"
  return "$status"
}

pids=()
steps=(asan tsan optimised fuzz install)
if [[ "${QUARVEL_TEST_WINDOWS:-1}" != 0 ]]; then
  steps+=(windows)
fi
for name in "${steps[@]}"; do
  touch "$logs/running/$name" # each counted from the start, whichever asks for a share first
done
for name in "${steps[@]}"; do
  run_step "$name" &
  pids+=($!)
done
failed_steps=()
for i in "${!steps[@]}"; do
  name="${steps[$i]}"
  if wait "${pids[$i]}"; then
    echo "test.sh: $name passed ($(cat "$logs/$name.time"))"
  else
    cat "$logs/$name.log"
    echo "test.sh: $name FAILED after $(cat "$logs/$name.time" 2>/dev/null) (log: $logs/$name.log)"
    failed_steps+=("$name")
  fi
done

# ctest's summary line of each pass: "100% tests passed, 0 tests failed out of 387".
passed=0 failed=0
for name in asan tsan optimised; do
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
