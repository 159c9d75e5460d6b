#!/usr/bin/env bash
# Cross-builds the third-party libraries from Debian source packages:
#   curl (static libcurl: HTTP and HTTPS over Schannel), jsoncpp, pugixml,
#   the 7-Zip engine, libsodium (signature checks), and GoogleTest from Debian's
#   googletest sources.
# For x86_64 it also builds the performance peers curl.exe and 7-Zip's console 7zz.exe.
# Results go to $NIVORA_DEPS_DIR (default ~/.cache/nivora-deps)/<triple>/prefix,
# keyed by source version: a finished step leaves a stamp and is skipped next time.
#
# usage: build-deps.sh TRIPLE [TRIPLE...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
deps_dir=${NIVORA_DEPS_DIR:-$HOME/.cache/nivora-deps}
jobs=$(nproc)
mkdir -p "$deps_dir/src"

log() { printf '[deps] %s\n' "$*" >&2; }

# Libraries linked into installer.exe are built for size (it must stay small), in sections
# per function and datum so that the linker drops what the program does not reach.
size_flags="-Os -ffunction-sections -fdata-sections"
# The C libraries (curl, libsodium) also go without unwind tables: the Windows linker keeps
# every unwind table whole (.pdata/.xdata on x86_64, .eh_frame on i686), and with them every
# function they describe, used or not. No exception passes through their code: our curl
# callbacks catch everything.
c_size_flags="$size_flags -fno-asynchronous-unwind-tables"
# The C++ libraries carry the compiler's intermediate form beside their machine code, so that
# installer.exe's link-time optimisation keeps only what the program calls (the linker alone
# keeps every function that has an unwind table); programs linked without it use the machine
# code. Their archives are made with gcc-ar, which indexes that form. (curl gains nothing
# from it: without unwind tables, --gc-sections already drops what it does not reach.)
lto_flags="-flto -ffat-lto-objects"
# Revision of the build recipes of those libraries; part of their stamps, so that a change
# of flags rebuilds caches made with the old ones (r3: C libraries without unwind tables,
# curl without the cryptographic authentication schemes).
recipe=r3
# The same for curl alone (r4: with the C runtime's stdio).
curl_recipe=r4
# The same for the JSON and XML libraries alone (r3: built without iostreams; r4: with the
# intermediate form for link-time optimisation).
text_recipe=r4
# The same for the XML library alone (r4: without XPath; r5: with the intermediate form).
xml_recipe=r5
# The same for libsodium alone (r4: BLAKE2b's twelve rounds in a loop; r5: SHA-512's rounds too).
sodium_recipe=r5
# The same for the 7-Zip engine alone (r3: extract-only and single-threaded, from a patched copy;
# r4: no data sections, so that its zero-initialised tables stay out of the file;
# r5: the BZip2, Deflate and PPMd decoders built for size).
engine_recipe=r5

# Version of a source package as apt would fetch it (no download).
source_version() {
  apt-get source --print-uris -qq "$1" 2>/dev/null \
    | grep -o "${1}_[^ ']*\.dsc" | head -n1 | sed -e "s/^${1}_//" -e 's/\.dsc$//' -e 's/%2b/+/g'
}

# Unpacks a source package (Debian patches applied) once; prints its folder.
fetch_source() {
  local pkg=$1 ver=$2 dir="$deps_dir/src/${1}_${2}"
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir"; mkdir -p "$dir"
    log "fetching source $pkg $ver"
    (cd "$dir" && apt-get source -qq "$pkg" >/dev/null 2>&1) || {
      log "apt-get source $pkg failed (is there a deb-src entry? run tools/setup.sh)"; exit 1; }
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1
}

build_curl() {
  local triple=$1 src=$2 prefix=$3 work=$4
  rm -rf "$work"; mkdir -p "$work"; cd "$work"
  # Built for size, in sections the installer's linker can drop one by one; the transfer
  # loop spends its time in the kernel, not in curl's code. Without Digest, NTLM and
  # Negotiate: the installer asks for no authentication (Basic is libcurl's default and stays).
  # With the C runtime's stdio (r4): MinGW's own scanf, which curl's sscanf would otherwise
  # bring in with its printf family, weighs about 15 KB, and curl parses only plain integers
  # and characters with it (status lines, header numbers), which the runtime reads alike.
  PKG_CONFIG_LIBDIR=/nonexistent CC=$triple-gcc-posix LDFLAGS=-static \
  CFLAGS="$c_size_flags -D__USE_MINGW_ANSI_STDIO=0" \
  "$src/configure" -q --host="$triple" --prefix="$prefix" \
    --enable-static --disable-shared --with-schannel \
    --without-zlib --without-brotli --without-zstd --without-libidn2 \
    --without-libpsl --without-nghttp2 --without-nghttp3 --without-ngtcp2 --without-librtmp \
    --without-libssh2 --without-libssh --without-libgsasl --without-quiche --without-msh3 \
    --disable-ldap --disable-ldaps --disable-rtsp --disable-dict --disable-telnet --disable-tftp \
    --disable-pop3 --disable-imap --disable-smb --disable-smtp --disable-gopher --disable-mqtt \
    --disable-ftp --disable-file --disable-manual --disable-ntlm-wb --disable-unix-sockets \
    --disable-pthreads --disable-alt-svc --disable-hsts \
    --disable-mime --disable-cookies --disable-netrc --disable-doh --disable-dateparse \
    --disable-get-easy-options --disable-headers-api --disable-crypto-auth \
    --disable-progress-meter >/dev/null
  make -s -C lib -j"$jobs" >/dev/null
  make -s -C lib install >/dev/null
  make -s -C include install >/dev/null
  if [ "$triple" = x86_64-w64-mingw32 ]; then
    make -s -C src -j"$jobs" >/dev/null
    mkdir -p "$prefix/../peers"; cp src/curl.exe "$prefix/../peers/curl.exe"
  fi
}

