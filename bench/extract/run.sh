#!/usr/bin/env bash
# Extraction benchmark: ExtractArchiveFile (extract_bench.exe) against the console 7-Zip
# (7zz.exe) built from the same 7-Zip sources, both under wine64, on
#   (a) big.7z    one ~500 MB LZMA2 archive of mixed data      goal: ratio >= 0.95
#   (b) small.7z  20,000 small files                           goal: ratio >= 0.9
# Runs alternate (ours, peer, ours, peer, ...) so drifts of the machine hit both. Prints
# each run, the medians, the ratio (peer time / our time, the median of the back-to-back
# pairs: above 1 means we are faster) and our peak working set.
#
#   bench/extract/run.sh [--runs N] [--exe extract_bench.exe] [--peer 7zz.exe] [--cache DIR]
#                        [--peer-switch SWITCH]...
#
# --peer-switch adds a switch to the peer's command line, e.g. -mmt1 to compare with 7-Zip
# decoding on one thread as ours does (ours keeps LZMA2's memory to the dictionary).
#
# The archives are made once into the cache folder (default ~/.cache/nivora-bench/extract,
# outside the repository) by make_data.sh. Without --exe the program is taken from
# $NIVORA_BUILD_DIR/bench/extract/ (default build/x86_64-w64-mingw32, as tools/build.sh
# makes it) when it is there, otherwise built through the project's CMake (bench_tree_build
# in bench/common/bench.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/bench.sh"

runs=3
exe=
peer_switches=()
peer=$(bench_peer 7zz.exe)
cache=${NIVORA_BENCH_CACHE:-$HOME/.cache/nivora-bench}/extract
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --exe) exe=$2; shift 2 ;;
    --peer) peer=$2; shift 2 ;;
    --cache) cache=$2; shift 2 ;;
    --peer-switch) peer_switches+=("$2"); shift 2 ;;
    *) echo "usage: $0 [--runs N] [--exe PATH] [--peer PATH] [--cache DIR] [--peer-switch S]..." >&2; exit 2 ;;
  esac
done

bench_find_wine64
bench_require 7zz 7zip
[ -f "$peer" ] || bench_die "peer $peer missing: tools/setup.sh builds it"

bench_make_work extract-bench
work=$bench_work

[ -n "$exe" ] || exe=$(bench_program extract extract_bench)

# --- the archives, made once ----------------------------------------------------------
mkdir -p "$cache"
if [ ! -f "$cache/big.7z" ] || [ ! -f "$cache/small.7z" ]; then
  echo "making the benchmark archives in $cache (once; several minutes)"
  "$here/make_data.sh" "$cache"
fi

# --- a private Wine prefix with a resident wineserver ---------------------------------
bench_start_wine "$work"
wine64=$bench_wine64
mkdir -p "$work/out"

