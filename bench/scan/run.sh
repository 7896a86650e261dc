#!/usr/bin/env bash
# bench/scan/run.sh [SMALL_FILES] [LARGE_FILES] [LARGE_MIB] [RUNS]
#
# quarvel scan against clamscan on one generated corpus (thousands of small files, a few large
# ones, some infected) and then on a tree of the system (TREES, by default /usr/include and
# /usr/share/doc), with one signature database (.hdb + .ndb) for both, the same scan options and
# the same scratch folder (on /dev/shm), all pinned to the same single processor, measured side
# by side in alternating rounds (one hyperfine run of each per round): a first scan (its cache of
# clean verdicts emptied before), a rescan with the cache the first scan left, a scan with
# --no-cache, and clamscan; warm (the files in the page cache) and, as root, cold (the page cache
# dropped before every run). Then
# bench_scan_overhead: a folder scan through Quarvel against plain cl_scanfile calls on the same
# files. Every ratio is printed with its target beside it.
#
# quarvel reads only libclamav's default database folder, so everything runs in a private mount
# namespace in which the bench's database is bind-mounted over that folder; the machine's
# folder is not touched.
#
# Environment: JOBS the parallelism of the build in build-bench (default 6), WORK a folder for
# the corpus and every run's times that is kept afterwards (default: a temporary one), BASELINE
# another quarvel binary (an older build, say) that runs in the same rounds and is compared too,
# TREES the system folders of the second set (empty: none), TREE_RUNS its rounds (default 3).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
small="${1:-5000}"
large="${2:-4}"
large_mib="${3:-32}"
runs="${4:-10}"

for tool in hyperfine clamscan taskset unshare md5sum split; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing (bash scripts/install-deps.sh)" >&2; exit 2; }
done

build="$root/build-bench"
jobs="${JOBS:-6}"
command -v ninja >/dev/null && export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
(cd "$root" && cmake --preset bench >/dev/null)
cmake --build "$build" -j "$jobs" --target quarvel_cli bench_scan_overhead >/dev/null
quarvel="$build/tools/quarvel/quarvel"
overhead="$build/bench/scan/bench_scan_overhead"
dbdir="$("$quarvel" --version | sed -n 's/^signature databases: //p')"

if [[ -n "${WORK:-}" ]]; then
  work="$WORK" # kept afterwards, with the corpus and every run's times
  rm -rf "$work/corpus" "$work/db"
else
  work="$(mktemp -d "${TMPDIR:-/tmp}/quarvel-bench.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
fi
corpus="$work/corpus"
db="$work/db"
mkdir -p "$corpus" "$db"

echo "== corpus: $small small files, $large files of $large_mib MiB, in $corpus"
# Small files: folders of up to 500 random files each, sizes 1 to 16 KiB by folder.
per_dir=500
for ((d = 0; d * per_dir < small; d++)); do
  n=$((small - d * per_dir < per_dir ? small - d * per_dir : per_dir))
  size=$((1024 * (1 + d % 16)))
  mkdir -p "$corpus/small/d$d"
  head -c $((n * size)) /dev/urandom | split -b "$size" -a 4 -d - "$corpus/small/d$d/f"
done
for ((i = 0; i < large; i++)); do
  head -c $((large_mib * 1024 * 1024)) /dev/urandom >"$corpus/large$i.bin"
done

# Infected: a body pattern in every 200th small file and at the end of the first large file,
# and files known by their MD5.
marker="quarvel-bench-marker-4b7d0e"
printf 'Bench.Marker:0:*:%s\n' "$(printf '%s' "$marker" | od -An -tx1 -v | tr -d ' \n')" >"$db/bench.ndb"
find "$corpus/small" -type f | sort | awk 'NR % 200 == 1' | while read -r f; do printf '%s' "$marker" >>"$f"; done
((large > 0)) && printf '%s' "$marker" >>"$corpus/large0.bin"
mkdir -p "$corpus/hashed"
: >"$db/bench.hdb"
for ((i = 0; i < 25; i++)); do
  f="$corpus/hashed/h$i.txt"
  printf 'quarvel bench hashed sample %d\n' "$i" >"$f"
  printf '%s:%s:Bench.Hashed.%d\n' "$(md5sum <"$f" | cut -d' ' -f1)" "$(stat -c %s "$f")" "$i" >>"$db/bench.hdb"
done
echo "files: $(find "$corpus" -type f | wc -l), bytes: $(du -sb "$corpus" | cut -f1)"

# The processor both run on: the one Quarvel pins a host to where it exists.
cpu=3
(($(nproc) <= 3)) && cpu=0

