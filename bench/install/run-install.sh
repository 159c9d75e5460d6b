#!/usr/bin/env bash
# Whole-installation and memory benchmarks of the install pipeline (install_bench.exe:
# the install service with no wizard), under wine64 against a local nginx.
#
#  whole   the benchmark product (277 MiB of packages in 5 components) installed by the
#          pipeline, against the peer chain: curl.exe downloads each package, then
#          7zz.exe extracts each (both built from the same sources as our engine).
#          Runs alternate (ours, peer, ...) so drifts of the machine hit both.
#          Ours: StartInstall to WM_UI_INSTALL_FINISHED (downloads, publisher signatures
#          and MD5 checks, extra files, unpacking, registration); the peer: wall clock of
#          its whole chain. The products are signed with the sample's TEST key and ours
#          requires it, as a release requires the publisher's.
#          Goal: ours / peer <= 1.1.
#  memory  the peak working set of the same program installing one package of 10 MB
#          and one of 2000 MB. Goal: growth <= 32 MiB.
#
#   bench/install/run-install.sh [--runs N] [--only whole|memory] [--exe install_bench.exe]
#                                [--cache DIR]
#
# The products are made once into the cache folder (default ~/.cache/nivora-bench; the
# 2000 MB one takes several minutes and 2 GB). Without --exe the program is taken from
# $NIVORA_BUILD_DIR/bench/install/ (default build/x86_64-w64-mingw32) when it is there,
# otherwise built through the project's CMake (bench_tree_build in bench/common/bench.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/bench.sh"

runs=3
only=
exe=
curl_peer=$(bench_peer curl.exe)
sevenzip_peer=$(bench_peer 7zz.exe)
cache=${NIVORA_BENCH_CACHE:-$HOME/.cache/nivora-bench}
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --exe) exe=$2; shift 2 ;;
    --cache) cache=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--only whole|memory] [--exe PATH] [--cache DIR]" >&2; exit 2 ;;
  esac
done

bench_find_wine64
bench_require 7zz 7zip
for peer in "$curl_peer" "$sevenzip_peer"; do
  [ -f "$peer" ] || bench_die "peer $peer missing: tools/setup.sh builds it"
done
bench_make_work install-bench
work=$bench_work
[ -n "$exe" ] || exe=$(bench_program install install_bench)
products=$bench_source_dir/bench/common/products.py
publisher_key=$(sed -n '/^RW/p' "$bench_source_dir/samples/test-key/TEST-ONLY-nivora-sample.pub")
bench_require minisign minisign

bench_serve "$work/www" "$work/nginx" "$cache"
bench_start_display
bench_start_wine "$work"
bench_hold_desktop
wine64=$bench_wine64
echo "ours: $exe"

# Serves a cached product at its own base URL below the server's root.
serve_product() {  # serve_product KIND -> prints the base URL
  local cached
  cached=$(python3 "$products" make "$1" "$cache")
  python3 "$products" serve "${cached%/www}" "http://127.0.0.1:$bench_port/$1/" "$work/www"
  echo "http://127.0.0.1:$bench_port/$1/"
}

# What an installation leaves in a folder: every file with its size.
listing() { (cd "$1" && find . -type f -printf '%P %s\n' | sort); }

# The packages the pipeline downloads stay in the user's temporary folder.
clear_wine_temp() {
  find "$WINEPREFIX/drive_c/users" -maxdepth 5 -type d -path '*/AppData/Local/Temp' \
    -exec find {} -mindepth 1 -delete \; 2>/dev/null || true
}