# Runs a command and writes the largest resident set of its process (KiB, as Linux
# counts it, Wine included) to FILE: the one memory figure both programs have.
measured() {  # measured FILE COMMAND...
  local file=$1; shift
  python3 -c 'import resource, subprocess, sys
code = subprocess.call(sys.argv[2:])
open(sys.argv[1], "w").write("%d\n" % resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
sys.exit(code)' "$file" "$@"
}
manifest() { find "$1" -type f -printf '%s\n' | awk '{ n++; s += $1 } END { print n + 0, s + 0 }'; }

# run_ours|run_peer ARCHIVE EXPECTED_MANIFEST: prints "SECONDS RSS_KIB [figures]"; checks
# the output.
run_ours() {
  local out=$work/out/ours start end figures
  rm -rf "$out"
  start=$(bench_now)
  # The item traces go to a regular file, as when the output is captured: on a character
  # device such as /dev/null the C runtime leaves standard output unbuffered and writes
  # it one byte at a time, which measures Wine's console path rather than extraction.
  figures=$(measured "$work/rss" "$wine64" "$exe" "$(bench_winpath "$1")" "$(bench_winpath "$out")" \
             2>&1 >"$work/ours-traces.txt") ||
    bench_die "our extraction failed: $figures"
  end=$(bench_now)
  [ "$(manifest "$out")" = "$2" ] || bench_die "our extraction is incomplete"
  rm -rf "$out" "$work/ours-traces.txt"
  echo "$(echo "$end - $start" | bc -l) $(cat "$work/rss") $figures"
}
run_peer() {
  local out=$work/out/peer start end
  rm -rf "$out"
  start=$(bench_now)
  measured "$work/rss" "$wine64" "$peer" x -y -bso0 -bsp0 ${peer_switches[@]+"${peer_switches[@]}"} "-o$(bench_winpath "$out")" "$(bench_winpath "$1")" >/dev/null
  end=$(bench_now)
  [ "$(manifest "$out")" = "$2" ] || bench_die "peer extraction is incomplete"
  rm -rf "$out"
  echo "$(echo "$end - $start" | bc -l) $(cat "$work/rss")"
}

echo "ours: $exe"
echo "peer: $peer"
echo "$runs runs each, alternating; wall clock including the Wine start (~0.1 s with a resident wineserver)"
rows=()
for set in big small; do
  archive=$cache/$set.7z
  expected=$(cat "$cache/$set.manifest")
  goal=0.95; [ "$set" = small ] && goal=0.9
  cat "$archive" >/dev/null  # into the page cache before the first run
  echo "--- $set.7z: $(($(stat -c %s "$archive") / 1048576)) MiB, unpacks to ${expected% *} files, $((${expected#* } / 1048576)) MiB"
  ours_times=() peer_times=() pair_ratios=() peaks=() ours_rss=() peer_rss=()
  for i in $(seq "$runs"); do
    read -r seconds rss figures < <(run_ours "$archive" "$expected")
    peak=$(bench_figure "$figures" peak_working_set)
    ours_times+=("$seconds") peaks+=("$peak") ours_rss+=("$rss")
    printf 'run %d  ours %8.3f s  peak working set %6s KiB  max RSS %6s KiB   (%s)\n' \
      "$i" "$seconds" "$((peak / 1024))" "$rss" "$figures"
    read -r seconds rss < <(run_peer "$archive" "$expected")
    peer_times+=("$seconds") peer_rss+=("$rss")
    # The pair ran back to back, under the same load.
    pair_ratios+=("$(bench_calc "$seconds / ${ours_times[-1]}")")
    printf 'run %d  peer %8.3f s                             max RSS %6s KiB   pair ratio %s\n' \
      "$i" "$seconds" "$rss" "${pair_ratios[-1]}"
  done
  ours_median=$(bench_median "${ours_times[@]}")
  peer_median=$(bench_median "${peer_times[@]}")
  ratio=$(bench_median "${pair_ratios[@]}")
  max_peak=$(bench_max "${peaks[@]}")
  max_ours_rss=$(bench_max "${ours_rss[@]}")
  max_peer_rss=$(bench_max "${peer_rss[@]}")
  echo "ours median $ours_median s, peer median $peer_median s; ratio (peer/ours): median of pairs $ratio, of medians $(bench_calc "$peer_median / $ours_median")   goal >= $goal"
  echo "our peak working set: $((max_peak / 1024)) KiB; max RSS ours $max_ours_rss KiB, peer $max_peer_rss KiB (goal: ours <= peer + 10%)"
  rows+=("$(bench_row "extract $set.7z (${expected% *} files), seconds" "$ours_median" "$peer_median" \
    "$ratio" ">= $goal" "$ratio >= $goal")")
  # Items stream into their files: our memory is the engine's, as in the peer.
  rows+=("$(bench_row "extract $set.7z, max RSS (KiB)" "$max_ours_rss" "$max_peer_rss" \
    "$(bench_calc "$max_ours_rss / $max_peer_rss")" "<= 1.1" "$max_ours_rss <= $max_peer_rss * 1.1")")
done
echo "---"
printf '%s\n' "${rows[@]}"