# clamscan with what Quarvel's scan options mean: all matches, archives parsed and nothing else,
# broken-executable alerts without the other heuristics, recursion, only detections printed.
clamscan_opts="-r -i --allmatch=yes --heuristic-alerts=no --alert-broken=yes --scan-archive=yes --scan-mail=no \
--scan-pe=no --scan-elf=no --scan-ole2=no --scan-pdf=no --scan-swf=no --scan-html=no --scan-xmldocs=no \
--scan-hwp3=no --scan-onenote=no --scan-image=no --scan-image-fuzzy-hash=no"

# Runs in the namespace; everything it needs comes in the environment.
cat >"$work/inner.sh" <<'INNER'
set -euo pipefail
mount --bind "$db" "$dbdir"
# One scratch folder on a memory file system for both tools: libclamav makes one folder per
# scanned file there, and on a disk that bookkeeping costs more than a small file's scan.
scratch=/dev/shm/quarvel-bench-scratch
mkdir -p "$scratch"
# A first scan: the cache of clean verdicts emptied, then written.
cat >"$work/first.sh" <<FIRST
#!/bin/sh
rm -rf "$work/cache-first/quarvel"
exec env XDG_CACHE_HOME="$work/cache-first" TMPDIR="$scratch" "$quarvel" scan "\$@"
FIRST
chmod +x "$work/first.sh"

# clamd with the same options, databases and scratch folder, pinned to the same processor and
# kept running through the rounds (so its own in-memory cache of clean files is warm), when
# installed; clamdscan asks it over a socket of the bench's own.
clamd_pid=""
if command -v clamd >/dev/null && command -v clamdscan >/dev/null; then
  cat >"$work/clamd.conf" <<CONF
LocalSocket $work/clamd.sock
DatabaseDirectory $db
TemporaryDirectory $scratch
PidFile $work/clamd.pid
Foreground yes
MaxThreads 4
AllowAllMatchScan yes
AlertBrokenExecutables yes
HeuristicAlerts no
ScanArchive yes
ScanMail no
ScanPE no
ScanELF no
ScanOLE2 no
ScanPDF no
ScanSWF no
ScanHTML no
ScanXMLDOCS no
ScanHWP3 no
ScanOneNote no
ScanImage no
ScanImageFuzzyHash no
CONF
  taskset -c "$cpu" clamd -c "$work/clamd.conf" >"$work/clamd.log" 2>&1 &
  clamd_pid=$!
  trap '[[ -n "$clamd_pid" ]] && kill "$clamd_pid" 2>/dev/null; true' EXIT
  for ((i = 0; i < 300; i++)); do
    [[ -S "$work/clamd.sock" ]] && break
    sleep 0.1
  done
  [[ -S "$work/clamd.sock" ]] || { echo "clamd did not start (see $work/clamd.log)"; kill "$clamd_pid"; clamd_pid=""; }
else
  echo "(clamd or clamdscan missing: apt-get install clamav-daemon clamdscan for its rounds)"
fi

# set_commands PATH...: the commands of the rounds, all pinned to one processor.
set_commands() {
  names=(first cached no-cache clamscan)
  commands=("taskset -c $cpu $work/first.sh $*"
            "taskset -c $cpu env XDG_CACHE_HOME=$work/cache TMPDIR=$scratch $quarvel scan $*"
            "taskset -c $cpu env TMPDIR=$scratch $quarvel scan --no-cache $*"
            "taskset -c $cpu clamscan --tempdir=$scratch -d $db $clamscan_opts $*")
  if [[ -n "$clamd_pid" ]]; then
    names+=(clamdscan)
    commands+=("taskset -c $cpu clamdscan -c $work/clamd.conf --allmatch -i $*")
  fi
  if [[ -n "${baseline:-}" ]]; then
    names+=(baseline)
    commands+=("taskset -c $cpu env TMPDIR=$scratch $baseline scan $*")
  fi
}

