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
# built through the project's CMake (bench_tree_build in bench/common/bench.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/bench.sh"

runs=3
size_mib=1024
exe=
peer=$(bench_peer curl.exe)
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --size-mib) size_mib=$2; shift 2 ;;
    --exe) exe=$2; shift 2 ;;
    --peer) peer=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--size-mib M] [--exe PATH] [--peer PATH]" >&2; exit 2 ;;
  esac
done

bench_find_wine64
bench_require nginx nginx-light
[ -f "$peer" ] || bench_die "peer $peer missing: tools/setup.sh builds it"

bench_make_work download-bench
work=$bench_work

[ -n "$exe" ] || exe=$(bench_program download download_bench)

# --- the served files and a local nginx ---------------------------------------------
mkdir -p "$work/www" "$work/out"
head -c $((size_mib * 1048576)) /dev/urandom >"$work/www/big.bin"
head -c $((16 * 1048576)) /dev/urandom >"$work/www/small.bin"
bench_serve "$work/www" "$work/nginx"
port=$bench_port
cat "$work/www/big.bin" >/dev/null  # into the page cache before the first run

# --- a private Wine prefix with a resident wineserver --------------------------------
bench_start_wine "$work"
wine64=$bench_wine64

url=http://127.0.0.1:$port/big.bin
expected=$(stat -c %s "$work/www/big.bin")

run_ours() {
  local target=$work/out/ours.bin start end line
  start=$(bench_now)
  # libcurl's verbose trace goes to stderr: kept in a log, shown on failure.
  line=$("$wine64" "$exe" "$1" "$(bench_winpath "$target")" 2>"$work/ours.log") ||
    { tail -5 "$work/ours.log" >&2; exit 1; }
  end=$(bench_now)
  [ "$(stat -c %s "$target")" = "$2" ] || { echo "our download is incomplete" >&2; exit 1; }
  rm -f "$target"
  echo "$(echo "$end - $start" | bc -l) $line"
}
run_peer() {
  local target=$work/out/peer.bin start end
  start=$(bench_now)
  "$wine64" "$peer" -s -S -o "$(bench_winpath "$target")" "$1"
  end=$(bench_now)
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
  peak=$(bench_figure "$line" peak_working_set)
  ours_times+=("$seconds") peaks+=("$peak")
  printf 'run %d  ours %8.3f s  %7s MiB/s  peak working set %s KiB   (%s)\n' \
    "$i" "$seconds" "$(mibps "$seconds")" "$((peak / 1024))" "$line"
  seconds=$(run_peer "$url" "$expected")
  peer_times+=("$seconds")
  # Throughput ratio of the pair: the two ran back to back, under the same load.
  pair_ratios+=("$(echo "scale=3; $seconds / ${ours_times[-1]}" | bc -l)")
  printf 'run %d  peer %8.3f s  %7s MiB/s   pair ratio %s\n' "$i" "$seconds" "$(mibps "$seconds")" "${pair_ratios[-1]}"
done

ours_median=$(bench_median "${ours_times[@]}")
peer_median=$(bench_median "${peer_times[@]}")
read -r _ small_line < <(run_ours "http://127.0.0.1:$port/small.bin" "$((16 * 1048576))")
small_peak=$(bench_figure "$small_line" peak_working_set)
max_peak=$(bench_max "${peaks[@]}")

echo "---"
echo "ours median: $ours_median s, $(mibps "$ours_median") MiB/s (wall clock, Wine start included)"
echo "peer median: $peer_median s, $(mibps "$peer_median") MiB/s (wall clock, Wine start included)"
echo "ratio (ours/peer throughput): median of pairs $(bench_median "${pair_ratios[@]}"), of medians $(echo "scale=3; $peer_median / $ours_median" | bc -l)   goal >= 0.95"
echo "our peak working set: $((max_peak / 1024)) KiB for $size_mib MiB, $((small_peak / 1024)) KiB for 16 MiB"
pair_ratio=$(bench_median "${pair_ratios[@]}")
bench_row "download $size_mib MiB, throughput (MiB/s)" "$(mibps "$ours_median")" "$(mibps "$peer_median")" \
  "$pair_ratio" ">= 0.95" "$pair_ratio >= 0.95"
