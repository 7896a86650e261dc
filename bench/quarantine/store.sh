#!/usr/bin/env bash
# bench/quarantine/store.sh [ROUNDS] [COUNTS]     (defaults: 5, "100 10000 20000 50000")
#
# One isolate, one listing and one restore through the quarvel command in a store that holds
# COUNT files, against trash-put, trash-list and trash-restore (trash-cli) in a trash that holds
# as many, at each count. Rounds alternate the tools (one hyperfine run of each per round, the
# order turned round each time); every run is set up outside the timing so that the store and
# the trash hold the same number of files before it. Prints medians, the ratios quarvel over
# trash-cli, and one isolate at each count over one at the first count, with their targets.
#
# trash-cli is a Debian package (apt-get install trash-cli). Environment: WORK a folder to keep
# (default: a temporary one), JOBS the build's parallelism (default 6).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
runs="${1:-5}"
read -r -a counts <<<"${2:-100 10000 20000 50000}"
for tool in hyperfine trash-put trash-list trash-restore python3; do
  command -v "$tool" >/dev/null || { echo "store.sh: $tool is missing (apt-get install hyperfine trash-cli)" >&2; exit 2; }
done

build="$root/build-bench"
command -v ninja >/dev/null && export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
(cd "$root" && cmake --preset bench >/dev/null)
cmake --build "$build" -j "${JOBS:-6}" --target quarvel_cli bench_store_fill >/dev/null
quarvel="$build/tools/quarvel/quarvel"
fill="$build/bench/quarantine/bench_store_fill"

if [[ -n "${WORK:-}" ]]; then
  work="$WORK"
  rm -rf "$work/drive" "$work/data" "$work/times"
else
  work="$(mktemp -d "${TMPDIR:-/tmp}/quarvel-store.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/drive/x" "$work/data" "$work/times"
work="$(cd "$work" && pwd)"
export QUARVEL_DRIVES="B=$work/drive"
export XDG_DATA_HOME="$work/data" # the trash of trash-cli: $XDG_DATA_HOME/Trash
trash="$work/data/Trash"
mkdir -p "$trash/files" "$trash/info" "$work/drive/t"

# The trash filled as trash-put fills it: a file and its .trashinfo per entry.
fill_trash() { # FROM COUNT
  python3 - "$trash" "$work/drive/fill" "$1" "$2" <<'PY'
import os, sys
trash, folder, start, end = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
for i in range(start, end):
    name = "f%d.bin" % i
    with open(os.path.join(trash, "files", name), "w") as f:
        f.write("trashed file %d\n" % i)
    with open(os.path.join(trash, "info", name + ".trashinfo"), "w") as f:
        f.write("[Trash Info]\nPath=%s/%s\nDeletionDate=2026-12-26T01:00:00\n" % (folder, name))
PY
}

q_file="$work/drive/x/f.bin"
t_file="$work/drive/t/f.bin"
q_text='B:\x\f.bin'
# Set-ups: the file in place and not quarantined (isolate), or quarantined (restore); the trash
# likewise, its entries for f.bin from earlier runs removed.
q_free="rm -f $q_file; $quarvel purge '$q_text' >/dev/null 2>&1 || true; echo data > $q_file"
q_held="$q_free; $quarvel isolate --delete '$q_text' >/dev/null"
t_free="rm -f $trash/files/f.bin* $trash/info/f.bin* $t_file; echo data > $t_file"
t_held="$t_free; trash-put $t_file"

declare -A label=([isolate]="quarvel isolate --delete / trash-put" [list]="quarvel list / trash-list"
                  [restore]="quarvel restore / trash-restore")
declare -A target=([isolate]=1.0 [list]=1.0 [restore]=1.0)

# measure NAME COUNT QUARVEL_SETUP QUARVEL TRASH_SETUP TRASH: alternating rounds into a CSV.
measure() {
  local name="$1" count="$2" r
  local csv="$work/times/$name-$count.csv"
  echo "command,seconds" >"$csv"
  for ((r = 0; r < runs; r++)); do
    local -a args
    if ((r % 2 == 0)); then
      args=(--prepare "$3" -n quarvel "$4" --prepare "$5" -n trash "$6")
    else
      args=(--prepare "$5" -n trash "$6" --prepare "$3" -n quarvel "$4")
    fi
    hyperfine -i --runs 1 --export-csv "$work/round.csv" "${args[@]}" >/dev/null 2>&1
    awk -F, 'NR > 1 { print $1 "," $2 }' "$work/round.csv" >>"$csv"
  done
}

median() { # CSV COMMAND
  awk -F, -v name="$2" 'NR > 1 && $1 == name { v[++n] = $2 }
    END { for (i = 2; i <= n; i++) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
          print n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2 }' "$1"
}

have=0
for count in "${counts[@]}"; do
  echo "== filling the store and the trash to $count entries"
  "$fill" "$work/drive" "$have" "$count"
  fill_trash "$have" "$count"
  have="$count"
  measure isolate "$count" "$q_free" "$quarvel isolate --delete '$q_text'" "$t_free" "trash-put $t_file"
  measure list "$count" "true" "$quarvel list B" "true" "trash-list"
  measure restore "$count" "$q_held" "$quarvel restore '$q_text'" "$t_held" "echo 0 | trash-restore $work/drive/t"
  for op in isolate list restore; do
    csv="$work/times/$op-$count.csv"
    q="$(median "$csv" quarvel)"
    t="$(median "$csv" trash)"
    awk -v op="${label[$op]}" -v n="$count" -v q="$q" -v t="$t" \
      'BEGIN { printf "%-40s %6d entries: %8.1f ms / %8.1f ms = %.2f\n", op, n, q * 1000, t * 1000, q / t }'
  done
done

echo "== ratios against their targets"
first="${counts[0]}"
base="$(median "$work/times/isolate-$first.csv" quarvel)"
for count in "${counts[@]}"; do
  awk -v n="$count" -v f="$first" -v q="$(median "$work/times/isolate-$count.csv" quarvel)" -v b="$base" \
    -v t="$(median "$work/times/isolate-$count.csv" trash)" -v tb="$(median "$work/times/isolate-$first.csv" trash)" \
    'BEGIN { printf "one isolate at %d entries / at %d: quarvel %.2f (target: at most 3 at 20000), trash-put %.2f\n", n, f, q / b, t / tb }'
done
