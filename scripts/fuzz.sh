#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS]
#
# Builds the fuzz targets of tests/fuzz with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz, seeds each target's corpus from the library itself,
# and runs every target for SECONDS (default 60), side by side. Prints the executions of each
# target and what it found; exits 1 when any target crashed, leaked, hit undefined behaviour,
# ran out of memory or time. What a target found is kept in build-fuzz/found/TARGET/: copy it to
# tests/fuzz/regressions/TARGET/ and the normal suites replay it from then on. QUARVEL_JOBS: the
# build's jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
targets=(index_loader index_codec quarantine_operations ini_options drive_paths verdict_cache)
if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is not installed (scripts/install-deps.sh installs it)" >&2
  exit 2
fi

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B build-fuzz "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUARVEL_BUILD_FUZZ=ON \
      -DQUARVEL_SANITIZE=address,undefined -DQUARVEL_BUILD_TESTS=OFF -DQUARVEL_BUILD_TOOLS=OFF \
      -DQUARVEL_BUILD_BENCH=OFF -DQUARVEL_WERROR=OFF >/dev/null
cmake --build build-fuzz -j "${QUARVEL_JOBS:-$(nproc)}" --target fuzz_seeds "${targets[@]/#/fuzz_}"

bin=build-fuzz/tests/fuzz
rm -rf build-fuzz/seeds build-fuzz/found build-fuzz/logs
"$bin/fuzz_seeds" build-fuzz/seeds
mkdir -p build-fuzz/logs
export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/found/$t"
  cp -n build-fuzz/seeds/"$t"/* "build-fuzz/corpus/$t/"
  # Inputs up to 4 KiB; any single allocation past 256 MiB counts as out of memory.
  "$bin/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -max_len=4096 -timeout=10 \
    -rss_limit_mb=2048 -malloc_limit_mb=256 -artifact_prefix="build-fuzz/found/$t/" \
    "build-fuzz/corpus/$t" "tests/fuzz/regressions/$t" >"build-fuzz/logs/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  wait "${pids[$i]}" || status=1
done

printf '%-24s %12s %7s %6s %5s %8s\n' target executions crashes leaks oom timeouts
for t in "${targets[@]}"; do
  log="build-fuzz/logs/$t.log"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  count() { find "build-fuzz/found/$t" -name "$1-*" | wc -l; }
  printf '%-24s %12s %7s %6s %5s %8s\n' "$t" "${runs:-?}" "$(count crash)" "$(count leak)" "$(count oom)" \
    "$(count timeout)"
  if grep -q 'runtime error:' "$log"; then
    echo "  $t: undefined behaviour reported (see $log)"
  fi
done
if ((status != 0)); then
  echo "fuzz.sh: a target found a problem; its input is in build-fuzz/found/, its report in build-fuzz/logs/" >&2
fi
exit "$status"
