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

# The jobs of a build or a test run of step $1: its share of twice the cores (a step does not
# compile all the time: it links, tests, fuzzes, waits for Wine) among the steps still running
# when the build or run starts, at least 2 and at most the cores; a step that ends leaves its
# share to the builds and test runs started after. A step's weight is in its mark in running/:
# the Windows step's is 2, since its suites run one after another under Wine once it has built,
# so that its build decides when the command ends.
share() {
  local total=0 mark
  for mark in "$logs"/running/*; do
    [[ -f "$mark" ]] && total=$((total + $(<"$mark")))
  done
  local weight=1
  [[ -f "$logs/running/$1" ]] && weight=$(<"$logs/running/$1")
  ((total >= weight)) || total=$weight
  local jobs=$(((2 * cores * weight + total - 1) / total))
  ((jobs <= cores)) || jobs=$cores
  echo $((jobs < 2 ? 2 : jobs))
}

asan() {
  cmake --preset asan && cmake --build --preset asan -j "$(share asan)" && ctest --preset asan -j "$(share asan)"
}
tsan() {
  cmake --preset tsan && cmake --build --preset tsan -j "$(share tsan)" --target quarvel_thread_suites &&
    ctest --preset tsan -j "$(share tsan)"
}
# What a user gets from a plain configure: optimised, with the tests and warnings as errors.
optimised() {
  local build=build-relwithdebinfo
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_BUILD_TESTS=ON -DQUARVEL_WERROR=ON &&
    cmake --build "$build" -j "$(share optimised)" &&
    ctest --test-dir "$build" -L unit -j "$(share optimised)" --output-on-failure
}
# Every fuzz target for a short while, so that a regression they know shows at once.
fuzz() { QUARVEL_JOBS="$(share fuzz)" bash scripts/fuzz.sh 15; }
# Install into a temporary prefix, three outside hosts, the Debian package (a release build).
install() { QUARVEL_JOBS="$(share install)" bash tests/packaging/check-install; }
windows() { QUARVEL_JOBS="$(share windows)" bash scripts/test-windows.sh; }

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
  # Each counted from the start, whichever asks for a share first.
  if [[ "$name" == windows ]]; then echo 2; else echo 1; fi >"$logs/running/$name"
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
