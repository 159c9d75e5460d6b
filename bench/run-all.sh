#!/usr/bin/env bash
# Every benchmark of bench/, under wine64 against local servers, then one table of
# medians and ratios:
#   size      installer.exe, Release, x86_64 and i686                  (bench/size)
#   manifest  the manifest phase, 50 components, against curl.exe        (bench/install)
#   install   the whole installation through the install pipeline against
#             curl.exe + 7zz.exe, and its memory for 10 MB and 2000 MB packages
#   wizard    the UI thread's longest wait while the wizard installs, and the wizard's
#             peak working set against the install pipeline's alone    (bench/wizard)
#   startup   time to the start page's first frame against a minimal
#             layered-window program                                   (bench/startup)
#   download  HttpDownloadToFile against curl.exe                       (bench/download)
#   extract   ExtractArchiveFile against 7zz.exe                        (bench/extract)
# Ours and the peer alternate within each benchmark; only ratios measured in the same
# run mean anything on a loaded machine.
#
#   bench/run-all.sh [--runs N] [--only size,manifest,install,wizard,startup,download,extract]
#                    [--download-mib M]
#
# Builds what it needs (the whole tree, Release, no tests) in
# ${NIVORA_BENCH_BUILD:-${TMPDIR:-/tmp}/nivora-bench-build}/<triple>; products and archives
# are made once into ${NIVORA_BENCH_CACHE:-~/.cache/nivora-bench} (several GB, several
# minutes the first time). Logs go to ${NIVORA_BENCH_LOGS:-${TMPDIR:-/tmp}/nivora-bench-logs}.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common/bench.sh"

runs=3
only=size,manifest,install,wizard,startup,download,extract
download_mib=256
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --download-mib) download_mib=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--only LIST] [--download-mib M]" >&2; exit 2 ;;
  esac
done
wanted() { [[ ",$only," == *",$1,"* ]]; }

logs=${NIVORA_BENCH_LOGS:-${TMPDIR:-/tmp}/nivora-bench-logs}
mkdir -p "$logs"
rm -f "$logs"/*.log
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"

# Runs one benchmark script, showing its output and keeping it in a log.
run() {  # run NAME SCRIPT ARGS...
  local name=$1
  shift
  echo "=== $name: $*"
  "$@" 2>&1 | tee "$logs/$name.log"
}

targets=()
wanted download && targets+=(download_bench)
wanted extract && targets+=(extract_bench)
wanted manifest && targets+=(manifest_bench)
wanted install && targets+=(install_bench)
wanted wizard && targets+=(wizard_bench install_bench)
wanted startup && targets+=(first_frame_bench first_frame_peer)
if [ ${#targets[@]} -gt 0 ]; then
  echo "building ${targets[*]} (x86_64, Release)"
  bench_tree_build x86_64-w64-mingw32 "${targets[@]}"
fi
built=${bench_tree:-}/bench

wanted size && run size "$here/size/run.sh"
wanted manifest && run manifest "$here/install/run-manifest.sh" --runs "$runs" --exe "$built/install/manifest_bench.exe"
wanted install && run install "$here/install/run-install.sh" --runs "$runs" --exe "$built/install/install_bench.exe"
wanted wizard && run wizard "$here/wizard/run.sh" --runs "$runs" --exe "$built/wizard/wizard_bench.exe" \
  --pipeline-exe "$built/install/install_bench.exe"
wanted startup && run startup "$here/startup/run.sh" --runs "$((runs < 5 ? 5 : runs))" \
  --exe "$built/startup/first_frame_bench.exe" --peer "$built/startup/first_frame_peer.exe"
wanted download && run download "$here/download/run.sh" --runs "$runs" --size-mib "$download_mib" \
  --exe "$built/download/download_bench.exe"
wanted extract && run extract "$here/extract/run.sh" --runs "$runs" --exe "$built/extract/extract_bench.exe"

echo
echo "=== results ($runs runs each; load average $(cut -d' ' -f1-3 /proc/loadavg) at the end; logs in $logs)"
{
  printf 'measure\tours\tpeer\tratio\tgoal\tmet\n'
  cat "$logs"/*.log | sed -n 's/\r$//; s/^row\t//p'
} | column -t -s $'\t'
# A benchmark whose script prints no result row shows its own summary.
for log in "$logs"/*.log; do
  grep -q '^row	' "$log" || { echo "--- $(basename "$log" .log) (its own summary)"; sed -n '/^=== summary/,$p' "$log"; }
done