# rounds LABEL RUNS [PREPARE]: every command once per round, the order turned round each time so
# that a change of load on the machine falls on all alike; one CSV line per run.
rounds() {
  local label="$1" count="$2" prepare="${3:-}" r i
  local -a args
  echo "command,seconds,processor" >"$work/$label.csv"
  for ((r = 0; r < count; r++)); do
    args=()
    for ((i = 0; i < ${#names[@]}; i++)); do
      local k=$(((i + r) % ${#names[@]}))
      args+=(-n "${names[k]}" "${commands[k]}")
    done
    hyperfine -N -i --runs 1 ${prepare:+--prepare "$prepare"} --export-csv "$work/round.csv" "${args[@]}" >/dev/null 2>&1
    awk -F, 'NR > 1 { print $1 "," $2 "," $5 + $6 }' "$work/round.csv" >>"$work/$label.csv"
    awk -F, -v r="$r" 'NR > 1 { line = line sprintf("  %s %.3f s (processor %.3f)", $1, $2, $5 + $6) }
      END { print "round " r ":" line }' "$work/round.csv"
  done
}

# ratios LABEL: medians over the rounds, and each command's ratio to clamscan beside its target.
# Processor time (user + system) is least disturbed by other work on the same processor; a cold
# run's wall time also holds its waits for the disk, which is what it is about.
ratios() {
  awk -F, -v label="$1" '
    function median(name, column,   n, i, j, t, v) {
      n = 0
      for (i = 1; i <= rows; i++) if (cmd[i] == name) v[++n] = column == 2 ? wall[i] : proc[i]
      for (i = 2; i <= n; i++) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    NR > 1 { rows++; cmd[rows] = $1; wall[rows] = $2; proc[rows] = $3; seen[$1] = 1 }
    END {
      target["cached"] = "at most 0.1"; target["no-cache"] = "at most 1.0"; target["first"] = "-"
      target["baseline"] = "-"; target["clamdscan"] = "-"
      for (name in seen) printf "%s: %-8s median %.3f s, processor %.3f s\n", label, name, median(name, 2), median(name, 3)
      for (name in seen) if (name != "clamscan")
        printf "%s: ratio %s / clamscan: %.3f (target: %s); processor time %.3f\n", label, name,
          median(name, 2) / median("clamscan", 2), target[name], median(name, 3) / median("clamscan", 3)
    }' "$work/$1.csv"
}

# measure LABEL RUNS PATH...: detections of both, then warm and (as root) cold rounds.
measure() {
  local label="$1" count="$2"
  shift 2
  set_commands "$@"
  echo "== $label: $(find "$@" -type f | wc -l) files in $*"
  rm -rf "$work/cache/quarvel"
  sleep 2                                # a file changed less than 2 s before its scan is not kept
  ${commands[1]} >/dev/null 2>&1 || true # fills the cache the cached rescans read
  local q c
  q=$(${commands[1]} 2>/dev/null | sed -n 's/^Infected files: //p;s/^Unchanged since an earlier clean scan: \([0-9]*\).*/(\1 unchanged)/p' | tr '\n' ' ' || true)
  c=$(${commands[3]} 2>/dev/null | sed -n 's/^Infected files: //p' || true)
  echo "$label: detections, quarvel rescan: $q; clamscan: $c"
  if [[ -n "$clamd_pid" ]]; then
    echo "$label: clamdscan: $(${commands[4]} 2>/dev/null | sed -n 's/^Infected files: //p' || true)"
  fi
  echo "== $label, warm: $count rounds on processor $cpu, the files in the page cache"
  rounds "$label-warm" "$count"
  ratios "$label-warm"
  if [[ -w /proc/sys/vm/drop_caches ]]; then
    echo "== $label, cold: $count rounds on processor $cpu, the page cache dropped before every run"
    rounds "$label-cold" "$count" "sh -c 'sync; echo 3 > /proc/sys/vm/drop_caches'"
    ratios "$label-cold"
  fi
}

measure corpus "$runs" "$corpus"
if [[ -n "$trees" ]]; then
  # shellcheck disable=SC2086 # the trees are words
  measure trees "$tree_runs" $trees
fi

echo "== per-file overhead of a folder scan (bench_scan_overhead)"
taskset -c "$cpu" "$overhead" "$corpus" "$runs" | tee "$work/overhead.txt"
if [[ -w /proc/sys/vm/drop_caches ]]; then
  echo "== the same, cold: what the read-ahead hides of the disk (the plain calls have none)"
  taskset -c "$cpu" "$overhead" "$corpus" "$runs" cold | tee "$work/overhead-cold.txt"
fi
sed -n 's/^ratio /overhead: ratio /p' "$work/overhead.txt"
[[ -f "$work/overhead-cold.txt" ]] && sed -n 's/^ratio /overhead: ratio /p' "$work/overhead-cold.txt"
true
INNER

baseline="${BASELINE:-}"
trees="${TREES-/usr/include /usr/share/doc}"
tree_runs="${TREE_RUNS:-3}"
export db dbdir cpu quarvel overhead corpus clamscan_opts runs work baseline trees tree_runs
if [[ $(id -u) -eq 0 ]]; then
  unshare --mount --propagation private bash "$work/inner.sh"
else
  unshare --user --map-root-user --mount --propagation private bash "$work/inner.sh"
fi
