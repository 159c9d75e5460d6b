#!/usr/bin/env bash
# Configures and builds one or both targets into build/<triple>.
#   build.sh [x86_64-w64-mingw32] [i686-w64-mingw32] [-- extra cmake -D options]
# The i686 build is the one shipped: it configures only with NIVORA_PUBLISHER_KEY (or
# -DNIVORA_ALLOW_UNVERIFIED=ON).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
triples=() extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --) shift; extra=("$@"); break ;;
    *) triples+=("$1"); shift ;;
  esac
done
[ ${#triples[@]} -gt 0 ] || triples=(x86_64-w64-mingw32 i686-w64-mingw32)
for triple in "${triples[@]}"; do
  dir="$repo/build/$triple"
  release=OFF
  [ "$triple" != i686-w64-mingw32 ] || release=ON
  cmake -S "$repo" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIVORA_RELEASE_BUILD=$release \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-$triple.cmake" "${extra[@]}" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
done
