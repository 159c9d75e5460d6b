#!/usr/bin/env bash
# Size benchmark: installer.exe as the Release build makes it, for x86_64 and i686, and
# whether it imports Windows system DLLs only (tools/check-imports.sh). Goal: <= 2 MB
# (2,000,000 bytes) each, system DLLs only.
#
#   bench/size/run.sh
#
# Builds (incrementally) in ${NIVORA_BENCH_BUILD:-${TMPDIR:-/tmp}/nivora-bench-build}/<triple>.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/bench.sh"

goal=2000000
rows=()
for triple in x86_64-w64-mingw32 i686-w64-mingw32; do
  bench_tree_build "$triple" installer
  exe=$bench_tree/app/installer.exe
  size=$(stat -c %s "$exe")
  imports=yes
  "$bench_source_dir/tools/check-imports.sh" "$exe" || imports=no
  printf '%-20s %9d bytes (%s MB)   system DLLs only: %s\n' "$triple" "$size" "$(bench_calc "$size / 1000000" 2)" "$imports"
  met=$([ "$imports" = yes ] && echo "$size <= $goal" || echo 0)
  rows+=("$(bench_row "installer.exe size, $triple (bytes), system DLLs only: $imports" "$size" - - "<= $goal" "$met")")
done
echo "==="
printf '%s\n' "${rows[@]}"
