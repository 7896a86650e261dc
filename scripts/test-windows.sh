#!/usr/bin/env bash
# The Windows build: the platform, util, log and quarantine libraries and their suites built with
# mingw-w64, every suite run under Wine in a private WINEPREFIX; the library DLL and quarvel.exe
# linked against a stand-in import library of libclamav (built, not run). Ends with
# "N passed, N failed".
#   bash scripts/test-windows.sh          (as root it installs what is missing with apt-get)
# Boost's sources come from Debian's source package, unpacked once into
# ${XDG_CACHE_HOME:-~/.cache}/quarvel-windows/boost (QUARVEL_BOOST_SOURCE).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${QUARVEL_JOBS:-8}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/quarvel-windows
boost=${QUARVEL_BOOST_SOURCE:-$cache/boost}

need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix)
command -v wine >/dev/null || need+=(wine wine64)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
[ -f "$boost/include/boost/version.hpp" ] || command -v dpkg-source >/dev/null || need+=(dpkg-dev)
if [ ${#need[@]} -gt 0 ]; then
    echo "test-windows: installing ${need[*]}"
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"
fi

# Boost: the headers of every library and Boost.Filesystem's sources, from the source package.
if [ ! -f "$boost/.complete" ]; then
    echo "test-windows: unpacking Boost's sources into $boost"
    sources=/etc/apt/sources.list.d/quarvel-deb-src.sources
    if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
        codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
        printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
            "$codename" >"$sources"
        apt-get update -q
    fi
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

cmake --preset windows -DQUARVEL_BOOST_SOURCE="$boost" >/dev/null
cmake --build --preset windows -j"$jobs"

# Link check of the library DLL and quarvel.exe (a build check: it runs nothing and counts in no
# total). No libclamav for Windows is to be had here, so an import library stands in for one: the
# engine's entry points that src/ and tools/ call, as Debian's clamav.h declares them, for a
# libclamav.dll; the headers are Debian's (libclamav-dev, and libssl-dev for the OpenSSL headers
# clamav.h includes). The DLL must export the class Quarvel alone, as on this system.
link_check() {
    local build=$root/build-windows-link
    local stand=$build/clamav-import
    local need=()
    dpkg -s libclamav-dev >/dev/null 2>&1 || need+=(libclamav-dev)
    dpkg -s libssl-dev >/dev/null 2>&1 || need+=(libssl-dev)
    [ -f /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
    command -v ccache >/dev/null || need+=(ccache)
    if [ ${#need[@]} -gt 0 ]; then
        echo "test-windows: installing ${need[*]}"
        apt-get update -q
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"
    fi
    mkdir -p "$stand/include/openssl" "$stand/lib"
    # cp -p keeps the headers' times: an unchanged header rebuilds nothing.
    dpkg -L libclamav-dev | grep -E '/include/clamav[^/]*\.h$' | xargs cp -p -t "$stand/include"
    dpkg -L libssl-dev | grep -E '/include/(.*/)?openssl/[^/]*\.h$' | xargs cp -p -t "$stand/include/openssl"
    local names
    names=$(comm -12 <(grep -rhow --include='*.cpp' --include='*.h' 'cl_[a-z0-9_]*' "$root/src" "$root/tools" | sort -u) \
        <(grep -oE '\bcl_[a-z0-9_]+\(' "$stand/include/clamav.h" | tr -d '(' | sort -u))
    { echo "LIBRARY libclamav.dll"; echo "EXPORTS"; printf '    %s\n' $names; } >"$stand/clamav.def.new"
    if ! cmp -s "$stand/clamav.def.new" "$stand/clamav.def" || [ ! -f "$stand/lib/libclamav.dll.a" ]; then
        mv "$stand/clamav.def.new" "$stand/clamav.def"
        x86_64-w64-mingw32-dlltool -d "$stand/clamav.def" -D libclamav.dll -l "$stand/lib/libclamav.dll.a"
    fi
    rm -f "$stand/clamav.def.new"
    cmake --preset windows -B "$build" -DQUARVEL_BOOST_SOURCE="$boost" -DQUARVEL_CLAMAV_ROOT="$stand" \
        -DQUARVEL_BUILD_TESTS=OFF -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
    # Relative paths and no folder in the hash: a clone in another folder finds the same objects.
    CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=1 cmake --build "$build" -j"$jobs" --target quarvel quarvel_cli
    bash "$root/tests/scripts/check-exports" "$build/src/api/libquarvel.dll"
    echo "test-windows: libquarvel.dll and quarvel.exe built; linked against an import library only" \
        "(running needs a Windows libclamav)"
}
link_check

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
for letter in d e f g h i j k l m n o p; do
    mkdir -p "$scratch/drives/$letter"
    rm -f "$WINEPREFIX/dosdevices/$letter:" "$WINEPREFIX/dosdevices/$letter::"
    ln -s "$scratch/drives/$letter" "$WINEPREFIX/dosdevices/$letter:"
done

passed=0
failed=0
while read -r suite filter; do
    [ -n "$suite" ] || continue
    name=$(basename "$suite")
    out=$scratch/$name.txt
    echo "test-windows: $name"
    status=0
    (cd "$scratch" && timeout 900 wine "$suite" --gtest_brief=1 "$filter" >"$out" 2>&1) || status=$?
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
