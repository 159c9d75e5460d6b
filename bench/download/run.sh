#!/usr/bin/env bash
# Download benchmark: HttpDownloadToFile (download_bench.exe) against the curl.exe built
# from the same curl sources, both under wine64, fetching one large file from a local
# nginx. Runs alternate (ours, peer, ours, peer, ...) so drifts of the machine hit both.
# Prints each run, the median throughput of each, their ratio (goal: >= 0.95) and our
# peak working set for the large file and for a small one (goal: the same).
#
#   bench/download/run.sh [--runs N] [--size-mib M] [--exe download_bench.exe] [--peer curl.exe]
#
# Without --exe the program is taken from $NIVORA_BUILD_DIR/bench/download/ (default
# build/x86_64-w64-mingw32, as tools/build.sh makes it) when it is there, otherwise
# built (x86_64, Release) in a private build folder under /tmp.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

runs=3
size_mib=1024
exe=
peer=${NIVORA_DEPS_DIR:-$HOME/.cache/nivora-deps}/x86_64-w64-mingw32/peers/curl.exe
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --size-mib) size_mib=$2; shift 2 ;;
    --exe) exe=$2; shift 2 ;;
    --peer) peer=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--size-mib M] [--exe PATH] [--peer PATH]" >&2; exit 2 ;;
  esac
done

wine64=$(dpkg -L wine64 2>/dev/null | grep -E '/wine64$' | head -1)
[ -x "$wine64" ] || { echo "wine64 loader not found (package wine64)" >&2; exit 1; }
command -v nginx >/dev/null || { echo "nginx not found (package nginx-light)" >&2; exit 1; }
[ -f "$peer" ] || { echo "peer $peer missing: tools/setup.sh builds it" >&2; exit 1; }

work=$(mktemp -d /tmp/nivora-download-bench.XXXXXX)
chmod 755 "$work"  # nginx workers run as an unprivileged user
nginx_pid= wineserver_started=
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null
  [ -n "$wineserver_started" ] && WINEPREFIX=$work/prefix wineserver -k 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

build_bench() {
  local build=/tmp/nivora-download-bench-build
  mkdir -p "$build/wrapper"
  # Only what the program needs (common, net and this folder), so that other parts of
  # the tree cannot break the benchmark's build.
  cat >"$build/wrapper/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(nivora_download_bench LANGUAGES C CXX)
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
add_subdirectory($source_dir/net net)
add_subdirectory($source_dir/bench/download download)
CMAKE
  cmake -S "$build/wrapper" -B "$build" -G Ninja -DNIVORA_BUILD_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchain-x86_64-w64-mingw32.cmake" >"$work/build.log" 2>&1 &&
    cmake --build "$build" --target download_bench -j2 >>"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; exit 1; }
  exe=$build/download/download_bench.exe
}

built=${NIVORA_BUILD_DIR:-$source_dir/build/x86_64-w64-mingw32}/bench/download/download_bench.exe
if [ -z "$exe" ] && [ -f "$built" ]; then
  exe=$built
fi
[ -n "$exe" ] || build_bench

# --- the served files and a local nginx ---------------------------------------------
mkdir -p "$work/www" "$work/out" "$work/nginx"
head -c $((size_mib * 1048576)) /dev/urandom >"$work/www/big.bin"
head -c $((16 * 1048576)) /dev/urandom >"$work/www/small.bin"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/nginx/nginx.conf" <<NGINX
worker_processes 1;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  sendfile on;
  server {
    listen 127.0.0.1:$port;
    root $work/www;
  }
}
NGINX
nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" &
nginx_pid=$!
for _ in $(seq 50); do curl -sf -o /dev/null "http://127.0.0.1:$port/small.bin" && break; sleep 0.1; done
cat "$work/www/big.bin" >/dev/null  # into the page cache before the first run

# --- a private Wine prefix with a resident wineserver --------------------------------
export WINEPREFIX=$work/prefix HOME=$work/home WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
mkdir -p "$HOME" "$WINEPREFIX"
wineserver -p &
wineserver_started=1
"$wine64" wineboot -i >/dev/null 2>&1 || true

winpath() { echo "Z:${1//\//\\}"; }
url=http://127.0.0.1:$port/big.bin
expected=$(stat -c %s "$work/www/big.bin")

now() { date +%s.%N; }
run_ours() {
  local target=$work/out/ours.bin start end line
  start=$(now)
  # libcurl's verbose trace goes to stderr: kept in a log, shown on failure.
  line=$("$wine64" "$exe" "$1" "$(winpath "$target")" 2>"$work/ours.log") ||
    { tail -5 "$work/ours.log" >&2; exit 1; }
  end=$(now)
  [ "$(stat -c %s "$target")" = "$2" ] || { echo "our download is incomplete" >&2; exit 1; }
  rm -f "$target"
  echo "$(echo "$end - $start" | bc -l) $line"
}
run_peer() {
  local target=$work/out/peer.bin start end
  start=$(now)
  "$wine64" "$peer" -s -S -o "$(winpath "$target")" "$1"
  end=$(now)
  [ "$(stat -c %s "$target")" = "$2" ] || { echo "peer download is incomplete" >&2; exit 1; }
  rm -f "$target"
  echo "$end - $start" | bc -l
}
mibps() { echo "scale=1; $expected / $1 / 1048576" | bc -l; }

echo "file: $size_mib MiB from nginx on 127.0.0.1:$port; $runs runs each, alternating"
echo "ours: $exe"
echo "peer: $peer"
ours_times=() peer_times=() pair_ratios=() peaks=()
for i in $(seq "$runs"); do
  read -r seconds line < <(run_ours "$url" "$expected")
  peak=$(sed -n 's/.*peak_working_set=\([0-9]*\).*/\1/p' <<<"$line")
  ours_times+=("$seconds") peaks+=("$peak")
  printf 'run %d  ours %8.3f s  %7s MiB/s  peak working set %s KiB   (%s)\n' \
    "$i" "$seconds" "$(mibps "$seconds")" "$((peak / 1024))" "$line"
  seconds=$(run_peer "$url" "$expected")
  peer_times+=("$seconds")
  # Throughput ratio of the pair: the two ran back to back, under the same load.
  pair_ratios+=("$(echo "scale=3; $seconds / ${ours_times[-1]}" | bc -l)")
  printf 'run %d  peer %8.3f s  %7s MiB/s   pair ratio %s\n' "$i" "$seconds" "$(mibps "$seconds")" "${pair_ratios[-1]}"
done

median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
ours_median=$(median "${ours_times[@]}")
peer_median=$(median "${peer_times[@]}")
read -r _ small_line < <(run_ours "http://127.0.0.1:$port/small.bin" "$((16 * 1048576))")
small_peak=$(sed -n 's/.*peak_working_set=\([0-9]*\).*/\1/p' <<<"$small_line")
max_peak=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -1)

echo "---"
echo "ours median: $ours_median s, $(mibps "$ours_median") MiB/s (wall clock, Wine start included)"
echo "peer median: $peer_median s, $(mibps "$peer_median") MiB/s (wall clock, Wine start included)"
echo "ratio (ours/peer throughput): median of pairs $(median "${pair_ratios[@]}"), of medians $(echo "scale=3; $peer_median / $ours_median" | bc -l)   goal >= 0.95"
echo "our peak working set: $((max_peak / 1024)) KiB for $size_mib MiB, $((small_peak / 1024)) KiB for 16 MiB"