run_ours() {  # run_ours BASE_URL FOLDER: prints "WALL_SECONDS figures"
  local start end line
  rm -rf "$2" "$HOME/${2##*/}"; mkdir -p "$2"
  clear_wine_temp
  start=$(bench_now)
  # The extractor traces every item to standard output and libcurl its requests to
  # standard error (the windowed installer has neither): both go to files.
  "$wine64" "$exe" "$(bench_winpath "$HOME/${2##*/}/data")" "$1" "$(bench_winpath "$2/install")" \
    "$(bench_winpath "$2/resource")" "$publisher_key" >"$work/ours.out" 2>"$work/ours.log" ||
    { tail -5 "$work/ours.log" >&2; bench_die "our installation failed"; }
  end=$(bench_now)
  line=$(grep -a '^seconds=' "$work/ours.out" | tail -1)
  clear_wine_temp
  echo "$(bench_calc "$end - $start") $line"
}

# --- whole installation against the peer chain ----------------------------------------------
run_whole() {
  local base_url plan seconds line pair_ratio i
  base_url=$(serve_product whole)
  plan=$work/whole.plan
  python3 "$products" plan "$work/www/whole/widgets_config.nivo" >"$plan"
  local bytes=0 url where
  while read -r url where; do
    bytes=$((bytes + $(stat -L -c %s "$work/www/whole/${url#"$base_url"}")))
  done <"$plan"
  cat "$work"/www/whole/packages/* >/dev/null  # into the page cache before the first run

  run_peer() {  # prints WALL_SECONDS
    local folder=$work/peer start end url where name
    rm -rf "$folder"; mkdir -p "$folder/packages"
    start=$(bench_now)
    while read -r url where; do
      "$wine64" "$curl_peer" -s -S -o "$(bench_winpath "$folder/packages/${url##*/}")" "$url" ||
        bench_die "the peer's download failed"
    done <"$plan"
    while read -r url where; do
      "$wine64" "$sevenzip_peer" x -y -bso0 -bsp0 "-o$(bench_winpath "$folder/$where")" \
        "$(bench_winpath "$folder/packages/${url##*/}")" >/dev/null || bench_die "the peer's extraction failed"
    done <"$plan"
    end=$(bench_now)
    bench_calc "$end - $start"
  }

  echo "--- whole installation: $(wc -l <"$plan") packages, $((bytes / 1048576)) MiB; $runs runs each, alternating"
  echo "peers: $curl_peer, $sevenzip_peer"
  local ours_times=() ours_walls=() peer_times=() pair_ratios=()
  for i in $(seq "$runs"); do
    read -r seconds line < <(run_ours "$base_url" "$work/ours")
    ours_walls+=("$seconds") ours_times+=("$(bench_figure "$line" seconds)")
    printf 'run %d  ours %8.3f s   (process %s s; %s)\n' "$i" "${ours_times[-1]}" "$seconds" "$line"
    seconds=$(run_peer)
    peer_times+=("$seconds") pair_ratios+=("$(bench_calc "${ours_times[-1]} / $seconds")")
    printf 'run %d  peer %8.3f s   pair ratio %s\n' "$i" "$seconds" "${pair_ratios[-1]}"
    # Both chains leave the same files.
    for where in install resource; do
      [ "$(listing "$work/ours/$where")" = "$(listing "$work/peer/$where")" ] ||
        bench_die "ours and the peer differ in the $where folder"
    done
  done
  local ours_median peer_median ratio
  ours_median=$(bench_median "${ours_times[@]}")
  peer_median=$(bench_median "${peer_times[@]}")
  ratio=$(bench_median "${pair_ratios[@]}")
  echo "ours median $ours_median s (process $(bench_median "${ours_walls[@]}") s), peer median $peer_median s"
  echo "ratio (ours/peer time): median of pairs $ratio, of medians $(bench_calc "$ours_median / $peer_median")   goal <= 1.1"
  rows+=("$(bench_row "whole install, $((bytes / 1048576)) MiB in 5 components (s)" "$ours_median" "$peer_median" \
    "$ratio" "<= 1.1" "$ratio <= 1.1")")
}

# --- memory: the same pipeline with a small and a large package -----------------------------
run_memory() {
  local kind base_url seconds line peak small_peak=
  echo "--- memory: peak working set of one installation of a 10 MB and of a 2000 MB package"
  for kind in solo-10 solo-2000; do
    base_url=$(serve_product "$kind")
    read -r seconds line < <(run_ours "$base_url" "$work/ours")
    peak=$(bench_figure "$line" peak_working_set)
    printf '%-10s peak working set %7d KiB   (process %s s; %s)\n' "$kind" "$((peak / 1024))" "$seconds" "$line"
    rm -rf "$work/ours"
    [ -n "$small_peak" ] || small_peak=$peak
  done
  local growth=$(((peak - small_peak) / 1024))
  echo "growth from 10 MB to 2000 MB: $growth KiB   goal <= 32768 KiB"
  rows+=("$(bench_row "memory: peak working set growth, 10 MB -> 2000 MB package (KiB)" "$growth" - - \
    "<= 32768" "$growth <= 32768")")
}

# Not counted: a first run brings the program and its DLLs into the page cache (the desktop
# is up already, bench_hold_desktop).
run_ours "$(serve_product solo-10)" "$work/ours" >/dev/null

rows=()
[ "$only" = memory ] || run_whole
[ "$only" = whole ] || run_memory
echo "==="
printf '%s\n' "${rows[@]}"
