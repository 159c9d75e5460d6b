#!/usr/bin/env bash
# README command 2: installs what is missing, builds both targets and runs every test: the
# x86_64 suites under wine64, then the shipped i686 installer end to end in an emulated
# 64-bit machine (tools/guest).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
t0=$SECONDS
tools/setup.sh
# The guest image needs none of our build: it is made (or found in its cache) meanwhile.
mkdir -p build/guest
tools/guest/build-image.sh > build/guest/image-build.log 2>&1 &
image_job=$!
tools/check-program-starts.sh
test_key=$(sed -n '/^RW/p' samples/test-key/TEST-ONLY-nivora-sample.pub)
tools/build.sh x86_64-w64-mingw32
# The shipped target runs only in the guest: its installer and sample, not its test programs.
tools/build.sh i686-w64-mingw32 -- -DNIVORA_BUILD_TESTS=OFF "-DNIVORA_PUBLISHER_KEY=$test_key"
tools/check-imports.sh build/x86_64-w64-mingw32/app/installer.exe build/i686-w64-mingw32/app/installer.exe
echo "setup and build took $((SECONDS - t0)) s"
(cd build/x86_64-w64-mingw32 && ctest --output-on-failure --timeout 900 --no-tests=error)
echo "x86_64 suites done after $((SECONDS - t0)) s"
if ! wait "$image_job"; then
  cat build/guest/image-build.log
  echo "the guest image could not be built" >&2
  exit 1
fi
tail -n 1 build/guest/image-build.log
# Both checks of the shipped build run, whichever fails: the static one names the cause of
# a crash the guest run would show.
failed=0
python3 tools/check-import-slots.py x86_64-w64-mingw32 build/x86_64-w64-mingw32/app/installer.exe || failed=1
python3 tools/check-import-slots.py i686-w64-mingw32 build/i686-w64-mingw32/app/installer.exe || failed=1
tools/guest/check-guest.sh || failed=1
echo "README command 2 took $((SECONDS - t0)) s"
exit $failed
