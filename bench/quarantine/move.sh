#!/usr/bin/env bash
# bench/quarantine/move.sh [DETECTIONS] [ROUNDS]     (defaults: 2000, 10)
#
# quarvel scan --move against clamscan --move: one folder of DETECTIONS small files that one body
# signature (.ndb) detects, the same database for both, both pinned to the same processor, in
# alternating rounds (one hyperfine run of each per round, the order turned round each time).
# Before every run the folder is made again from a template and what the last run moved away is
# removed, outside the timing. quarvel moves into the store of the folder's drive (the folder is
# mapped as drive B), clamscan into a folder beside it. Prints the medians and the ratio with
# its target.
#
# Environment: WORK a folder to keep afterwards (default: a temporary one), JOBS the build's
# parallelism (default 6), BASELINE another quarvel binary run in the same rounds.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
detections="${1:-2000}"
runs="${2:-10}"
for tool in hyperfine clamscan taskset; do
  command -v "$tool" >/dev/null || { echo "move.sh: $tool is missing (bash scripts/install-deps.sh)" >&2; exit 2; }
done

build="$root/build-bench"
command -v ninja >/dev/null && export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
(cd "$root" && cmake --preset bench >/dev/null)
cmake --build "$build" -j "${JOBS:-6}" --target quarvel_cli >/dev/null
quarvel="$build/tools/quarvel/quarvel"

if [[ -n "${WORK:-}" ]]; then
  work="$WORK"
  rm -rf "$work/drive" "$work/template" "$work/db" "$work/moved"
else
  work="$(mktemp -d "${TMPDIR:-/tmp}/quarvel-move.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/template" "$work/db" "$work/drive"
work="$(cd "$work" && pwd)"

marker="quarvel-bench-marker-4b7d0e"
printf 'Bench.Marker:0:*:%s\n' "$(printf '%s' "$marker" | od -An -tx1 -v | tr -d ' \n')" >"$work/db/bench.ndb"
# Small files, 1 to 8 KiB, each with the marker in it.
for ((i = 0; i < detections; i++)); do
  { head -c $((1024 * (1 + i % 8))) /dev/zero | tr '\0' 'a'; printf '%s %d\n' "$marker" "$i"; } >"$work/template/f$i.bin"
done
echo "== $detections detections in $work/template"

cpu=3
(($(nproc) <= 3)) && cpu=0
export QUARVEL_DRIVES="B=$work/drive"
# Each run starts from a fresh copy of the files, nothing quarantined yet.
prepare="rm -rf $work/drive/files $work/drive/.KVXISOLateDrive $work/moved; cp -a $work/template $work/drive/files; mkdir $work/moved; sync"
names=(quarvel clamscan)
commands=("taskset -c $cpu $quarvel scan --database $work/db --move $work/drive/files"
          "taskset -c $cpu clamscan -d $work/db -r -i --move=$work/moved $work/drive/files")
if [[ -n "${BASELINE:-}" ]]; then
  names+=(baseline)
  commands+=("taskset -c $cpu $BASELINE scan --database $work/db --move $work/drive/files")
fi

echo "== check: both move every detection"
for ((k = 0; k < ${#names[@]}; k++)); do
  sh -c "$prepare"
  ${commands[k]} >"$work/${names[k]}.out" 2>&1 || true
  echo "${names[k]}: $(find "$work/drive/files" -type f | wc -l) files left, $(sed -n 's/^Infected files: //p' "$work/${names[k]}.out") infected"
done

echo "command,seconds,processor" >"$work/move.csv"
for ((r = 0; r < runs; r++)); do
  args=()
  for ((i = 0; i < ${#names[@]}; i++)); do
    k=$(((i + r) % ${#names[@]}))
    args+=(-n "${names[k]}" "${commands[k]}")
  done
  hyperfine -N -i --runs 1 --prepare "sh -c '$prepare'" --export-csv "$work/round.csv" "${args[@]}" >/dev/null 2>&1
  awk -F, 'NR > 1 { print $1 "," $2 "," $5 + $6 }' "$work/round.csv" >>"$work/move.csv"
  awk -F, -v r="$r" 'NR > 1 { line = line sprintf("  %s %.3f s (processor %.3f)", $1, $2, $5 + $6) }
    END { print "round " r ":" line }' "$work/round.csv"
done

awk -F, -v target=1.2 '
  function median(name, column,   n, i, j, t, v) {
    n = 0
    for (i = 1; i <= rows; i++) if (cmd[i] == name) v[++n] = column == 2 ? wall[i] : proc[i]
    for (i = 2; i <= n; i++) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  NR > 1 { rows++; cmd[rows] = $1; wall[rows] = $2; proc[rows] = $3; seen[$1] = 1 }
  END {
    for (name in seen) printf "%-8s median %.3f s, processor %.3f s\n", name, median(name, 2), median(name, 3)
    printf "ratio quarvel scan --move / clamscan --move: %.3f (target: at most %s); processor time %.3f\n",
      median("quarvel", 2) / median("clamscan", 2), target, median("quarvel", 3) / median("clamscan", 3)
    if ("baseline" in seen)
      printf "ratio quarvel / baseline: %.3f; processor time %.3f\n",
        median("quarvel", 2) / median("baseline", 2), median("quarvel", 3) / median("baseline", 3)
  }' "$work/move.csv"
