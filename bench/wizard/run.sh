#!/usr/bin/env bash
# UI responsiveness benchmark: the wizard (wizard_bench.exe: the installer's own window,
# kit and resources) installs the benchmark product (277 MiB of packages in 5
# components) from a local nginx under wine64 on a private X display, while a probe
# thread posts a stamped message to the main window every 10 ms and a hook on the UI
# thread notes how long each waited in the queue. Prints, per run, the longest wait from
# the click on "next1" to the complete page. Goal: <= 16 ms (median of the runs; the
# longest of all runs is shown too).
# Memory: before each wizard run the install pipeline alone (install_bench.exe, no window)
# installs the same product; goal: the wizard's peak working set exceeds the pipeline's by
# at most 32 MiB (medians of the runs).
#
#   bench/wizard/run.sh [--runs N] [--exe wizard_bench.exe] [--pipeline-exe install_bench.exe] [--cache DIR]
#
# With NIVORA_BENCH_MEMORY_TIMELINE=1 the wizard also prints the highest working set on each
# of its pages ("memory_page" lines; kept out of the figures above).
#
# The product is made once into the cache folder (default ~/.cache/nivora-bench).
# Without --exe the program is taken from $NIVORA_BUILD_DIR/bench/wizard/ (default
# build/x86_64-w64-mingw32) when it is there, otherwise built through the project's CMake
# (bench_tree_build in bench/common/bench.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/bench.sh"

runs=2
exe=
pipeline_exe=
cache=${NIVORA_BENCH_CACHE:-$HOME/.cache/nivora-bench}
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --exe) exe=$2; shift 2 ;;
    --pipeline-exe) pipeline_exe=$2; shift 2 ;;
    --cache) cache=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--exe PATH] [--pipeline-exe PATH] [--cache DIR]" >&2; exit 2 ;;
  esac
done

bench_find_wine64
bench_require 7zz 7zip
bench_make_work wizard-bench
work=$bench_work
[ -n "$exe" ] || exe=$(bench_program wizard wizard_bench)
[ -n "$pipeline_exe" ] || pipeline_exe=$(bench_program install install_bench)

products=$bench_source_dir/bench/common/products.py
cached=$(python3 "$products" make whole "$cache")
bench_serve "$work/www" "$work/nginx" "$cache"
base_url=http://127.0.0.1:$bench_port/install/
python3 "$products" serve "${cached%/www}" "$base_url" "$work/www"
cat "$work"/www/install/packages/* >/dev/null  # into the page cache before the first run
bench_start_display
bench_start_wine "$work"
bench_hold_desktop
wine64=$bench_wine64

clear_wine_temp() {
  find "$WINEPREFIX/drive_c/users" -maxdepth 5 -type d -path '*/AppData/Local/Temp' \
    -exec find {} -mindepth 1 -delete \; 2>/dev/null || true
}

echo "ours: $exe"
echo "product: $(du -shL "$work/www/install/packages" | cut -f1) of packages from nginx on 127.0.0.1:$bench_port; $runs runs"
waits=()
wizard_peaks=()
pipeline_peaks=()
for i in $(seq "$runs"); do
  folder=$work/run
  rm -rf "$folder" "$HOME/run"; mkdir -p "$folder"
  clear_wine_temp
  "$wine64" "$pipeline_exe" "$(bench_winpath "$HOME/run/data")" "$base_url" "$(bench_winpath "$folder/install")" \
    "$(bench_winpath "$folder/resource")" >"$work/pipeline.out" 2>"$work/pipeline.log" ||
    { tail -5 "$work/pipeline.log" >&2; bench_die "the pipeline's installation failed"; }
  pipeline_peaks+=("$(bench_figure "$(grep -a '^seconds=' "$work/pipeline.out" | tail -1)" peak_working_set)")
  rm -rf "$folder" "$HOME/run"; mkdir -p "$folder"
  clear_wine_temp
  # The extractor's traces and libcurl's go to files (the windowed installer has no console).
  "$wine64" "$exe" "$(bench_winpath "$HOME/run/data")" "$base_url" "$(bench_winpath "$folder/install")" \
    "$(bench_winpath "$folder/resource")" >"$work/wizard.out" 2>"$work/wizard.log" ||
    { tail -5 "$work/wizard.log" >&2; bench_die "the wizard's installation failed"; }
  line=$(grep -a '^longest_wait_ms=' "$work/wizard.out" | tail -1)
  [ -z "${NIVORA_BENCH_MEMORY_TIMELINE:-}" ] || grep -a '^memory_' "$work/wizard.out" || true
  waits+=("$(bench_figure "$line" longest_wait_ms)")
  wizard_peaks+=("$(bench_figure "$line" peak_working_set)")
  printf 'run %d  longest wait %7s ms   peak working set: wizard %d KiB, pipeline %d KiB   (load %s; %s)\n' "$i" \
    "${waits[-1]}" "$((wizard_peaks[-1] / 1024))" "$((pipeline_peaks[-1] / 1024))" "$(cut -d' ' -f1 /proc/loadavg)" "$line"
done
clear_wine_temp
median=$(bench_median "${waits[@]}")
worst=$(bench_max "${waits[@]}")
wizard_peak=$(( $(bench_median "${wizard_peaks[@]}" | cut -d. -f1) / 1024 ))
pipeline_peak=$(( $(bench_median "${pipeline_peaks[@]}" | cut -d. -f1) / 1024 ))
over=$((wizard_peak - pipeline_peak))
echo "---"
echo "longest wait of the UI thread while installing: median $median ms, worst $worst ms   goal <= 16 ms"
echo "peak working set: wizard $wizard_peak KiB, pipeline alone $pipeline_peak KiB, over by $over KiB   goal <= 32768 KiB"
bench_row "UI responsiveness while installing, longest wait (ms, median of $runs; longest $worst)" "$median" - - \
  "<= 16" "$median <= 16"
bench_row "wizard memory: peak working set over the pipeline's, same product (KiB; wizard $wizard_peak)" "$over" \
  "$pipeline_peak" - "<= 32768" "$over <= 32768"