# JsonCpp reads numbers and writes text through iostreams, and any use of them brings
# libstdc++'s whole locale machinery (about 750 KB) into a static program. Our patch
# reads numbers with strtod, writes into a plain string sink, and leaves the stream
# entry points inline, so only a program that calls them pays for them.
build_jsoncpp() {
  local triple=$1 src=$2 prefix=$3 work=$4
  rm -rf "$work"; mkdir -p "$work/obj" "$prefix/lib" "$prefix/include"
  cp -r "$src/include" "$src/src" "$work/"
  patch -s -d "$work" -p1 < "$here/jsoncpp-without-iostreams.patch"
  for f in json_reader json_value json_writer; do
    "$triple-g++-posix" $size_flags $lto_flags -std=c++17 -I "$work/include" -c "$work/src/lib_json/$f.cpp" -o "$work/obj/$f.o"
  done
  rm -f "$prefix/lib/libjsoncpp.a"
  "$triple-gcc-ar-posix" rcs "$prefix/lib/libjsoncpp.a" "$work"/obj/*.o
  rm -rf "$prefix/include/json"; cp -r "$work/include/json" "$prefix/include/json"
}

# Without its std::string and stream interfaces (PUGIXML_NO_STL, set in the installed
# pugiconfig.hpp so every user sees the same library): they too bring in iostreams.
# Without XPath (PUGIXML_NO_XPATH, r4): nothing of ours queries by path, and the Windows
# linker would keep all of it (about 40 KB) in installer.exe.
build_pugixml() {
  local triple=$1 src=$2 prefix=$3 work=$4
  rm -rf "$work"; mkdir -p "$work" "$prefix/lib" "$prefix/include"
  sed -e 's|^// *#define PUGIXML_NO_STL$|#define PUGIXML_NO_STL|' \
      -e 's|^// *#define PUGIXML_NO_XPATH$|#define PUGIXML_NO_XPATH|' "$src/src/pugiconfig.hpp" > "$work/pugiconfig.hpp"
  for setting in PUGIXML_NO_STL PUGIXML_NO_XPATH; do
    grep -q "^#define $setting\$" "$work/pugiconfig.hpp" || { log "pugiconfig.hpp has no $setting line"; exit 1; }
  done
  cp "$src/src/pugixml.hpp" "$src/src/pugixml.cpp" "$work/"
  "$triple-g++-posix" $size_flags $lto_flags -std=c++17 -c "$work/pugixml.cpp" -o "$work/pugixml.o"
  rm -f "$prefix/lib/libpugixml.a"
  "$triple-gcc-ar-posix" rcs "$prefix/lib/libpugixml.a" "$work/pugixml.o"
  cp "$work/pugixml.hpp" "$work/pugiconfig.hpp" "$prefix/include/"
}

# Only what the publisher signatures need (Ed25519 and BLAKE2b): the minimal build.
# Debian builds it with autoreconf; the release tarball's configure is not in the source
# package. No stack protector: it would bring in libssp, which is no system DLL.
# BLAKE2b's reference compression function, written out round by round, is about 23 KB of
# code on i686 (its 64-bit arithmetic in 32-bit registers); our patch (r4) runs the same
# rounds in a loop, about a tenth of it. SHA-512's block function, written out sixteen
# rounds at a time, goes the same way (r5: 10 KB -> 3 KB). They only hash packages, keys and
# signatures for their checks, and downloading a package takes far longer than hashing it.
build_libsodium() {
  local triple=$1 src=$2 prefix=$3 work=$4
  rm -rf "$work"; mkdir -p "$work"
  cp -r "$src" "$work/src"
  patch -s -d "$work/src" -p1 < "$here/libsodium-blake2b-rounds-in-a-loop.patch"
  patch -s -d "$work/src" -p1 < "$here/libsodium-sha512-rounds-in-a-loop.patch"
  (cd "$work/src" && autoreconf -fi >/dev/null 2>&1)
  mkdir -p "$work/build"; cd "$work/build"
  CC=$triple-gcc-posix CFLAGS="$c_size_flags" \
  "$work/src/configure" -q --host="$triple" --prefix="$prefix" \
    --enable-static --disable-shared --enable-minimal --disable-ssp --disable-pie \
    --without-pthreads >/dev/null 2>&1
  make -s -C src/libsodium -j"$jobs" >/dev/null 2>&1
  make -s -C src/libsodium install >/dev/null
}

build_googletest() {
  local triple=$1 src=$2 prefix=$3 work=$4
  rm -rf "$work"
  cmake -S "$src" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-$triple.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=ON >/dev/null
  cmake --build "$work" >/dev/null
  cmake --install "$work" >/dev/null
}

# Extract-only (the installer never writes an archive): upstream's Zip handler cannot be
# built so, our patch leaves its writer settings out of such a build.
build_sevenzip() {
  local triple=$1 src=$2 prefix=$3 work=$4
  rm -rf "$work"; mkdir -p "$work/src"
  cp -r "$src/C" "$src/CPP" "$work/src/"
  patch -s -d "$work/src" -p1 < "$here/sevenzip-zip-extract-only.patch"
  cmake -S "$here/sevenzip" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-$triple.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSEVENZIP_SOURCE_DIR="$work/src" \
    -DSEVENZIP_FILE_LIST="$here/sevenzip-sources.txt" >/dev/null
  cmake --build "$work/build" >/dev/null
  cmake --install "$work/build" >/dev/null
  # The engine's headers, in their tree (they include each other by relative path).
  rm -rf "$prefix/include/7zip"; mkdir -p "$prefix/include/7zip"
  (cd "$work/src" && find C CPP -name '*.h' -print0 | xargs -0 cp --parents -t "$prefix/include/7zip")
}

# 7-Zip's own standalone console program, the extraction peer of the benchmarks.
build_sevenzip_peer() {
  local triple=$1 src=$2 prefix=$3 work=$4
  rm -rf "$work"; mkdir -p "$work"
  make -s -C "$src/CPP/7zip/Bundles/Alone2" -f ../../cmpl_gcc.mak -j"$jobs" \
    IS_MINGW=1 MSYSTEM=1 CROSS_COMPILE="$triple-" RC="$triple-windres" DISABLE_RAR=1 \
    CFLAGS_WARN_WALL= O="$work" >/dev/null
  mkdir -p "$prefix/../peers"; cp "$work/7zz.exe" "$prefix/../peers/7zz.exe"
}

# step NAME VERSION TRIPLE SOURCE_DIR: runs build_NAME unless its stamp exists.
step() {
  local name=$1 ver=$2 triple=$3 src=$4
  local root="$deps_dir/$triple" stamp="$deps_dir/$triple/stamps/$name-$ver"
  [ -f "$stamp" ] && return 0
  log "building $name $ver for $triple"
  local t0=$SECONDS
  ( "build_$name" "$triple" "$src" "$root/prefix" "$root/build/$name" )
  mkdir -p "$root/stamps"; rm -f "$root/stamps/$name-"*; touch "$stamp"
  log "built $name for $triple in $((SECONDS - t0)) s"
}

[ $# -gt 0 ] || { echo "usage: $0 TRIPLE [TRIPLE...]" >&2; exit 2; }

curl_ver=$(source_version curl)
jsoncpp_ver=$(source_version libjsoncpp)
pugixml_ver=$(source_version pugixml)
sevenzip_ver=$(source_version 7zip)
sodium_ver=$(source_version libsodium)
gtest_ver=$(dpkg-query -W -f='${Version}' googletest)
for v in curl_ver jsoncpp_ver pugixml_ver sevenzip_ver sodium_ver gtest_ver; do
  [ -n "${!v}" ] || { log "no version for ${v%_ver}: run tools/setup.sh first"; exit 1; }
done

for triple in "$@"; do
  step curl "$curl_ver-$curl_recipe" "$triple" "$(fetch_source curl "$curl_ver")"
  step jsoncpp "$jsoncpp_ver-$text_recipe" "$triple" "$(fetch_source libjsoncpp "$jsoncpp_ver")"
  step pugixml "$pugixml_ver-$xml_recipe" "$triple" "$(fetch_source pugixml "$pugixml_ver")"
  step googletest "$gtest_ver" "$triple" /usr/src/googletest
  step libsodium "$sodium_ver-$sodium_recipe" "$triple" "$(fetch_source libsodium "$sodium_ver")"
  step sevenzip "$sevenzip_ver-$engine_recipe" "$triple" "$(fetch_source 7zip "$sevenzip_ver")"
  if [ "$triple" = x86_64-w64-mingw32 ]; then
    step sevenzip_peer "$sevenzip_ver" "$triple" "$(fetch_source 7zip "$sevenzip_ver")"
  fi
done
log "dependencies ready in $deps_dir"
