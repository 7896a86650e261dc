#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the demo and the benchmarks need (strace:
# the quarantine benchmark counts system calls with it, and the kill tests kill the command at each
# call with it; clamav-daemon, clamdscan: the scan benchmark compares with clamd; bindfs: tests
# mount file systems without unnamed files or extended attributes through FUSE).
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
  libclamav-dev clamav
  libboost-thread-dev libboost-filesystem-dev libboost-serialization-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libspdlog-dev
  attr util-linux hyperfine time strace bindfs clamav-daemon clamdscan
  ninja-build dpkg-dev file groff-base lintian
  clang libclang-rt-14-dev locales clang-format-16
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  # Quiet unless something fails: then the package manager's whole output.
  log="$(mktemp)"
  trap 'rm -f "$log"' EXIT
  if ! { $SUDO apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"; } \
    >"$log" 2>&1; then
    cat "$log" >&2
    echo "install-deps.sh: installing ${missing[*]} failed" >&2
    exit 1
  fi
  echo "install-deps.sh: installed ${missing[*]}"
fi
