#!/usr/bin/env bash
# Prints the first X display number from FIRST to LAST that no X server holds (neither
# its lock file nor its socket exists), for a private Xvfb; fails when all are taken.
# The test harness, the end-to-end runs and the benchmarks take different ranges, so
# that their displays do not meet when they run at the same time.
#   free-x-display.sh FIRST LAST
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 FIRST LAST" >&2; exit 2; }
# X servers keep these in /tmp whatever TMPDIR says.
for n in $(seq "$1" "$2"); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { echo "$n"; exit 0; }
done
echo "free-x-display.sh: no free X display from :$1 to :$2" >&2
exit 1
