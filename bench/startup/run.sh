#!/usr/bin/env bash
# Time to the first frame: from process creation to the first update of the shown main
# window, for the installer's start page (first_frame_bench.exe: the entry point's steps)
# and for a minimal layered-window program drawing one PNG (first_frame_peer.exe), both
# built by this toolchain, alternating, under wine64 on a private X display with a
# resident wineserver and desktop (warm Wine). Goal: ours <= 1.2 x the peer (medians).
#
#   bench/startup/run.sh [--runs N] [--exe first_frame_bench.exe] [--peer first_frame_peer.exe]
#
# Without --exe/--peer both are taken from $NIVORA_BUILD_DIR/bench/startup/ (default
# build/x86_64-w64-mingw32) when they are there, otherwise built (bench_program in
# bench/common/bench.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/bench.sh"

runs=5
exe=
peer=
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --exe) exe=$2; shift 2 ;;
    --peer) peer=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--exe PATH] [--peer PATH]" >&2; exit 2 ;;
  esac
done

bench_find_wine64
bench_make_work startup-bench
work=$bench_work
[ -n "$exe" ] || exe=$(bench_program startup first_frame_bench)
[ -n "$peer" ] || peer=$(bench_program startup first_frame_peer)
bench_start_display
bench_start_wine "$work"
bench_hold_desktop

# The manifest address is a loopback port that accepts and never answers: the start page does
# not wait for the manifest, and no failure box comes while the first frame is awaited.
port=$(bench_free_port)
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(64); time.sleep(86400)' "$port" &
bench_at_exit "kill $!"
base_url=http://127.0.0.1:$port/install/
# Prints first_frame_ms; the steps' times (when the program gives them) go to $work/steps.txt.
ours_once() {
  rm -rf "$HOME/data"
  "$bench_wine64" "$exe" --prepare "$(bench_winpath "$HOME/data")" "$base_url" 2>"$work/ours.log" ||
    { tail -5 "$work/ours.log" >&2; bench_die "the product's state could not be prepared"; }
  "$bench_wine64" "$exe" "$(bench_winpath "$HOME/data")" "$base_url" 2>"$work/ours.log" >"$work/ours.out" || true
  grep -a '^steps_ms=' "$work/ours.out" | sed 's/^steps_ms=//' >"$work/steps.txt" || true
  grep -a '^first_frame_ms=' "$work/ours.out" || { tail -5 "$work/ours.log" >&2; bench_die "the start page did not show"; }
}
peer_once() {
  "$bench_wine64" "$peer" | grep -a '^first_frame_ms=' || bench_die "the peer showed nothing"
}

echo "ours: $exe"
echo "peer: $peer"
ours_once >/dev/null  # first runs load the programs and their DLLs into the page cache
peer_once >/dev/null
ours=()
peers=()
for i in $(seq "$runs"); do
  ours+=("$(bench_figure "$(ours_once)" first_frame_ms)")
  peers+=("$(bench_figure "$(peer_once)" first_frame_ms)")
  printf 'run %d  ours %7s ms   peer %7s ms   (load %s)\n' "$i" "${ours[-1]}" "${peers[-1]}" "$(cut -d' ' -f1 /proc/loadavg)"
  [ ! -s "$work/steps.txt" ] || printf '       ours, steps ended at (ms):%s\n' "$(cat "$work/steps.txt")"
done
ours_median=$(bench_median "${ours[@]}")
peer_median=$(bench_median "${peers[@]}")
ratio=$(bench_calc "$ours_median / $peer_median" 2)
echo "---"
echo "time to the first frame: ours median $ours_median ms (longest $(bench_max "${ours[@]}")), peer median $peer_median ms, ratio $ratio   goal <= 1.2"
bench_row "time to the first frame, start page vs one PNG (ms, median of $runs)" "$ours_median" "$peer_median" "$ratio" \
  "<= 1.2" "$ratio <= 1.2"
