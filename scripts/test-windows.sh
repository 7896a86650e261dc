#!/usr/bin/env bash
# The Windows build: every library, the library DLL, quarvel.exe and their suites built with
# mingw-w64 against a libclamav built for Windows, every suite run under Wine in a private
# WINEPREFIX, then quarvel.exe's commands run there on a signature the script writes. Ends with
# "N passed, N failed".
#   bash scripts/test-windows.sh          (as root it installs what is missing with apt-get)
# Boost's sources come from Debian's source package, unpacked once into
# ${XDG_CACHE_HOME:-~/.cache}/quarvel-windows/boost (QUARVEL_BOOST_SOURCE); libclamav and its
# libraries are built once into the same cache by scripts/windows/build-clamav.sh.
# QUARVEL_WINDOWS_CACHE names another cache folder (an empty one: a cold build).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${QUARVEL_JOBS:-8}
cache=${QUARVEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quarvel-windows}
boost=${QUARVEL_BOOST_SOURCE:-$cache/boost}

need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix)
command -v wine >/dev/null || need+=(wine wine64)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
[ -f "$boost/include/boost/version.hpp" ] || command -v dpkg-source >/dev/null || need+=(dpkg-dev)
[ -f /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
command -v ccache >/dev/null || need+=(ccache)
if [ ${#need[@]} -gt 0 ]; then
    echo "test-windows: installing ${need[*]}"
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"
fi

# Boost: the headers of every library and Boost.Filesystem's sources, from the source package.
if [ ! -f "$boost/.complete" ]; then
    echo "test-windows: unpacking Boost's sources into $boost"
    . "$root/scripts/windows/deb-src.sh"
    quarvel_deb_src
    download=$cache/download
    rm -rf "$download" "$boost"
    mkdir -p "$download" "$boost/include"
    (cd "$download" && apt-get source --download-only -q boost1.74)
    tarball=$(ls "$download"/boost1.74_*.orig.tar.* | head -n 1)
    tar -xf "$tarball" -C "$download" --wildcards '*/libs/*/include/*' '*/libs/filesystem/src/*' '*/libs/thread/src/*'
    top=$(find "$download" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    find "$top/libs" -type d -name include -prune -print0 | while IFS= read -r -d '' dir; do
        cp -a "$dir"/. "$boost/include/"
    done
    mkdir -p "$boost/libs"
    cp -a "$top/libs/filesystem" "$top/libs/thread" "$boost/libs/"
    rm -rf "$download"
    touch "$boost/.complete"
fi

# libclamav for Windows, from Debian's source packages (cached; every core unless QUARVEL_JOBS
# says otherwise).
QUARVEL_WINDOWS_CACHE=$cache bash "$root/scripts/windows/build-clamav.sh"
clamav=$cache/mingw

# ccache with relative paths and no folder in the hash: a clone in another folder finds the same
# objects.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=1
cmake --preset windows -DQUARVEL_BOOST_SOURCE="$boost" -DQUARVEL_CLAMAV_ROOT="$clamav" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build --preset windows -j"$jobs"

# A private Wine prefix, with drives D: to P: on empty folders for the suites' drive texts (Q: and
# later letters stay unmapped: the suites use them as missing drives).
scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT
wineboot --init >/dev/null 2>&1
wineserver -w
# Wine 8 lacks bcryptprimitives.dll, which Windows 10 and later have and libclamav.dll's Rust part
# needs: a stand-in of its one call goes into this prefix alone.
if [ ! -f "$WINEPREFIX/drive_c/windows/system32/bcryptprimitives.dll" ]; then
    x86_64-w64-mingw32-gcc-posix -O2 -shared -o "$WINEPREFIX/drive_c/windows/system32/bcryptprimitives.dll" \
        "$root/scripts/windows/bcryptprimitives.c" "$root/scripts/windows/bcryptprimitives.def" -lbcrypt
fi
for letter in d e f g h i j k l m n o p; do
    mkdir -p "$scratch/drives/$letter"
    rm -f "$WINEPREFIX/dosdevices/$letter:" "$WINEPREFIX/dosdevices/$letter::"
    ln -s "$scratch/drives/$letter" "$WINEPREFIX/dosdevices/$letter:"
done

# A folder's name under Wine, whose drive Z: is / (without asking Wine, which would start its
# server before the drives above are in place).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# libclamav.dll and libquarvel.dll for every program.
export WINEPATH="$(windows_path "$clamav/lib");$(windows_path "$root/build-windows/src/api")"

passed=0
failed=0

# The DLL exports the class Quarvel alone, as on this system.
if bash "$root/tests/scripts/check-exports" "$root/build-windows/src/api/libquarvel.dll"; then
    passed=$((passed + 1))
else
    failed=$((failed + 1))
fi

while read -r suite filter; do
    [ -n "$suite" ] || continue
    name=$(basename "$suite")
    out=$scratch/$name.txt
    echo "test-windows: $name"
    status=0
    # A fresh signature folder for each suite: the suites that scan write theirs there, and the
    # library loads it (QUARVEL_DATABASE) where on Linux a mount namespace gives it one.
    rm -rf "$scratch/db"
    mkdir -p "$scratch/db"
    db=$(windows_path "$scratch/db")
    (cd "$scratch" && QUARVEL_TEST_DB_DIR=$db QUARVEL_DATABASE=$db timeout 900 \
        wine "$suite" --gtest_brief=1 "$filter" >"$out" 2>&1) || status=$?
    grep -E '^\[  FAILED  \] [A-Za-z]|^\[==========\]' "$out" | sort -u || true
    ok=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$out" | tail -n 1)
    # Brief output names each failed case once and prints no count of them.
    bad=$({ grep -E '^\[  FAILED  \] [A-Za-z]' "$out" || true; } | sed 's/ (.*//' | sort -u | wc -l)
    ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\? from .* ran\..*/\1/p' "$out" | tail -n 1)
    ok=${ok:-0}
    bad=${bad:-0}
    if [ -z "$ran" ] || { [ "$status" -ne 0 ] && [ "$bad" -eq 0 ]; }; then
        echo "test-windows: $name ended before its summary (exit status $status):"
        tail -n 20 "$out"
        bad=$((bad + 1))
    fi
    passed=$((passed + ok))
    failed=$((failed + bad))
done <"$root/build-windows/windows-suites.txt"

# quarvel.exe as a host runs it, on drive D: (one of the empty folders above) with a signature
# written here: a scan finds it (exit 1), isolate --delete takes the file into the drive's
# quarantine, list shows it, restore brings it back byte for byte, purge deletes a copy for good.
# Under Wine quarvel.exe ends its lines with CRLF, as Windows programs do: they are compared
# without the CR.
cli_cases() {
    local exe=$root/build-windows/tools/quarvel/quarvel.exe
    local drive=$scratch/drives/d db=$scratch/cli-db out=$scratch/cli.txt
    local log=$root/build-windows/tools/quarvel/log/quarvel.Quarvel.log
    local marker=quarvel-windows-marker-51c0 status
    rm -rf "$db" "$drive"
    mkdir -p "$db" "$drive/data"
    printf 'QuarvelWindows.Marker:0:*:%s\n' "$(printf %s "$marker" | od -An -tx1 | tr -d ' \n')" >"$db/tests.ndb"
    printf 'first line\r\nsecond %s line\n\0\377 binary' "$marker" >"$drive/data/found.bin"
    cp "$drive/data/found.bin" "$scratch/found.orig"
    printf 'nothing to see\n' >"$drive/data/clean.txt"
    local dbw
    dbw=$(windows_path "$db")
    run() {
        status=0
        (cd "$scratch" && wine "$exe" "$@") >"$out.raw" 2>&1 || status=$?
        tr -d '\r' <"$out.raw" >"$out"
    }
    check() {
        local name=$1
        shift
        if "$@"; then
            echo "test-windows: quarvel.exe $name: passed"
            passed=$((passed + 1))
        else
            echo "test-windows: quarvel.exe $name: FAILED (exit status $status):"
            cat "$out"
            failed=$((failed + 1))
        fi
    }
    rm -f "$log"
    run scan --database "$dbw" 'D:\data'
    check "scan finds the signature (exit 1)" eval '[ "$status" -eq 1 ] && grep -qxF "D:\data\found.bin: QuarvelWindows.Marker.UNOFFICIAL FOUND" "$out"'
    run scan --database "$dbw" 'D:\data\clean.txt'
    check "scan of a clean file (exit 0)" eval '[ "$status" -eq 0 ] && grep -qxF "Infected files: 0" "$out"'
    run isolate --delete --info QuarvelWindows.Marker 'D:\data\found.bin'
    check "isolate --delete moves the file" eval '[ "$status" -eq 0 ] && [ ! -e "$drive/data/found.bin" ]'
    run list D
    check "list shows it" eval '[ "$status" -eq 0 ] && grep -qF "D:\data\found.bin" "$out"'
    run restore 'D:\data\found.bin'
    check "restore brings it back byte for byte" eval '[ "$status" -eq 0 ] && cmp -s "$scratch/found.orig" "$drive/data/found.bin"'
    run isolate 'D:\data\clean.txt'
    local copied=$status
    run purge 'D:\data\clean.txt'
    local purged=$status
    run list D
    check "purge deletes the copy and keeps the file" eval '[ "$copied" -eq 0 ] && [ "$purged" -eq 0 ] &&
        ! grep -qF "clean.txt" "$out" && [ -f "$drive/data/clean.txt" ]'
    # A host in a folder it may write logs into log/ beside it, with a line for each action.
    check "the log is beside the program, with the isolate in it" eval '[ -f "$log" ] && grep -qF "isolate" "$log"'
}
cli_cases

# The Ctrl-C cases need a console, which Wine gives only a program started on a terminal (above
# they skip): they run once more on a pseudo-terminal made by script(1), their results read from
# googletest's XML report, since the console's output is not plain text.
interrupt_cases() {
    local suite report=$scratch/interrupts.xml
    suite=$(awk '$1 ~ /\/test_platform\.exe$/ {print $1}' "$root/build-windows/windows-suites.txt")
    echo "test-windows: $(basename "$suite") InterruptListener.* on a terminal"
    (cd "$scratch" && timeout 300 script -qec \
        "wine '$suite' --gtest_filter='InterruptListener.*' --gtest_output=xml:interrupts.xml" /dev/null) \
        >/dev/null 2>&1 </dev/null || true
    local cases=0 bad=0 skipped=0
    if [ -f "$report" ]; then
        cases=$(grep -c '<testcase ' "$report" || true)
        bad=$(grep -c '<failure' "$report" || true)
        skipped=$(grep -c '<skipped' "$report" || true)
    fi
    if [ "$cases" -eq 0 ]; then
        echo "test-windows: the Ctrl-C cases ended without a report"
        failed=$((failed + 1))
    elif [ "$skipped" -gt 0 ]; then
        echo "test-windows: the Ctrl-C cases found no console and were skipped"
        failed=$((failed + skipped))
    else
        sed -n 's/.*<testcase name="\([^"]*\)".* result="\([^"]*\)".*/test-windows: InterruptListener.\1 \2/p' "$report"
        passed=$((passed + cases - bad))
        failed=$((failed + bad))
    fi
}
interrupt_cases

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
