#!/usr/bin/env bash
# Extraction benchmark: ExtractArchiveFile (extract_bench.exe) against the console 7-Zip
# (7zz.exe) built from the same 7-Zip sources, both under wine64, on
#   (a) big.7z    one ~500 MB LZMA2 archive of mixed data      goal: ratio >= 0.95
#   (b) small.7z  20,000 small files                           goal: ratio >= 0.9
# Runs alternate (ours, peer, ours, peer, ...) so drifts of the machine hit both. Prints
# each run, the medians, their ratio (peer time / our time: above 1 means we are faster)
# and our peak working set.
#
#   bench/extract/run.sh [--runs N] [--exe extract_bench.exe] [--peer 7zz.exe] [--cache DIR]
#
# The archives are made once into the cache folder (default ~/.cache/nivora-bench/extract,
# outside the repository) by make_data.sh. Without --exe the program is taken from
# $NIVORA_BUILD_DIR/bench/extract/ when it is there, otherwise built (x86_64, Release) in a
# private build folder under /tmp.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

runs=3
exe=
peer=${NIVORA_DEPS_DIR:-$HOME/.cache/nivora-deps}/x86_64-w64-mingw32/peers/7zz.exe
cache=${NIVORA_BENCH_CACHE:-$HOME/.cache/nivora-bench}/extract
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --exe) exe=$2; shift 2 ;;
    --peer) peer=$2; shift 2 ;;
    --cache) cache=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--exe PATH] [--peer PATH] [--cache DIR]" >&2; exit 2 ;;
  esac
done

wine64=$(dpkg -L wine64 2>/dev/null | grep -E '/wine64$' | head -1)
[ -x "$wine64" ] || { echo "wine64 loader not found (package wine64)" >&2; exit 1; }
command -v 7zz >/dev/null || { echo "7zz not found (package 7zip)" >&2; exit 1; }
[ -f "$peer" ] || { echo "peer $peer missing: tools/setup.sh builds it" >&2; exit 1; }

work=$(mktemp -d /tmp/nivora-extract-bench.XXXXXX)
wineserver_started=
cleanup() {
  [ -n "$wineserver_started" ] && WINEPREFIX=$work/prefix wineserver -k 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

build_bench() {
  local build=/tmp/nivora-extract-bench-build
  mkdir -p "$build/wrapper"
  # Only what the program needs (common, archive and this folder), so that other parts
  # of the tree cannot break the benchmark's build.
  cat >"$build/wrapper/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(nivora_extract_bench LANGUAGES C CXX)
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_BUILD_TYPE Release)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
add_link_options(-static)
list(APPEND CMAKE_MODULE_PATH $source_dir/cmake)
include(settings)
include(dependencies)
add_subdirectory($source_dir/common common)
target_include_directories(nivora_common PUBLIC $source_dir)
add_subdirectory($source_dir/archive archive)
add_subdirectory($source_dir/bench/extract extract)
CMAKE
  cmake -S "$build/wrapper" -B "$build" -G Ninja -DNIVORA_BUILD_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchain-x86_64-w64-mingw32.cmake" >"$work/build.log" 2>&1 &&
    cmake --build "$build" --target extract_bench -j2 >>"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; exit 1; }
  exe=$build/extract/extract_bench.exe
}

if [ -z "$exe" ] && [ -n "${NIVORA_BUILD_DIR:-}" ] && [ -f "$NIVORA_BUILD_DIR/bench/extract/extract_bench.exe" ]; then
  exe=$NIVORA_BUILD_DIR/bench/extract/extract_bench.exe
fi
[ -n "$exe" ] || build_bench

# --- the archives, made once ----------------------------------------------------------
mkdir -p "$cache"
if [ ! -f "$cache/big.7z" ] || [ ! -f "$cache/small.7z" ]; then
  echo "making the benchmark archives in $cache (once; several minutes)"
  "$here/make_data.sh" "$cache"
fi

# --- a private Wine prefix with a resident wineserver ---------------------------------
export WINEPREFIX=$work/prefix HOME=$work/home WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
mkdir -p "$HOME" "$WINEPREFIX" "$work/out"
wineserver -p &
wineserver_started=1
"$wine64" wineboot -i >/dev/null 2>&1 || true

winpath() { echo "Z:${1//\//\\}"; }
now() { date +%s.%N; }
manifest() { find "$1" -type f -printf '%s\n' | awk '{ n++; s += $1 } END { print n + 0, s + 0 }'; }

# run_ours|run_peer ARCHIVE EXPECTED_MANIFEST: prints "SECONDS [figures]"; checks the output.
run_ours() {
  local out=$work/out/ours start end figures
  rm -rf "$out"
  start=$(now)
  # The item traces go to a regular file, as when the output is captured: on a character
  # device such as /dev/null the C runtime leaves standard output unbuffered and writes
  # it one byte at a time, which measures Wine's console path rather than extraction.
  figures=$("$wine64" "$exe" "$(winpath "$1")" "$(winpath "$out")" 2>&1 >"$work/ours-traces.txt") ||
    { echo "our extraction failed: $figures" >&2; exit 1; }
  end=$(now)
  [ "$(manifest "$out")" = "$2" ] || { echo "our extraction is incomplete" >&2; exit 1; }
  rm -rf "$out" "$work/ours-traces.txt"
  echo "$(echo "$end - $start" | bc -l) $figures"
}
run_peer() {
  local out=$work/out/peer start end
  rm -rf "$out"
  start=$(now)
  "$wine64" "$peer" x -y -bso0 -bsp0 "-o$(winpath "$out")" "$(winpath "$1")" >/dev/null
  end=$(now)
  [ "$(manifest "$out")" = "$2" ] || { echo "peer extraction is incomplete" >&2; exit 1; }
  rm -rf "$out"
  echo "$end - $start" | bc -l
}
median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

echo "ours: $exe"
echo "peer: $peer"
echo "$runs runs each, alternating; wall clock including the Wine start (~0.1 s with a resident wineserver)"
summary=()
for set in big small; do
  archive=$cache/$set.7z
  expected=$(cat "$cache/$set.manifest")
  cat "$archive" >/dev/null  # into the page cache before the first run
  echo "--- $set.7z: $(($(stat -c %s "$archive") / 1048576)) MiB, unpacks to ${expected% *} files, $((${expected#* } / 1048576)) MiB"
  ours_times=() peer_times=() peaks=()
  for i in $(seq "$runs"); do
    read -r seconds figures < <(run_ours "$archive" "$expected")
    peak=$(sed -n 's/.*peak_working_set=\([0-9]*\).*/\1/p' <<<"$figures")
    ours_times+=("$seconds") peaks+=("$peak")
    printf 'run %d  ours %8.3f s  peak working set %6s KiB   (%s)\n' "$i" "$seconds" "$((peak / 1024))" "$figures"
    seconds=$(run_peer "$archive" "$expected")
    peer_times+=("$seconds")
    printf 'run %d  peer %8.3f s\n' "$i" "$seconds"
  done
  ours_median=$(median "${ours_times[@]}")
  peer_median=$(median "${peer_times[@]}")
  max_peak=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -1)
  ratio=$(echo "scale=3; $peer_median / $ours_median" | bc -l)
  goal=0.95; [ "$set" = small ] && goal=0.9
  echo "ours median $ours_median s, peer median $peer_median s, ratio (peer/ours) $ratio   goal >= $goal"
  summary+=("$set.7z: ratio $ratio (goal >= $goal), ours $ours_median s, peer $peer_median s, our peak working set $((max_peak / 1024)) KiB")
done
echo "=== summary"
printf '%s\n' "${summary[@]}"
