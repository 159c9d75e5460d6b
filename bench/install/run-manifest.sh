#!/usr/bin/env bash
# Manifest phase benchmark: the install service's manifest thread (manifest_bench.exe)
# fetching a manifest of 50 components with their images and package HEADs, against
# curl.exe (built from the same curl sources) making the same 101 requests one after
# the other in one process, both under wine64 against a local nginx. Runs alternate
# (ours, peer, ours, peer, ...) so drifts of the machine hit both.
#
# Our manifest thread opens a new connection for every request (one easy handle per
# transfer), so the peer that counts for the goal does too ("Connection: close");
# the same peer reusing its connection is shown for information.
# Times are wall clock of the whole process (Wine start included) for both.
# Goal: ours / peer <= 1.2.
#
#   bench/install/run-manifest.sh [--runs N] [--exe manifest_bench.exe] [--peer curl.exe] [--cache DIR]
#
# The product is made once into the cache folder (default ~/.cache/nivora-bench).
# Without --exe the program is taken from $NIVORA_BUILD_DIR/bench/install/ (default
# build/x86_64-w64-mingw32) when it is there, otherwise built through the project's CMake
# (bench_tree_build in bench/common/bench.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/bench.sh"

runs=3
exe=
peer=$(bench_peer curl.exe)
cache=${NIVORA_BENCH_CACHE:-$HOME/.cache/nivora-bench}
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --exe) exe=$2; shift 2 ;;
    --peer) peer=$2; shift 2 ;;
    --cache) cache=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--exe PATH] [--peer PATH] [--cache DIR]" >&2; exit 2 ;;
  esac
done

bench_find_wine64
bench_require 7zz 7zip
[ -f "$peer" ] || bench_die "peer $peer missing: tools/setup.sh builds it"
bench_make_work manifest-bench
work=$bench_work
[ -n "$exe" ] || exe=$(bench_program install manifest_bench)

cached=$(python3 "$bench_source_dir/bench/common/products.py" make manifest "$cache")
cached=${cached%/www}
bench_serve "$work/www" "$work/nginx" "$cache"
base_url=http://127.0.0.1:$bench_port/install/
python3 "$bench_source_dir/bench/common/products.py" serve "$cached" "$base_url" "$work/www"
manifest=$work/www/install/widgets_config.nivo
modules=$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1], encoding="utf-8"))))' "$manifest")

bench_start_display
bench_start_wine "$work"
bench_hold_desktop
wine64=$bench_wine64

# curl's configuration for the same requests in the same order; every answer goes to a
# file of its own, as ours goes to memory.
mkdir -p "$work/peer-out"
write_peer_config() {  # write_peer_config FILE fresh|reuse
  local n=0 method url
  {
    echo "silent"
    echo "show-error"
    while read -r method url; do
      n=$((n + 1))
      [ $n -gt 1 ] && echo "next"
      [ "$method" = HEAD ] && echo "head"
      [ "$2" = fresh ] && echo 'header = "Connection: close"'
      echo "url = \"$url\""
      # Forward slashes: curl reads backslashes in quoted values as escapes.
      echo "output = \"Z:$work/peer-out/$n\""
    done < <(python3 "$bench_source_dir/bench/common/products.py" requests "${base_url}widgets_config.nivo" "$manifest")
  } >"$1"
  echo $n
}
requests=$(write_peer_config "$work/peer-fresh.cfg" fresh)
write_peer_config "$work/peer-reuse.cfg" reuse >/dev/null

data_folder=$(bench_winpath "$HOME/data")
run_ours() {  # prints "SECONDS figures"
  local start end line
  start=$(bench_now)
  line=$("$wine64" "$exe" "$data_folder" "$base_url" "$modules" 2>"$work/ours.log") ||
    { tail -5 "$work/ours.log" >&2; bench_die "our manifest phase failed"; }
  end=$(bench_now)
  echo "$(bench_calc "$end - $start") $line"
}
run_peer() {  # run_peer fresh|reuse: prints SECONDS
  local start end
  rm -rf "$work/peer-out"; mkdir -p "$work/peer-out"
  start=$(bench_now)
  "$wine64" "$peer" -K "$(bench_winpath "$work/peer-$1.cfg")" || bench_die "the peer failed"
  end=$(bench_now)
  [ "$(find "$work/peer-out" -type f | wc -l)" = "$requests" ] || bench_die "the peer missed answers ($(find "$work/peer-out" -type f | wc -l) of $requests; $work)"
  bench_calc "$end - $start"
}

echo "manifest: $modules components, $requests requests (1 manifest GET, images, HEADs) from nginx on 127.0.0.1:$bench_port"
echo "ours: $exe"
echo "peer: $peer"
echo "$runs runs each, alternating; wall clock including the Wine start"
# Not counted: a first run brings the program and its DLLs into the page cache (the desktop
# is up already, bench_hold_desktop).
run_ours >/dev/null
ours_times=() fresh_times=() reuse_times=() pair_ratios=() peaks=()
for i in $(seq "$runs"); do
  read -r seconds line < <(run_ours)
  ours_times+=("$seconds") peaks+=("$(bench_figure "$line" peak_working_set)")
  printf 'run %d  ours          %7.3f s   (%s)\n' "$i" "$seconds" "$line"
  seconds=$(run_peer fresh)
  fresh_times+=("$seconds") pair_ratios+=("$(bench_calc "${ours_times[-1]} / $seconds")")
  printf 'run %d  peer (fresh)  %7.3f s   pair ratio %s\n' "$i" "$seconds" "${pair_ratios[-1]}"
  seconds=$(run_peer reuse)
  reuse_times+=("$seconds")
  printf 'run %d  peer (reuse)  %7.3f s\n' "$i" "$seconds"
done

ours_median=$(bench_median "${ours_times[@]}")
fresh_median=$(bench_median "${fresh_times[@]}")
reuse_median=$(bench_median "${reuse_times[@]}")
ratio=$(bench_median "${pair_ratios[@]}")
echo "---"
echo "ours median $ours_median s; peer median $fresh_median s with new connections, $reuse_median s reusing one"
echo "ratio (ours/peer time, new connections): median of pairs $ratio, of medians $(bench_calc "$ours_median / $fresh_median")   goal <= 1.2"
echo "ratio against the peer reusing its connection: $(bench_calc "$ours_median / $reuse_median")   (information)"
echo "our peak working set: $(($(bench_max "${peaks[@]}") / 1024)) KiB"
bench_row "manifest phase, $modules components (s)" "$ours_median" "$fresh_median" "$ratio" "<= 1.2" "$ratio <= 1.2"
