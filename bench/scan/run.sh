#!/usr/bin/env bash
# bench/scan/run.sh [SMALL_FILES] [LARGE_FILES] [LARGE_MIB] [RUNS]
#
# quarvel scan against clamscan on one generated corpus (thousands of small files, a few large
# ones, some infected) with one signature database (.hdb + .ndb) for both, the same scan options,
# both pinned to the same single processor, measured side by side in one hyperfine run; prints
# the time ratio. Then bench_scan_overhead: a folder scan through Quarvel against plain
# cl_scanfile calls on the same files, per file.
#
# quarvel reads only libclamav's default database folder, so everything runs in a private mount
# namespace in which the bench's database is bind-mounted over that folder; the machine's
# folder is not touched.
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
command -v ninja >/dev/null && export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
(cd "$root" && cmake --preset bench >/dev/null)
cmake --build "$build" -j "$(nproc)" --target quarvel_cli bench_scan_overhead >/dev/null
quarvel="$build/tools/quarvel/quarvel"
overhead="$build/bench/scan/bench_scan_overhead"
dbdir="$("$quarvel" --version | sed -n 's/^signature databases: //p')"

work="$(mktemp -d "${TMPDIR:-/tmp}/quarvel-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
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

cat >"$work/inner.sh" <<INNER
set -euo pipefail
mount --bind "$db" "$dbdir"
echo "== detections (both should agree)"
q=\$(taskset -c $cpu "$quarvel" scan "$corpus" | sed -n 's/^Infected files: //p' || true)
c=\$(taskset -c $cpu clamscan -d "$db" $clamscan_opts "$corpus" 2>/dev/null | sed -n 's/^Infected files: //p' || true)
echo "quarvel: \$q infected files, clamscan: \$c infected files"
echo "== hyperfine, both on processor $cpu"
hyperfine -N -i --warmup 1 --runs $runs --export-csv "$work/times.csv" \
  -n quarvel "taskset -c $cpu $quarvel scan $corpus" \
  -n clamscan "taskset -c $cpu clamscan -d $db $clamscan_opts $corpus"
# Columns: command, mean, stddev, median, user, system, min, max. Processor time (user + system)
# is the figure least disturbed by other work on the same processor.
awk -F, 'NR > 1 { mean[\$1] = \$2; median[\$1] = \$4; cpu[\$1] = \$5 + \$6; low[\$1] = \$7 } END {
  printf "time ratio quarvel / clamscan: mean %.3f, median %.3f, min %.3f (target: at most 1.0)\n",
    mean["quarvel"] / mean["clamscan"], median["quarvel"] / median["clamscan"], low["quarvel"] / low["clamscan"]
  printf "processor time ratio quarvel / clamscan (user + system): %.3f\n", cpu["quarvel"] / cpu["clamscan"] }' "$work/times.csv"
echo "== per-file overhead of a folder scan (bench_scan_overhead)"
taskset -c $cpu "$overhead" "$corpus" 5
INNER

if [[ $(id -u) -eq 0 ]]; then
  unshare --mount --propagation private bash "$work/inner.sh"
else
  unshare --user --map-root-user --mount --propagation private bash "$work/inner.sh"
fi
