#!/usr/bin/env bash
# Configures and builds one or both targets into build/<triple>.
#   build.sh [x86_64-w64-mingw32] [i686-w64-mingw32] [-- extra cmake -D options]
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
  cmake -S "$repo" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-$triple.cmake" "${extra[@]}" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
done
