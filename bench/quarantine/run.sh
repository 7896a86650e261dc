#!/usr/bin/env bash
# bench/quarantine/run.sh [FOLDER] [MIB] [ROUNDS]     (defaults: a new folder under $TMPDIR, 512, 5)
#
# bench_quarantine of the default build and of the package build, one after the other: isolating
# and restoring one large file against cp and cp + sync of the same file, in rotated rounds, each
# ratio printed beside its target; then a store of 1,000 entries.
# Then, where strace is installed, where the time goes: the system calls of cp, of an isolate
# with delete and of a restore of the same file through the quarvel command.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
mib="${2:-512}"
rounds="${3:-5}"

# Both builds users get, side by side: the default build type (RelWithDebInfo, -O2) and the
# package build (Release at -O2).
command -v ninja >/dev/null && export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
jobs="$(($(nproc) < 6 ? $(nproc) : 6))"
for preset in bench bench-package; do
  (cd "$root" && cmake --preset "$preset" >/dev/null)
  cmake --build "$root/build-$preset" -j "$jobs" --target bench_quarantine quarvel_cli >/dev/null
done
build="$root/build-bench"

if [[ -n "${1:-}" ]]; then
  work="$1"
  mkdir -p "$work"
else
  work="$(mktemp -d "${TMPDIR:-/tmp}/quarvel-bench.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
fi
work="$(cd "$work" && pwd)"

for preset in bench bench-package; do
  echo "== build-$preset/bench/quarantine/bench_quarantine $work/bench $mib $rounds"
  "$root/build-$preset/bench/quarantine/bench_quarantine" "$work/bench" "$mib" "$rounds"
done

command -v strace >/dev/null || { echo "== strace is missing: no system call summary"; exit 0; }
quarvel="$build/tools/quarvel/quarvel"
calls="$work/calls"
mkdir -p "$calls"
export QUARVEL_DRIVES="B=$calls"
head -c "$((mib << 20))" /dev/urandom >"$calls/file.bin"
summary() { # the ten costliest calls of one command
  echo "== strace -c -f $*"
  sync
  strace -c -f -o "$calls/summary" "$@" >/dev/null
  sed -n '1,12p' "$calls/summary"
}
summary cp "$calls/file.bin" "$calls/copy.bin"
summary "$quarvel" isolate --delete "B:\\file.bin"
summary "$quarvel" restore "B:\\file.bin"
rm -rf "$calls"
