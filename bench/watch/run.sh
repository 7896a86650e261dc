#!/usr/bin/env bash
# bench/watch/run.sh [FILES] [FLOOD]
#
# Builds build-bench and runs bench_watch with its quarvel: the close-to-verdict time of a watched
# folder over FILES files (1,000) against scanFile called after each close, and FLOOD files (2,000)
# written at once against quarvel scan --no-cache of the same files. JOBS: the build's parallelism.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$root/build-bench"
command -v ninja >/dev/null && export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
(cd "$root" && cmake --preset bench >/dev/null)
cmake --build "$build" -j "${JOBS:-6}" --target quarvel_cli bench_watch >/dev/null
echo "build: bench preset ($build)"
"$build/bench/watch/bench_watch" "$build/tools/quarvel/quarvel" "${1:-1000}" "${2:-2000}"
