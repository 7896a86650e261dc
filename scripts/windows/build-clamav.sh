#!/usr/bin/env bash
# Builds libclamav for x86_64-w64-mingw32 from Debian's source packages, with every library it
# needs, into the per-user cache of the Windows build:
#   bash scripts/windows/build-clamav.sh      (prints the root to give QUARVEL_CLAMAV_ROOT last)
# The root, $cache/mingw, holds include/, lib/ (static libraries and libclamav.dll.a) and
# bin/libclamav.dll. Each step builds from `apt-get source` (a deb-src entry is added when apt has
# none), skips itself when its stamp names the same source version and patches, and a failure
# names its step. zlib is Debian's libz-mingw-w64-dev. The Rust part of libclamav is built with
# Debian's cargo-web and rustc-web against a standard library for x86_64-pc-windows-gnu that the
# rust-std step builds from rust-web-src (-Z build-std). Nothing is fetched after the sources:
# cargo runs offline on the crates vendored in the source packages.
# QUARVEL_WINDOWS_CACHE overrides the cache folder (an empty one measures a cold build);
# QUARVEL_JOBS the parallel jobs (every core by default).
set -Eeuo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cache=${QUARVEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quarvel-windows}
jobs=${QUARVEL_JOBS:-$(nproc)}
prefix=$cache/mingw
stamps=$prefix/.stamps
work=$cache/work
host=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake
patches=$here/patches
# Debian's Rust, not whatever else is first on PATH.
cargo=/usr/bin/cargo
rustc=/usr/bin/rustc

step=setup
trap 'echo "build-clamav: step $step failed" >&2' ERR

