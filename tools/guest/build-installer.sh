#!/usr/bin/env bash
# Builds the installer the guest runs for one target: a build without test programs, with the
# sample's TEST key and the end-to-end loopback ports (tests/e2e/build-e2e-installer.sh), and
# the sample programs beside it, in build/guest/<triple>. Prints the installer's path.
#
#   build-installer.sh <triple>
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
triple=${1:?a target triple}
build=$repo/build/guest/$triple
bash "$repo/tests/e2e/build-e2e-installer.sh" "$repo" "$build" "$triple" 18390 >&2
cmake --build "$build" --target Portal Refresher >&2
echo "$build/app/installer.exe"
