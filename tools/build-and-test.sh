#!/usr/bin/env bash
# README command 2: installs what is missing, builds both targets and runs every test.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
t0=$SECONDS
tools/setup.sh
tools/check-program-starts.sh
tools/build.sh x86_64-w64-mingw32
# The i686 build is a release build: built here with the sample's TEST key (it is never shipped).
tools/build.sh i686-w64-mingw32 -- -DNIVORA_PUBLISHER_KEY="$(sed -n '/^RW/p' samples/test-key/TEST-ONLY-nivora-sample.pub)"
tools/check-imports.sh build/x86_64-w64-mingw32/app/installer.exe build/i686-w64-mingw32/app/installer.exe
echo "setup and build took $((SECONDS - t0)) s"
cd build/x86_64-w64-mingw32
ctest --output-on-failure --timeout 900 --no-tests=error