need=()
command -v $host-gcc-posix >/dev/null || need+=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix)
[ -f /usr/$host/lib/libz.a ] || need+=(libz-mingw-w64-dev)
[ -x $cargo ] || need+=(cargo-web)
[ -x $rustc ] || need+=(rustc-web)
[ -d /usr/lib/rustlib/src/rust/library ] || need+=(rust-web-src)
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v make >/dev/null || need+=(make)
command -v perl >/dev/null || need+=(perl)
command -v dpkg-source >/dev/null || need+=(dpkg-dev)
if [ ${#need[@]} -gt 0 ]; then
    echo "build-clamav: installing ${need[*]}"
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"
fi

# shellcheck source=deb-src.sh
. "$here/deb-src.sh"
deb_src_ready=
deb_src() {
    [ -z "$deb_src_ready" ] || return 0
    deb_src_ready=1
    quarvel_deb_src
}

# The newest source version apt offers for a package (from its lists: no download).
source_version() {
    deb_src
    apt-get source --print-uris -q "$1" | sed -n "s/.* $1_\(.*\)\.dsc .*/\1/p" | head -n 1
}

# A step's key: its source version, its recipe below and the text of its patches; the stamp holds
# it once built.
key_of() {
    local name=$1 version=$2
    printf '%s %s ' "$name" "$version"
    { declare -f "build_$name"; cat "$patches/$name"-*.patch 2>/dev/null || true; } | sha256sum | cut -c1-16
}
is_built() { [ -f "$stamps/$1" ] && [ "$(cat "$stamps/$1")" = "$2" ]; }
mark_built() {
    mkdir -p "$stamps"
    printf '%s' "$2" >"$stamps/$1"
}

# Unpacks PACKAGE's Debian source (its patches applied) into $work/NAME and applies this tree's
# patches for NAME; leaves the folder in $src.
unpack() {
    local name=$1 package=$2
    rm -rf "${work:?}/$name"
    mkdir -p "$work/$name"
    (cd "$work/$name" && apt-get source -q "$package" >"$work/$name.source.log" 2>&1) || { tail -n 20 "$work/$name.source.log"; return 1; }
    src=$(find "$work/$name" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    local patch
    for patch in "$patches/$name"-*.patch; do
        [ -f "$patch" ] || continue
        echo "build-clamav: $name: applying $(basename "$patch")"
        patch -d "$src" -p1 -s <"$patch"
    done
}

cmake_build() {
    local source=$1 build=$2
    shift 2
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF "$@" >"$build.configure.log" 2>&1 || {
        tail -n 40 "$build.configure.log"
        return 1
    }
    cmake --build "$build" -j"$jobs" >"$build.build.log" 2>&1 || {
        grep -E 'error|Error' "$build.build.log" | head -n 40
        tail -n 20 "$build.build.log"
        return 1
    }
    cmake --install "$build" >/dev/null
}

run_step() {
    local name=$1 version=$2 key
    key=$(key_of "$name" "$version")
    step=$name
    if is_built "$name" "$key"; then
        echo "build-clamav: $name $version: already built"
        return 0
    fi
    echo "build-clamav: $name $version: building"
    local started=$SECONDS
    rm -f "$stamps/$name"
    "build_$name" "$version"
    mark_built "$name" "$key"
    rm -rf "${work:?}/$name"
    echo "build-clamav: $name $version: built in $((SECONDS - started)) s"
}

build_bzip2() {
    unpack bzip2 bzip2
    local b=$work/bzip2/build
    mkdir -p "$b" "$prefix/include" "$prefix/lib"
    local f
    for f in blocksort huffman crctable randtable compress decompress bzlib; do
        $host-gcc-posix -O2 -D_FILE_OFFSET_BITS=64 -c "$src/$f.c" -o "$b/$f.o"
    done
    rm -f "$b/libbz2.a"
    $host-ar rcs "$b/libbz2.a" "$b"/*.o
    cp "$b/libbz2.a" "$prefix/lib/"
    cp "$src/bzlib.h" "$prefix/include/"
}

build_pcre2() {
    unpack pcre2 pcre2
    cmake_build "$src" "$work/pcre2/build" -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF \
        -DPCRE2_SUPPORT_JIT=ON -DPCRE2_STATIC_PIC=ON
}

build_jsonc() {
    unpack jsonc json-c
    cmake_build "$src" "$work/jsonc/build" -DBUILD_STATIC_LIBS=ON -DBUILD_TESTING=OFF -DDISABLE_WERROR=ON \
        -DBUILD_APPS=OFF
}

build_libxml2() {
    unpack libxml2 libxml2
    # LIBXML_STATIC: a static library without dllexport marks, which would make libclamav.dll
    # export libxml2 alone.
    CFLAGS=-DLIBXML_STATIC cmake_build "$src" "$work/libxml2/build" -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_ICONV=OFF \
        -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_ZLIB=ON -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_PROGRAMS=OFF \
        -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_MODULES=OFF
}

build_openssl() {
    unpack openssl openssl
    local b=$work/openssl/build
    mkdir -p "$b"
    # libcrypto and libssl only, static; OpenSSL's own Configure for mingw64.
    (cd "$b" && CC=gcc-posix "$src/Configure" mingw64 --cross-compile-prefix=$host- --prefix="$prefix" \
        --libdir=lib no-shared no-tests no-module >"$b/configure.log" 2>&1) || {
        tail -n 30 "$b/configure.log"
        return 1
    }
    make -C "$b" -j"$jobs" build_libs >"$b/build.log" 2>&1 || {
        grep -E 'error' "$b/build.log" | head -n 30
        return 1
    }
    make -C "$b" install_dev >"$b/install.log" 2>&1 || {
        tail -n 30 "$b/install.log"
        return 1
    }
}

build_mspack() {
    unpack mspack libmspack
    local b=$work/mspack/build
    mkdir -p "$b"
    (cd "$b" && CC=$host-gcc-posix "$src/configure" --host=$host --prefix="$prefix" --disable-shared \
        --enable-static >"$b/configure.log" 2>&1) || {
        tail -n 30 "$b/configure.log"
        return 1
    }
    make -C "$b" -j"$jobs" libmspack.la >"$b/build.log" 2>&1 || {
        grep -E 'error' "$b/build.log" | head -n 30
        return 1
    }
    mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
    cp "$b/.libs/libmspack.a" "$prefix/lib/"
    cp "$src/mspack/mspack.h" "$prefix/include/"
}

# The standard library for x86_64-pc-windows-gnu, from rust-web-src with -Z build-std, laid out as
# a sysroot beside the host's: rustc --sysroot takes it for the target and the host's libraries
# (build scripts, proc macros) through a link.
build_ruststd() {
    local b=$work/ruststd sysroot=$cache/rust-sysroot
    rm -rf "$b" "$sysroot"
    mkdir -p "$b/src" "$b/.cargo"
    printf '[package]\nname = "sysroot-builder"\nversion = "0.0.0"\nedition = "2021"\n[lib]\npath = "src/lib.rs"\n' \
        >"$b/Cargo.toml"
    : >"$b/src/lib.rs"
    printf '[source.crates-io]\nreplace-with = "std-vendor"\n[source.std-vendor]\ndirectory = "%s"\n' \
        /usr/lib/rustlib/src/rust/library/vendor >"$b/.cargo/config.toml"
    (cd "$b" && RUSTC_BOOTSTRAP=1 RUSTC=$rustc $cargo build --offline --release -j"$jobs" \
        -Z build-std=std,panic_abort,panic_unwind --target x86_64-pc-windows-gnu >"$b/build.log" 2>&1) || {
        tail -n 30 "$b/build.log"
        return 1
    }
    local lib=$sysroot/lib/rustlib/x86_64-pc-windows-gnu/lib
    mkdir -p "$lib"
    find "$b/target/x86_64-pc-windows-gnu/release/deps" -name 'lib*.rlib' ! -name 'libsysroot_builder*' -exec cp -t "$lib" {} +
    ln -s "$($rustc --print sysroot)/lib/rustlib/x86_64-unknown-linux-gnu" "$sysroot/lib/rustlib/x86_64-unknown-linux-gnu"
}

build_clamav() {
    unpack clamav clamav
    local b=$work/clamav/build sysroot=$cache/rust-sysroot
    mkdir -p "$b"
    # libclamav alone, as a DLL with its libraries linked in statically (and not exported); the
    # Rust part through Debian's cargo against the sysroot above. The CFLAGS mark the libraries
    # as static ones.
    CARGO_TARGET_X86_64_PC_WINDOWS_GNU_LINKER=$host-gcc-posix CC_x86_64_pc_windows_gnu=$host-gcc-posix \
        AR_x86_64_pc_windows_gnu=$host-ar RUSTC=$rustc RUSTFLAGS="--sysroot=$sysroot" \
        CFLAGS="-DPCRE2_STATIC -DLIBXML_STATIC -DJSON_C_STATIC" \
        cmake_build "$src" "$b" -DENABLE_LIBCLAMAV_ONLY=ON -DENABLE_SHARED_LIB=ON -DENABLE_STATIC_LIB=OFF \
        -DENABLE_TESTS=OFF -DENABLE_UNRAR=OFF -DENABLE_EXTERNAL_MSPACK=ON -DENABLE_JSON_SHARED=OFF \
        -DENABLE_APP=OFF -DENABLE_DOXYGEN=OFF -DENABLE_MAN_PAGES=OFF -DENABLE_SYSTEMD=OFF \
        -DRUST_COMPILER_TARGET=x86_64-pc-windows-gnu -Dcargo_EXECUTABLE=$cargo -Drustc_EXECUTABLE=$rustc \
        -DOPENSSL_ROOT_DIR="$prefix" -DOPENSSL_USE_STATIC_LIBS=ON -DZLIB_LIBRARY=/usr/$host/lib/libz.a \
        -DZLIB_INCLUDE_DIR=/usr/$host/include -DBZIP2_LIBRARY_RELEASE="$prefix/lib/libbz2.a" \
        -DBZIP2_INCLUDE_DIR="$prefix/include" -DMSPack_INCLUDE_DIR="$prefix/include" \
        -DMSPack_LIBRARY="$prefix/lib/libmspack.a" \
        -DCMAKE_SHARED_LINKER_FLAGS="-static -Wl,--exclude-libs,ALL"
}

zlib_version=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)
echo "build-clamav: zlib $zlib_version: Debian's libz-mingw-w64-dev"
run_step bzip2 "$(source_version bzip2)"
run_step pcre2 "$(source_version pcre2)"
run_step jsonc "$(source_version json-c)"
run_step libxml2 "$(source_version libxml2)"
run_step openssl "$(source_version openssl)"
run_step mspack "$(source_version libmspack)"
run_step ruststd "$(dpkg-query -W -f='${Version}' rust-web-src)"
# libclamav is built again whenever one of the steps above is.
deps=$(cat "$stamps"/{bzip2,pcre2,jsonc,libxml2,openssl,mspack,ruststd} | sha256sum | cut -c1-16)
run_step clamav "$(source_version clamav) $zlib_version $deps"
step=done
echo "build-clamav: libclamav for Windows in $prefix"
