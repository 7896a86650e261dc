#!/usr/bin/env bash
# The demo: installs what is missing, builds the command-line host (Release, no sanitizers,
# in build-demo), makes sure libclamav's default database folder holds a database, builds a
# sample folder with one infected and several clean files, and scans it with `quarvel scan`.
#
# The starter database (scripts/demo/quarvel-demo.ndb, one harmless pattern of this demo) is
# installed only into a folder that holds no database. A folder that holds other databases is
# left alone; the scan then runs in a private mount namespace that sees the starter database
# in place of the folder, as the test suites do.
set -euo pipefail
cd "$(dirname "$0")/.."
say() { printf '\n== %s\n' "$*"; }

SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"

say "Installing what is missing"
bash scripts/install-deps.sh

say "Building quarvel (Release) in build-demo"
command -v ninja >/dev/null && export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
# The release preset: warnings stay warnings, so the demo builds with whatever compiler the
# machine has.
cmake --preset release -B build-demo >/dev/null
cmake --build build-demo -j "$(nproc)" --target quarvel_cli
quarvel="$PWD/build-demo/tools/quarvel/quarvel"

starter="$PWD/scripts/demo/quarvel-demo.ndb"
dbdir="$("$quarvel" --version | sed -n 's/^signature databases: //p')"
[[ -n "$dbdir" ]] || { echo "demo: libclamav names no database folder" >&2; exit 2; }

# Files that libclamav loads from a database folder.
holds_database() {
  [[ -d "$1" ]] && find "$1" -maxdepth 1 -type f \( -name '*.cvd' -o -name '*.cld' -o -name '*.cud' \
    -o -name '*.[hmn]db' -o -name '*.[hm]s[bu]' -o -name '*.[hmn]du' -o -name '*.ld[bu]' -o -name '*.[cgiprswz]db' \
    -o -name '*.cbc' -o -name '*.ftm' -o -name '*.yar' -o -name '*.yara' -o -name '*.db' \) -print -quit | grep -q .
}

private=no
say "Signature databases in $dbdir"
if ! holds_database "$dbdir"; then
  $SUDO mkdir -p "$dbdir"
  $SUDO install -m 0644 "$starter" "$dbdir/quarvel-demo.ndb"
  echo "$dbdir held no signature database: installed the demo's starter database quarvel-demo.ndb there."
  echo "(It knows only the demo's sample; run freshclam for real databases, then remove it.)"
elif [[ -f "$dbdir/quarvel-demo.ndb" ]]; then
  echo "The starter database of an earlier demo run is there; using it."
else
  echo "$dbdir holds databases already; the demo leaves the folder as it is and scans in a private"
  echo "mount namespace that sees only the starter database there."
  private=yes
fi

sample_root="$(mktemp -d "${TMPDIR:-/tmp}/quarvel-demo.XXXXXX")"
trap 'rm -rf "$sample_root"' EXIT
sample="$sample_root/sample"
bash scripts/demo/make-sample.sh "$sample"
say "Sample folder $sample"
(cd "$sample" && find . -type f | sort | sed 's|^\./|  |')

say "quarvel scan $sample"
status=0
if [[ $private == yes ]]; then
  QUARVEL_DEFAULT_DB_DIR="$dbdir" tests/scripts/with-test-db \
    bash -c 'cp "$1" "$QUARVEL_TEST_DB_DIR/" && exec "$2" scan "$3"' _ "$starter" "$quarvel" "$sample" || status=$?
  if [[ $status -eq 77 ]]; then
    echo "(no private namespace here: scanning with the databases in $dbdir, which may not know the sample)"
    status=0
    "$quarvel" scan "$sample" || status=$?
  fi
else
  "$quarvel" scan "$sample" || status=$?
fi

echo
case $status in
  1) echo "demo: exit status 1: quarvel found the infected sample, as expected." ;;
  0) echo "demo: exit status 0: nothing found (the databases in use do not know the demo's sample)." ;;
  *) echo "demo: exit status $status: the scan failed." >&2; exit "$status" ;;
esac
